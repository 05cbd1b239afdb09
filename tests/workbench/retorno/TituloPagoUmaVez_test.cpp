// A title is paid once: the database settles a title on the receipt that
// covers it, so a later return (or a later line of the same return) that
// pays it again meets the settled-titles question and posts nothing on it;
// a partial liquidation leaves it open for the payment that completes it; a
// liquidation whose discount became an abatement settles the title, and the
// next remittance sends none of those abatements to the bank.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include <QToolButton>
#include <optional>

using namespace workbenchtest;

namespace {

const QString kPergunta = QStringLiteral("contém títulos já liquidados");

class TituloPagoUmaVez : public CaminhoRetornoTest {
protected:
    // A liquidation of the title (a copy of title 1000, worth 150,00) paying `pago` (in cents).
    static DetalheRetorno paga(int titulo, int pago, int sequencia)
    {
        DetalheRetorno d;
        d.seuNumero = "0000000010" + QByteArray::number(titulo).rightJustified(15, '0');
        d.nossoNumero = QByteArray::number(titulo).rightJustified(11, '0');
        d.pago = QByteArray::number(pago).rightJustified(13, '0');
        d.sequencia = QByteArray::number(sequencia).rightJustified(6, '0');
        return d;
    }
    void regraDeDesconto(const QString& regra)
    {
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = :1, INSTRUCAO_ABATIMENTO_COBRANCA = 4"),
                     {regra});
    }
    // A new return of the file, imported and processed. The settled-titles
    // question must come exactly when `respostas` holds answers: each one
    // answers a click of "Processar" (a No ends that click, and the next
    // answer a new click); the last click ends with `textoFinal`.
    void retorno(const QList<DetalheRetorno>& detalhes, const QString& nome, const QString& textoFinal,
                 const QList<int>& respostas = {})
    {
        const QString arquivo = arquivoRetorno(detalhes, nome);
        const qsizetype inicio = dialogs->shown.size();
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                importa(d, arquivo);
                for (int resposta : respostas) {
                    dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
                    dialogs->answerMessage(resposta, kPergunta);
                    if (resposta == kel::ui::mrYes)
                        dialogs->answerMessage(kel::ui::mrOK, textoFinal);
                    kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); });
                    EXPECT_FALSE(dialogs->pending()) << "the settled-titles question did not come";
                    dialogs->discardPending();
                }
                if (respostas.isEmpty())
                    processa(d, textoFinal);
            });
        });
        EXPECT_FALSE(dialogs->pending());
        for (qsizetype i = inicio; i < dialogs->shown.size() && respostas.isEmpty(); ++i)
            EXPECT_FALSE(dialogs->shown[i].text.contains(kPergunta)) << "asked about settled titles";
    }
    int recebimentos(int titulo)
    {
        return conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo});
    }
    int movimentos() { return conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"); }
    int abatimentos(int titulo)
    {
        return conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1 "
                     "AND CODIGO_INSTRUCAO_COBRANCA = 4",
                     {titulo});
    }
    QDate baixa(int titulo)
    {
        return valor("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1", {titulo})
            .toDateTime()
            .date();
    }
    double aberto(int titulo)
    {
        return valor("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:1) FROM DUAL", {titulo}).toDouble();
    }
    // The outcome ("O", "R" or empty) of each line of the newest return, by line.
    QString situacoesDoUltimo()
    {
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT NVL(SITUACAO, '-') FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = "
                                "(SELECT MAX(SEQUENCIAL_RETORNO) FROM TORVA_FIN.RETORNO) ORDER BY LINHA"));
        q.Open();
        QString r;
        for (q.First(); !q.Eof(); q.Next())
            r += q.Fields(0).AsString();
        return r;
    }
};

} // namespace

