// The boleto web service's panel of the return detail window: the file
// uploaded, its result consulted into the web grid, lines marked and deleted.
#include "workbench/remessa/WorkbenchFixture.h"
#include "CaminhoRetorno.h"
#include "support/ServicoPlugBoletoSimulado.h"
#include "boleto_service/U_PlugBoleto.h"
#include "core/CoreTestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "workbench/ExibeJanela.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QToolButton>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

class RetornoServico : public CaminhoRetornoTest {
protected:
    RetornoServico()
    {
        auto& p = kel::plugboleto::padroes();
        p.configuracao = [this] { return servico.configuracao(); };
        p.espera = [this](int ms) { esperas.append(ms); };
        p.pastaDados = dir.path();
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 2 WHERE CODIGO_INSTRUCAO_COBRANCA = 21"));
        // The service's movement 2 is the confirmed entry alone (the demo's
        // abatement sends the alteration type 2).
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = NULL"
                                    " WHERE OCORRENCIA_PLUGBOLETO = 2 AND CODIGO_INSTRUCAO_COBRANCA <> 21"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'B1' WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'B2' WHERE SEQUENCIAL_TITULO_RECEBER = 1002"));
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                    "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (902, 237, 1, SYSDATE, '.', 13, 0)"));
        for (const char* id : {"B1", "B2"})
            servico.boletos.insert(QString::fromLatin1(id), boleto(QString::fromLatin1(id)));
    }
    ~RetornoServico() override { kel::plugboleto::padroes() = {}; }

    static QJsonObject boleto(const QString& id)
    {
        return QJsonObject{{"IdIntegracao", id}, {"situacao", "REGISTRADO"}, {"PagamentoRealizado", false}, {"PagamentoValorPago", "0,00"},
                           {"TituloValor", "150,00"}, {"PagamentoValorTaxaCobranca", "0,00"}, {"TituloValorJuros", "0,00"},
                           {"TituloValorDesconto", "0,00"}, {"TituloNossoNumeroImpressao", id}, {"TituloNossoNumero", id},
                           {"CedenteConta", "77777"}, {"CedenteContaNumeroDV", "7"}, {"CedenteAgencia", "1234"},
                           {"CedenteAgenciaDV", "5"}, {"TituloNumeroDocumento", id}, {"PagamentoData", QJsonValue::Null},
                           {"PagamentoDataCredito", QJsonValue::Null}, {"TituloDataEmissao", "01/12/2026"},
                           {"CedenteCarteira", "9"}, {"TituloDocEspecie", "DM"}, {"PagamentoValorOutrasDespesas", "0,00"},
                           {"TituloMovimentos", QJsonArray()}};
    }

    // Title B1 settled through the service: entered, then paid 150,00; the
    // return's consultation (token TK) lists it.
    void boletoLiquidado()
    {
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 6 WHERE CODIGO_INSTRUCAO_COBRANCA = 20"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = NULL"
                                    " WHERE OCORRENCIA_PLUGBOLETO = 6 AND CODIGO_INSTRUCAO_COBRANCA <> 20"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET TOKEN_RETORNO_PLUGBOLETO = 'TK' WHERE SEQUENCIAL_RETORNO = 902"));
        QJsonObject b = boleto(QStringLiteral("B1"));
        b[QStringLiteral("situacao")] = QStringLiteral("LIQUIDADO");
        b[QStringLiteral("PagamentoRealizado")] = true;
        b[QStringLiteral("PagamentoValorPago")] = QStringLiteral("150,00");
        b[QStringLiteral("PagamentoData")] = QStringLiteral("04/01/2027");
        b[QStringLiteral("TituloMovimentos")] =
            QJsonArray{QJsonObject{{"codigo", 2}, {"mensagem", "Entrada confirmada"}, {"data", "02/12/2026"}, {"taxa", "0,00"}},
                       QJsonObject{{"codigo", 6}, {"mensagem", "Liquidação"}, {"data", "04/01/2027"}, {"taxa", "0,00"}}};
        servico.boletos.insert(QStringLiteral("B1"), b);
        servico.retornos.insert(QStringLiteral("TK"), QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "B1"}}}},
                                                                  {"titulosNaoConciliados", QJsonArray()}});
    }

    // The list shown modally, on return 902 (or `retorno`); the detail
    // window opened by Edit, where work runs.
    void detalhe(const std::function<void(TF_ArquivoRetornoDetalhe&)>& work, double retorno = 902)
    {
        dialogs->answerModal([this, work, retorno](QDialog& d) {
            auto& l = static_cast<TF_ArquivoRetorno&>(d);
            l.B_LocalizaClick(l.B_Localiza);
            EXPECT_TRUE(l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno));
            workbenchtest::alteraRetorno(dialogs, l, work);
            return int(QDialog::Rejected);
        });
        new TF_ArquivoRetorno();
        kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
    }

    int linhas() { return valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(); }

    // The service's return `retorno` consulted into the web grid and processed.
    void consultaEProcessa(double retorno, int linhas)
    {
        detalhe(
            [&](TF_ArquivoRetornoDetalhe& d) {
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
                d.B_ConsultaRetornoPlugBoleto->click();
                ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), linhas);
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
                dialogs->answerMessage(kel::ui::mrOK,
                                       QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(linhas));
                d.B_ProcessarRetorno->click();
            },
            retorno);
        EXPECT_FALSE(dialogs->pending());
    }
    // What title 1000 holds: receipts, bank movements, abatement instructions.
    int recebimentos1000() { return conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"); }
    int movimentos() { return conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"); }
    int abatimentos1000()
    {
        return conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                     "AND CODIGO_INSTRUCAO_COBRANCA = 4");
    }
    QDate baixa1000()
    {
        return valor("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toDateTime().date();
    }

    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    QList<int> esperas;
};

TEST_F(RetornoServico, UploadConsultMarkAndDeleteThroughTheWindow)
{
    const QString arquivo = dir.filePath(QStringLiteral("CB0101.RET"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("02RETORNO\n9");
    }
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        EXPECT_TRUE(d.PainelServicoNaFrente());
        EXPECT_FALSE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_EQ(d.LBL_SituacaoPB->text(), QStringLiteral("Em Processamento"));

        dialogs->answerOpen(arquivo);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo de Retorno Importado com sucesso."));
        d.B_ImportarArquivo->click();
        EXPECT_EQ(servico.arquivosRecebidos.value(QStringLiteral("RT-1")), QByteArray("02RETORNO\r\n9\r\n"));
        EXPECT_TRUE(d.B_ConsultaRetornoPlugBoleto->isEnabled());

        servico.retornos.insert(QStringLiteral("RT-1"),
                                QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "B1"}}, QJsonObject{{"idIntegracao", "B2"}}}},
                                            {"titulosNaoConciliados", QJsonArray()}});
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Consulta de títulos no Plug Boleto concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        EXPECT_EQ(esperas, QList<int>{4000});
        EXPECT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
        EXPECT_FALSE(d.LBL_SituacaoProcessamento->isVisible());
        EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
        EXPECT_EQ(valor("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 2);

        // Consulting again replaces the lines (after the question).
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor os registros já carregados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        EXPECT_EQ(linhas(), 2);

        // Marks: all, then inverted; the first row marked alone is deleted.
        d.B_MarcarTodosPlugBoleto->click();
        d.B_InverterSelecaoPlugBoleto->click();
        d.CDS_RetornoPlugBoleto->First();
        d.CDS_RetornoPlugBoleto->Edit();
        d.CDS_RetornoPlugBoleto->FieldByName(QStringLiteral("SELECIONA_EXCLUI")).setAsFloat(1);
        d.CDS_RetornoPlugBoleto->Post();
        const double primeiro = d.CDS_RetornoPlugBoleto->FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).AsFloat();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        d.B_ExcluiTituloPlugBoleto->click();
        EXPECT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = :1", {primeiro}).toInt(), 0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 22").toInt(), 0);

        d.MarcaRetornoProcessadoPlugBoleto(902);
        d.AtualizaBotoesPlugBoleto(true);
        EXPECT_EQ(d.LBL_SituacaoPB->text(), QStringLiteral("Processado"));
        EXPECT_FALSE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_FALSE(d.B_ImportarArquivo->isEnabled());
    });
}

