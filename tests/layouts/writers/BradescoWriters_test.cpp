/*
 * Runs three remittance writers over rows held in the fixture, then reads the produced file back
 * and checks it column by column. A test queues rows with adiciona, calls gera with the writer's
 * entry point and, where needed, a layout item, and only then reads linhas() as text or bytes() as
 * raw content. m_linhas keeps the queued rows, so many expected values come from the same data the
 * writer saw. Tests of refused runs also plant an earlier file and queue the dialog's answer
 * before gera, because both must be in place when the run stops.
 */
#include "WriterFixture.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaAthena.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradesco.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoSacador.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogService.h"
#include <QFile>

using namespace writertest;
using testsupport::field;

namespace {

// All three entry points share one pointer type, so a test body or a case table can switch writers
// by value.
const Entrada kBradesco = &U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca;
const Entrada kSacador = &U_GeraRemessaCobrancaBradescoSacador::GeraRemessaCobranca;
const Entrada kAthena = &U_GeraRemessaCobrancaAthena::GeraRemessaCobranca;

// The detail of the first row of a one-row file written by the Bradesco writer.
class BradescoTest : public WriterTest {
protected:
    // Takes the columns that should differ from the fixture's default row. One row gives header,
    // detail and trailer, hence three lines with the detail at index 1. Call it once per test: a
    // second call would add another row and break the count.
    QString detalheCom(const QVariantMap& mudancas, Entrada entrada = kBradesco)
    {
        adiciona(mudancas);
        gera(entrada);
        const QStringList l = linhas();
        // EXPECT is needed here because the ASSERT macros return without a value and do not
        // compile in a function that returns a QString. If the file is short, value(1) yields an
        // empty string and the caller's own checks fail instead of the index crashing.
        EXPECT_EQ(l.size(), 3);
        return l.value(1);
    }
};

} // namespace

TEST_F(BradescoTest, HeaderCarriesTheFirstRowsCompanyAndRemittance)
{
    adiciona();
    // The second row differs in company and remittance number, so a header filled from the last
    // row would show 0000099 instead of 0000042.
    adiciona({{"NOME_EMPRESA", "Outra Empresa"}, {"NUMERO_REMESSA", 99}});
    gera(kBradesco);
    const QString h = linhas().value(0);
    const QVariantMap r = m_linhas[0];
    // A fatal check, since the positions below mean nothing on a line of another length. The
    // fields that follow leave no gap: each begins where the one before ends, and the last covers
    // 395 to 400, so a stray character anywhere is caught.
    ASSERT_EQ(h.size(), 400);
    EXPECT_EQ(field(h, 1, 11), "01REMESSA01");
    EXPECT_EQ(field(h, 12, 15), "COBRANCA       ");
    // esquerda right-aligns a value with zeros on its left; direita, used for texts, left-aligns
    // it with spaces on its right.
    EXPECT_EQ(field(h, 27, 20), esquerda(r["CODIGO_EMPRESA_BANCO"].toString(), 20));
    // 31 characters, upper-cased, cut to 30
    EXPECT_EQ(field(h, 47, 30), "KELMORAN FOMENTO MERCANTIL LTD");
    EXPECT_EQ(field(h, 77, 18), "237BRADESCO       ");
    EXPECT_EQ(field(h, 95, 6), r["DATA_REMESSA"].toString());
    EXPECT_EQ(field(h, 101, 8), QString(8, u' '));
    EXPECT_EQ(field(h, 109, 2), "MX");
    EXPECT_EQ(field(h, 111, 7), "0000042");
    EXPECT_EQ(field(h, 118, 277), QString(277, u' '));
    EXPECT_EQ(field(h, 395, 6), "000001");
}

