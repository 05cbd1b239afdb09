// A title with a discount percentage paid through the bank's file: the
// receipt's gross amount and its discount come from what the payer did not
// pay, never from the percentage alone. Each case runs the whole road (the
// file imported, the return processed) under each of the company's discount
// rules, and reads what was stored: the line, the receipt, the bank movement
// and the abatement instruction.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"

using namespace workbenchtest;

namespace {

// Title 1000 is worth 1.890,00 with a discount of 2 % (37,80) up to 15/12/2026.
constexpr double kValor = 1890.00;
const QDate kDataDesconto(2026, 12, 15);

struct Caso {
    const char* nome;
    const char* regra;    // the company's TIPO_DESCONTO_COBRANCA
    double pago;
    bool noPrazo;         // paid by the discount date
    // The line after the import.
    double desconto, bruto, acrescimo;
    // What the processing posts: a receipt (with its gross and discount) and
    // a bank movement of what was paid, or nothing (held back); the
    // abatement instruction's amount (0: none).
    bool recebe;
    double reciboBruto, reciboDesconto, abatimento;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

const Caso kCasos[] = {
    // The company gives the discount: it is booked on the receipt.
    {"InteiroNoPrazo_S", "S", 1890.00, true, 0, 1890.00, 0, true, 1890.00, 0, 0},
    {"DescontadoNoPrazo_S", "S", 1852.20, true, 37.80, 1890.00, 0, true, 1890.00, 37.80, 0},
    {"EntreDescontadoEInteiro_S", "S", 1870.00, true, 20.00, 1890.00, 0, true, 1890.00, 20.00, 0},
    {"AbaixoDoDescontado_S", "S", 1800.00, true, 37.80, 1837.80, 0, true, 1837.80, 37.80, 0},
    {"DescontadoAtrasado_S", "S", 1852.20, false, 37.80, 1890.00, 0, true, 1890.00, 37.80, 0},
    {"InteiroAtrasado_S", "S", 1890.00, false, 0, 1890.00, 0, true, 1890.00, 0, 0},
    {"AcimaNoPrazo_S", "S", 1900.00, true, 0, 1890.00, 10.00, true, 1890.00, 0, 0},
    // Partial liquidation: a discount leaves the receipt at what was paid.
    {"InteiroNoPrazo_P", "P", 1890.00, true, 0, 1890.00, 0, true, 1890.00, 0, 0},
    {"DescontadoNoPrazo_P", "P", 1852.20, true, 37.80, 1890.00, 0, true, 1852.20, 0, 0},
    {"EntreDescontadoEInteiro_P", "P", 1870.00, true, 20.00, 1890.00, 0, true, 1870.00, 0, 0},
    {"AcimaNoPrazo_P", "P", 1900.00, true, 0, 1890.00, 10.00, true, 1890.00, 0, 0},
    // Abatement instruction: the discount becomes an abatement of the title.
    {"InteiroNoPrazo_I", "I", 1890.00, true, 0, 1890.00, 0, true, 1890.00, 0, 0},
    {"DescontadoNoPrazo_I", "I", 1852.20, true, 37.80, 1890.00, 0, true, 1852.20, 0, 37.80},
    {"EntreDescontadoEInteiro_I", "I", 1870.00, true, 20.00, 1890.00, 0, true, 1870.00, 0, 20.00},
    {"DescontadoAtrasado_I", "I", 1852.20, false, 37.80, 1890.00, 0, true, 1852.20, 0, 37.80},
    // No discounts accepted: a title paid short is held back.
    {"InteiroNoPrazo_N", "N", 1890.00, true, 0, 1890.00, 0, true, 1890.00, 0, 0},
    {"DescontadoNoPrazo_N", "N", 1852.20, true, 37.80, 1890.00, 0, false, 0, 0, 0},
    {"EntreDescontadoEInteiro_N", "N", 1870.00, true, 20.00, 1890.00, 0, false, 0, 0, 0},
    {"AcimaNoPrazo_N", "N", 1900.00, true, 0, 1890.00, 10.00, true, 1890.00, 0, 0},
};

class DescontoNaoTomado : public CaminhoRetornoTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(DescontoNaoTomado, TheReceiptTakesOnlyTheDiscountThePayerDidNotPay)
{
    const Caso& k = GetParam();
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = :1, DESCONTO = 2, DATA_DESCONTO = :2 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                 {kValor, kel::text::MakeDateTime(kDataDesconto)});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = :1, TIPO_ACRESCIMO_COBRANCA = 'S', "
                                "INSTRUCAO_ABATIMENTO_COBRANCA = 4"),
                 {QString::fromLatin1(k.regra)});
    DetalheRetorno d;
    d.movimento = k.noPrazo ? kDataDesconto.addDays(-5) : kDataDesconto.addDays(1);
    d.credito = d.movimento.addDays(1);
    d.pago = QByteArray::number(qRound64(k.pago * 100)).rightJustified(13, '0');
    const QString arquivo = arquivoRetorno({d});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& janela) {
            importa(janela, arquivo);
            ASSERT_EQ(janela.cdsRetorno.RecordCount(), 1);
            processa(janela, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        });
    });
    EXPECT_FALSE(dialogs->pending());

    const QVariantList linha = db().ExecSQLFirstRow(
        QStringLiteral("SELECT VALOR_PAGO, VALOR_DESCONTO, VALOR_BRUTO, VALOR_ACRESCIMO, VALOR_TITULO FROM TORVA_FIN.ARQUIVO_RETORNO"));
    ASSERT_EQ(linha.size(), 5);
    EXPECT_DOUBLE_EQ(linha[0].toDouble(), k.pago);
    EXPECT_DOUBLE_EQ(linha[1].toDouble(), k.desconto);
    EXPECT_DOUBLE_EQ(linha[2].toDouble(), k.bruto);
    EXPECT_DOUBLE_EQ(linha[3].toDouble(), k.acrescimo);
    EXPECT_DOUBLE_EQ(linha[4].toDouble(), kValor);
    // A line's gross never passes the title's value.
    EXPECT_LE(linha[2].toDouble(), kValor);

    const QVariantList recibos = db().ExecSQLFirstRow(
        QStringLiteral("SELECT COUNT(*), SUM(VALOR_BRUTO), SUM(VALOR_LIQUIDO), SUM(NVL(DESCONTO1, 0)), SUM(NVL(ACRESCIMO1, 0)) "
                       "FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    const QVariantList movimentos = db().ExecSQLFirstRow(
        QStringLiteral("SELECT COUNT(*), SUM(VALOR) FROM TORVA_FIN.MOVIMENTO_BANCARIO"));
    if (k.recebe) {
        EXPECT_EQ(recibos[0].toInt(), 1);
        EXPECT_DOUBLE_EQ(recibos[1].toDouble(), k.reciboBruto);
        EXPECT_DOUBLE_EQ(recibos[2].toDouble(), k.pago);
        EXPECT_DOUBLE_EQ(recibos[3].toDouble(), k.reciboDesconto);
        EXPECT_DOUBLE_EQ(recibos[4].toDouble(), k.acrescimo);
        EXPECT_EQ(movimentos[0].toInt(), 1);
        EXPECT_DOUBLE_EQ(movimentos[1].toDouble(), k.pago);
    } else {
        EXPECT_EQ(recibos[0].toInt(), 0);
        EXPECT_EQ(movimentos[0].toInt(), 0);
    }
    const QVariantList abatimento = db().ExecSQLFirstRow(
        QStringLiteral("SELECT COUNT(*), MAX(COMPLEMENTO) FROM TORVA_FIN.INSTRUCAO_TITULO "
                       "WHERE SEQUENCIAL_TITULO_RECEBER = 1000 AND CODIGO_INSTRUCAO_COBRANCA = 4 AND SEQUENCIAL_RETORNO IS NOT NULL"));
    EXPECT_EQ(abatimento[0].toInt(), k.abatimento > 0 ? 1 : 0);
    if (k.abatimento > 0) {
        EXPECT_DOUBLE_EQ(kel::text::StrToFloat(abatimento[1].toString()), k.abatimento);
    }
    // What the receipt and the abatement settle never passes the title's value.
    EXPECT_LE(recibos[1].toDouble() + k.abatimento, kValor + 0.001);
}

INSTANTIATE_TEST_SUITE_P(Casos, DescontoNaoTomado, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace
