// The library's layout exports, read from the dynamic symbol table of the
// built shared library, against the fixed list of 129 names the bank and
// account rows store (76 writers, 53 readers), each with the unit it reaches.
#include "host/LayoutExports.h"
#include "platform/module/Exports.h"
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <cstring>

namespace {

// One row of the fixed list. The four tests below all read the names, but only
// EveryExportReachesItsUnit reads the units, so a wrong unit shows up there alone.
struct ExportFixo {
    // Compared letter by letter, case included: santanderV2_0 and itau_jan00Evolut keep their
    // capitals.
    const char* nome;
    // Must be spelled as the library's own table spells it. It can't be derived from the export's
    // name: ex_importa_retorno_cobranca_factoring_na reaches U_ImportaRetornoFactoringNa, without
    // the word Cobranca.
    const char* unidade;
};

// Every layout export: its exact name and the layout unit it reaches.
const ExportFixo kExports[] = {
    {"ex_gera_remessa_cobranca_athena", "U_GeraRemessaCobrancaAthena"},
    {"ex_gera_remessa_cobranca_bocombbm", "U_GeraRemessaCobrancaBocomBBM"},
    {"ex_gera_remessa_cobranca_bradesco", "U_GeraRemessaCobrancaBradesco"},
    {"ex_gera_remessa_cobranca_bradesco_factoring", "U_GeraRemessaCobrancaBradescoFactoring"},
    {"ex_gera_remessa_cobranca_bradesco_sacador", "U_GeraRemessaCobrancaBradescoSacador"},
    {"ex_gera_remessa_cobranca_bradesco_sacador_registro7", "U_GeraRemessaCobrancaBradescoSacadorRegistro7"},
    {"ex_gera_remessa_cobranca_brasil", "U_GeraRemessaCobrancaBrasil"},
    {"ex_gera_remessa_cobranca_brasil_cbr641_7pos", "U_GeraRemessaCobrancaBrasil_CBR641_7POS"},
    {"ex_gera_remessa_cobranca_caixa", "U_GeraRemessaCobrancaCaixa"},
    {"ex_gera_remessa_cobranca_caixav2", "U_GeraRemessaCobrancaCaixaV2"},
    {"ex_gera_remessa_cobranca_cnab240", "U_GeraRemessaCobrancaCNAB240"},
    {"ex_gera_remessa_cobranca_fidcs_exodus", "U_GeraRemessaCobrancaFIDCSEXODUS"},
    {"ex_gera_remessa_cobranca_finaxis", "U_GeraRemessaCobrancaFinaxis"},
    {"ex_gera_remessa_cobranca_ouribank", "U_GeraRemessaCobrancaOuribank"},
    {"ex_gera_remessa_cobranca_qi_quata", "U_GeraRemessaCobrancaQIQuata"},
    {"ex_gera_remessa_cobranca_sicoob", "U_GeraRemessaCobrancaSicoob"},
    {"ex_gera_remessa_cobranca_sicredi", "U_GeraRemessaCobrancaSicredi"},
    {"ex_gera_remessa_cobranca_sicrediv1", "U_GeraRemessaCobrancaSicrediv1"},
    {"ex_gera_remessa_cobranca_sifra_bradesco", "U_GeraRemessaCobrancaSifraBradesco"},
    {"ex_gera_remessa_cobranca_sifra_opiniao", "U_GeraRemessaCobrancaSifraOpiniao"},
    {"ex_gera_remessa_cobranca_sulinvest", "U_GeraRemessaCobrancaSulInvest"},
    {"ex_gera_remessa_cobranca_uy3", "U_GeraRemessaCobrancaUY3"},
    {"ex_gera_remessa_cobranca_vale_cred", "U_GeraRemessaCobrancaValeCred"},
    {"ex_gera_remessa_cobranca_abc_brasil", "U_GeraRemessaCobrancaAbcBrasil"},
    {"ex_gera_remessa_cobranca_abc_brasilv2", "U_GeraRemessaCobrancaAbcBrasilV2"},
    {"ex_gera_remessa_cobranca_banconordeste", "U_GeraRemessaCobrancaBancoNordeste"},
    {"ex_gera_remessa_cobranca_banespa", "U_GeraRemessaCobrancaBanespa"},
    {"ex_gera_remessa_cobranca_banestes", "U_GeraRemessaCobrancaBanestes"},
    {"ex_gera_remessa_cobranca_bic", "U_GeraRemessaCobrancaBic"},
    {"ex_gera_remessa_cobranca_citibank", "U_GeraRemessaCobrancaCitiBank"},
    {"ex_gera_remessa_cobranca_correspondente_autbank", "U_GeraRemessaCobrancaCorrespondenteAutBank"},
    {"ex_gera_remessa_cobranca_creditpartners", "U_GeraRemessaCobrancaCreditPartners"},
    {"ex_gera_remessa_cobranca_cruzeirodosul", "U_GeraRemessaCobrancaCruzeiroDoSul"},
    {"ex_gera_remessa_cobranca_daycoval", "U_GeraRemessaCobrancaDaycoval"},
    {"ex_gera_remessa_cobranca_daycoval_102018", "U_GeraRemessaCobrancaDaycovalv102018"},
    {"ex_gera_remessa_cobranca_daycovalv1", "U_GeraRemessaCobrancaDaycovalv1"},
    {"ex_gera_remessa_cobranca_daycovalv2", "U_GeraRemessaCobrancaDaycovalV2"},
    {"ex_gera_remessa_cobranca_factoring_na", "U_GeraRemessaCobrancaFactoringNA"},
    {"ex_gera_remessa_cobranca_fibra", "U_GeraRemessaCobrancaFibra"},
    {"ex_gera_remessa_cobranca_fibra_v3", "U_GeraRemessaCobrancaFibraV3"},
    {"ex_gera_remessa_cobranca_fibra_v4", "U_GeraRemessaCobrancaFibraV4"},
    {"ex_gera_remessa_cobranca_fibra_v5", "U_GeraRemessaCobrancaFibraV5"},
    {"ex_gera_remessa_cobranca_hsbc", "U_GeraRemessaCobrancaHSBC"},
    {"ex_gera_remessa_cobranca_industrial_brasil", "U_GeraRemessaCobrancaIndustrialBrasil"},
    {"ex_gera_remessa_cobranca_industrial_brasilv2", "U_GeraRemessaCobrancaIndustrialBrasilV2"},
    {"ex_gera_remessa_cobranca_industrial_brasilv3", "U_GeraRemessaCobrancaIndustrialBrasilV3"},
    {"ex_gera_remessa_cobranca_indusval", "U_GeraRemessaCobrancaIndusval"},
    {"ex_gera_remessa_cobranca_intercap", "U_GeraRemessaCobrancaINTERCAP"},
    {"ex_gera_remessa_cobranca_itau", "U_GeraRemessaCobrancaItau"},
    {"ex_gera_remessa_cobranca_itau_jan00", "U_GeraRemessaCobrancaItauVersaoJan00"},
    {"ex_gera_remessa_cobranca_itau_jan00Evolut", "U_GeraRemessaCobrancaItauVersaoJan00Evolut"},
    {"ex_gera_remessa_cobranca_kobold", "U_GeraRemessaCobrancaKobold"},
    {"ex_gera_remessa_cobranca_paulista", "U_GeraRemessaCobrancaPaulista"},
    {"ex_gera_remessa_cobranca_pine", "U_GeraRemessaCobrancaPine"},
    {"ex_gera_remessa_cobranca_prosper", "U_GeraRemessaCobrancaProsper"},
    {"ex_gera_remessa_cobranca_real", "U_GeraRemessaCobrancaReal"},
    {"ex_gera_remessa_cobranca_rendimento", "U_GeraRemessaCobrancaRendimento"},
    {"ex_gera_remessa_cobranca_rendimento_v2", "U_GeraRemessaCobrancaRendimentoV2"},
    {"ex_gera_remessa_cobranca_rural", "U_GeraRemessaCobrancaRural"},
    {"ex_gera_remessa_cobranca_safra", "U_GeraRemessaCobrancaSafra"},
    {"ex_gera_remessa_cobranca_safrav1", "U_GeraRemessaCobrancaSafrav1"},
    {"ex_gera_remessa_cobranca_safrav2", "U_GeraRemessaCobrancaSafrav2"},
    {"ex_gera_remessa_cobranca_safrav3", "U_GeraRemessaCobrancaSafrav3"},
    {"ex_gera_remessa_cobranca_santander", "U_GeraRemessaCobrancaSantander"},
    {"ex_gera_remessa_cobranca_santanderV2_0", "U_GeraRemessaCobrancaSantanderV2_0"},
    {"ex_gera_remessa_cobranca_sofisa", "U_GeraRemessaCobrancaSofisa"},
    {"ex_gera_remessa_cobranca_sofisav2", "U_GeraRemessaCobrancaSofisaV2"},
    {"ex_gera_remessa_cobranca_sofisav2_sacador", "U_GeraRemessaCobrancaSofisaV2sacador"},
    {"ex_gera_remessa_cobranca_sofisav3_sacador", "U_GeraRemessaCobrancaSofisaV3sacador"},
    {"ex_gera_remessa_cobranca_sofisav4_sacador", "U_GeraRemessaCobrancaSofisaV4sacador"},
    {"ex_gera_remessa_cobranca_trend_bank", "U_GeraRemessaCobrancaTrendBank"},
    {"ex_gera_remessa_cobranca_ubspactual", "U_GeraRemessaCobrancaUbsPactual"},
    {"ex_gera_remessa_cobranca_unibanco", "U_GeraRemessaCobrancaUnibanco"},
    {"ex_gera_remessa_cobranca_voiter", "U_GeraRemessaCobrancaVoiter"},
    {"ex_gera_remessa_cobranca_votorantim", "U_GeraRemessaCobrancaVotorantim"},
    {"ex_gera_remessa_cobranca_zfac", "U_GeraRemessaCobrancaZFAC"},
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

// The built shared library, as the host loads it (the tests link the same
// code into their own program).
QString arquivoDaBiblioteca()
{
    // The path is fixed when the tests are built, so the library has to be built before the tests
    // that read it run.
    return QString::fromLocal8Bit(KELMORAN_SHARED_LIBRARY);
}

// The symbols the ELF file exports: defined, global or weak, of default or
// protected visibility, in its dynamic symbol table, with whether each is a
// function. Empty when the file is not a 64-bit ELF object.
QMap<QString, bool> simbolosExportados(const QByteArray& elf)
{
    // Stays empty on each early return below, and the callers assert that it is not empty, so a
    // file that can't be read as ELF fails the test instead of passing as a library without
    // exports.
    QMap<QString, bool> nomes;
    // The size is checked first because the magic bytes, the class byte and the header cast all
    // read inside that first structure. The class matters since a 32-bit object lays out its
    // headers differently from the Elf64 types used here.
    if (elf.size() < qsizetype(sizeof(Elf64_Ehdr)) || std::memcmp(elf.constData(), ELFMAG, SELFMAG) != 0
        || elf[EI_CLASS] != ELFCLASS64)
        return nomes;
    // The pointers made from here on look straight into the caller's bytes, with no copy, so they
    // hold only while elf lives. Fields are read in the byte order of the machine running the
    // test, which the library must share.
    const auto* base = reinterpret_cast<const unsigned char*>(elf.constData());
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
    // A zero offset means the file has no section table. Otherwise the whole table must end within
    // the file: 30 headers of 64 bytes starting at 5000 end at 6920, so a file of 6000 bytes gives
    // an empty map.
    if (eh->e_shoff == 0 || eh->e_shoff + quint64(eh->e_shnum) * sizeof(Elf64_Shdr) > quint64(elf.size()))
        return nomes;
    const auto* secoes = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        const Elf64_Shdr& s = secoes[i];
        // The dynamic table is the one the loader uses to bind names; the ordinary symbol table
        // also lists local symbols and may be stripped. Its sh_link is the index of the section
        // with its names, checked here before it is used as an index.
        if (s.sh_type != SHT_DYNSYM || s.sh_link >= eh->e_shnum)
            continue;
        const Elf64_Shdr& textos = secoes[s.sh_link];
        // Both the symbols and their names must lie within the file, as the loop below reads them
        // through bare pointers.
        if (s.sh_offset + s.sh_size > quint64(elf.size()) || textos.sh_offset + textos.sh_size > quint64(elf.size()))
            continue;
        const auto* simbolos = reinterpret_cast<const Elf64_Sym*>(base + s.sh_offset);
        const char* nomesBase = reinterpret_cast<const char*>(base + textos.sh_offset);
        // Dividing by the entry size counts whole entries only: 240 bytes of 24 each give 10
        // symbols, and a shorter rest at the end is left unread.
        for (quint64 k = 0; k < s.sh_size / sizeof(Elf64_Sym); ++k) {
            const Elf64_Sym& sym = simbolos[k];
            // Binding and type share the byte st_info, and the visibility sits in the low bits of
            // st_other, so each is taken out by its macro rather than compared whole.
            const int ligacao = ELF64_ST_BIND(sym.st_info);
            const int visibilidade = ELF64_ST_VISIBILITY(sym.st_other);
            // An undefined symbol is one the library imports, such as a function of the C library,
            // and the table's empty first entry is undefined too. Hidden and internal symbols
            // can't be bound from outside. A name offset past the string section is dropped before
            // it is used to form a pointer.
            if (sym.st_shndx == SHN_UNDEF || (ligacao != STB_GLOBAL && ligacao != STB_WEAK)
                || (visibilidade != STV_DEFAULT && visibilidade != STV_PROTECTED) || sym.st_name >= textos.sh_size)
                continue;
            // The name runs to its terminating zero in the string section. Variables are kept with
            // false rather than dropped, so that the contract test can name them. A name met twice
            // stays once, with the flag of its last entry.
            nomes.insert(QString::fromLatin1(nomesBase + sym.st_name), ELF64_ST_TYPE(sym.st_info) == STT_FUNC);
        }
    }
    return nomes;
}

// Narrows the symbols to those whose flag is true. A variable that bore a layout's name would
// therefore count as a missing export, not as a present one.
QSet<QString> funcoesExportadas(const QByteArray& elf)
{
    QSet<QString> nomes;
    const QMap<QString, bool> todos = simbolosExportados(elf);
    for (auto it = todos.begin(); it != todos.end(); ++it)
        if (it.value())
            nomes.insert(it.key());
    return nomes;
}

// The reader's prefix stops before the word cobranca because ex_importa_retorno_RedFactoring lacks
// it; with the longer prefix that export would fall out of the comparison. Entries such as LibExit
// match neither prefix.
bool ehExportDeLayout(const QString& nome)
{
    return nome.startsWith(QLatin1String("ex_gera_remessa_cobranca_")) || nome.startsWith(QLatin1String("ex_importa_retorno_"));
}

// A QSet has no fixed order, so the names are sorted to make a failure print the same list on each
// run. The tests compare the result with an empty list, which makes the message show the offending
// names and not just a count.
QStringList ordenados(QSet<QString> s)
{
    QStringList l(s.begin(), s.end());
    l.sort();
    return l;
}

} // namespace

