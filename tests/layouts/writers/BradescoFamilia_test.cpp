// The members of the Bradesco format beyond the Bradesco writer itself: the
// writers with a drawer-guarantor address record 7, the factoring writers,
// the writers with an invoice record, BocomBBM, ValeCred and SifraOpiniao.
// What they share is asserted once over the family; each member's own fields
// are cases of one table, computed from the fixture rows.
#include "WriterFixture.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBocomBBM.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoFactoring.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoSacadorRegistro7.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaFinaxis.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaOuribank.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaQIQuata.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSifraBradesco.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSifraOpiniao.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSulInvest.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaUY3.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaValeCred.h"
#include "platform/db/DbError.h"
#include "platform/module/Exports.h"
#include "platform/ui/DialogService.h"

using namespace writertest;
using testsupport::field;

namespace {

// Pointers to the writers' entry methods. The tables below hold them as data, so a test body takes
// its writer from the case and the family's shared rules are stated once.
const Entrada kRegistro7 = &U_GeraRemessaCobrancaBradescoSacadorRegistro7::GeraRemessaCobranca;
const Entrada kFinaxis = &U_GeraRemessaCobrancaFinaxis::GeraRemessaCobranca;
const Entrada kQIQuata = &U_GeraRemessaCobrancaQIQuata::GeraRemessaCobranca;
const Entrada kUY3 = &U_GeraRemessaCobrancaUY3::GeraRemessaCobranca;
const Entrada kSulInvest = &U_GeraRemessaCobrancaSulInvest::GeraRemessaCobranca;
const Entrada kFactoring = &U_GeraRemessaCobrancaBradescoFactoring::GeraRemessaCobranca;
const Entrada kSifra = &U_GeraRemessaCobrancaSifraBradesco::GeraRemessaCobranca;
const Entrada kOuribank = &U_GeraRemessaCobrancaOuribank::GeraRemessaCobranca;
const Entrada kBocom = &U_GeraRemessaCobrancaBocomBBM::GeraRemessaCobranca;
const Entrada kValeCred = &U_GeraRemessaCobrancaValeCred::GeraRemessaCobranca;
const Entrada kSifraOpiniao = &U_GeraRemessaCobrancaSifraOpiniao::GeraRemessaCobranca;

// An invoice key of the full 44 characters, the width that the key has at the end of a 444 detail
// and in the invoice records. The invalid cases further down use 45 characters to go one past it.
const QString kChave = QStringLiteral("35250312345678000199550010000001231000001234");

// The drawer-guarantor's address as the lookup delivers it (45 + 8 + 20 + 2).
const QString kEndereco = QStringLiteral("Avenida Paulista, 900, Bela Vista").leftJustified(45);
const QString kCep = QStringLiteral("01310100");
// The accent and the mixed case are deliberate. Record 7 has to carry the city just as the lookup
// gives it, unlike the detail, where names and addresses are upper-cased and lose their accents.
const QString kCidade = QStringLiteral("São Paulo").leftJustified(20);
const QString kUf = QStringLiteral("SP");

// Adds to the writer fixture the steps that several suites below repeat: registering an address,
// generating a one-row file and checking a refusal.
class FamiliaTest : public WriterTest {
protected:
    // The lookup finds the address of the fixture's drawer-guarantor.
    void avalistaComEndereco(const QString& cnpj = linhaPadrao()["CPF_CNPJ_AVALISTA"].toString())
    {
        // The address is registered under one registration number. A row whose drawer-guarantor
        // has another number finds nothing, which the tests on record 7 rely on.
        enderecoAvalista(cnpj, kEndereco, kCep, kCidade, kUf);
    }

    // The detail of a one-row file.
    QString detalheCom(Entrada entrada, const QVariantMap& mudancas, int item = cnab400)
    {
        // The row is added to those already in the fixture, so this helper yields the detail it
        // promises only in a test that has added no row before.
        adiciona(mudancas);
        gera(entrada, item);
        const QStringList l = linhas();
        // At least three lines, not exactly three, because a writer may add an optional record
        // after the detail. The check can't be a fatal one: gtest's ASSERT macros need a function
        // that returns void. `value(1)` then gives an empty string on a short file instead of an
        // index past the end.
        EXPECT_GE(l.size(), 3);
        return l.value(1);
    }

