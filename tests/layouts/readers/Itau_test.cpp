// The Itaú-format readers (Itaú, UBS Pactual, Voiter): fields, the paid amount
// with the charges, the credit date, the reason tables, the liquidation rule
// and Itaú's error row for a rejected instruction of an unknown title.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/itau/FormatoItau.h"
#include "layouts/readers/itau/MotivosItau.h"
#include "layouts/readers/itau/U_ImportaRetornoCobrancaItauVersaoJan00.h"
#include "layouts/readers/itau/U_ImportaRetornoCobrancaUbsPactual.h"
#include "layouts/readers/itau/U_ImportaRetornoCobrancaVoiter.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// These three accessors share one signature, so the case tables below can hold them as function
// pointers and pick the card for each row.
const Cartao& itau() { return U_ImportaRetornoCobrancaItauVersaoJan00::cartao(); }
const Cartao& ubs() { return U_ImportaRetornoCobrancaUbsPactual::cartao(); }
const Cartao& voiter() { return U_ImportaRetornoCobrancaVoiter::cartao(); }

// An Itaú detail record of the title 1000 of account 10.
struct DetalheItau {
    QByteArray ocorrencia = "06";
    QByteArray movimento = "150324";
    // Amounts carry two implied decimals: 250 is 2,50 here, the discount's 100 is 1,00 and the
    // paid 10000 is 100,00.
    QByteArray despesa = "0000000000250";
    QByteArray desconto = "0000000000100";
    QByteArray pago = "0000000010000";
    QByteArray credito = "180324";
    // Room for four reason codes of two characters each.
    QByteArray motivos = "        ";
    QByteArray sequencia = "000002";
    QByteArray linha() const
    {
        // Positions count from 1 and a text takes as many characters as it has, so a test that
        // changes a field must keep its width: the 13 characters of the discount at 241 end at
        // 253, right before the paid amount at 254.
        return registroCom({
            {1, "1"},
            {18, "009012345678"},
            {24, "12345"},
            {38, "0000000010"},
            {48, "000000000001000"},
            {63, "00001000"},
            {109, ocorrencia},
            {111, movimento},
            {117, "SEU0001000"},
            {176, despesa},
            {241, desconto},
            {254, pago},
            {296, credito},
            {378, motivos},
            {395, sequencia},
        });
    }
};