// Guards the list itself, on which the other tests rely: a row removed, repeated or misspelled in
// its prefix fails here without the built library being read.
TEST(LayoutExportList, HoldsTheFixedNames)
{
    // The set merges repeated names while the counters count rows. A name listed twice in place of
    // another would leave 128 in the set with the counters still adding up to 129.
    QSet<QString> nomes;
    int escritores = 0, leitores = 0;
    for (const ExportFixo& e : kExports) {
        const QString n = QLatin1String(e.nome);
        EXPECT_TRUE(ehExportDeLayout(n)) << e.nome;
        nomes.insert(n);
        // Whatever is not a writer counts as a reader, which holds because the check above has
        // already failed any name with neither prefix.
        if (n.startsWith(QLatin1String("ex_gera_remessa_cobranca_")))
            ++escritores;
        else
            ++leitores;
    }
    // The three numbers go together, 76 + 53 = 129. A layout added to or taken from the list
    // changes the total and one of the two counts, and also the total in the contract test at the
    // end.
    EXPECT_EQ(nomes.size(), 129);
    EXPECT_EQ(escritores, 76);
    EXPECT_EQ(leitores, 53);
}

// The built library exports exactly the layout functions of the list, under
// their exact, case-sensitive names, and finds each by name as the detail
// windows do.
TEST(LayoutExportList, LibraryExportsEveryLayoutByItsExactName)
{
    // An empty path is told apart from a file that can't be opened, so the failure points at the
    // build setting and not at the disk.
    const QString arquivo = arquivoDaBiblioteca();
    ASSERT_FALSE(arquivo.isEmpty());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    // Holds only the layout functions. The host's entries are exported as well and would otherwise
    // show up as names beyond the list.
    QSet<QString> exportados;
    for (const QString& n : funcoesExportadas(f.readAll()))
        if (ehExportDeLayout(n))
            exportados.insert(n);
    // Stops here when nothing was read; going on would report all the names as missing and hide
    // the real cause.
    ASSERT_FALSE(exportados.isEmpty()) << "no layout export found in " << arquivo.toStdString();

    QSet<QString> esperados;
    for (const ExportFixo& e : kExports)
        esperados.insert(QLatin1String(e.nome));
    // The difference is taken both ways because each sees one kind of error: an export added
    // without a row appears here, a row without its export in the next check. A renamed export
    // appears in both.
    EXPECT_EQ(ordenados(exportados - esperados), QStringList()) << "exports that are not on the list";
    EXPECT_EQ(ordenados(esperados - exportados), QStringList()) << "names of the list the library does not export";

    for (const QString& n : esperados) {
        // Kept in a variable of its own because constData points into it, and that pointer is used
        // by the lookup and again by the failure message.
        const QByteArray nome = n.toLatin1();
        // This lookup runs in the test program, which links the same code, and not in the file
        // read above. The two halves together check that the names are in the built file and that
        // the lookup answers to them.
        const kel::module::ExportResult r = kel::module::findExport(nome.constData());
        EXPECT_EQ(r.status, kel::module::ExportLookup::Found) << nome.constData();
    }
    // names differ by case and by a word: no lookup finds the near miss
    for (const char* n : {"ex_gera_remessa_cobranca_santanderv2_0", "ex_gera_remessa_cobranca_itau_jan00evolut",
                          "ex_importa_retorno_cobranca_RedFactoring", "ex_importa_retorno_redfactoring"})
        EXPECT_EQ(kel::module::findExport(n).status, kel::module::ExportLookup::NotFound) << n;
}