// Titles 5000 and 5001 paid by one return, then paid again (in full, and
// short, which under "I" would book an abatement) by a later one beside title
// 5002: the later return asks about the settled titles; No posts nothing at
// all, Sim posts title 5002 alone, and the settled titles' lines end "OK"
// with no receipt, no bank movement and no abatement.
TEST_F(TituloPagoUmaVez, ALaterReturnMeetsTheQuestionAndPostsNothingOnSettledTitles)
{
    for (const QString& regra : {QStringLiteral("S"), QStringLiteral("I")}) {
        SCOPED_TRACE(regra.toStdString());
        const int t = regra == QStringLiteral("S") ? 5000 : 5100;
        copiasDoTitulo1000(t, 3);
        regraDeDesconto(regra);
        retorno({paga(t, 15000, 2), paga(t + 1, 15000, 3)}, QStringLiteral("CB%1A.RET").arg(t),
                QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
        ASSERT_EQ(baixa(t), QDate::currentDate());
        ASSERT_EQ(baixa(t + 1), QDate::currentDate());
        ASSERT_FALSE(baixa(t + 2).isValid());
        const int antes = movimentos();

        retorno({paga(t, 15000, 2), paga(t + 1, 14000, 3), paga(t + 2, 15000, 4)}, QStringLiteral("CB%1B.RET").arg(t),
                QStringLiteral("Processamento concluído!\rForam processadas 3 linhas."), {kel::ui::mrNo, kel::ui::mrYes});
        EXPECT_EQ(recebimentos(t), 1);
        EXPECT_EQ(recebimentos(t + 1), 1);
        EXPECT_EQ(recebimentos(t + 2), 1);
        EXPECT_EQ(movimentos(), antes + 1);
        for (int k = t; k < t + 3; ++k)
            EXPECT_EQ(abatimentos(k), 0) << k;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.RELAC_ABATIMENTO_COBRANCA"), 0);
        EXPECT_EQ(situacoesDoUltimo(), QStringLiteral("OOO"));
        EXPECT_EQ(baixa(t + 2), QDate::currentDate());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE PROCESSADO = 1"), regra == QStringLiteral("S") ? 2 : 4);
    }
}

// A title named twice (or three times) by one file is paid by its first
// line only, wherever the lines stand; the question does not come (nothing
// was settled before the run), and every line counts as processed.
TEST_F(TituloPagoUmaVez, ATitleTwiceInOneFileIsPaidOnce)
{
    const QList<QList<int>> casos = {{0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1, 0}};
    int base = 5200;
    for (const QList<int>& caso : casos) {
        SCOPED_TRACE(testing::Message() << base);
        copiasDoTitulo1000(base, 2);
        QList<DetalheRetorno> detalhes;
        for (int k : caso)
            detalhes << paga(base + k, 15000, int(detalhes.size()) + 2);
        retorno(detalhes, QStringLiteral("CB%1.RET").arg(base),
                QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(caso.size()));
        EXPECT_EQ(recebimentos(base), 1);
        EXPECT_EQ(recebimentos(base + 1), caso.contains(1) ? 1 : 0);
        EXPECT_DOUBLE_EQ(valor("SELECT SUM(VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                               {base})
                             .toDouble(),
                         150.0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO M WHERE M.DOCUMENTO = :1",
                        {QStringLiteral("NF%1").arg(base)}),
                  1);
        EXPECT_EQ(situacoesDoUltimo(), QString(caso.size(), QLatin1Char('O')));
        base += 10;
    }
}

// Discount rule "P": a title paid short is partially liquidated (the receipt
// is what was paid) and stays open; the return that pays the rest settles it
// (and meets no question); one more payment meets the question and posts
// nothing.
TEST_F(TituloPagoUmaVez, APartialLiquidationLeavesTheTitleOpenForTheRest)
{
    copiasDoTitulo1000(5300, 1);
    regraDeDesconto(QStringLiteral("P"));
    retorno({paga(5300, 14000, 2)}, QStringLiteral("CB5300A.RET"), QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
    EXPECT_EQ(valor("SELECT LIQUIDADO FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE SEQUENCIAL_TITULO_RECEBER = 5300").toInt(), 0);
    EXPECT_FALSE(baixa(5300).isValid());
    EXPECT_DOUBLE_EQ(aberto(5300), 10.0);

    retorno({paga(5300, 1000, 2)}, QStringLiteral("CB5300B.RET"), QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
    EXPECT_EQ(recebimentos(5300), 2);
    EXPECT_EQ(baixa(5300), QDate::currentDate());
    EXPECT_EQ(aberto(5300), 0.0);

    // (other bytes: the same file is refused before it is imported again)
    retorno({paga(5300, 1000, 9)}, QStringLiteral("CB5300C.RET"), QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."),
            {kel::ui::mrYes});
    EXPECT_EQ(recebimentos(5300), 2);
    EXPECT_EQ(movimentos(), 2);
}

// Discount rule "I": title 5400 paid 140,00 of 150,00 gets a receipt of
// 140,00 and an abatement of 10,00 linked to it, which settle it. The next
// remittance links the abatements of open titles (title 5401's, pending)
// and none of the settled title's; a later return paying title 5400 again
// posts nothing on it.
TEST_F(TituloPagoUmaVez, ALiquidationUnderAbatementsSettlesItsTitle)
{
    copiasDoTitulo1000(5400, 2);
    regraDeDesconto(QStringLiteral("I"));
    retorno({paga(5400, 14000, 2)}, QStringLiteral("CB5400A.RET"), QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
    EXPECT_EQ(valor("SELECT LIQUIDADO FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE SEQUENCIAL_TITULO_RECEBER = 5400").toInt(), 1);
    ASSERT_EQ(abatimentos(5400), 1);
    EXPECT_EQ(aberto(5400), 0.0);
    EXPECT_EQ(baixa(5400), QDate::currentDate());

    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
                                "SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO) VALUES (TORVA_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, "
                                "4, 5401, TRUNC(SYSDATE), 'KELMORAN', '5')"));
    contaComDiretorio(10);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [](TF_ArquivoRemessaDetalhe&) {});
    });
    const QString naRemessa = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1 "
                                             "AND CODIGO_INSTRUCAO_COBRANCA = 4 AND SEQUENCIAL_REMESSA IS NOT NULL");
    EXPECT_EQ(conta(naRemessa, {5401}), 1) << "the open title's abatement is sent";
    EXPECT_EQ(conta(naRemessa, {5400}), 0) << "the settled title's abatement is sent";

    retorno({paga(5400, 15000, 2)}, QStringLiteral("CB5400B.RET"), QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."),
            {kel::ui::mrYes});
    EXPECT_EQ(recebimentos(5400), 1);
    EXPECT_EQ(movimentos(), 1);
    EXPECT_EQ(abatimentos(5400), 1);
}