class ItauTest : public LeitorTest {
protected:
    void SetUp() override
    {
        // The base fixture must be ready first, since the update changes its title 1000.
        LeitorTest::SetUp();
        // Titles found by their key under each bank of the family.
        executa(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 341, BANCO_CORRESPONDENTE = 208 "
                               "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    }
    QVariantMap le(const Cartao& c, const DetalheItau& d) { return leUnica(c, {d.linha()}); }
};

} // namespace

// Sends the same default record through the three cards, so a difference in the result comes from
// the card. UBS Pactual is the one that differs: it leaves the operation date null, writes no
// discount and does not add the charge to the amount paid.
TEST_F(ItauTest, TheFieldsOfEachReader)
{
    struct Caso {
        const char* nome;
        const Cartao& (*cartao)();
        bool dataOperacao;
        double desconto, pago;
    } casos[] = {
        {"Itaú", itau, true, 1.0, 102.5},
        {"UBS Pactual", ubs, false, 0.0, 100.0},
        {"Voiter", voiter, true, 1.0, 102.5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QVariantMap l = le(c.cartao(), DetalheItau());
        EXPECT_EQ(l["SEU_NUMERO"].toString(), QStringLiteral("SEU0001000"));
        EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QStringLiteral("00001000"));
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
        EXPECT_EQ(l["CODIGO_OCORRENCIA"].toInt(), 6);
        EXPECT_EQ(l["DATA_MOVIMENTO"].toDateTime(), dia(2024, 3, 15));
        if (c.dataOperacao)
            EXPECT_EQ(l["DATA_OPERACAO"].toDateTime(), dia(2024, 3, 15));
        else
            EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
        EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), 2.5);
        // The discount as the reader writes it, before the title completes the line.
        {
            ServicosSemBusca srv;
            Execucao exec;
            exec.anoBase = 1975;
            const QByteArray bytes = DetalheItau().linha();
            Linha linha(bytes, 1, exec, srv, c.cartao());
            ASSERT_NE(interpreta(c.cartao(), linha), nullptr);
            // Checking escrito as well as the value tells a discount that was never written from
            // one written as zero; both would read as 0.
            EXPECT_EQ(linha.escrito(VALOR_DESCONTO), c.desconto != 0);
            EXPECT_EQ(linha.le(VALOR_DESCONTO).toDouble(), c.desconto);
            EXPECT_EQ(linha.le(VALOR_PAGO).toDouble(), c.pago);
        }
        // For Itaú and Voiter, 100,00 paid plus the 2,50 charge gives 102,50; UBS Pactual keeps
        // the 100,00.
        EXPECT_EQ(l["VALOR_PAGO"].toDouble(), c.pago);
        EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), dia(2024, 3, 18));
        EXPECT_EQ(l["LINHA"].toInt(), 2);
        EXPECT_TRUE(l["CODIGO_EMPRESA_BANCO"].isNull());
    }
    // The title key names a title of the bank the reader seeks it under.
    EXPECT_EQ(le(itau(), DetalheItau())["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    EXPECT_EQ(le(ubs(), DetalheItau())["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    // The same key finds nothing for Voiter, because SetUp placed the title under banks 341 and
    // 208 only.
    EXPECT_EQ(le(voiter(), DetalheItau())["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 0.0);
}

// Varies only the charge while the record pays 100,00. Zero and blank charges both leave 100,00,
// and a negative one drops the whole line instead of lowering the amount.
TEST_F(ItauTest, ThePaidAmountAddsOnlyPositiveCharges)
{
    DetalheItau d;
    d.despesa = "0000000000000";
    EXPECT_EQ(le(itau(), d)["VALOR_PAGO"].toDouble(), 100.0);
    d.despesa = "             ";
    EXPECT_EQ(le(itau(), d)["VALOR_PAGO"].toDouble(), 100.0);
    // The layout carries no sign there: a minus is damage, and the line is told.
    d.despesa = "-000000000250";
    EXPECT_TRUE(leArquivo(itau(), {d.linha()}).isEmpty());
    // Damaged lines are named by their place in the file, hence 1, and not by the record's own
    // sequence number, which is 2.
    EXPECT_EQ(linhasDanificadas(), QSet<int>{1});
}

// With the account flagged, UBS Pactual credits on the movement date, 15/03, instead of the
// record's credit date, 18/03. Itaú ignores the flag.
TEST_F(ItauTest, UbsPactualTakesTheMovementDateForACaucionadaAccount)
{
    contaCaucionada(true);
    EXPECT_EQ(le(ubs(), DetalheItau())["DATA_CREDITO"].toDateTime(), dia(2024, 3, 15));
    EXPECT_EQ(le(itau(), DetalheItau())["DATA_CREDITO"].toDateTime(), dia(2024, 3, 18));
    // Clearing the flag and reading the same record again shows that the account, not the record,
    // decides the date.
    contaCaucionada(false);
    EXPECT_EQ(le(ubs(), DetalheItau())["DATA_CREDITO"].toDateTime(), dia(2024, 3, 18));
}

TEST_F(ItauTest, TheReasonsOfEachOccurrenceAndReader)
{
    const QString naoRegistrado = QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA");
    const QString t03 = QStringLiteral("NÃO FOI POSSÍVEL ATRIBUIR A AGÊNCIA PELO CEP OU CEP INVÁLIDO");
    // Codes are read in pairs and their texts joined with ", ". For occurrence 16 an unknown code
    // is skipped, so "9921" gives only the text of 21. For Itaú's occurrence 03 it leaves an empty
    // piece, so the separators stay. The row " 03 04  " fits a trim before the split: the pieces
    // are "03", " 0" and "4", and only the first has a text.
    struct Caso {
        const Cartao& (*cartao)();
        const char* ocorrencia;
        const char* motivos;
        QString esperado;
        // In Itaú's occurrence 16 rows the error appears when the text of 21 comes first in the
        // result: "2122" and "9921" give one, "0121" gives none. UBS Pactual gives the text
        // without an error row.
        int errosEsperados;
    } casos[] = {
        {itau, "16", "2122", naoRegistrado + QStringLiteral(", TÍTULO BAIXADO OU LIQUIDADO"), 1},
        {itau, "16", "0121", QStringLiteral("INSTRUÇÃO/OCORRÊNCIA NÃO EXISTENTE, ") + naoRegistrado, 0},
        {itau, "16", "9921", naoRegistrado, 1},
        {itau, "17", "21", QStringLiteral("AGÊNCIA COBRADORA NÃO CONSTA NO CADASTRO DE DEPOSITÁRIA OU EM ENCERRAMENTO "), 0},
        {itau, "03", "03010700", t03 + QStringLiteral(", , VALOR DO TÍTULO MAIOR QUE 10.000.000,00, "), 0},
        {itau, "03", " 03 04  ", t03 + QStringLiteral(", , "), 0},
        {itau, "06", "21", QString(), 0},
        {ubs, "16", "21", naoRegistrado, 0},
        {voiter, "16", "21", QString(), 0},
        {voiter, "03", "5571", QStringLiteral("CEP irregular, Instrução inválida"), 0},
        {voiter, "03", "03", QString(), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " " + c.ocorrencia + " [" + c.motivos + "]");
        DetalheItau d;
        d.ocorrencia = c.ocorrencia;
        // Pads to the field's eight characters, so "21" fills the first pair and blanks the other
        // three.
        d.motivos = QByteArray(c.motivos).leftJustified(8, ' ');
        EXPECT_EQ(le(c.cartao(), d)["MOTIVO_REJEICAO"].toString(), c.esperado);
        EXPECT_EQ(erros().size(), c.errosEsperados);
        // An error row for a reason does not reject the line: it is still stored and not counted
        // as ignored.
        EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
    }
}

TEST_F(ItauTest, EachRejectedInstructionOfAnUnknownTitleGetsItsErrorRow)
{
    QList<QByteArray> linhas;
    for (int i = 0; i < 3; ++i) {
        DetalheItau d;
        d.ocorrencia = "16";
        d.motivos = "21      ";
        d.sequencia = QByteArray::number(i + 2).rightJustified(6, '0');
        linhas << d.linha();
    }
    const auto g = leArquivo(itau(), linhas);
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(m_contrato->LinhasGravadas, 3);
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
    kel::data::ClientDataSet& e = m_contrato->cdsErros;
    ASSERT_EQ(e.RecordCount(), 3);
    QSet<double> ids;
    int linha = 2;
    for (e.First(); !e.Eof(); e.Next()) {
        EXPECT_EQ(e.FieldByName(QStringLiteral("LINHA")).AsInteger(), linha++);
        EXPECT_EQ(e.FieldByName(QStringLiteral("MENSAGEM")).AsString(),
                  QStringLiteral("Instrução Rejeitada! Verifique se ela foi registrada no Banco e em caso afirmativo, corrija antes de "
                                 "Processar! "));
        // The return has no log row yet: the import links its rows to the one it writes.
        EXPECT_EQ(e.FieldByName(QStringLiteral("ID_LOG_RETORNO")).AsFloat(), 0.0);
        ids.insert(e.FieldByName(QStringLiteral("ID_LOG_RETORNO_ERRO")).AsFloat());
    }
    // The set merges equal ids, so three entries prove that each error row got its own.
    EXPECT_EQ(ids.size(), 3);
}

// Itaú settles on 06 but not on 09, and UBS Pactual on 06 and 08. Voiter follows the setting made
// here for bank 653 and occurrence 9, so it settles on 09 and not on 06.
TEST_F(ItauTest, TheLiquidationRuleOfEachReader)
{
    liquidaNoBanco(653, 9);
    struct Caso {
        const Cartao& (*cartao)();
        const char* ocorrencia;
        int esperado;
    } casos[] = {
        {itau, "06", 1}, {itau, "09", 0}, {ubs, "06", 1}, {ubs, "08", 1},
        {ubs, "09", 0},  {voiter, "09", 1}, {voiter, "06", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " " + c.ocorrencia);
        DetalheItau d;
        d.ocorrencia = c.ocorrencia;
        EXPECT_EQ(le(c.cartao(), d)["EXECUTA_MOV_BANCARIO"].toInt(), c.esperado);
    }
}

TEST_F(ItauTest, TheReasonTablesHoldTheBanksTexts)
{
    // The totals catch an entry lost or added in the tables; the lookups below sample the wording,
    // including its double and trailing spaces.
    EXPECT_EQ(motivosItau().total(), 45 + 19 + 23);
    EXPECT_EQ(motivosVoiter().total(), 14);
    EXPECT_EQ(*motivosItau().descreve(3, u"53"), QStringLiteral("EMPRESA NÃO ACEITA BANCO CORRESPONDENTE  - COBRANÇA MENSAGEM"));
    EXPECT_EQ(*motivosItau().descreve(16, u"27"),
              QStringLiteral("INSTRUÇÃO NÃO ACEITA POR NÃO TER SIDO EMITIDA A ORDEM DE PROTESTO AO CARTÓRIO  "));
    EXPECT_EQ(*motivosItau().descreve(17, u"04"), *motivosItau().descreve(3, u"04"));
    // A code has a text only within its occurrence: 21 is known under 16 and 17, but under 2 the
    // lookup gives null.
    EXPECT_EQ(motivosItau().descreve(2, u"21"), nullptr);
}