// Each export of the library's table passes its call to the unit the list names.
TEST(LayoutExportList, EveryExportReachesItsUnit)
{
    // The library's table is copied into a map, so its order doesn't matter to the checks below.
    QMap<QString, QString> tabela;
    for (const auto& [nome, unidade] : kel::host::unidadesDosExports()) {
        // Tested before the insert, because insert replaces the value of a name already there and
        // the repeated row would vanish unseen.
        EXPECT_FALSE(tabela.contains(nome)) << nome.toStdString() << " twice in the table";
        tabela.insert(nome, unidade);
    }
    for (const ExportFixo& e : kExports) {
        const QString nome = QLatin1String(e.nome);
        // A missing name ends the test here; value() would return an empty string for it, and the
        // next check would then report a wrong unit instead of a missing row.
        ASSERT_TRUE(tabela.contains(nome)) << e.nome;
        EXPECT_EQ(tabela.value(nome), QLatin1String(e.unidade)) << e.nome;
    }
    // The loop shows that each listed name is in the table, so equal sizes leave no room for a row
    // the list doesn't have.
    EXPECT_EQ(tabela.size(), int(std::size(kExports)));
}

// The host's entries and the demo's, besides the layout exports.
const char* const kEntradas[] = {
    "DBSyncXE", "SetEmpresa", "LibExit", "Ex_F_ArquivoRemessa", "Ex_F_ArquivoRetorno",
    // the host stand-in's demo
    "KelmoranEmpresaAtual", "KelmoranCreateDemoDatabase", "KelmoranDemoRoadRemessa", "KelmoranDemoRoadRetorno",
};

