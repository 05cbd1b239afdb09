// The reader exports of the library: exactly the 53 names the bank and account
// rows store, each reaching its own layout unit, found by its exact name.
#include "host/LayoutExports.h"
#include "platform/module/Exports.h"
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Export name -> layout unit.
const QMap<QString, QString> kEsperadas = [] {
    // The expected pairs are written out here instead of being built from the export table, so a
    // row renamed, dropped or tied to another unit in that table shows up as a difference. A new
    // reader needs a row here and the new count in the test below.
    const char* const pares[][2] = {
    {"ex_importa_retorno_RedFactoring", "U_ImportaRetornoCobrancaRedFactoring"},
    {"ex_importa_retorno_cobranca_abc_brasil", "U_ImportaRetornoCobrancaAbcBrasil"},
    {"ex_importa_retorno_cobranca_athena", "U_ImportaRetornoCobrancaAthena"},
    {"ex_importa_retorno_cobranca_banconordeste", "U_ImportaRetornoCobrancaBancoNordeste"},
    {"ex_importa_retorno_cobranca_banespa", "U_ImportaRetornoCobrancaBanespa"},
    {"ex_importa_retorno_cobranca_banestes", "U_ImportaRetornoCobrancaBanestes"},
    {"ex_importa_retorno_cobranca_bic", "U_ImportaRetornoCobrancaBic"},
    {"ex_importa_retorno_cobranca_bocombbm", "U_ImportaRetornoCobrancaBocomBBM"},
    {"ex_importa_retorno_cobranca_bradesco", "U_ImportaRetornoCobrancaBradesco"},
    {"ex_importa_retorno_cobranca_brasil", "U_ImportaRetornoCobrancaBrasil"},
    {"ex_importa_retorno_cobranca_caixa", "U_ImportaRetornoCobrancaCaixa"},
    {"ex_importa_retorno_cobranca_caixav2", "U_ImportaRetornoCobrancaCaixaV2"},
    {"ex_importa_retorno_cobranca_citibank", "U_ImportaRetornoCobrancaCitiBank"},
    {"ex_importa_retorno_cobranca_cnab240", "U_ImportaRetornoCobrancaCNAB240"},
    {"ex_importa_retorno_cobranca_correspondente_autbank", "U_ImportaRetornoCobrancaCorrespondenteAutBank"},
    {"ex_importa_retorno_cobranca_creditpartners", "U_ImportaRetornoCobrancaCreditPartners"},
    {"ex_importa_retorno_cobranca_cruzeirodosul", "U_ImportaRetornoCobrancaCruzeiroDoSul"},
    {"ex_importa_retorno_cobranca_daycoval", "U_ImportaRetornoCobrancaDaycoval"},
    {"ex_importa_retorno_cobranca_daycoval_102018", "U_ImportaRetornoCobrancaDaycovalv102018"},
    {"ex_importa_retorno_cobranca_factoring_na", "U_ImportaRetornoFactoringNa"},
    {"ex_importa_retorno_cobranca_fibra", "U_ImportaRetornoCobrancaFibra"},
    {"ex_importa_retorno_cobranca_fibrav3", "U_ImportaRetornoCobrancaFibraV3"},
    {"ex_importa_retorno_cobranca_fibrav4", "U_ImportaRetornoCobrancaFibraV4"},
    {"ex_importa_retorno_cobranca_fidcs_exodus", "U_ImportaRetornoCobrancaFIDCSEXODUS"},
    {"ex_importa_retorno_cobranca_finaxis", "U_ImportaRetornoCobrancaFinaxis"},
    {"ex_importa_retorno_cobranca_hsbc", "U_ImportaRetornoCobrancaHSBC"},
    {"ex_importa_retorno_cobranca_industrial_brasil", "U_ImportaRetornoCobrancaIndustrialBrasil"},
    {"ex_importa_retorno_cobranca_indusval", "U_ImportaRetornoCobrancaIndusval"},
    {"ex_importa_retorno_cobranca_itau_jan00", "U_ImportaRetornoCobrancaItauVersaoJan00"},
    {"ex_importa_retorno_cobranca_kobold", "U_ImportaRetornoCobrancaKobold"},
    {"ex_importa_retorno_cobranca_ouribank", "U_ImportaRetornoCobrancaOuribank"},
    {"ex_importa_retorno_cobranca_paulista", "U_ImportaRetornoCobrancaPaulista"},
    {"ex_importa_retorno_cobranca_pine", "U_ImportaRetornoCobrancaPine"},
    {"ex_importa_retorno_cobranca_prosper", "U_ImportaRetornoCobrancaProsper"},
    {"ex_importa_retorno_cobranca_qi_quata", "U_ImportaRetornoCobrancaQIQuata"},
    {"ex_importa_retorno_cobranca_rendimento", "U_ImportaRetornoCobrancaRendimento"},
    {"ex_importa_retorno_cobranca_rural", "U_ImportaRetornoCobrancaRural"},
    {"ex_importa_retorno_cobranca_safra", "U_ImportaRetornoCobrancaSafra"},
    {"ex_importa_retorno_cobranca_safrav1", "U_ImportaRetornoCobrancaSafrav1"},
    {"ex_importa_retorno_cobranca_santander", "U_ImportaRetornoCobrancaSantander"},
    {"ex_importa_retorno_cobranca_sicoob", "U_ImportaRetornoCobrancaSicoob"},
    {"ex_importa_retorno_cobranca_sicredi", "U_ImportaRetornoCobrancaSicredi"},
    {"ex_importa_retorno_cobranca_sifra_opiniao", "U_ImportaRetornoCobrancaSifraOpiniao"},
    {"ex_importa_retorno_cobranca_sofisa", "U_ImportaRetornoCobrancaSofisa"},
    {"ex_importa_retorno_cobranca_sofisa_v2", "U_ImportaRetornoCobrancaSofisaV2"},
    {"ex_importa_retorno_cobranca_sulinvest", "U_ImportaRetornoCobrancaSulInvest"},
    {"ex_importa_retorno_cobranca_trend_bank", "U_ImportaRetornoCobrancaTrendBank"},
    {"ex_importa_retorno_cobranca_ubspactual", "U_ImportaRetornoCobrancaUbsPactual"},
    {"ex_importa_retorno_cobranca_unibanco", "U_ImportaRetornoCobrancaUnibanco"},
    {"ex_importa_retorno_cobranca_uy3", "U_ImportaRetornoCobrancaUY3"},
    {"ex_importa_retorno_cobranca_vale_cred", "U_ImportaRetornoCobrancaValeCred"},
    {"ex_importa_retorno_cobranca_voiter", "U_ImportaRetornoCobrancaVoiter"},
    {"ex_importa_retorno_cobranca_votorantim", "U_ImportaRetornoCobrancaVotorantim"},
    };
    // insert() replaces the value of a key it already holds, so a name written twice in the pairs
    // leaves fewer than 53 entries and the test stops at its first check.
    QMap<QString, QString> m;
    for (const auto& p : pares)
        m.insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
    return m;
}();

