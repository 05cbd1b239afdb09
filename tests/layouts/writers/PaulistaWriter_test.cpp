// The Banco Paulista writer: detail, and after it the title's boleto message
// record when the host stored one; numbered by the record counter.
#include "UltimosBancosFixture.h"
#include "layouts/writers/paulista/Paulista.h"
#include "platform/db/DbError.h"

using namespace ultimos;
using testsupport::field;
namespace pl = kel::remessa::paulista;

namespace {

const Entrada kPaulista = &U_GeraRemessaCobrancaPaulista::GeraRemessaCobranca;
// All 25 characters of the number; the detail record carries only 21 of them, but the error
// message for a failed look-up must quote it whole.
const QString kSeuNumero = QStringLiteral("0000000012000000000001001");

class PaulistaTest : public UltimosTest {};

// mudancas overrides columns of the title that is added. linha counts from 0 (the header), while
// posicao counts from 1, as in a record layout.
struct Caso {
    std::string nome;
    QVariantMap mudancas;
    int linha;
    int posicao;
    int tamanho;
    QString esperado;
};

class PaulistaCampoTest : public PaulistaTest, public ::testing::WithParamInterface<Caso> {};

struct CasoLinhas {
    std::string nome;
    QString texto;
    QStringList linhas;
};

class SeparaLinhasTest : public ::testing::TestWithParam<CasoLinhas> {};

// The message block of a record: five lines of 69, each followed by "3".
QString bloco(const QStringList& linhas)
{
    // Missing lines are filled with blanks and lines past the fifth are ignored, so the result is
    // 5 x 70 = 350 characters.
    QString r;
    for (int i = 0; i < 5; ++i)
        r += direita(i < linhas.size() ? linhas[i] : QString(), 69) + "3";
    return r;
}

} // namespace

TEST_P(PaulistaCampoTest, Field)
{
    const Caso& c = GetParam();
    adiciona(c.mudancas);
    const QStringList l = arquivoDoBanco(kPaulista, 611);
    // One title without a message gives header, detail and trailer. The assertion must be fatal
    // because c.linha indexes the list next.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

// Positions follow from the widths: in the header 26 + 14 + 6 characters come first, so the name
// starts at 47. SeuNumero joins 8 and 13 characters into 21 and turns them to upper case; a number
// of six characters leaves just "1234" to pad. Mora13 and Mora14 differ by one leading zero and
// must print the same 13 digits. In Descontos the date is not set, so it prints as six zeros.
INSTANTIATE_TEST_SUITE_P(
    Paulista, PaulistaCampoTest,
    ::testing::Values(
        Caso{"Header", {}, 0, 1, 400,
             "01REMESSA01COBRANCA       " + esquerda("1234567", 14) + QString(6, u' ')
                 + a("Kelmoran Fomento Mercantil Ltda", 30) + "611" "Banco Paulista " "050225" + QString(294, u' ') + "000001"},
        Caso{"HeaderNomeDoBanco", {{"TIPO_CNPJ_REMESSA", "N"}}, 0, 47, 30, a("Banco Paulista SA", 30)},
        Caso{"Inicio", {}, 1, 1, 37, "1" + QString(16, u' ') + esquerda("1234567", 14) + QString(6, u' ')},
        // characters 3-10 and 13-25 of the title's number
        Caso{"SeuNumero", {{"SEU_NUMERO", "ab12345678cd1234567890abc"}}, 1, 38, 21, "123456781234567890ABC"},
        Caso{"SeuNumeroCurto", {{"SEU_NUMERO", "ab1234"}}, 1, 38, 21, direita("1234", 21)},
        Caso{"Nosso", {{"DATA_DESCONTO", "100425"}, {"VALOR_DESCONTO", "0000000000250"}}, 1, 59, 62,
             "000007700001" "0009988776" + QString(8, u' ') + "100425" "0000000000250" "4" "01" "00000NF1-1"},
        Caso{"Valor", {}, 1, 121, 40,
             "300425" "0000000100001" "0000000" " " "01" "A" "010325" "06" "07"},
        Caso{"AceiteMinusculo", {{"ACEITE_COBRANCA", "sim"}}, 1, 150, 1, "A"},
        Caso{"SemAceite", {{"ACEITE_COBRANCA", "N"}}, 1, 150, 1, "N"},
        // the daily interest without its first character (a "0")
        Caso{"Mora13", {{"VALOR_MORA_DIARIA", "0234567890123"}}, 1, 161, 13, "0234567890123"},
        Caso{"Mora14", {{"VALOR_MORA_DIARIA", "00234567890123"}}, 1, 161, 13, "0234567890123"},
        Caso{"Descontos", {{"VALOR_DESCONTO", "0000000000250"}, {"VALOR_ABATIMENTO", "0000000000500"}}, 1, 174, 45,
             "000000" "0000000000250" + QString(13, u'0') + "0000000000500"},
        Caso{"Cliente", {}, 1, 219, 182,
             "02" "12345678000199" + a("Comercial Flores Ltda", 40) + a("Rua das Flores 100", 40) + QString(12, u' ')
                 + "13010100" + a("Campinas", 15) + "SP" + QString(40, u' ') + "  " "0" "000002"},
        Caso{"Sacador", {{"IMPRIME_SACADOR_AVALISTA", 1}}, 1, 352, 40, a("Fundo Garantidor", 40)},
        Caso{"Trailer", {}, 2, 1, 400, "9" + QString(393, u' ') + "000003"}),
    NomeDoCaso());

TEST_F(PaulistaTest, StoredMessageGivesTheMessageRecordAfterTheDetail)
{
    // The empty line is dropped and "três" loses its accent. The record adds up to 37 + 350 + 7 +
    // 6 = 400 characters, and the trailer moves on to number 4.
    mensagem(5001, "01/03/2025 10:00", QStringLiteral("Linha um\r\nLinha dois\r\n\r\nLinha três"));
    adiciona();
    const QStringList l = arquivoDoBanco(kPaulista, 611);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[1], 1, 1), "1");
    EXPECT_EQ(l[2], "21" + QString(15, u' ') + esquerda("1234567", 14) + QString(6, u' ')
                        + bloco({"Linha um", "Linha dois", "Linha tres"}) + QString(7, u' ') + "000003");
    EXPECT_EQ(field(l[3], 395, 6), "000004");
}