    // One error box with the text, and the earlier file as it was.
    void esperaRecusa(Entrada entrada, int item, const QString& texto)
    {
        // A fatal failure inside the helper returns only from the helper. Without this wrapper the
        // check would go on with no earlier file in place, and the comparison at the end would
        // mean nothing.
        ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior"));
        (*m_dialogs)->answerMessage(1);
        // The writer ends a refusal by throwing after its message box, so the test expects the
        // exception as well as the box. The reply to the box is queued beforehand because the call
        // does not return normally.
        EXPECT_THROW(gera(entrada, item), kel::ui::SilentAbort);
        ASSERT_EQ((*m_dialogs)->shown.size(), 1);
        EXPECT_EQ((*m_dialogs)->shown[0].caption, QStringLiteral(".:: Erro ::."));
        EXPECT_EQ((*m_dialogs)->shown[0].text, texto);
        // Content and count are both needed: the first shows that the earlier file was not
        // overwritten, the second that no partial or temporary file was left beside it.
        EXPECT_EQ(bytes(), QByteArray("anterior"));
        EXPECT_EQ(arquivosNoDiretorio(), 1);
    }
};

// ---------------------------------------------------------------------------
// The family: header literal, numbering, records per row, the key.

struct Membro {
    // `nome` serves as the case's name and is also the key by which the table of exports finds its
    // member, so a change here has to be made there too.
    const char* nome;
    Entrada entrada;
    QString banco;          // header 77-94
    bool aceita444;         // layout item 2 accepted, and the row's LAYOUT_REMESSA 2 gives the key
    bool contadorProprio;   // every line numbered by the writer itself
    char opcional;          // the record written after a detail ('7', '4', '2'), or 0
};

// gtest calls this overload when it reports a parameter. Without it a failure would show the
// struct's raw bytes, function pointer included.
void PrintTo(const Membro& m, std::ostream* os) { *os << m.nome; }

// The export names, as the bank and account rows store them.
struct Export {
    // `nome` is the name to look up in the module; `membro` has to equal the `nome` of an entry in
    // the table of members, otherwise the export test stops on that entry.
    const char* nome;
    const char* membro;
};

const Export kExports[] = {
    {"ex_gera_remessa_cobranca_bradesco_sacador_registro7", "BradescoSacadorRegistro7"},
    {"ex_gera_remessa_cobranca_finaxis", "Finaxis"},
    {"ex_gera_remessa_cobranca_qi_quata", "QIQuata"},
    {"ex_gera_remessa_cobranca_uy3", "UY3"},
    {"ex_gera_remessa_cobranca_sulinvest", "SulInvest"},
    {"ex_gera_remessa_cobranca_bradesco_factoring", "BradescoFactoring"},
    {"ex_gera_remessa_cobranca_sifra_bradesco", "SifraBradesco"},
    {"ex_gera_remessa_cobranca_ouribank", "Ouribank"},
    {"ex_gera_remessa_cobranca_bocombbm", "BocomBBM"},
    {"ex_gera_remessa_cobranca_vale_cred", "ValeCred"},
    {"ex_gera_remessa_cobranca_sifra_opiniao", "SifraOpiniao"},
};

// The flags go together in this table: the members that write a 444 detail number their own lines
// and have an optional record, while SulInvest, BradescoFactoring, ValeCred and SifraOpiniao have
// none of the three. A new member needs an entry here and one in the table of exports. The bank
// text must be given in its full 18 characters, blanks included, as it is compared with positions
// 77 to 94.
const Membro kMembros[] = {
    {"BradescoSacadorRegistro7", kRegistro7, "237BRADESCO       ", true, true, '7'},
    {"Finaxis", kFinaxis, "094FINAXIS        ", true, true, '7'},
    {"QIQuata", kQIQuata, "329QI SCD         ", true, true, '7'},
    {"UY3", kUY3, "457UY3            ", true, true, '7'},
    {"SulInvest", kSulInvest, "237BRADESCO       ", false, false, 0},
    {"BradescoFactoring", kFactoring, "237BRADESCO       ", false, false, 0},
    {"SifraBradesco", kSifra, "237BRADESCO       ", true, true, '4'},
    {"Ouribank", kOuribank, "712Banco Ouribank ", true, true, '2'},
    {"BocomBBM", kBocom, "033SANTANDER      ", true, true, '7'},
    {"ValeCred", kValeCred, "237BRADESCO       ", false, false, 0},
    {"SifraOpiniao", kSifraOpiniao, "237BRADESCO       ", false, false, 0},
};

class MembroTest : public FamiliaTest, public ::testing::WithParamInterface<Membro> {
protected:
    // Rows that give every member its optional record: an address for record
    // 7, an invoice number for the invoice records. Writers with their own
    // counter get dataset numbers that they must not use.
    void linhasComOpcionais(int n)
    {
        // The address must be registered before the file is generated, since record 7 depends on
        // the lookup finding it. Members without that record are not affected by it.
        avalistaComEndereco();
        for (int i = 0; i < n; ++i) {
            QVariantMap m{{"NOTA_SAIDA", QString::number(5000 + i)}, {"CHAVE_ACESSO_NFE", kChave}};
            if (GetParam().contadorProprio) {
                // 999999 is a trap: a writer that numbers its own lines but copied one of these
                // columns would put it at position 395, where the tests expect the line's place in
                // the file. The other members keep the fixture's numbers, because theirs do come
                // from the dataset.
                m.insert("SEQUENCIAL_LINHA", "999999");
                m.insert("TOTAL_LINHAS", "999999");
            }
            adiciona(m);
        }
    }
};

TEST_P(MembroTest, HeaderCarriesTheBankAndTheRemittance)
{
    adiciona();
    // The second row disagrees with the first on number and date. A header filled after the
    // dataset has moved on would show 77 or 010101 instead of the first row's values.
    adiciona({{"NUMERO_REMESSA", 77}, {"DATA_REMESSA", "010101"}});
    gera(GetParam().entrada);
    const QString h = linhas().value(0);
    const QVariantMap r = m_linhas[0];
    // Fatal, because the field checks that follow read up to position 400 and would report a
    // string of misleading differences on a shorter header.
    ASSERT_EQ(h.size(), 400);
    EXPECT_EQ(field(h, 1, 26), "01REMESSA01COBRANCA       ");
    EXPECT_EQ(field(h, 77, 18), GetParam().banco);
    EXPECT_EQ(field(h, 95, 6), r["DATA_REMESSA"].toString());
    EXPECT_EQ(field(h, 101, 8), QString(8, u' '));
    EXPECT_EQ(field(h, 109, 2), "MX");
    EXPECT_EQ(field(h, 111, 7), "0000042");
    EXPECT_EQ(field(h, 118, 277), QString(277, u' '));
    EXPECT_EQ(field(h, 395, 6), "000001");
}

TEST_P(MembroTest, EveryLineCarriesItsNumberAndTheRecordsOfEachRow)
{
    const Membro& m = GetParam();
    linhasComOpcionais(3);
    gera(m.entrada);
    const QStringList l = linhas();

    // Builds the expected record types as one string, a character per line. A member with record 7
    // gives 01717179 for the three rows, eight lines; a member without an optional record gives
    // 01119, five lines. The loop below then checks each line against its character.
    QString tipos = QStringLiteral("0");
    for (int i = 0; i < 3; ++i) {
        tipos += u'1';
        if (m.opcional)
            tipos += QChar(m.opcional);
    }
    tipos += u'9';
    ASSERT_EQ(l.size(), tipos.size());
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].size(), 400) << "line " << i + 1;
        EXPECT_EQ(l[i].left(1), tipos.mid(i, 1)) << "line " << i + 1;
        // The number is the line's place in the file, optional records included. It holds for both
        // ways of numbering: counted by the writer or taken from the rows.
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << "line " << i + 1;
    }
    // 400 characters and a two-byte line end, after the last line too: eight lines make 3216
    // bytes. The sum also pins the encoding to one byte per character, because the accented city
    // in record 7 would add a byte per record in UTF-8.
    EXPECT_EQ(bytes().size(), l.size() * 402);
}

TEST_P(MembroTest, EmptyRemittanceGivesHeaderAndTrailer)
{
    // With no row there is nothing to read header values from, yet the bank text and number 000001
    // must still be there, as they don't depend on a title.
    gera(GetParam().entrada);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(field(l[0], 77, 18), GetParam().banco);
    EXPECT_EQ(field(l[0], 395, 6), "000001");
    // dataset numbering: the trailer's number comes from no row
    EXPECT_EQ(l[1], "9" + QString(393, u' ') + (GetParam().contadorProprio ? "000002" : "000000"));
}