TEST_F(RetornoServico, ConsultingWithoutAnUploadIsRefused)
{
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"));
        d.B_ConsultaRetornoPlugBoletoClick();
    });
    EXPECT_TRUE(servico.recebidas().isEmpty());
}

TEST_F(RetornoServico, AFailedConsultationKeepsTheLinesAndFreesTheButton)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET TOKEN_RETORNO_PLUGBOLETO = 'TK' WHERE SEQUENCIAL_RETORNO = 902"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO) VALUES (5, 902)"));
    servico.forcadas.insert(QStringLiteral("retornos/TK"), {500, "{}"});
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 1);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("sobrepor"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("código HTTP 500"));
        d.B_ConsultaRetornoPlugBoleto->click();
        EXPECT_TRUE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_FALSE(d.LBL_SituacaoProcessamento->isVisible());
    });
    EXPECT_EQ(linhas(), 1);
}

TEST_F(RetornoServico, ConsultedLinesAreProcessedOnceWithTheMoneyOnTheSettlement)
{
    boletoLiquidado();
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
        EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
        d.B_ProcessarRetorno->click();
        EXPECT_EQ(d.LBL_SituacaoPB->text(), QStringLiteral("Processado"));
        EXPECT_FALSE(d.B_ProcessarRetorno->isEnabled());
        EXPECT_FALSE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 1);
    EXPECT_EQ(valor("SELECT VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO").toDouble(), 150.0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 1);
    EXPECT_EQ(valor("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 902").toString(),
              QStringLiteral("Processado"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 1);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 1);
    EXPECT_EQ(valor("SELECT IMPORTADOS FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 2);
}

// Another user processes the return while this one waits for the lock: when
// the wait ends the processing finds the return processed and posts nothing.
TEST_F(RetornoServico, AProcessingThatWaitedFindsTheReturnProcessedByTheOther)
{
    boletoLiquidado();
    // Another user's session on the same file, holding the write lock.
    kel::db::Connection outro;
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        ASSERT_TRUE(d.B_ProcessarRetorno->isEnabled());
        coretest::openAsAnotherUser(outro, database);
        coretest::holdWriteLock(outro);
        // While this session waits, the other ends its run: the return is processed.
        struct Outro {
            kel::db::Connection* c;
            int chamadas = 0;
        } fim{&outro};
        sqlite3_busy_handler(
            db().handle(),
            [](void* p, int) -> int {
                auto* o = static_cast<Outro*>(p);
                if (o->chamadas++ == 0) {
                    o->c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET SITUACAO_PLUGBOLETO = 'Processado' "
                                                 "WHERE SEQUENCIAL_RETORNO = 902"));
                    o->c->Commit();
                }
                return 1;
            },
            &fim);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Este retorno já foi processado e não pode ser processado de novo."));
        EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
        EXPECT_FALSE(dialogs->pending());
        EXPECT_GT(fim.chamadas, 0) << "the processing never waited for the other";
        EXPECT_FALSE(db().InTransaction());
        db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 0);
    EXPECT_EQ(valor("SELECT NVL(PROCESSADO, 0) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 0);
}

TEST_F(RetornoServico, AFailingWebLinePostsNothingAndIsMarkedRejected)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, SEQUENCIAL_TITULO_RECEBER, "
                                "CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, CODIGO_OCORRENCIA, EXECUTA_MOV_BANCARIO, "
                                "EXECUTA_RET_INSTRUCAO, VALOR_PAGO, LINHA) VALUES (7, 902, 999999, 1, 13, 20, 1, 1, 10, 1)"));
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("processar"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Existe 1 linha(s) com inconsistência no Retorno."));
        d.B_ProcessarRetornoClick();
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 0);
    EXPECT_EQ(valor("SELECT REJEITADO FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = 7").toInt(), 1);
    EXPECT_TRUE(valor("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 902").isNull());
    EXPECT_TRUE(valor("SELECT MENSAGEM FROM TORVA_FIN.LOG_RETORNO_ERRO").toString().contains(QStringLiteral("Título não encontrado.")));
}