TEST_F(PaulistaTest, TitlesWithAndWithoutAMessageAreNumberedInOrder)
{
    // Only the first title, key 5001, has a message. The second detail therefore gets number 4:
    // the counter follows the records written, not the titles.
    mensagem(5001, "01/03/2025 10:00", "Pagar em qualquer banco");
    adiciona();
    adiciona();
    const QStringList l = arquivoDoBanco(kPaulista, 611);
    ASSERT_EQ(l.size(), 5);
    const QStringList tipos{"0", "1", "2", "1", "9"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(field(l[i], 1, 1), tipos[i]) << i;
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << i;
    }
    EXPECT_EQ(field(l[3], 111, 10), "00000NF2-1");
}

TEST_F(PaulistaTest, NewestStoredMessageIsTheOneWritten)
{
    // The newest message is inserted between two older ones, so taking the first or the last row
    // inserted would fail. Its hour is the earliest, so the date has to count before the time.
    mensagem(5001, "01/03/2025 10:00", "Antiga");
    mensagem(5001, "02/03/2025 09:00", "Nova");
    mensagem(5001, "01/03/2025 11:00", "Outra");
    adiciona();
    const QStringList l = arquivoDoBanco(kPaulista, 611);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[2], 38, 69), direita("Nova", 69));
}

TEST_F(PaulistaTest, EmptyStoredMessageStillGivesARecordWithBlankLines)
{
    // The stored row decides whether the record exists, not its text: a NULL message still gives a
    // record with five blank lines.
    mensagem(5001, "01/03/2025 10:00", QVariant());
    adiciona();
    const QStringList l = arquivoDoBanco(kPaulista, 611);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[2], 38, 350), bloco({}));
}