// A discount of an exact half cent rounds up, as the remittance's amounts do:
// 777,40 at 2,5 % is 19,44, so a payer who paid 757,96 on time settles the
// title; one cent less leaves one cent open, one cent more takes a cent less
// of discount. Each case runs the file's road under the discount rule "S".
struct MeioCentavo {
    double valor, percentual, desconto;
};

// "V77740_P25000": the value in cents, the percentage in ten-thousandths.
std::string nome(const MeioCentavo& k)
{
    return "V" + std::to_string(qRound64(k.valor * 100)) + "_P" + std::to_string(qRound64(k.percentual * 10000));
}

void PrintTo(const MeioCentavo& k, std::ostream* os) { *os << nome(k); }

class DescontoDeMeioCentavo : public TituloPagoUmaVez, public ::testing::WithParamInterface<MeioCentavo> {};

TEST_P(DescontoDeMeioCentavo, TheFileBranchRoundsItUpAndSettlesTheTitle)
{
    const MeioCentavo& k = GetParam();
    const qint64 valor = qRound64(k.valor * 100), desconto = qRound64(k.desconto * 100);
    const QDate limite = QDate::currentDate().addDays(5);
    regraDeDesconto(QStringLiteral("S"));
    int titulo = 5500;
    for (const int diferenca : {0, -1, 1}) {
        SCOPED_TRACE(diferenca);
        copiasDoTitulo1000(titulo, 1);
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = :1, DESCONTO = :2, DATA_DESCONTO = :3 "
                                    "WHERE SEQUENCIAL_TITULO_RECEBER = :4"),
                     {k.valor, k.percentual, kel::text::MakeDateTime(limite), titulo});
        const qint64 pago = valor - desconto + diferenca;
        retorno({paga(titulo, int(pago), 2)}, QStringLiteral("CB%1.RET").arg(titulo),
                QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        const qint64 descontoTomado = diferenca > 0 ? desconto - diferenca : desconto;
        const QVariantList recibo = db().ExecSQLFirstRow(
            QStringLiteral("SELECT ROUND(VALOR_BRUTO * 100), ROUND(DESCONTO1 * 100), ROUND(VALOR_LIQUIDO * 100) "
                           "FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
            {titulo});
        ASSERT_EQ(recibo.size(), 3);
        EXPECT_EQ(recibo[0].toLongLong(), pago + descontoTomado);
        EXPECT_EQ(recibo[1].toLongLong(), descontoTomado);
        EXPECT_EQ(recibo[2].toLongLong(), pago);
        EXPECT_EQ(baixa(titulo).isValid(), diferenca >= 0);
        EXPECT_DOUBLE_EQ(aberto(titulo), diferenca < 0 ? 0.01 : 0.0);
        ++titulo;
    }
}

// (half cents that a binary product takes down, one it takes up, and amounts that are no half cent)
const MeioCentavo kMeiosCentavos[] = {
    {777.40, 2.5, 19.44}, {67.00, 1.5, 1.01}, {61.00, 3.5, 2.14}, {8.20, 7.5, 0.62}, {106.00, 2.25, 2.39},
    {134.00, 0.75, 1.01}, {150.20, 2.5, 3.76}, {100.00, 1.2344, 1.23}, {100.00, 1.2351, 1.24},
};

INSTANTIATE_TEST_SUITE_P(Casos, DescontoDeMeioCentavo, ::testing::ValuesIn(kMeiosCentavos),
                         [](const ::testing::TestParamInfo<MeioCentavo>& i) { return nome(i.param); });