// Title 1000 liquidated by a bank's file; the service's return then reports
// it paid (its own liquidation of it): the processing posts nothing on the
// settled title, neither a receipt nor a bank movement nor an abatement.
TEST_F(RetornoServico, ATitleAFileSettledGetsNothingFromTheService)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'I'"));
    const QString arquivo = arquivoRetorno({DetalheRetorno()});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        });
    });
    ASSERT_EQ(recebimentos1000(), 1);
    const QDate pelaLinha = baixa1000();
    ASSERT_TRUE(pelaLinha.isValid());

    boletoLiquidado();
    // Paid short: were the title open, the rule "I" would book an abatement.
    QJsonObject b = servico.boletos.value(QStringLiteral("B1"));
    b[QStringLiteral("PagamentoValorPago")] = QStringLiteral("140,00");
    servico.boletos.insert(QStringLiteral("B1"), b);
    consultaEProcessa(902, 2);
    EXPECT_EQ(recebimentos1000(), 1);
    EXPECT_EQ(movimentos(), 1);
    EXPECT_EQ(abatimentos1000(), 0);
    EXPECT_EQ(baixa1000(), pelaLinha);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 1);
}

// The service's return that settled title 1000, and a later return of the
// service reporting the same payment again: the later one posts nothing.
TEST_F(RetornoServico, ATitleTheServiceSettledGetsNothingFromItsNextReturn)
{
    boletoLiquidado();
    consultaEProcessa(902, 2);
    ASSERT_EQ(recebimentos1000(), 1);
    ASSERT_EQ(movimentos(), 1);
    EXPECT_EQ(baixa1000(), QDate(2027, 1, 4));

    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO, TOKEN_RETORNO_PLUGBOLETO) "
                                "VALUES (903, 237, 1, SYSDATE, '.', 13, 0, 'TK2')"));
    servico.retornos.insert(QStringLiteral("TK2"), servico.retornos.value(QStringLiteral("TK")));
    consultaEProcessa(903, 2);
    EXPECT_EQ(recebimentos1000(), 1);
    EXPECT_EQ(movimentos(), 1);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 903").toInt(), 1);
}