TEST_F(BradescoTest, DetailFieldsComeFromTheRow)
{
    // No changes, so this fixes what the default row produces. The checks below cover columns 1 to
    // 400 without a gap; the case table further down changes single columns against this baseline.
    const QString d = detalheCom({});
    const QVariantMap r = m_linhas[0];
    ASSERT_EQ(d.size(), 400);
    EXPECT_EQ(field(d, 1, 20), "1" + QString(19, u'0'));
    // carteira N4 + agency N5 + account N7 + digit N1
    EXPECT_EQ(field(d, 21, 17), "0009" "01234" "0012345" "6");
    EXPECT_EQ(field(d, 38, 25), r["SEU_NUMERO"].toString());
    EXPECT_EQ(field(d, 63, 3), "000");
    EXPECT_EQ(field(d, 66, 5), "00000");
    EXPECT_EQ(field(d, 71, 12), direita(r["NOSSO_NUMERO"].toString(), 12));
    EXPECT_EQ(field(d, 83, 10), QString(10, u'0'));
    EXPECT_EQ(field(d, 93, 2), "2N");
    EXPECT_EQ(field(d, 95, 14), QString(11, u' ') + "2  ");
    EXPECT_EQ(field(d, 109, 2), "01");
    EXPECT_EQ(field(d, 111, 10), direita("NF1-1", 10));
    EXPECT_EQ(field(d, 121, 6), "300425");
    EXPECT_EQ(field(d, 127, 13), r["VALOR"].toString());
    EXPECT_EQ(field(d, 140, 8), QString(8, u'0'));
    EXPECT_EQ(field(d, 148, 3), "01A");
    EXPECT_EQ(field(d, 151, 6), "010325");
    EXPECT_EQ(field(d, 157, 4), "0000");
    EXPECT_EQ(field(d, 161, 13), r["VALOR_MORA_DIARIA"].toString());
    EXPECT_EQ(field(d, 174, 6), "000000");
    // Three amounts of 13 digits side by side: discount at 180 to 192, a zero block at 193 to 205
    // and abatement at 206 to 218.
    EXPECT_EQ(field(d, 180, 39), QString(39, u'0'));
    EXPECT_EQ(field(d, 219, 2), "02");
    EXPECT_EQ(field(d, 221, 14), r["CPF_CNPJ_CLIENTE"].toString());
    EXPECT_EQ(field(d, 235, 40), direita("COMERCIAL SAO JOAO LTDA", 40));
    // Street 25, city 13 and state 2 add up to the 40 columns of the block, so each part has to be
    // padded or cut on its own.
    EXPECT_EQ(field(d, 275, 40), direita("RUA DAS FLORES 100", 25) + direita("CAMPINAS", 13) + "SP");
    EXPECT_EQ(field(d, 315, 12), QString(12, u' '));
    EXPECT_EQ(field(d, 327, 8), "13010100");
    // Blank because the default row does not ask for the drawer-guarantor to be printed.
    EXPECT_EQ(field(d, 335, 60), QString(60, u' '));
    // The header takes number 1, so the first detail is 2.
    EXPECT_EQ(field(d, 395, 6), "000002");
}

// One changed row and the one field to look at. posicao counts from 1, as field() does. nome
// becomes part of the test's name, so it must be unique within its table and hold only letters,
// digits and underscores.
struct CasoCampo {
    const char* nome;
    QVariantMap mudancas;
    int posicao;
    int tamanho;
    QString esperado;
};

// Derives from BradescoTest to reuse detalheCom. googletest builds a new fixture object for each
// case, so the one-row count holds for all of them.
class BradescoCampoTest : public BradescoTest, public ::testing::WithParamInterface<CasoCampo> {};

TEST_P(BradescoCampoTest, FieldValue)
{
    const CasoCampo& c = GetParam();
    const QString d = detalheCom(c.mudancas);
    // Checked in each case because a value that is not padded or cut properly shifts all columns
    // after it, even when its own field looks right.
    EXPECT_EQ(d.size(), 400);
    EXPECT_EQ(field(d, c.posicao, c.tamanho), c.esperado);
}