TEST_F(PaulistaTest, SevenLinesKeepTheFirstFiveAndLongLinesAreCut)
{
    // The text before the x's has 30 characters, so a cut at 69 keeps 39 of the 50.
    const QString longa = QStringLiteral("Não receber após o vencimento ") + QString(50, u'x');
    mensagem(5001, "01/03/2025 10:00", longa + "\n2\n3\n4\n5\n6\n7");
    adiciona();
    const QStringList l = arquivoDoBanco(kPaulista, 611);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[2], 38, 350),
              bloco({QStringLiteral("Nao receber apos o vencimento ") + QString(39, u'x'), "2", "3", "4", "5"}));
}

// Dropping a first digit other than "0" would send another amount: the run
// stops naming the value, and no file is left.
TEST_F(PaulistaTest, DailyInterestThatWouldLoseADigitStopsTheRun)
{
    adiciona({{"VALOR_MORA_DIARIA", "1000000000050"}});
    // The earlier file lets the test prove that a stopped run leaves it intact. The answer to the
    // dialog must be set before the run, since the message is shown during it.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior\r\n"));
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(geraDoBanco(kPaulista, 611), kel::ui::SilentAbort);
    // SilentAbort comes with exactly one message already shown to the user.
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(
        QStringLiteral("O valor '1000000000050' não cabe nas 13 posições do campo 161 a 173 do registro detalhe da linha 2")))
        << (*m_dialogs)->shown[0].text.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior\r\n"));
    // One file in the directory means that no partly written file stays beside the earlier one.
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

TEST_F(PaulistaTest, TitleWithoutKeyIsNotLookedUp)
{
    // A message is stored under key 0 on purpose: a look-up with that key would find it and add a
    // fourth line.
    mensagem(0, "01/03/2025 10:00", "Nunca");
    adiciona({{"SEQUENCIAL_TITULO_RECEBER", 0}});
    const QStringList l = arquivoDoBanco(kPaulista, 611);
    EXPECT_EQ(l.size(), 3);
}

// A failed look-up is told: the generation stops naming the title, and no
// file is left (a boleto would otherwise go out without its message).
TEST_F(PaulistaTest, FailedLookupStopsTheGenerationNamingTheTitle)
{
    // Without the table the query fails, which must not be taken for a title that has no message.
    m_conn->ExecSQL(QStringLiteral("DROP TABLE TORVA_FIN.TITULO_RECEBER_BOLETO"));
    adiciona();
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior\r\n"));
    try {
        geraDoBanco(kPaulista, 611);
        FAIL() << "sem erro";
    } catch (const kel::db::DbError& e) {
        // The middle of the message is the database's own text, so only its start and end are
        // compared.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Não foi possível ler a mensagem do boleto do título %1 (TORVA_FIN.TITULO_RECEBER_BOLETO): ")
                .arg(kSeuNumero)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(". O arquivo de remessa não foi gerado."))) << e.message().toStdString();
    }
    EXPECT_EQ(bytes(), QByteArray("anterior\r\n"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

TEST_P(SeparaLinhasTest, Lines)
{
    EXPECT_EQ(pl::SeparaLinhasMensagem(GetParam().texto), GetParam().linhas);
}

// A "*" in the text separates lines just as a line break does. Empty pieces are dropped, so a
// closing break adds no line, and at most five lines are returned. The last piece has no separator
// after it and keeps its outer blanks, as " dois " shows. An empty text gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Paulista, SeparaLinhasTest,
    ::testing::Values(
        CasoLinhas{"Vazio", "", {}},
        CasoLinhas{"UmaLinha", "  Pagar ate o vencimento ", {"  Pagar ate o vencimento "}},
        CasoLinhas{"CrLf", "um\r\ndois", {"um", "dois"}},
        CasoLinhas{"LinhaVaziaNoMeio", "um\r\ndois\r\n\r\ntres", {"um", "dois", "tres"}},
        // a piece is trimmed before its "*" is removed: the blank before the separator stays
        CasoLinhas{"PedacosAparados", " um \n dois ", {"um ", " dois "}},
        CasoLinhas{"Asterisco", "a*b", {"a", "b"}},
        CasoLinhas{"TerminaComQuebra", "um\r\n", {"um"}},
        CasoLinhas{"Sete", "1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5"}}),
    NomeDoCaso());
