// The Santander and Banespa readers: fields, the identification kept as text,
// no operation date without a movement date, charges summed, no reasons, and
// each one's liquidation rule and messages.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/santander/U_ImportaRetornoCobrancaBanespa.h"
#include "layouts/readers/santander/U_ImportaRetornoCobrancaSantander.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

const Cartao& santander() { return U_ImportaRetornoCobrancaSantander::cartao(); }
const Cartao& banespa() { return U_ImportaRetornoCobrancaBanespa::cartao(); }

// One detail record with a variable occurrence and two variable dates. The twenty-digit
// identification fills 18 to 37 and touches the title key at 38, so a longer value would be
// overwritten.
struct DetalheSantander {
    QByteArray ocorrencia = "06";
    QByteArray movimento = "150125";
    QByteArray credito = "160125";
    QByteArray linha() const
    {
        return registroCom({
            {1, "1"},
            {18, "00901234567890123456"},
            {38, "0000000010000000000001000"},
            {63, "00001000"},
            {109, ocorrencia},
            {111, movimento},
            {176, "0000000001000"},
            {189, "0000000000250"},
            {254, "0000000015000"},
            {296, credito},
            {319, "08000000000000000000"},
            {395, "000002"},
        });
    }
};

class SantanderTest : public LeitorTest {
protected:
    void SetUp() override
    {
        // The connection the update uses exists only after the base SetUp.
        LeitorTest::SetUp();
        titulosDoBanco(33);
    }
    QVariantMap le(const Cartao& c, const DetalheSantander& d) { return leUnica(c, {d.linha()}); }
};

} // namespace

TEST_F(SantanderTest, TheFieldsOfBothReaders)
{
    for (const Cartao* c : {&santander(), &banespa()}) {
        SCOPED_TRACE(c->exportacao.toStdString());
        DetalheSantander d;
        // Occurrence 03 together with the "08" at 319 gives a reader every chance to store a
        // reason, so the empty MOTIVO_REJEICAO below means something.
        d.ocorrencia = "03";
        const QVariantMap l = le(*c, d);
        EXPECT_TRUE(l["CODIGO_EMPRESA_BANCO"].isNull());
        // Twenty digits kept as read.
        EXPECT_EQ(l["IDENTIFICACAO_EMPRESA"].toString(), QStringLiteral("00901234567890123456"));
        EXPECT_EQ(l["SEU_NUMERO"].toString(), QStringLiteral("0000000010000000000001000"));
        EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QStringLiteral("00001000"));
        EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
        EXPECT_EQ(l["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
        // Santander copies the movement date into the operation date; Banespa leaves it null even
        // though the movement date is there.
        if (c == &santander())
            EXPECT_EQ(l["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
        else
            EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
        // The charges at 176 and 189 are summed: 10.00 plus 2.50.
        EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), 12.5);
        EXPECT_EQ(l["VALOR_PAGO"].toDouble(), 150.0);
        EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), dia(2025, 1, 16));
        EXPECT_TRUE(l["MOTIVO_REJEICAO"].toString().isEmpty());
        // The number is the record's own sequence, as the file holds a single line.
        EXPECT_EQ(l["LINHA"].toInt(), 2);
    }
}

TEST_F(SantanderTest, NoMovementDateLeavesTheOperationDateNull)
{
    DetalheSantander d;
    // The two ways of writing no date are tried together, zeros for the movement and blanks for
    // the credit. Both must be stored as null.
    d.movimento = "000000";
    d.credito = "      ";
    const QVariantMap l = le(santander(), d);
    EXPECT_TRUE(l["DATA_MOVIMENTO"].isNull());
    EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
    EXPECT_TRUE(l["DATA_CREDITO"].isNull());
}

TEST_F(SantanderTest, TheLiquidationRuleOfEachReader)
{
    // The inserted row separates the two rules. Santander follows it, so 09 liquidates and 06
    // doesn't. Banespa goes by fixed codes, so 06, 07, 08 and 15 liquidate without a row and 09
    // doesn't despite having one.
    liquidaNoBanco(33, 9);
    struct Caso {
        // The cases hold the card functions themselves, and each card is fetched when its case
        // runs.
        const Cartao& (*cartao)();
        const char* ocorrencia;
        int esperado;
    } casos[] = {
        {santander, "09", 1}, {santander, "06", 0}, {banespa, "06", 1}, {banespa, "07", 1},
        {banespa, "08", 1},   {banespa, "15", 1},   {banespa, "09", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " " + c.ocorrencia);
        DetalheSantander d;
        d.ocorrencia = c.ocorrencia;
        EXPECT_EQ(le(c.cartao(), d)["EXECUTA_MOV_BANCARIO"].toInt(), c.esperado);
    }
}

TEST_F(SantanderTest, TheMessagesNameEachReader)
{
    struct Caso {
        const Cartao& (*cartao)();
        QString nome;
    } casos[] = {{santander, QStringLiteral("Santander")}, {banespa, QStringLiteral("Santander Banespa")}};
    // Each pass provokes two refusals, so two answers are queued and the dialogs shown in the
    // previous pass are cleared first.
    for (const Caso& c : casos) {
        (*m_dialogs)->shown.clear();
        (*m_dialogs)->answerMessage(1);
        (*m_dialogs)->answerMessage(1);
        // The name is checked only while the account asks for it, so the flag goes on for
        // "XX.RET". It goes off again so that the next import gets past the name and is refused
        // for its layout.
        executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
        EXPECT_THROW(importa(c.cartao(), arquivo({DetalheSantander().linha()}, QStringLiteral("XX.RET"))), kel::ui::SilentAbort);
        executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 0 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
        EXPECT_THROW(importa(c.cartao(), arquivo({DetalheSantander().linha()}), cnab240), kel::ui::SilentAbort);
        // A fatal check, because the lines below index both messages and would read out of range
        // with fewer.
        ASSERT_EQ((*m_dialogs)->shown.size(), 2);
        EXPECT_EQ((*m_dialogs)->shown[0].text, QStringLiteral("Nome do arquivo fora do padrão para o Banco ") + c.nome +
                                                  QStringLiteral(".\rVerifique os prefixos e extensões de retorno, cadastrados no Banco."));
        EXPECT_EQ((*m_dialogs)->shown[1].text, QStringLiteral("Layout \"CNAB240\" não disponível para o ") + c.nome + QStringLiteral("."));
    }
    // Both refusals come before anything is stored, so the return has no lines after four
    // attempts.
    EXPECT_TRUE(gravadas().isEmpty());
}