// Examples: a fine of "0200" becomes "2" + "0200" = "20200", while "0000" gives five zeros. With
// TIPO_COBRANCA 2, discount 1000 and abatement 250 are written as 1250 in the discount field and
// the abatement field goes to zero; with type 1, or with the abatement-only flag set, both keep
// their own fields. A long title number keeps its first 12 characters, upper-cased.
INSTANTIATE_TEST_SUITE_P(
    Detalhe, BradescoCampoTest,
    ::testing::Values(
        // fine: "2" + percentage when it is above zero
        CasoCampo{"SemMulta", {{"PORCENTAGEM_MULTA_CHAR", "0000"}}, 66, 5, "00000"},
        CasoCampo{"ComMulta", {{"PORCENTAGEM_MULTA_CHAR", "0200"}}, 66, 5, "20200"},
        // bank's title number: placeholders give zeros; shorter numbers are left-aligned
        CasoCampo{"NossoNumeroZero", {{"NOSSO_NUMERO", " 0 "}}, 71, 12, "000000000000"},
        CasoCampo{"NossoNumeroPonto", {{"NOSSO_NUMERO", "."}}, 71, 12, "000000000000"},
        CasoCampo{"NossoNumeroNulo", {{"NOSSO_NUMERO", QVariant()}}, 71, 12, "000000000000"},
        CasoCampo{"NossoNumeroDezDigitos", {{"NOSSO_NUMERO", "1234567890"}}, 71, 12, "1234567890  "},
        CasoCampo{"NossoNumeroLongo", {{"NOSSO_NUMERO", "ab1234567890123"}}, 71, 12, "AB1234567890"},
        // print flag
        CasoCampo{"BancoImprime", {{"IMPRIME_BOLETO", 0}}, 93, 1, "1"},
        // species and acceptance: exact, case-sensitive
        CasoCampo{"EspecieNP", {{"ESPECIE_BOLETO", "NP"}}, 148, 2, "02"},
        CasoCampo{"EspecieMinuscula", {{"ESPECIE_BOLETO", "dm"}}, 148, 2, "99"},
        CasoCampo{"EspecieOutra", {{"ESPECIE_BOLETO", "DS"}}, 148, 2, "99"},
        CasoCampo{"AceiteN", {{"ACEITE_COBRANCA", "N"}}, 150, 1, "N"},
        CasoCampo{"AceiteVazio", {{"ACEITE_COBRANCA", QVariant()}}, 150, 1, "N"},
        // discount rule: discounted portfolio, not only abatement -> sum in the discount field
        CasoCampo{"DescontoSomado",
                  {{"TIPO_COBRANCA", 2}, {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000250"}},
                  180, 39, "0000000001250" + QString(13, u'0') + "0000000000000"},
        CasoCampo{"DescontoSimples",
                  {{"TIPO_COBRANCA", 1}, {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000250"}},
                  180, 39, "0000000001000" + QString(13, u'0') + "0000000000250"},
        CasoCampo{"ApenasAbatimento",
                  {{"TIPO_COBRANCA", 2}, {"POSSUE_APENAS_INST_ABATIMENTO", 1},
                   {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000250"}},
                  180, 39, "0000000001000" + QString(13, u'0') + "0000000000250"},
        // address block stays 40: a 20-character city is cut to 13
        CasoCampo{"CidadeLonga", {{"CIDADE_CLIENTE", "Sao Jose dos Campos!"}}, 275, 40,
                  direita("RUA DAS FLORES 100", 25) + "SAO JOSE DOS " + "SP"},
        // drawer-guarantor only when the account prints it
        CasoCampo{"SacadorImpresso", {{"IMPRIME_SACADOR_AVALISTA", 1}}, 335, 60, direita("FUNDO GARANTIDOR", 60)}),
    NomeDoCaso());

TEST_F(BradescoTest, CleanedNameIsWrittenInWindows1252)
{
    // Upper-casing reaches the accented letters and comes again after the
    // cleaning: no cleaned name holds a lower-case letter, and the count of
    // characters stays. Letters the cleaning has no entry for (Ü) stay, as one byte.
    adiciona({{"RAZAO_SOCIAL_CLIENTE", QStringLiteral("João Müller Ação")},
              {"NOME_EMPRESA", QStringLiteral("Indústria São José 1º")},
              {"SACADOR_AVALISTA", QStringLiteral("Indústria São José 1º")},
              {"IMPRIME_SACADOR_AVALISTA", 1},
              {"NUMERO_TITULO", QStringLiteral("Nº1-ç")}});
    gera(kBradesco);
    const QString h = linhas().value(0);
    const QString d = linhas().value(1);
    // The tilde and cedilla letters lose their marks, while Ü passes through; the name keeps its
    // 16 characters.
    EXPECT_EQ(field(d, 235, 40), direita(QStringLiteral("JOAO MÜLLER ACAO"), 40));
    // cleaned before the cut (header) and after it (detail): the same letters
    EXPECT_EQ(field(h, 47, 30), direita(QStringLiteral("INDUSTRIA SAO JOSE 1O"), 30));
    EXPECT_EQ(field(d, 335, 60), direita(QStringLiteral("INDUSTRIA SAO JOSE 1O"), 60));
    // the document number is only upper-cased: its accented letters stay,
    // upper-cased where they have an upper-case form
    EXPECT_EQ(field(d, 111, 10), direita(QStringLiteral("Nº1-Ç"), 10));

    // The decoded text cannot prove the encoding, so the raw bytes are checked too. In UTF-8 an Ü
    // would take two bytes and push the later columns of the record one byte to the right.
    const QByteArray b = bytes();
    const QByteArray linha2 = b.mid(402, 400);   // after the header and its CR LF
    // mid() counts from 0 and field() from 1, so column 235 is offset 234, and column 111 below is
    // offset 110.
    EXPECT_EQ(linha2.mid(234, 16), QByteArray("JOAO M\xDCLLER ACAO"));
    // The literal is split after \xBA because a hex escape takes every hex digit that follows:
    // "\xBA1" would be read as a single, too large character.
    EXPECT_EQ(linha2.mid(110, 5), QByteArray("N\xBA" "1-\xC7"));
}

TEST_F(BradescoTest, LinesAre400AndEndInCrLf)
{
    adiciona();
    adiciona();
    gera(kBradesco);
    const QByteArray b = bytes();
    // Header, two details and trailer make 4 lines of 400 bytes plus CR LF, 1608 bytes in all. The
    // exact size also shows that the last line has its line end and that nothing follows it.
    ASSERT_EQ(b.size(), 4 * 402);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.mid(i * 402 + 400, 2), QByteArray("\r\n")) << "line " << i + 1;
        // Catches a carriage return inside a record, which the check of the line end alone would
        // miss.
        EXPECT_FALSE(b.mid(i * 402, 400).contains('\r')) << "line " << i + 1;
    }
    const QString t = linhas().value(3);
    EXPECT_EQ(t, "9" + QString(393, u' ') + "000004");
}

TEST_F(BradescoTest, Cnab444KeyFollowsTheRowsLayout)
{
    const QString chave = QStringLiteral("35250312345678000199550010000001231000001234");
    // The rows cover a 444 layout with a key, a 444 layout with a null key, and a 400 layout that
    // has a key which must be left out. One file may therefore mix line lengths.
    adiciona({{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", chave}});
    adiciona({{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", QVariant()}});
    adiciona({{"LAYOUT_REMESSA", 1}, {"CHAVE_ACESSO_NFE", chave}});
    gera(kBradesco, cnab444);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[0].size(), 400);
    EXPECT_EQ(l[1].size(), 444);
    // The line number stays at 395 to 400 in the longer record; the key is appended after it at
    // 401 to 444, so the first 400 columns keep their positions.
    EXPECT_EQ(field(l[1], 395, 6), "000002");
    EXPECT_EQ(field(l[1], 401, 44), chave);
    // A null key does not shorten the record: the field is filled with 44 zeros.
    EXPECT_EQ(field(l[2], 401, 44), QString(44, u'0'));
    EXPECT_EQ(l[3].size(), 400);
    EXPECT_EQ(l[4].size(), 400);
    EXPECT_EQ(field(l[4], 395, 6), "000005");
}

TEST_F(BradescoTest, Item400WithRowsOf444LayoutStillFollowsTheRow)
{
    // Items 1 and 2 run the same code: only the row decides the key.
    adiciona({{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", "1"}});
    gera(kBradesco, cnab400);
    // A short key is right-aligned: "1" becomes 43 zeros and the digit.
    EXPECT_EQ(field(linhas().value(1), 401, 44), QString(43, u'0') + "1");
}

TEST_F(BradescoTest, SacadorWriterAlwaysCarriesTheDrawerGuarantor)
{
    // The print flag is 0 on purpose: this writer fills the drawer-guarantor block regardless of
    // it. The long street shows how the address field is cut.
    const QString d = detalheCom({{"IMPRIME_SACADOR_AVALISTA", 0},
                                  {"ENDERECO_CLIENTE", "Avenida Brasil 1500 Conjunto 42 Bloco B Torre Sul"}},
                                 kSacador);
    // Here the street alone takes the 40 columns, without city or state. The cut falls right after
    // "BLOCO B ", so the trailing space belongs to the expected value.
    EXPECT_EQ(field(d, 275, 40), "AVENIDA BRASIL 1500 CONJUNTO 42 BLOCO B ");
    // A 15-digit number, 2 blanks and 43 characters of name fill the same 60 columns, 335 to 394,
    // that the Bradesco writer uses for the name alone.
    EXPECT_EQ(field(d, 335, 15), "098765432000110");
    EXPECT_EQ(field(d, 350, 2), "  ");
    // The name is the company's, as in the header, not the SACADOR_AVALISTA text that the Bradesco
    // writer prints here.
    EXPECT_EQ(field(d, 352, 43), direita("KELMORAN FOMENTO MERCANTIL LTDA", 43));
    EXPECT_EQ(field(d, 21, 17), "00090123400123456");
    EXPECT_EQ(field(d, 395, 6), "000002");
}

TEST_F(BradescoTest, AthenaNumbersItsOwnLines)
{
    // The numbering columns get a value no line should carry: if the writer read them, 999999
    // would appear in the file.
    for (int i = 0; i < 3; ++i)
        adiciona({{"SEQUENCIAL_LINHA", "999999"}, {"TOTAL_LINHAS", "999999"}});
    gera(kAthena);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(field(l[0], 77, 18), "000ATHENABANCO    ");
    // The writer counts header, details and trailer itself, giving 1 to 5 for three rows.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << "line " << i + 1;
    // The columns that hold portfolio, agency and account in the Bradesco detail are zeros here.
    EXPECT_EQ(field(l[1], 21, 17), QString(17, u'0'));
    // The title number comes from NOSSO_NUMERO_BRADESCO, not from the NOSSO_NUMERO column that the
    // Bradesco writer reads.
    EXPECT_EQ(field(l[1], 71, 12), direita(m_linhas[0]["NOSSO_NUMERO_BRADESCO"].toString(), 12));
    EXPECT_EQ(field(l[1], 335, 15), "098765432000110");
}

TEST_F(BradescoTest, BradescoUsesTheDatasetsNumbering)
{
    // Counterpart of the Athena test: the rows keep the numbering given by the fixture, and the
    // lines must show it.
    for (int i = 0; i < 3; ++i)
        adiciona();
    gera(kBradesco);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(field(l[0], 395, 6), "000001");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6));
    EXPECT_EQ(field(l[4], 395, 6), "000005");
}

// numeroTrailer differs by writer. Where the total comes from the rows, an empty set leaves it at
// 000000; Athena counts its lines, so header 1 is followed by trailer 2.
struct CasoVazio {
    const char* nome;
    Entrada entrada;
    const char* numeroTrailer;
};

class RemessaVaziaTest : public WriterTest, public ::testing::WithParamInterface<CasoVazio> {};

TEST_P(RemessaVaziaTest, HeaderAndTrailerOnly)
{
    // No row is queued. Even so the run must finish and produce a file.
    gera(GetParam().entrada);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(field(l[0], 1, 11), "01REMESSA01");
    // Without a first row the company code falls back to zeros and the name to blanks, each at
    // full width, so the header keeps its columns.
    EXPECT_EQ(field(l[0], 27, 20), QString(20, u'0'));
    EXPECT_EQ(field(l[0], 47, 30), QString(30, u' '));
    EXPECT_EQ(field(l[0], 395, 6), "000001");
    EXPECT_EQ(l[1], "9" + QString(393, u' ') + GetParam().numeroTrailer);
}

INSTANTIATE_TEST_SUITE_P(Writers, RemessaVaziaTest,
                         ::testing::Values(CasoVazio{"Bradesco", kBradesco, "000000"},
                                           CasoVazio{"Sacador", kSacador, "000000"},
                                           CasoVazio{"Athena", kAthena, "000002"}),
                         NomeDoCaso());

// item is the index of the chosen layout. Items 1 and 2 are the ones the writers accept; 0 is
// refused by name, while 3, past the last layout, and -1, no choice, get the general message.
struct CasoRecusa {
    const char* nome;
    Entrada entrada;
    int item;
    QString mensagem;
};

class RecusaTest : public WriterTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaTest, RefusesBeforeTouchingTheFile)
{
    const CasoRecusa& c = GetParam();
    // The wrapper is needed because a fatal failure inside a helper only leaves the helper;
    // without it the test would go on with no earlier file to protect.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("arquivo anterior\r\n"));
    // A valid row, so that only the layout item can be the cause of the refusal.
    adiciona();
    (*m_dialogs)->answerMessage(1);
    // The user has already seen the message when SilentAbort is thrown; the count of one dialog
    // below makes sure the error is not shown twice.
    EXPECT_THROW(gera(c.entrada, c.item), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_EQ((*m_dialogs)->shown[0].caption, QStringLiteral(".:: Erro ::."));
    EXPECT_EQ((*m_dialogs)->shown[0].text, c.mensagem);
    // Compares the content and then counts the files, so neither an overwritten file nor a
    // leftover beside it goes unnoticed.
    EXPECT_EQ(bytes(), QByteArray("arquivo anterior\r\n"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RecusaTest,
    ::testing::Values(
        CasoRecusa{"BradescoItem0", kBradesco, 0, QStringLiteral("Layout \"CNAB240\" não disponível para o Banco Bradesco.")},
        CasoRecusa{"BradescoItem3", kBradesco, 3, QStringLiteral("Layout não disponível para o Banco Bradesco.")},
        CasoRecusa{"BradescoSemItem", kBradesco, -1, QStringLiteral("Layout não disponível para o Banco Bradesco.")},
        CasoRecusa{"SacadorItem0", kSacador, 0, QStringLiteral("Layout \"CNAB240\" não disponível para o Banco Bradesco.")},
        CasoRecusa{"SacadorItem3", kSacador, 3, QStringLiteral("Layout não disponível para o Banco Bradesco.")},
        CasoRecusa{"SacadorSemItem", kSacador, -1, QStringLiteral("Layout não disponível para o Banco Bradesco.")},
        CasoRecusa{"AthenaItem0", kAthena, 0, QStringLiteral("Layout \"CNAB240\" não disponível para o Banco Athena.")},
        CasoRecusa{"AthenaItem3", kAthena, 3, QStringLiteral("Layout não disponível para o Banco Athena.")},
        CasoRecusa{"AthenaSemItem", kAthena, -1, QStringLiteral("Layout não disponível para o Banco Athena.")}),
    NomeDoCaso());

TEST_F(BradescoTest, KeyWiderThanItsFieldStopsWithoutFile)
{
    // the key is padded but never cut: 45 characters would push the line to 445
    adiciona();
    adiciona({{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", QString(45, u'1')}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kBradesco, cnab444), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    // Only the parts that help to find the row are checked: record type, line, title and the
    // length reached, 400 + 45 = 445.
    const QString msg = (*m_dialogs)->shown[0].text;
    EXPECT_TRUE(msg.contains(QStringLiteral("detalhe 444"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("linha 3"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(m_linhas[1]["SEU_NUMERO"].toString())) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("445"))) << msg.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

// coluna is the column the error must name, so that the faulty field can be found in the data.
struct CasoConversao {
    const char* nome;
    QVariantMap mudancas;
    const char* coluna;
};

class ConversaoTest : public WriterTest, public ::testing::WithParamInterface<CasoConversao> {};

TEST_P(ConversaoTest, TextReadAsNumberThatIsNoneStopsWithoutFile)
{
    const CasoConversao& c = GetParam();
    adiciona();
    adiciona(c.mudancas);
    // try and catch instead of EXPECT_THROW, because the message has to be read afterwards. FAIL()
    // returns from the test, and an exception of another type escapes and is reported by
    // googletest as a failure.
    try {
        gera(kBradesco);
        FAIL() << "no conversion error";
    } catch (const kel::db::ConversionError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String(c.coluna))) << e.message().toStdString();
        // The title number of the second row proves that the error points at the faulty row and
        // not at the first one.
        EXPECT_TRUE(e.message().contains(m_linhas[1]["SEU_NUMERO"].toString())) << e.message().toStdString();
    }
    // No earlier file was planted here, so the directory must stay completely empty after the
    // error.
    EXPECT_FALSE(arquivoExiste());
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

// A null fine is an error, not a zero, and "2%" is not reduced to 2. The null discount fails only
// because TIPO_COBRANCA 2 makes the writer add it to the abatement.
INSTANTIATE_TEST_SUITE_P(
    Bradesco, ConversaoTest,
    ::testing::Values(
        CasoConversao{"MultaVazia", {{"PORCENTAGEM_MULTA_CHAR", QVariant()}}, "PORCENTAGEM_MULTA_CHAR"},
        CasoConversao{"MultaTexto", {{"PORCENTAGEM_MULTA_CHAR", "2%"}}, "PORCENTAGEM_MULTA_CHAR"},
        CasoConversao{"DescontoVazioNaSoma", {{"TIPO_COBRANCA", 2}, {"VALOR_DESCONTO", QVariant()}}, "VALOR_DESCONTO"}),
    NomeDoCaso());

TEST_F(BradescoTest, DiscountColumnsAreNotReadAsNumbersOutsideTheSum)
{
    // outside the discounted portfolio the texts are only formatted
    const QString d = detalheCom({{"TIPO_COBRANCA", 1}, {"VALOR_DESCONTO", QVariant()}, {"VALOR_ABATIMENTO", "x"}});
    // The same null discount that stops the run in the sum is padded to zeros here, and the "x" is
    // right-aligned like a number, with 12 zeros before it.
    EXPECT_EQ(field(d, 180, 13), QString(13, u'0'));
    EXPECT_EQ(field(d, 206, 13), QString(12, u'0') + "x");
}

// One amount that is too wide and the two pieces of the message that depend on it. In the case of
// the sum, valor is the computed total, which stands in no column of the row.
struct CasoGrandeDemais {
    const char* nome;
    QVariantMap mudancas;
    const char* valor;    // as the message quotes it
    const char* campo;    // "nas <n> posições do campo <a> a <b>"
};

class GrandeDemaisTest : public WriterTest, public ::testing::WithParamInterface<CasoGrandeDemais> {};

// An amount that does not fit its field is never cut (the file would carry
// another amount): the run stops naming the value, the field and the title,
// and an earlier file of the same name stays as it was.
TEST_P(GrandeDemaisTest, AmountWiderThanItsFieldStopsWithoutFile)
{
    const CasoGrandeDemais& c = GetParam();
    adiciona();
    adiciona(c.mudancas);
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kBradesco), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_EQ((*m_dialogs)->shown[0].caption, QStringLiteral(".:: Erro ::."));
    // The whole text is compared, not parts of it. Passing the three values to one arg() call
    // replaces the markers in a single pass, so a percent sign within a value could not be taken
    // for a marker.
    EXPECT_EQ((*m_dialogs)->shown[0].text,
              QStringLiteral("O valor '%1' não cabe %2 do registro detalhe da linha 3 do arquivo (título %3). "
                             "O arquivo de remessa não foi gerado.")
                  .arg(QLatin1String(c.valor), QString::fromUtf8(c.campo), m_linhas[1]["SEU_NUMERO"].toString()));
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

// A minus sign counts as a character: "-0000000000150" has 14 and does not fit 13. In the sum,
// 9999999999999 + 1 = 10000000000000 has 14 digits although each part fits by itself. The fine's
// field begins at 67 because column 66 holds the leading "2"; "10000" cut to 4 digits would read
// 1000.
INSTANTIATE_TEST_SUITE_P(
    Bradesco, GrandeDemaisTest,
    ::testing::Values(
        // the database's mark for an amount too large for 13 digits
        CasoGrandeDemais{"ValorEstourado", {{"VALOR", "##############"}}, "##############", "nas 13 posições do campo 127 a 139"},
        CasoGrandeDemais{"ValorNegativo", {{"VALOR", "-0000000000150"}}, "-0000000000150", "nas 13 posições do campo 127 a 139"},
        CasoGrandeDemais{"MoraLonga", {{"VALOR_MORA_DIARIA", "12345678901234"}}, "12345678901234",
                         "nas 13 posições do campo 161 a 173"},
        CasoGrandeDemais{"DescontoLongo", {{"VALOR_DESCONTO", "##############"}}, "##############",
                         "nas 13 posições do campo 180 a 192"},
        // discount plus abatement of the discounted portfolio: 14 digits
        CasoGrandeDemais{"SomaLonga",
                         {{"TIPO_COBRANCA", 2}, {"VALOR_DESCONTO", "9999999999999"}, {"VALOR_ABATIMENTO", "0000000000001"}},
                         "10000000000000", "nas 13 posições do campo 180 a 192"},
        CasoGrandeDemais{"AbatimentoLongo", {{"VALOR_ABATIMENTO", "-0000000000050"}}, "-0000000000050",
                         "nas 13 posições do campo 206 a 218"},
        // a fine of 100 % would be written as 10 %
        CasoGrandeDemais{"MultaCemPorCento", {{"PORCENTAGEM_MULTA_CHAR", "10000"}}, "10000", "nas 4 posições do campo 67 a 70"}),
    NomeDoCaso());