// The shared library's dynamic symbol table holds its contract and nothing
// else: no C++ symbol of its own, of the standard library's or of Qt's
// templates, no variable, for a host's namesake to bind to.
TEST(LayoutExportList, TheSharedLibraryExportsExactlyItsContract)
{
    const QString arquivo = arquivoDaBiblioteca();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    // Takes variables as well as functions, and names of any prefix, unlike the layout test above.
    const QMap<QString, bool> exportados = simbolosExportados(f.readAll());
    // With an empty map the loop below would check nothing, so the test stops at the unread file.
    ASSERT_FALSE(exportados.isEmpty()) << "no dynamic symbol read from " << arquivo.toStdString();

    QSet<QString> contrato;
    for (const char* n : kEntradas)
        contrato.insert(QLatin1String(n));
    for (const ExportFixo& e : kExports)
        contrato.insert(QLatin1String(e.nome));
    // Nine entries of the host and its demo plus the 129 layouts. A name present in both lists, or
    // twice in one, would make the set smaller. A new entry must be added to kEntradas and counted
    // here, or the checks below report it.
    ASSERT_EQ(contrato.size(), 9 + 129);
    QSet<QString> nomes;
    for (auto it = exportados.begin(); it != exportados.end(); ++it) {
        nomes.insert(it.key());
        // Checked symbol by symbol so that each variable is named in its own failure, even when
        // its name belongs to the contract.
        EXPECT_TRUE(it.value()) << it.key().toStdString() << " is not a function";
    }
    // Most of what can go wrong here comes from the build: a symbol left with default visibility
    // appears in this difference, though no source line declares it as an export.
    EXPECT_EQ(ordenados(nomes - contrato), QStringList()) << "exports beyond the contract";
    EXPECT_EQ(ordenados(contrato - nomes), QStringList()) << "contract functions the library does not export";
}