// The export table as written: export name -> unit.
QMap<QString, QString> tabela()
{
    // Every RETORNO row of the included table becomes one insert statement, so the include has to
    // stand inside the function, after m is declared.
    QMap<QString, QString> m;
// Expands to nothing: a row written with REMESSA adds no entry, yet the macro has to be defined
// for such a row to compile.
#define REMESSA(nomeExport, unidade)
// The # operator turns the arguments into text as the table spells them: RETORNO(a, b) becomes
// m.insert("a", "b"). The semicolon is part of the macro, and both macros are undefined right
// after the include so that they do not leak into the code below.
#define RETORNO(nomeExport, unidade) m.insert(QStringLiteral(#nomeExport), QStringLiteral(#unidade));
#include "host/LayoutExportsTable.h"
#undef RETORNO
#undef REMESSA
    return m;
}

// Goes through the lookup by name, not through the list of names, so the test can tell a name that
// is merely listed from one that can be reached. Any status other than Found counts as not
// exported.
bool exportada(const QString& nome)
{
    // The lookup gets a pointer into these bytes, so they are held in a local until it returns.
    const QByteArray n = nome.toLatin1();
    return kel::module::findExport(n.constData()).status == kel::module::ExportLookup::Found;
}

} // namespace

// Compares three views of the exports with the expected pairs: the list the host gives, the table
// that ties names to units, and the lookup by name.
TEST(ExportacoesLeitores, TheLibraryExportsExactlyTheReadersOfTheBankRows)
{
    // An assertion, not an expectation: with a wrong count of expected names the comparisons below
    // would mean nothing.
    ASSERT_EQ(kEsperadas.size(), 53);
    const QStringList lista = kel::host::exportsRetorno();
    EXPECT_EQ(lista.size(), 53);
    EXPECT_EQ(QSet<QString>(lista.begin(), lista.end()).size(), lista.size());   // no name twice
    // Compared as sets because the order of the list does not matter. A set also hides repeated
    // names, which is why the sizes are compared first.
    EXPECT_EQ(QSet<QString>(lista.begin(), lista.end()), QSet<QString>(kEsperadas.keyBegin(), kEsperadas.keyEnd()));
    // Map equality covers the units too: two names with their units swapped pass the set
    // comparison and fail here.
    EXPECT_EQ(tabela(), kEsperadas);
    for (auto it = kEsperadas.cbegin(); it != kEsperadas.cend(); ++it) {
        EXPECT_TRUE(exportada(it.key())) << it.key().toStdString();
        // Each expected name has lower-case letters, so its upper-case form is a different name,
        // and finding it would mean that the lookup ignores case.
        EXPECT_FALSE(exportada(it.key().toUpper())) << it.key().toStdString();
    }
    // The one name without "cobranca_", and never with it.
    EXPECT_TRUE(exportada(QStringLiteral("ex_importa_retorno_RedFactoring")));
    // Both spellings with "cobranca_" are tried, one with the capitals kept and one in lower case,
    // since the other names follow that pattern and it is easily assumed here.
    EXPECT_FALSE(exportada(QStringLiteral("ex_importa_retorno_cobranca_RedFactoring")));
    EXPECT_FALSE(exportada(QStringLiteral("ex_importa_retorno_cobranca_redfactoring")));
}