TEST_P(MembroTest, KeyFollowsTheRowWhereTheWriterWritesCnab444)
{
    const Membro& m = GetParam();
    adiciona({{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", kChave}, {"NOTA_SAIDA", "5000"}});
    // The file is asked for as CNAB 400 while the row says layout 2. The detail must follow the
    // row, so a member that can write 444 does so even under this item.
    gera(m.entrada, cnab400);
    const QStringList l = linhas();
    ASSERT_GE(l.size(), 3);
    if (m.aceita444) {
        ASSERT_EQ(l[1].size(), 444);
        // The longer detail is the 400 one with the key appended: the line number stays at 395 to
        // 400 and the key takes 401 to 444.
        EXPECT_EQ(field(l[1], 395, 6), "000002");
        EXPECT_EQ(field(l[1], 401, 44), kChave);
    } else {
        EXPECT_EQ(l[1].size(), 400);
    }
    // The extra length belongs to the detail alone. The optional record behind it and the trailer
    // go back to 400.
    for (int i = 2; i < l.size(); ++i)
        EXPECT_EQ(l[i].size(), 400) << "line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Bradesco, MembroTest, ::testing::ValuesIn(kMembros), NomeDoCaso());

// Each export is found by its exact name and runs its own writer on the
// caller's window: the same file as the unit's entry.
TEST_F(FamiliaTest, EachExportRunsItsWriter)
{
    using ExportRemessa = void (*)(TF_ArquivoRemessaDetalhe**);
    // Gives the record-7 writers their address and the invoice writers their number, so the
    // comparison of both ways into a writer covers the optional records too.
    avalistaComEndereco();
    adiciona({{"NOTA_SAIDA", "5000"}});
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.nome);
        const Membro* m = nullptr;
        // Links the export to its member by text. The comparison goes through QLatin1String
        // because comparing two `const char*` would compare addresses.
        for (const Membro& x : kMembros)
            if (QLatin1String(x.nome) == QLatin1String(e.membro))
                m = &x;
        ASSERT_NE(m, nullptr);
        const kel::module::ExportResult r = kel::module::findExport(e.nome);
        ASSERT_EQ(r.status, kel::module::ExportLookup::Found);
        // The same name in upper case must not be found: the lookup is case-sensitive, and a
        // stored name has to match to the letter.
        EXPECT_NE(kel::module::findExport(QByteArray(e.nome).toUpper().constData()).status,
                  kel::module::ExportLookup::Found);

        gera(m->entrada);
        // The bytes have to be kept before the export runs, as the second generation takes the
        // place of the first file.
        const QByteArray pelaEntrada = bytes();
        TF_ArquivoRemessaDetalhe* janela = m_form.get();
        // The lookup returns an untyped function, so the cast has to match the export's real
        // signature; the compiler can't check it. The export takes the address of the window
        // pointer, which would let it replace the window, hence the check that the pointer is
        // still the same afterwards.
        reinterpret_cast<ExportRemessa>(r.function)(&janela);
        EXPECT_EQ(janela, m_form.get());
        EXPECT_EQ(bytes(), pelaEntrada);
        EXPECT_EQ(field(linhas().value(0), 77, 18), m->banco);
    }
}

// ---------------------------------------------------------------------------
// Refusals of the layout item, each text as the writer shows it.

struct CasoRecusa {
    // `item` is the index chosen in the layout list; -1 stands for no choice at all. `texto` is
    // the whole message, so wording and capitals are part of the expectation.
    const char* nome;
    Entrada entrada;
    int item;
    QString texto;
};

void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

class RecusaFamiliaTest : public FamiliaTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaFamiliaTest, RefusesBeforeTouchingTheFile)
{
    // A row and an address are present, so the file could be written under an accepted item. The
    // refusal can then come only from the layout item.
    adiciona();
    avalistaComEndereco();
    esperaRecusa(GetParam().entrada, GetParam().item, GetParam().texto);
}

// Adjacent string literals are joined by the compiler before QStringLiteral sees them, so the
// argument has to be a literal and can't be a variable. Both macros are undefined after the table
// to keep such short names from leaking.
#define CNAB240(frase) QStringLiteral("Layout \"CNAB240\" não disponível para " frase ".")
#define OUTROS(frase) QStringLiteral("Layout não disponível para " frase ".")

// Item 0 gets the CNAB240 text; the other refused items and -1 get the general one. Which items
// are refused depends on the member: those that accept 444 are tried with 3, while SulInvest,
// BradescoFactoring, ValeCred and SifraOpiniao already refuse 2. Accepting item 2 in one of these
// means changing its cases here and its flag in the table of members.
INSTANTIATE_TEST_SUITE_P(
    Bradesco, RecusaFamiliaTest,
    ::testing::Values(
        CasoRecusa{"Registro7Item0", kRegistro7, 0, CNAB240("o Banco Bradesco")},
        CasoRecusa{"Registro7Item3", kRegistro7, 3, OUTROS("o Banco Bradesco")},
        CasoRecusa{"Registro7SemItem", kRegistro7, -1, OUTROS("o Banco Bradesco")},
        CasoRecusa{"FinaxisItem0", kFinaxis, 0, CNAB240("o Banco Finaxis")},
        CasoRecusa{"FinaxisItem3", kFinaxis, 3, OUTROS("o Banco Finaxis")},
        CasoRecusa{"QIQuataItem0", kQIQuata, 0, CNAB240("o Banco QI SCD")},
        CasoRecusa{"QIQuataItem3", kQIQuata, 3, OUTROS("o Banco QI SCD")},
        CasoRecusa{"UY3Item0", kUY3, 0, CNAB240("o Banco UY3")},
        CasoRecusa{"UY3SemItem", kUY3, -1, OUTROS("o Banco UY3")},
        CasoRecusa{"SulInvestItem0", kSulInvest, 0, CNAB240("o Banco Bradesco")},
        CasoRecusa{"SulInvestItem2", kSulInvest, 2, OUTROS("o Banco Bradesco")},
        CasoRecusa{"FactoringItem0", kFactoring, 0, CNAB240("o Banco Bradesco")},
        CasoRecusa{"FactoringItem2", kFactoring, 2, OUTROS("o Banco Bradesco")},
        CasoRecusa{"FactoringItem3", kFactoring, 3, OUTROS("o Banco Bradesco")},
        CasoRecusa{"SifraItem0", kSifra, 0, CNAB240("o Banco Bradesco")},
        CasoRecusa{"SifraItem3", kSifra, 3, OUTROS("o Banco Bradesco")},
        // the two texts spell the bank differently
        CasoRecusa{"OuribankItem0", kOuribank, 0, CNAB240("o Banco Ouribank")},
        CasoRecusa{"OuribankItem3", kOuribank, 3, OUTROS("o Banco OuriBank")},
        CasoRecusa{"OuribankSemItem", kOuribank, -1, OUTROS("o Banco OuriBank")},
        CasoRecusa{"BocomItem0", kBocom, 0, CNAB240("o Banco Bocom BBM")},
        CasoRecusa{"BocomItem3", kBocom, 3, OUTROS("o Banco Bocom BBM")},
        // "factoring" once in lower and once in upper case
        CasoRecusa{"ValeCredItem0", kValeCred, 0, CNAB240("a factoring Vale Cred")},
        CasoRecusa{"ValeCredItem2", kValeCred, 2, OUTROS("a Factoring Vale Cred")},
        CasoRecusa{"ValeCredItem3", kValeCred, 3, OUTROS("a Factoring Vale Cred")},
        // the item-0 text names the writer's party, the others Bradesco
        CasoRecusa{"SifraOpiniaoItem0", kSifraOpiniao, 0, CNAB240("o Banco Sifra - Opiniao")},
        CasoRecusa{"SifraOpiniaoItem2", kSifraOpiniao, 2, OUTROS("o Banco Bradesco")},
        CasoRecusa{"SifraOpiniaoSemItem", kSifraOpiniao, -1, OUTROS("o Banco Bradesco")}),
    NomeDoCaso());

#undef CNAB240
#undef OUTROS

// ---------------------------------------------------------------------------
// Fields of the detail that tell the members apart.

struct CasoCampo {
    // One field of one detail. `mudancas` are the columns that differ from the fixture's row, and
    // `posicao` counts from 1. `esperado` must be given with its full padding, as no trimming is
    // done before the comparison.
    const char* nome;
    Entrada entrada;
    QVariantMap mudancas;
    int posicao;
    int tamanho;
    QString esperado;
};

void PrintTo(const CasoCampo& c, std::ostream* os) { *os << c.nome; }

class CampoFamiliaTest : public FamiliaTest, public ::testing::WithParamInterface<CasoCampo> {};

TEST_P(CampoFamiliaTest, DetailField)
{
    const CasoCampo& c = GetParam();
    const QString d = detalheCom(c.entrada, c.mudancas);
    // None of the cases asks for layout 2, so the detail must be 400 long. The check is not fatal,
    // which lets the field itself still be reported when the length is off.
    EXPECT_EQ(d.size(), 400);
    EXPECT_EQ(field(d, c.posicao, c.tamanho), c.esperado);
}

// Charge type 2 without the abatement-only flag joins both amounts: 1000 + 250 = 1250 goes to the
// discount field at 180 to 192, and the two 13-digit fields after it stay zero.
const QVariantMap kDescontoSomado{
    {"TIPO_COBRANCA", 2}, {"POSSUE_APENAS_INST_ABATIMENTO", 0},
    {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000250"}};
// The same amounts under charge type 1 stay apart: 1000 in the discount field, zeros in the middle
// and 250 in the abatement field at 206 to 218.
const QVariantMap kDescontoSimples{
    {"TIPO_COBRANCA", 1}, {"POSSUE_APENAS_INST_ABATIMENTO", 0},
    {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000250"}};
const QString kZeros13(13, u'0');
// ValeCred takes both amounts off the title's value: 100000 - 5000 - 2000 = 93000. The discount
// date is filled in on purpose, to show that it is dropped along with the amounts once they are
// inside the net value.
const QVariantMap kValeCredLiquido{
    {"TIPO_COBRANCA", 2}, {"POSSUE_APENAS_INST_ABATIMENTO", 0}, {"VALOR", "0000000100000"},
    {"VALOR_DESCONTO", "0000000005000"}, {"VALOR_ABATIMENTO", "0000000002000"}, {"DATA_DESCONTO", "100425"}};
// Differs from the previous row just in the flag, which turns the net rule off: the value stays
// 100000, and the date, 5000 and 2000 appear in their own fields.
const QVariantMap kValeCredApenasAbatimento{
    {"TIPO_COBRANCA", 2}, {"POSSUE_APENAS_INST_ABATIMENTO", 1}, {"VALOR", "0000000100000"},
    {"VALOR_DESCONTO", "0000000005000"}, {"VALOR_ABATIMENTO", "0000000002000"}, {"DATA_DESCONTO", "100425"}};

// Several expected texts show a cut before a join. Sifra takes 26 characters of the street and 10
// of the city, so "Sorocabinha" loses its last letter; UY3 takes 25 and 13 with no blank between.
// Bocom's fine needs VALOR_MULTA above zero, whatever the percentage says, and its species codes
// are case-sensitive: "dm" falls to 99. SifraOpiniao adds discount and abatement even for charge
// type 1 and writes 01N whatever species and acceptance the row has.
INSTANTIATE_TEST_SUITE_P(
    Bradesco, CampoFamiliaTest,
    ::testing::Values(
        // the record-7 writers: the drawer-guarantor detail
        CasoCampo{"Registro7Endereco", kRegistro7, {{"ENDERECO_CLIENTE", "Avenida Brasil 1500 Conjunto 42 Bloco B Torre"}},
                  275, 40, "AVENIDA BRASIL 1500 CONJUNTO 42 BLOCO B "},
        CasoCampo{"Registro7Avalista", kRegistro7, {{"IMPRIME_SACADOR_AVALISTA", 0}}, 335, 60,
                  "098765432000110  " + direita("KELMORAN FOMENTO MERCANTIL LTDA", 43)},
        CasoCampo{"Registro7Multa", kRegistro7, {{"PORCENTAGEM_MULTA_CHAR", "0200"}}, 66, 5, "20200"},
        CasoCampo{"Registro7NossoNumero", kRegistro7, {{"NOSSO_NUMERO", "123"}}, 71, 12, direita("123", 12)},
        CasoCampo{"FinaxisEmpresa", kFinaxis, {}, 21, 17, "0009" "01234" "0012345" "6"},
        CasoCampo{"UY3Endereco", kUY3,
                  {{"ENDERECO_CLIENTE", "Rua Doutor Quirino 1234 Sala 5"}, {"CIDADE_CLIENTE", "Sao Jose dos Campos"}},
                  275, 40, "RUA DOUTOR QUIRINO 1234 " "S" "SAO JOSE DOS " "SP"},
        // factoring writers: the numeric discount rule, the address, 335-394 by the flag
        CasoCampo{"SulInvestDescontoSomado", kSulInvest, kDescontoSomado, 180, 39,
                  "0000000001250" + kZeros13 + kZeros13},
        CasoCampo{"FactoringDescontoSimples", kFactoring, kDescontoSimples, 180, 39,
                  "0000000001000" + kZeros13 + "0000000000250"},
        CasoCampo{"SulInvestEndereco", kSulInvest, {}, 275, 40, direita("RUA DAS FLORES 100", 40)},
        CasoCampo{"SulInvestFone", kSulInvest, {{"IMPRIME_SACADOR_AVALISTA", 1}}, 335, 60, direita("1932345678", 60)},
        CasoCampo{"SulInvestSemFone", kSulInvest, {{"IMPRIME_SACADOR_AVALISTA", 0}}, 335, 60, QString(60, u' ')},
        CasoCampo{"FactoringSacador", kFactoring, {{"IMPRIME_SACADOR_AVALISTA", 1}}, 335, 60,
                  direita("FUNDO GARANTIDOR", 60)},
        CasoCampo{"FactoringSemSacador", kFactoring, {{"IMPRIME_SACADOR_AVALISTA", 2}}, 335, 60, QString(60, u' ')},
        CasoCampo{"FactoringEmpresa", kFactoring, {}, 21, 17, "0009" "01234" "0012345" "6"},
        // invoice writers: the Bradesco-format title number, the invoice number, the joined address
        CasoCampo{"SifraNossoNumero", kSifra, {{"NOSSO_NUMERO_BRADESCO", "12345678901"}}, 71, 12, "12345678901 "},
        CasoCampo{"SifraNossoNumeroPonto", kSifra, {{"NOSSO_NUMERO_BRADESCO", "."}}, 71, 12, QString(12, u'0')},
        CasoCampo{"SifraNossoNumeroZero", kSifra, {{"NOSSO_NUMERO_BRADESCO", "0"}}, 71, 12, QString(12, u'0')},
        CasoCampo{"SifraNossoNumeroVazio", kSifra, {{"NOSSO_NUMERO_BRADESCO", QVariant()}}, 71, 12, QString(12, u'0')},
        CasoCampo{"SifraNotaSaida", kSifra, {{"NOTA_SAIDA", "123456789012"}}, 95, 10, "1234567890"},
        CasoCampo{"SifraSemNotaSaida", kSifra, {{"NOTA_SAIDA", QVariant()}}, 95, 10, QString(10, u' ')},
        CasoCampo{"SifraEndereco", kSifra,
                  {{"ENDERECO_CLIENTE", "Rua Barao de Jaguara 1481 ap"}, {"CIDADE_CLIENTE", "Sorocabinha"},
                   {"UF_CLIENTE", "sp"}},
                  275, 40, direita("RUA BARAO DE JAGUARA 1481  SOROCABINH SP", 40)},
        CasoCampo{"OuribankEndereco", kOuribank,
                  {{"ENDERECO_CLIENTE", QString(30, u'r')}, {"CIDADE_CLIENTE", QString(12, u'c')}, {"UF_CLIENTE", "SP"}},
                  275, 40, QString(26, u'R') + " " + QString(10, u'C') + " SP"},
        CasoCampo{"OuribankSacador", kOuribank, {{"IMPRIME_SACADOR_AVALISTA", 1}}, 335, 60,
                  direita("FUNDO GARANTIDOR", 60)},
        // BocomBBM: its own fine, title number, species and filler
        CasoCampo{"BocomBanco", kBocom, {}, 63, 3, "033"},
        CasoCampo{"BocomMulta", kBocom, {{"VALOR_MULTA", 2.5}, {"PORCENTAGEM_MULTA", 2.5}}, 63, 8, "0332" "0250"},
        CasoCampo{"BocomSemValorDeMulta", kBocom, {{"VALOR_MULTA", 0}, {"PORCENTAGEM_MULTA", 2}}, 66, 5, "00000"},
        CasoCampo{"BocomNossoNumero", kBocom, {{"NOSSO_NUMERO", "123"}}, 71, 12, "000000000123"},
        CasoCampo{"BocomNossoNumeroPonto", kBocom, {{"NOSSO_NUMERO", "."}}, 71, 12, QString(12, u'0')},
        CasoCampo{"BocomFiller", kBocom, {}, 95, 14, QString(12, u' ') + "01"},
        CasoCampo{"BocomEspecieRC", kBocom, {{"ESPECIE_BOLETO", "RC"}}, 148, 2, "05"},
        CasoCampo{"BocomEspecieDS", kBocom, {{"ESPECIE_BOLETO", "DS"}}, 148, 2, "12"},
        CasoCampo{"BocomEspecieNP", kBocom, {{"ESPECIE_BOLETO", "NP"}}, 148, 2, "02"},
        CasoCampo{"BocomEspecieMinuscula", kBocom, {{"ESPECIE_BOLETO", "dm"}}, 148, 2, "99"},
        CasoCampo{"BocomDescontoSomado", kBocom, kDescontoSomado, 180, 39, "0000000001250" + kZeros13 + kZeros13},
        CasoCampo{"BocomSeuNumero", kBocom, {{"SEU_NUMERO", " abc"}}, 38, 25, direita(" ABC", 25)},
        CasoCampo{"BocomEmpresa", kBocom, {}, 21, 17, "0009" "01234" "0012345" "6"},
        CasoCampo{"BocomAvalista", kBocom, {}, 335, 60,
                  "098765432000110  " + direita("KELMORAN FOMENTO MERCANTIL LTDA", 43)},
        // ValeCred: the collecting bank, no acceptance, the net amount
        CasoCampo{"ValeCredBanco", kValeCred, {}, 63, 3, "237"},
        CasoCampo{"ValeCredAceite", kValeCred, {{"ACEITE_COBRANCA", "S"}}, 150, 1, "N"},
        CasoCampo{"ValeCredEndereco", kValeCred, {}, 275, 40, direita("RUA DAS FLORES 100", 40)},
        CasoCampo{"ValeCredMulta", kValeCred, {{"PORCENTAGEM_MULTA_CHAR", "0200"}}, 66, 5, "20200"},
        // net rule: the value less discount and abatement, no discount date or amounts
        CasoCampo{"ValeCredLiquido", kValeCred, kValeCredLiquido, 127, 13, "0000000093000"},
        CasoCampo{"ValeCredLiquidoSemDesconto", kValeCred, kValeCredLiquido, 174, 45, QString(45, u'0')},
        CasoCampo{"ValeCredApenasAbatimento", kValeCred, kValeCredApenasAbatimento, 127, 13, "0000000100000"},
        CasoCampo{"ValeCredApenasAbatimentoDesconto", kValeCred, kValeCredApenasAbatimento, 174, 45,
                  "100425" "0000000005000" + kZeros13 + "0000000002000"},
        // SifraOpiniao: its own detail
        CasoCampo{"OpiniaoZeros", kSifraOpiniao, {}, 1, 37, "1" + QString(36, u'0')},
        CasoCampo{"OpiniaoFone", kSifraOpiniao, {{"FONE_CLIENTE", "  (19) 3234-5678  "}}, 38, 25, direita("(19) 3234-5678", 25)},
        CasoCampo{"OpiniaoFoneLongo", kSifraOpiniao, {{"FONE_CLIENTE", "19 3234 5678 ramal 1234 recados"}}, 38, 25,
                  "19 3234 5678 ramal 1234 r"},
        CasoCampo{"OpiniaoSemFone", kSifraOpiniao, {{"FONE_CLIENTE", QVariant()}}, 38, 25, QString(25, u' ')},
        CasoCampo{"OpiniaoNotaFiscal", kSifraOpiniao, {{"NOTA_FISCAL", "NF123456789XYZ"}}, 95, 14, "NF12345678" "    "},
        CasoCampo{"OpiniaoEspecie", kSifraOpiniao, {{"ESPECIE_BOLETO", "NP"}, {"ACEITE_COBRANCA", "S"}}, 148, 3, "01N"},
        CasoCampo{"OpiniaoDesconto", kSifraOpiniao,
                  {{"TIPO_COBRANCA", 1}, {"VALOR_DESCONTO", "0000000000000"}, {"VALOR_ABATIMENTO", "0000000001500"}},
                  180, 39, "0000000001500" + kZeros13 + kZeros13},
        CasoCampo{"OpiniaoEndereco", kSifraOpiniao, {}, 275, 40, direita("RUA DAS FLORES 100", 40)},
        CasoCampo{"OpiniaoCidade", kSifraOpiniao, {{"CIDADE_CLIENTE", "São José dos Campos"}, {"UF_CLIENTE", "sp"}}, 335,
                  17, "SAO JOSE DOS CA" "SP"},
        CasoCampo{"OpiniaoSeuNumero", kSifraOpiniao, {{"SEU_NUMERO", "0000000012abc"}}, 352, 43,
                  direita("0000000012ABC", 25) + QString(18, u' ')}),
    NomeDoCaso());

// ---------------------------------------------------------------------------
// Header fields of their own.

TEST_F(FamiliaTest, QIQuataHeaderCarriesTheCollectionIdentificationLeftAligned)
{
    // The blanks on both sides of the identification must go before it is filled to 20 positions,
    // otherwise the code would start one position late.
    adiciona({{"IDENTIFICACAO_EMPRESA_COBRANCA", " QI123456 "}});
    gera(kQIQuata);
    const QString h = linhas().value(0);
    EXPECT_EQ(field(h, 27, 20), direita("QI123456", 20));
    // The company name has 31 characters and the field 30, so the last letter of LTDA is lost. The
    // cut is expected here and raises no message.
    EXPECT_EQ(field(h, 47, 30), "KELMORAN FOMENTO MERCANTIL LTD");
}

TEST_F(FamiliaTest, Registro7HeaderCarriesTheCompanyCode)
{
    adiciona();
    gera(kRegistro7);
    // The company code is filled with zeros on the left to 20 positions, where QIQuata writes its
    // identification from the left with blanks after it.
    EXPECT_EQ(field(linhas().value(0), 27, 20), esquerda(m_linhas[0]["CODIGO_EMPRESA_BANCO"].toString(), 20));
}

TEST_F(FamiliaTest, BocomHeaderPadsWithoutTrimming)
{
    // the identification's first 20 characters with zeros on the left; the
    // name's first 30, upper-cased, cleaned, not trimmed
    adiciona({{"IDENTIFICACAO_EMPRESA_COBRANCA", "123456789012345678901234"},
              {"NOME_EMPRESA", QStringLiteral(" Fomento São Bento")}});
    // A second row with the fixture's default values: the header still has to show what the first
    // row holds.
    adiciona();
    gera(kBocom);
    const QString h = linhas().value(0);
    EXPECT_EQ(field(h, 27, 20), "12345678901234567890");
    EXPECT_EQ(field(h, 47, 30), direita(QStringLiteral(" FOMENTO SAO BENTO"), 30));
    EXPECT_EQ(field(h, 77, 18), "033SANTANDER      ");

    // The earlier rows must go first. Otherwise the long identification would still be in the
    // first row, and the header is filled from that one. The second file then shows the short
    // case, 4567 behind sixteen zeros.
    m_linhas.clear();
    adiciona({{"IDENTIFICACAO_EMPRESA_COBRANCA", "4567"}});
    gera(kBocom);
    EXPECT_EQ(field(linhas().value(0), 27, 20), esquerda("4567", 20));
}

TEST_F(FamiliaTest, SifraOpiniaoWritesNoFineAndTheBanksTitleNumber)
{
    // the fine text is not read; the print flag is always "0"
    const QString d = detalheCom(kSifraOpiniao, {{"PORCENTAGEM_MULTA_CHAR", "0200"}, {"IMPRIME_BOLETO", 1}});
    // Both the bank code and the fine field are zeros, although the row carries the text 0200,
    // which other members turn into 20200.
    EXPECT_EQ(field(d, 63, 8), "000" "00000");
    EXPECT_EQ(field(d, 71, 12), direita(m_linhas[0]["NOSSO_NUMERO"].toString(), 12));
    // Positions 83 to 92 are zeros and 93 holds the "0", even though the row sets IMPRIME_BOLETO
    // to 1.
    EXPECT_EQ(field(d, 83, 12), QString(10, u'0') + "0 ");
    EXPECT_EQ(field(d, 127, 13), m_linhas[0]["VALOR"].toString());
    EXPECT_EQ(field(d, 395, 6), "000002");
}

// ---------------------------------------------------------------------------
// Record 7: the drawer-guarantor's address, read once.

struct CasoRegistro7 {
    // The writers that add record 7. They differ here only in how a short title number is filled,
    // which the last field records.
    const char* nome;
    Entrada entrada;
    bool nossoNumeroComZeros;   // BocomBBM fills the title number with zeros on the left
};

void PrintTo(const CasoRegistro7& c, std::ostream* os) { *os << c.nome; }

class Registro7Test : public FamiliaTest, public ::testing::WithParamInterface<CasoRegistro7> {};

TEST_P(Registro7Test, EveryDetailIsFollowedByTheFirstRowsAddress)
{
    // the second row's drawer-guarantor has an address of its own: it is not used
    avalistaComEndereco();
    enderecoAvalista("11222333000181", QString(45, u'x'), "99999999", QString(20, u'y'), "RJ");
    adiciona({{"NOSSO_NUMERO", "123"}});
    adiciona({{"CPF_CNPJ_AVALISTA", "11222333000181"}, {"NOSSO_NUMERO", "4567"}});
    gera(GetParam().entrada);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 6);
    const QString endereco = kEndereco + kCep + kCidade + kUf;
    // Indexes 2 and 4 are the two records 7; the line before each is the detail it belongs to. The
    // fields checked below cover the 400 positions without a gap: 1 + 75 + 290 + 16 + 12 + 6.
    for (int i : {2, 4}) {
        const QString r7 = l[i];
        const QString d = l[i - 1];
        ASSERT_EQ(r7.size(), 400) << "line " << i + 1;
        EXPECT_EQ(field(r7, 1, 1), "7");
        EXPECT_EQ(field(r7, 2, 75), endereco);
        EXPECT_EQ(field(r7, 77, 290), QString(290, u' '));
        // carteira N3 here, N4 in the detail; agency, account and digit alike
        EXPECT_EQ(field(r7, 367, 16), "009" "01234" "0012345" "6");
        EXPECT_EQ(field(d, 21, 17), "0009" "01234" "0012345" "6");
        // the title number exactly as in its detail
        EXPECT_EQ(field(r7, 383, 12), field(d, 71, 12));
        EXPECT_EQ(field(r7, 395, 6), esquerda(QString::number(i + 1), 6));
    }
    // The comparison with the detail above would also pass if both lines were wrong in the same
    // way, so the number is checked against its literal value too: 123 becomes 000000000123 in
    // Bocom and 123 followed by nine blanks in the others.
    EXPECT_EQ(field(l[2], 383, 12), GetParam().nossoNumeroComZeros ? esquerda("123", 12) : direita("123", 12));
    EXPECT_EQ(field(l[4], 383, 12), GetParam().nossoNumeroComZeros ? esquerda("4567", 12) : direita("4567", 12));
    EXPECT_EQ(l[5], "9" + QString(393, u' ') + "000006");
}

TEST_P(Registro7Test, NoAddressFoundGivesNoRecord7)
{
    // Only the second row's drawer-guarantor has an address. Because the lookup goes by the first
    // row, the second title gets no record 7 either, though its own address exists.
    enderecoAvalista("11222333000181", kEndereco, kCep, kCidade, kUf);
    adiciona();
    adiciona({{"CPF_CNPJ_AVALISTA", "11222333000181"}});
    gera(GetParam().entrada);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[1], 1, 1), "1");
    EXPECT_EQ(field(l[2], 1, 1), "1");
    EXPECT_EQ(field(l[2], 395, 6), "000003");
    EXPECT_EQ(field(l[3], 395, 6), "000004");
}

TEST_P(Registro7Test, BlankAddressGivesNoRecord7)
{
    avalistaComEndereco();
    // The lookup now does find a row, but one made of blanks and nulls. This is a different path
    // from finding none, and it has to lead to the same result: header, detail and trailer.
    m_conn->ExecSQL("UPDATE ENDERECO_AVALISTA_TESTE SET endereco = '   ', cep = NULL, cidade = '  ', uf = NULL");
    adiciona();
    gera(GetParam().entrada);
    EXPECT_EQ(linhas().size(), 3);
}

TEST_P(Registro7Test, Record7StaysAt400AfterA444Detail)
{
    avalistaComEndereco();
    adiciona({{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", kChave}});
    adiciona();
    // The two rows mix the layouts in one file: the first asks for 444, the second keeps the
    // fixture's layout and stays at 400 even under this item. Record 7 carries no key, so it has
    // one length behind either detail.
    gera(GetParam().entrada, cnab444);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[1].size(), 444);
    EXPECT_EQ(field(l[1], 395, 6), "000002");
    EXPECT_EQ(l[2].size(), 400);
    EXPECT_EQ(field(l[2], 395, 6), "000003");
    EXPECT_EQ(l[3].size(), 400);
    EXPECT_EQ(field(l[5], 395, 6), "000006");
}

// The address is written as the lookup gives it, within its 75 positions:
// one that does not fill them exactly (a street of 46 characters, a postal
// code of 7 digits) would move or cut the record's later fields, so it stops
// the generation naming the title; no file.
TEST_P(Registro7Test, AddressOfAnotherWidthStopsWithoutFile)
{
    // The two runs miss the width on either side: a street of 46 gives 76 characters, a postal
    // code of 7 gives 74. Checking just for an overflow would let the second one through and pull
    // the later fields one position to the left.
    for (const bool longo : {true, false}) {
        SCOPED_TRACE(longo ? "longer" : "shorter");
        // The second run needs a clean start. A leftover address could be the one that is found,
        // and leftover rows or boxes would upset the counts checked below.
        m_conn->ExecSQL(QStringLiteral("DELETE FROM ENDERECO_AVALISTA_TESTE"));
        m_linhas.clear();
        (*m_dialogs)->shown.clear();
        enderecoAvalista(linhaPadrao()["CPF_CNPJ_AVALISTA"].toString(), longo ? kEndereco + "x" : kEndereco,
                         longo ? kCep : kCep.left(7), kCidade, kUf);
        adiciona();
        ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
        (*m_dialogs)->answerMessage(1);
        EXPECT_THROW(gera(GetParam().entrada), kel::ui::SilentAbort);
        ASSERT_EQ((*m_dialogs)->shown.size(), 1);
        const QString msg = (*m_dialogs)->shown[0].text;
        EXPECT_TRUE(msg.contains(QStringLiteral("registro 7"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QStringLiteral("linha 3"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QStringLiteral("posições 2 a 76"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(m_linhas[0]["SEU_NUMERO"].toString())) << msg.toStdString();
        EXPECT_EQ(bytes(), QByteArray("anterior"));
        EXPECT_EQ(arquivosNoDiretorio(), 1);
    }
}

// The lookup runs after the layout test (not at all on a refusal) and stays open.
TEST_P(Registro7Test, AddressIsLookedUpOnlyForAnAcceptedLayout)
{
    avalistaComEndereco();
    adiciona();
    // Closed first so that the check after the refusal says something: a dataset still open from
    // the fixture would look the same as one that the writer had opened.
    m_form->Q_BradescoRegistro7.Close();
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(GetParam().entrada, cnab240Autbank), kel::ui::SilentAbort);
    EXPECT_EQ((*m_dialogs)->shown.size(), 1u);
    EXPECT_FALSE(m_form->Q_BradescoRegistro7.Active());

    // The same window then takes an accepted layout, which shows that the refusal left it usable.
    // Four lines mean that the lookup's result was also used: header, detail, record 7 and
    // trailer.
    gera(GetParam().entrada, cnab444);
    EXPECT_TRUE(m_form->Q_BradescoRegistro7.Active());
    EXPECT_EQ(linhas().size(), 4);
}

// The list has to match the members marked '7' in the table of members. BocomBBM alone fills the
// title number with zeros.
INSTANTIATE_TEST_SUITE_P(Bradesco, Registro7Test,
                         ::testing::Values(CasoRegistro7{"BradescoSacadorRegistro7", kRegistro7, false},
                                           CasoRegistro7{"Finaxis", kFinaxis, false},
                                           CasoRegistro7{"QIQuata", kQIQuata, false},
                                           CasoRegistro7{"UY3", kUY3, false},
                                           CasoRegistro7{"BocomBBM", kBocom, true}),
                         NomeDoCaso());

// ---------------------------------------------------------------------------
// The invoice records "4" (SifraBradesco) and "2" (Ouribank).

TEST_F(FamiliaTest, SifraInvoiceRecordCarriesTheKey)
{
    adiciona({{"NOTA_SAIDA", "5000"}, {"CHAVE_ACESSO_NFE", kChave}});
    // The key is missing but the invoice number is there, and the number alone decides whether the
    // record is written.
    adiciona({{"NOTA_SAIDA", "5001"}, {"CHAVE_ACESSO_NFE", QVariant()}});
    gera(kSifra);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 6);
    // The widths add up to the 400 of the other lines: 1 + 44 + 4 + 345 + 6. The number 000003
    // counts the header and the detail before it.
    EXPECT_EQ(l[2], "4" + kChave + "0101" + QString(345, u' ') + "000003");
    // no key: blanks in its place
    EXPECT_EQ(l[4], "4" + QString(44, u' ') + "0101" + QString(345, u' ') + "000005");
    EXPECT_EQ(field(l[3], 395, 6), "000004");
}

TEST_F(FamiliaTest, OuribankInvoiceRecordCarriesTheKeyAt82)
{
    adiciona({{"NOTA_SAIDA", "5000"}, {"CHAVE_ACESSO_NFE", kChave}});
    gera(kOuribank);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 4);
    // 1 + 80 puts the key at 82 to 125, and the 269 blanks after it reach position 394, right
    // before the line number.
    EXPECT_EQ(l[2], "2" + QString(80, u' ') + kChave + QString(116 + 80 + 73, u' ') + "000003");
    EXPECT_EQ(l[3], "9" + QString(393, u' ') + "000004");
}

TEST_F(FamiliaTest, InvoiceRecordOnlyForRowsOf400WithAnInvoiceNumber)
{
    // Three rows, one reason each. The first has an invoice but is a 444 detail, which already
    // ends with the key; the second has a key but no invoice number; the third meets both
    // conditions and is the only one followed by record 4.
    adiciona({{"NOTA_SAIDA", "5000"}, {"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", kChave}});
    adiciona({{"NOTA_SAIDA", QVariant()}, {"CHAVE_ACESSO_NFE", kChave}});
    adiciona({{"NOTA_SAIDA", "5002"}, {"CHAVE_ACESSO_NFE", kChave}});
    gera(kSifra, cnab444);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[1].size(), 444);
    EXPECT_EQ(field(l[1], 401, 44), kChave);
    // The line right after the 444 detail is the next title, so no invoice record was written for
    // the first row.
    EXPECT_EQ(field(l[2], 1, 1), "1");
    EXPECT_EQ(field(l[2], 95, 10), QString(10, u' '));
    EXPECT_EQ(field(l[3], 1, 1), "1");
    EXPECT_EQ(field(l[3], 95, 10), direita("5002", 10));
    EXPECT_EQ(field(l[4], 1, 1), "4");
    // The count goes on through the titles that had no invoice record: header 1, details 2 to 4,
    // record 5, trailer 6.
    EXPECT_EQ(field(l[4], 395, 6), "000005");
    EXPECT_EQ(field(l[5], 395, 6), "000006");
}

// ---------------------------------------------------------------------------
// Bad input: never cut, never a partial file.

struct CasoInvalido {
    // `registro` and `trecho` are looked for inside the message instead of comparing it whole, so
    // a case states just what it is about: the record, a line, a range of positions or the value
    // that did not fit.
    const char* nome;
    Entrada entrada;
    int item;
    QVariantMap mudancas;       // of the second row
    QString registro;           // the record the message names
    QString trecho;             // another part of the message
};

void PrintTo(const CasoInvalido& c, std::ostream* os) { *os << c.nome; }

class InvalidoTest : public FamiliaTest, public ::testing::WithParamInterface<CasoInvalido> {};

// The generation stops with one error box naming the record, the file line
// and the title; an earlier file of the same name stays as it was.
TEST_P(InvalidoTest, StopsNamingTheTitleWithoutFile)
{
    const CasoInvalido& c = GetParam();
    adiciona({{"NOTA_SAIDA", "5000"}});
    adiciona(c.mudancas);
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(c.entrada, c.item), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    const QString msg = (*m_dialogs)->shown[0].text;
    EXPECT_TRUE(msg.contains(c.registro)) << msg.toStdString();
    EXPECT_TRUE(msg.contains(c.trecho)) << msg.toStdString();
    // The number must be the second row's, the one with the bad value, and not that of the title
    // already dealt with.
    EXPECT_TRUE(msg.contains(m_linhas[1]["SEU_NUMERO"].toString())) << msg.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

// Each value is too wide for its field. A sum can outgrow it even when both parts fit:
// 9999999999999 + 1 gives 10000000000000, 14 digits for 13 positions. A key of 45 turns the 444
// detail into 445 characters. Cutting such a value would still give a line of the right length,
// with a wrong amount or key in it.
INSTANTIATE_TEST_SUITE_P(
    Bradesco, InvalidoTest,
    ::testing::Values(
        // a key of 45 characters: the 444 detail would be 445 long
        CasoInvalido{"Registro7Chave45", kRegistro7, cnab444,
                     {{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", QString(45, u'1')}}, "detalhe 444", "445"},
        CasoInvalido{"BocomChave45", kBocom, cnab444,
                     {{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", QString(45, u'1')}}, "detalhe 444", "445"},
        // the same key in the invoice records
        CasoInvalido{"SifraChave45", kSifra, cnab400,
                     {{"NOTA_SAIDA", "5001"}, {"CHAVE_ACESSO_NFE", QString(45, u'1')}}, "registro 4", "linha 5"},
        CasoInvalido{"OuribankChave45", kOuribank, cnab400,
                     {{"NOTA_SAIDA", "5001"}, {"CHAVE_ACESSO_NFE", QString(45, u'1')}}, "registro 2", "linha 5"},
        // a fine of 100 % or more needs five digits where the field has four
        CasoInvalido{"BocomMultaCemPorCento", kBocom, cnab400,
                     {{"VALOR_MULTA", 10.0}, {"PORCENTAGEM_MULTA", 100.0}}, "detalhe", "'10000'"},
        CasoInvalido{"BocomValorLongo", kBocom, cnab400, {{"VALOR", "##############"}}, "detalhe", "127 a 139"},
        CasoInvalido{"BocomMoraLonga", kBocom, cnab400, {{"VALOR_MORA_DIARIA", "12345678901234"}}, "detalhe",
                     "161 a 173"},
        CasoInvalido{"SulInvestSomaLonga", kSulInvest, cnab400,
                     {{"TIPO_COBRANCA", 2}, {"VALOR_DESCONTO", "9999999999999"}, {"VALOR_ABATIMENTO", "0000000000001"}},
                     "detalhe", "'10000000000000'"},
        CasoInvalido{"ValeCredLiquidoLongo", kValeCred, cnab400,
                     {{"TIPO_COBRANCA", 2}, {"VALOR", "99999999999999"}}, "detalhe", "127 a 139"},
        CasoInvalido{"OpiniaoSomaLonga", kSifraOpiniao, cnab400,
                     {{"VALOR_DESCONTO", "9999999999999"}, {"VALOR_ABATIMENTO", "0000000000001"}}, "detalhe",
                     "'10000000000000'"}),
    NomeDoCaso());

// A text column read as a number that is empty or no number: the conversion
// error names the column and the title, and no file is left.
struct CasoConversao {
    // `coluna` is the column whose text can't be read as a number; the error has to name it so
    // that the user can find the value in the row.
    const char* nome;
    Entrada entrada;
    QVariantMap mudancas;
    const char* coluna;
};

void PrintTo(const CasoConversao& c, std::ostream* os) { *os << c.nome; }

class ConversaoFamiliaTest : public FamiliaTest, public ::testing::WithParamInterface<CasoConversao> {};

TEST_P(ConversaoFamiliaTest, StopsNamingColumnAndTitleWithoutFile)
{
    const CasoConversao& c = GetParam();
    avalistaComEndereco();
    adiciona();
    // The bad row comes second, so the check on the title's number can tell it from the good row
    // before it.
    adiciona(c.mudancas);
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    try {
        gera(c.entrada);
        // Reached when the writer converts the text without complaint. FAIL returns from the test
        // at once, so the file checks below are skipped in that case. An exception of another type
        // is not caught here and makes gtest fail the test.
        FAIL() << "no conversion error";
    } catch (const kel::db::ConversionError& e) {
        // The conversion error reaches the caller as an exception with its own message, not as a
        // message box followed by an abort, so no reply is queued here and the text is read from
        // the exception.
        EXPECT_TRUE(e.message().contains(QLatin1String(c.coluna))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(m_linhas[1]["SEU_NUMERO"].toString())) << e.message().toStdString();
    }
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

// Null, blanks and a text such as "2%" must all stop the file; none of them may pass as zero. The
// columns depend on the writer: the fine text for several members, discount or abatement for the
// factoring writers and SifraOpiniao, the value for ValeCred under charge type 2.
INSTANTIATE_TEST_SUITE_P(
    Bradesco, ConversaoFamiliaTest,
    ::testing::Values(
        // the fine text is read as a number on every row
        CasoConversao{"Registro7MultaVazia", kRegistro7, {{"PORCENTAGEM_MULTA_CHAR", QVariant()}}, "PORCENTAGEM_MULTA_CHAR"},
        CasoConversao{"SulInvestMultaVazia", kSulInvest, {{"PORCENTAGEM_MULTA_CHAR", "  "}}, "PORCENTAGEM_MULTA_CHAR"},
        CasoConversao{"SifraMultaVazia", kSifra, {{"PORCENTAGEM_MULTA_CHAR", QVariant()}}, "PORCENTAGEM_MULTA_CHAR"},
        CasoConversao{"OuribankMultaTexto", kOuribank, {{"PORCENTAGEM_MULTA_CHAR", "2%"}}, "PORCENTAGEM_MULTA_CHAR"},
        CasoConversao{"ValeCredMultaVazia", kValeCred, {{"PORCENTAGEM_MULTA_CHAR", QVariant()}}, "PORCENTAGEM_MULTA_CHAR"},
        // the factoring writers read discount and abatement on every row
        CasoConversao{"FactoringDescontoVazio", kFactoring, {{"TIPO_COBRANCA", 1}, {"VALOR_DESCONTO", QVariant()}},
                      "VALOR_DESCONTO"},
        CasoConversao{"SulInvestAbatimentoVazio", kSulInvest, {{"TIPO_COBRANCA", 1}, {"VALOR_ABATIMENTO", QVariant()}},
                      "VALOR_ABATIMENTO"},
        // ValeCred's net branch reads the value as a number
        CasoConversao{"ValeCredValorVazio", kValeCred, {{"TIPO_COBRANCA", 2}, {"VALOR", QVariant()}}, "VALOR"},
        CasoConversao{"OpiniaoAbatimentoVazio", kSifraOpiniao, {{"VALOR_ABATIMENTO", QVariant()}}, "VALOR_ABATIMENTO"}),
    NomeDoCaso());

TEST_F(FamiliaTest, FineTextIsNotReadByBocomNorSifraOpiniao)
{
    // The null that stops other members must pass here. No address is registered, so Bocom adds no
    // record 7 and both files have the plain three lines.
    adiciona({{"PORCENTAGEM_MULTA_CHAR", QVariant()}});
    gera(kBocom);
    EXPECT_EQ(linhas().size(), 3);
    gera(kSifraOpiniao);
    EXPECT_EQ(linhas().size(), 3);
}

TEST_F(FamiliaTest, DiscountIsNotReadAsANumberOutsideValeCredsNetBranch)
{
    // Under charge type 1 ValeCred copies the discount as text, so a null gives zeros instead of a
    // conversion error. Reading the amounts before testing for the net branch would turn this row
    // into a failure.
    const QString d = detalheCom(kValeCred, {{"TIPO_COBRANCA", 1}, {"VALOR_DESCONTO", QVariant()}});
    EXPECT_EQ(field(d, 180, 13), kZeros13);
}

// A net amount below zero is never written without its sign.
TEST_F(FamiliaTest, ValeCredNegativeNetStopsNamingTheTitle)
{
    // The second title nets to 1000 - 800 - 300 = -100. The first title is valid, so the message
    // must name the right one of the two, and its lines must not reach the disk either.
    adiciona();
    adiciona({{"TIPO_COBRANCA", 2}, {"POSSUE_APENAS_INST_ABATIMENTO", 0}, {"VALOR", "0000000001000"},
              {"VALOR_DESCONTO", "0000000000800"}, {"VALOR_ABATIMENTO", "0000000000300"}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kValeCred), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    const QString msg = (*m_dialogs)->shown[0].text;
    EXPECT_TRUE(msg.contains(m_linhas[1]["SEU_NUMERO"].toString())) << msg.toStdString();
    // The cause has to be in the message too: a negative net fits the field's width, so a text
    // about length would mislead.
    EXPECT_TRUE(msg.contains(QStringLiteral("negativo"))) << msg.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

TEST_F(FamiliaTest, ValeCredZeroNetIsWritten)
{
    // The limit of the rule before this one: 1000 - 700 - 300 = 0 is still accepted and written as
    // thirteen zeros. A test for "not above zero" in place of "below zero" would refuse this
    // title.
    const QString d = detalheCom(kValeCred, {{"TIPO_COBRANCA", 2}, {"VALOR", "0000000001000"},
                                             {"VALOR_DESCONTO", "0000000000700"}, {"VALOR_ABATIMENTO", "0000000000300"}});
    EXPECT_EQ(field(d, 127, 13), kZeros13);
}

} // namespace
