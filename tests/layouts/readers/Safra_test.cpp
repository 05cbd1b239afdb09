// The Safra readers (Safra and Safrav1): fields, the reason of three digits
// for every occurrence, and Safrav1's operation date.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/safra/MotivosSafra.h"
#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafra.h"
#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafrav1.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

const Cartao& safra() { return U_ImportaRetornoCobrancaSafra::cartao(); }
const Cartao& safrav1() { return U_ImportaRetornoCobrancaSafrav1::cartao(); }

// One detail record whose occurrence, reason and movement date a test may change; the other fields
// stay fixed. The reason takes 105 to 107, just before the occurrence at 109.
struct Detalhe {
    QByteArray ocorrencia = "06";
    QByteArray motivo = "000";
    QByteArray movimento = "150125";
    QByteArray linha() const
    {
        return registroCom({
            {1, "1"},
            {18, "12345678000199"},
            {38, "0000000010000000000001000"},
            {63, "00001000"},
            {105, motivo},
            {109, ocorrencia},
            {111, movimento},
            {176, "0000000001000"},
            {189, "0000000000250"},
            {254, "0000000015000"},
            {296, "160125"},
            {395, "000002"},
        });
    }
};

class SafraTest : public LeitorTest {
protected:
    void SetUp() override
    {
        // The base must run first, since the update needs its connection. Only the titles move to
        // bank 422; the return and the contract stay at 237.
        LeitorTest::SetUp();
        titulosDoBanco(422);
    }
    // Each call is a separate import on a cleared return, so one test can read several records in
    // turn.
    QVariantMap le(const Cartao& c, const Detalhe& d) { return leUnica(c, {d.linha()}); }
};

} // namespace

TEST_F(SafraTest, TheFieldsOfBothReaders)
{
    for (const Cartao* c : {&safra(), &safrav1()}) {
        SCOPED_TRACE(c->exportacao.toStdString());
        const QVariantMap l = le(*c, Detalhe());
        EXPECT_TRUE(l["CODIGO_EMPRESA_BANCO"].isNull());
        EXPECT_TRUE(l["IDENTIFICACAO_EMPRESA"].isNull());
        // The first ten digits give account 10 and the other fifteen title 1000, which the two
        // keys checked below confirm.
        EXPECT_EQ(l["SEU_NUMERO"].toString(), QStringLiteral("0000000010000000000001000"));
        EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QStringLiteral("00001000"));
        EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
        EXPECT_EQ(l["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
        // The readers differ here: Safrav1 takes the operation date from the movement date, while
        // Safra leaves it null.
        if (c == &safrav1())
            EXPECT_EQ(l["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
        else
            EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
        // The two charges are added: 1000 and 250 cents make 12.50.
        EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), 12.5);
        EXPECT_EQ(l["VALOR_PAGO"].toDouble(), 150.0);
        EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), dia(2025, 1, 16));
        // The record is the file's first line, so the 2 comes from its own sequence field at 395.
        EXPECT_EQ(l["LINHA"].toInt(), 2);
    }
}

// A reason is described under occurrence 06 as well as 03. Blanks, letters, a code partly blank
// and a code without a description all give an empty text.
TEST_F(SafraTest, TheReasonIsTheWholeThreeDigitCode)
{
    struct Caso {
        const char* ocorrencia;
        const char* motivo;
        QString esperado;
    } casos[] = {
        {"06", "016", QStringLiteral("NÃO CONSTA NA TABELA SAFRA")},
        {"03", "050", QStringLiteral("COM VALOR PARA OPERAÇÃO \"01\"  (Entrada de Título)")},
        {"03", "066", QStringLiteral("JÁ EXISTE       (TFC)")},
        {"03", "000", QString()},
        {"03", "   ", QString()},
        {"03", "100", QString()},
        {"03", "ABC", QString()},
        {"03", " 12", QString()},
        {"03", "16 ", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ocorrencia) + " [" + c.motivo + "]");
        Detalhe d;
        d.ocorrencia = c.ocorrencia;
        d.motivo = c.motivo;
        // A null column also reads as an empty string, so the empty cases accept either null or
        // empty text.
        EXPECT_EQ(le(safra(), d)["MOTIVO_REJEICAO"].toString(), c.esperado);
        EXPECT_EQ(le(safrav1(), d)["MOTIVO_REJEICAO"].toString(), c.esperado);
    }
    EXPECT_EQ(motivosSafra().total(), 99);
    // The texts of 020 and 021 differ only in the accent, and both spellings must stay as they
    // are.
    EXPECT_EQ(*motivosSafra().descreve(1, u"020"), QStringLiteral("INSTRUÇÃO DE COBRANÇA INVALIDA"));
    EXPECT_EQ(*motivosSafra().descreve(1, u"021"), QStringLiteral("INSTRUÇÃO DE COBRANÇA INVÁLIDA"));
}

TEST_F(SafraTest, Safrav1LeavesTheOperationDateNullWithoutAMovementDate)
{
    Detalhe d;
    // Six zeros stand for no date, so there is nothing for the operation date to copy.
    d.movimento = "000000";
    const QVariantMap l = le(safrav1(), d);
    EXPECT_TRUE(l["DATA_MOVIMENTO"].isNull());
    EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
}

TEST_F(SafraTest, TheLiquidationFollowsTheBanksInstruction)
{
    // The bank's instruction table decides, not the code itself: 09 liquidates once this row
    // exists, while 06, which the test doesn't add, gives 0.
    liquidaNoBanco(422, 9);
    Detalhe d;
    d.ocorrencia = "09";
    EXPECT_EQ(le(safra(), d)["EXECUTA_MOV_BANCARIO"].toInt(), 1);
    d.ocorrencia = "06";
    EXPECT_EQ(le(safrav1(), d)["EXECUTA_MOV_BANCARIO"].toInt(), 0);
}

TEST_F(SafraTest, TheMessagesNameSafra)
{
    // The texts are read straight from the card, without an import. The \r is part of the message.
    EXPECT_EQ(safrav1().mensagemNome, QStringLiteral("Nome do arquivo fora do padrão para o Banco Safra.\rVerifique os prefixos e "
                                                     "extensões de retorno, cadastrados no Banco."));
    EXPECT_EQ(safrav1().mensagemCnab240, QStringLiteral("Layout \"CNAB240\" não disponível para o Safra."));
}