// A discount of an exact half cent in the service's branch: rounded up, as
// in the file's, so the payer who paid the value less the discount on time
// settles the title.
struct MeioCentavoServico {
    const char* valor;
    double percentual;
    const char* pago;
    double desconto;
};

// "V777_40_P25000": the value as the service writes it, the percentage in ten-thousandths.
std::string nome(const MeioCentavoServico& k)
{
    return "V" + QString::fromLatin1(k.valor).replace(QLatin1Char(','), QLatin1Char('_')).toStdString() + "_P" +
           std::to_string(qRound64(k.percentual * 10000));
}

void PrintTo(const MeioCentavoServico& k, std::ostream* os) { *os << nome(k); }

class DescontoDeMeioCentavoServico : public RetornoServico, public ::testing::WithParamInterface<MeioCentavoServico> {};

TEST_P(DescontoDeMeioCentavoServico, IsRoundedUpAndSettlesTheTitle)
{
    const MeioCentavoServico& k = GetParam();
    const double total = kel::text::StrToFloat(QString::fromLatin1(k.valor));
    boletoLiquidado();
    QJsonObject b = servico.boletos.value(QStringLiteral("B1"));
    b[QStringLiteral("TituloValor")] = QString::fromLatin1(k.valor);
    b[QStringLiteral("PagamentoValorPago")] = QString::fromLatin1(k.pago);
    b[QStringLiteral("PagamentoData")] = QStringLiteral("10/12/2026");
    b[QStringLiteral("TituloMovimentos")] =
        QJsonArray{QJsonObject{{"codigo", 2}, {"mensagem", "Entrada confirmada"}, {"data", "02/12/2026"}, {"taxa", "0,00"}},
                   QJsonObject{{"codigo", 6}, {"mensagem", "Liquidação"}, {"data", "10/12/2026"}, {"taxa", "0,00"}}};
    servico.boletos.insert(QStringLiteral("B1"), b);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = :1, DESCONTO = :2, DATA_DESCONTO = :3 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                 {total, k.percentual, kel::text::MakeDateTime(QDate(2026, 12, 15))});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S', TIPO_ACRESCIMO_COBRANCA = 'S'"));
    consultaEProcessa(902, 2);
    const QVariantList recibo = db().ExecSQLFirstRow(QStringLiteral(
        "SELECT COUNT(*), SUM(VALOR_BRUTO), SUM(DESCONTO1) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    EXPECT_EQ(recibo[0].toInt(), 1);
    EXPECT_DOUBLE_EQ(recibo[1].toDouble(), total);
    EXPECT_DOUBLE_EQ(recibo[2].toDouble(), k.desconto);
    EXPECT_EQ(baixa1000(), QDate(2026, 12, 10));
    EXPECT_EQ(valor("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1000) FROM DUAL").toDouble(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Casos, DescontoDeMeioCentavoServico,
                         ::testing::Values(MeioCentavoServico{"777,40", 2.5, "757,96", 19.44},
                                           MeioCentavoServico{"67,00", 1.5, "65,99", 1.01},
                                           MeioCentavoServico{"8,20", 7.5, "7,58", 0.62},
                                           MeioCentavoServico{"150,20", 2.5, "146,44", 3.76}),
                         [](const ::testing::TestParamInfo<MeioCentavoServico>& i) { return nome(i.param); });

// The service's lines take a title's discount as the file's lines do: only
// what the payer did not pay, up to the title's percentage (1.890,00 with 2 %
// up to 15/12/2026, so 37,80); paid in full, no discount and a gross of the
// title's value.
struct CasoServico {
    const char* nome;
    const char* pago;
    const char* data;
    double bruto, desconto, acrescimo;
};

void PrintTo(const CasoServico& c, std::ostream* os) { *os << c.nome; }

class DescontoServico : public RetornoServico, public ::testing::WithParamInterface<CasoServico> {};

TEST_P(DescontoServico, TheReceiptTakesOnlyTheDiscountThePayerDidNotPay)
{
    const CasoServico& k = GetParam();
    boletoLiquidado();
    QJsonObject b = servico.boletos.value(QStringLiteral("B1"));
    b[QStringLiteral("TituloValor")] = QStringLiteral("1890,00");
    b[QStringLiteral("PagamentoValorPago")] = QString::fromLatin1(k.pago);
    b[QStringLiteral("PagamentoData")] = QString::fromLatin1(k.data);
    b[QStringLiteral("TituloMovimentos")] =
        QJsonArray{QJsonObject{{"codigo", 2}, {"mensagem", "Entrada confirmada"}, {"data", "02/12/2026"}, {"taxa", "0,00"}},
                   QJsonObject{{"codigo", 6}, {"mensagem", "Liquidação"}, {"data", k.data}, {"taxa", "0,00"}}};
    servico.boletos.insert(QStringLiteral("B1"), b);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = 1890, DESCONTO = 2, DATA_DESCONTO = :1 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                 {kel::text::MakeDateTime(QDate(2026, 12, 15))});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S', TIPO_ACRESCIMO_COBRANCA = 'S'"));
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
        d.B_ProcessarRetorno->click();
    });
    EXPECT_FALSE(dialogs->pending());
    const double pago = kel::text::StrToFloat(QString::fromLatin1(k.pago));
    const QVariantList recibo = db().ExecSQLFirstRow(
        QStringLiteral("SELECT COUNT(*), SUM(VALOR_BRUTO), SUM(VALOR_LIQUIDO), SUM(NVL(DESCONTO1, 0)), SUM(NVL(ACRESCIMO1, 0)) "
                       "FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    EXPECT_EQ(recibo[0].toInt(), 1);
    EXPECT_DOUBLE_EQ(recibo[1].toDouble(), k.bruto);
    EXPECT_DOUBLE_EQ(recibo[2].toDouble(), pago);
    EXPECT_DOUBLE_EQ(recibo[3].toDouble(), k.desconto);
    EXPECT_DOUBLE_EQ(recibo[4].toDouble(), k.acrescimo);
    EXPECT_LE(recibo[1].toDouble(), 1890.0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO").toDouble(), pago);
}

INSTANTIATE_TEST_SUITE_P(Casos, DescontoServico,
                         ::testing::Values(CasoServico{"InteiroNoPrazo", "1890,00", "10/12/2026", 1890.00, 0, 0},
                                           CasoServico{"DescontadoNoPrazo", "1852,20", "10/12/2026", 1890.00, 37.80, 0},
                                           CasoServico{"EntreDescontadoEInteiro", "1870,00", "15/12/2026", 1890.00, 20.00, 0},
                                           CasoServico{"AbaixoDoDescontado", "1800,00", "10/12/2026", 1837.80, 37.80, 0},
                                           CasoServico{"DescontadoAtrasado", "1852,20", "16/12/2026", 1890.00, 37.80, 0},
                                           CasoServico{"AcimaNoPrazo", "1900,00", "10/12/2026", 1890.00, 0, 10.00}),
                         [](const ::testing::TestParamInfo<CasoServico>& i) { return std::string(i.param.nome); });

} // namespace
