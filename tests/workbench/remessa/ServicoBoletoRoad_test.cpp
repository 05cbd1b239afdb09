// The boleto web service's road of the remittance detail window: a "PM"
// account's remittance sent in a batch to the stand-in service through
// "Gerar Arquivo".
#include "WorkbenchFixture.h"
#include "standins/ServicoPlugBoletoSimulado.h"
#include "standins/ServidorHttpLocal.h"
#include "core/CoreTestSupport.h"
#include "boleto_service/U_PlugBoleto.h"
#include "core/GlobalLibrary.h"
#include "platform/data/ClientDataSet.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QDir>
#include <QLineEdit>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Runs the send button against a simulated boleto service and checks three things: the requests it
// received, the state of the window, and the rows left in the database. The constructor prepares
// remittance 900 with one title, 1000, and each test changes only the rows that steer it to
// another outcome before it opens the window. The service settings are process-wide, so they are
// redirected for the life of the fixture and put back at its end.
class ServicoBoletoRoad : public WorkbenchTest {
protected:
    ServicoBoletoRoad()
    {
        // A reference to shared defaults, so these assignments reach the code behind the windows
        // without being passed to it. The lambdas capture this, which ties them to the fixture's
        // lifetime.
        auto& p = kel::plugboleto::padroes();
        p.configuracao = [this] { return servico.configuracao(); };
        // Waits are recorded instead of slept, so polling costs no time and a test can check how
        // long the code asked to wait.
        p.espera = [this](int ms) { esperas.append(ms); };
        p.pastaDados = dir.path();
        // Account 13 ("PM") carries title 1000, whose pending instruction is
        // a registration at the service (occurrence 99).
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 99 WHERE CODIGO_INSTRUCAO_COBRANCA = 1"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 98 WHERE CODIGO_INSTRUCAO_COBRANCA = 2"));
        // The id is text, and its leading zeros must survive: the tests expect exactly 00123 in
        // the batch and in the request body.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = 13, "
                                    "ID_INTEGRACAO_PLUGBOLETO = '00123' WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
        // SITUACAO is left out of the insert, so a test can tell a remittance that was never sent
        // (null) from one marked G or E.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, "
                                    "NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) "
                                    "VALUES (900, 1, 237, SYSDATE, 1, 13)"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 900 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    }
    // Drops the lambdas that point into this object; left in place, they would dangle once the
    // fixture is gone.
    ~ServicoBoletoRoad() override { kel::plugboleto::padroes() = {}; }

    // The list of account 77777 shown modally; the detail window of its
    // remittance opened by Edit, where work runs.
    void detalheDaRemessa(const std::function<void(TF_ArquivoRemessaDetalhe&)>& work)
    {
        dialogs->answerModal([this, work](QDialog& d) {
            auto& lista = static_cast<TF_ArquivoRemessa&>(d);
            lista.EDT_ContaCorrente->setText(QStringLiteral("77777"));
            lista.EDT_ContaCorrenteExit();
            // With a single remittance in the list, it is already the current row, so Edit opens
            // 900 without a Locate.
            EXPECT_EQ(lista.Main_CDS->RecordCount(), 1);
            // Has to be queued before the click on B_Altera, which shows the detail window and
            // returns only after work has run.
            dialogs->answerModal([work](QDialog& d2) {
                work(static_cast<TF_ArquivoRemessaDetalhe&>(d2));
                return int(QDialog::Rejected);
            });
            lista.B_Altera->click();
            return int(QDialog::Rejected);
        });
        new TF_ArquivoRemessa();
        kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    }

    // Keeps what the program sent, as lotes and recebidas, and refuses the ids placed in falhas.
    // It outlives the windows, so tests inspect it after they close.
    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    QList<int> esperas;
};

TEST_F(ServicoBoletoRoad, RegistrationBatchIsSentAndItsFileRecorded)
{
    const QString destino = dir.filePath(QStringLiteral("CB0001.REM"));
    detalheDaRemessa([&](TF_ArquivoRemessaDetalhe& detalhe) {
        ASSERT_EQ(detalhe.CDS_InstrucaoTitulo->RecordCount(), 1);
        // The save dialog opens during the send, so its answer must be waiting before the click.
        dialogs->answerSave(destino);
        detalhe.b_Enviar->click();
        // A successful send swaps the buttons: the remittance cannot be sent twice, but it can now
        // be cancelled.
        EXPECT_FALSE(detalhe.b_Enviar->isEnabled());
        EXPECT_TRUE(detalhe.b_cancela->isEnabled());
    });
    ASSERT_EQ(servico.lotes.size(), 1);
    EXPECT_EQ(servico.lotes.at(0), QStringList{QStringLiteral("00123")});
    EXPECT_EQ(valor("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900").toString(), QStringLiteral("G"));
    // The path is stored with the platform's separators, so the expected value is converted too; a
    // plain comparison with destino would fail on Windows.
    EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900").toString(),
              QDir::toNativeSeparators(destino));
    EXPECT_EQ(valor("SELECT TIPO_REMESSA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString(),
              QStringLiteral("PM"));
    EXPECT_TRUE(QFile::exists(destino));
    // The send must leave no rows behind under key 7 of this table.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 7").toInt(), 0);
}

TEST_F(ServicoBoletoRoad, DueDateAlterationSendsTheInstructionsComplement)
{
    // The occurrence selects the kind of alteration: 0 here becomes "Tipo":"0" in the body, and
    // the instruction's COMPLEMENTO supplies the new due date.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 0 WHERE CODIGO_INSTRUCAO_COBRANCA = 6"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET CODIGO_INSTRUCAO_COBRANCA = 6, COMPLEMENTO = '05/03/2027' "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    detalheDaRemessa([&](TF_ArquivoRemessaDetalhe& detalhe) {
        dialogs->answerSave(QString());
        detalhe.b_Enviar->click();
    });
    const auto& r = servico.recebidas();
    // Two requests are expected: the alteration itself, then one query for its outcome. An
    // assertion rather than an expectation, since the lines below index both entries.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0).caminho, QStringLiteral("/api/v1/boletos/altera/lote"));
    EXPECT_EQ(r.at(0).corpo, "{\"Tipo\":\"0\",\"Boletos\":[{\"IdIntegracao\":\"00123\",\"TituloDataVencimento\":\"05/03/2027\"}]}");
    // The last part of the path, AL-1, identifies the batch being queried.
    EXPECT_EQ(r.at(1).caminho, QStringLiteral("/api/v1/boletos/altera/lote/AL-1"));
    // One wait of 5000 ms in total, so a single query was enough to settle the batch.
    EXPECT_EQ(esperas, QList<int>{5000});
    EXPECT_EQ(valor("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900").toString(), QStringLiteral("G"));
}

TEST_F(ServicoBoletoRoad, RefusedTitlesShowAsFailuresOfTheRemittance)
{
    // Failures are keyed by integration id, so this refuses title 1000, the only one in the batch,
    // and the label counts 1.
    servico.falhas.insert(QStringLiteral("00123"), QStringLiteral(" - CEP inválido"));
    detalheDaRemessa([&](TF_ArquivoRemessaDetalhe& detalhe) {
        detalhe.b_Enviar->click();
        EXPECT_EQ(detalhe.LBL_Msgs->text(), QStringLiteral("Existem 1 falha(s)"));
        // After a refusal the button stays enabled, so the operator can correct the title and send
        // again; SITUACAO stays null for the same reason.
        EXPECT_TRUE(detalhe.b_Enviar->isEnabled());
    });
    EXPECT_TRUE(valor("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900").isNull());
}

TEST_F(ServicoBoletoRoad, InstructionTheServiceDoesNotKnowIsRefused)
{
    // Undoes the occurrence 99 set by the constructor for instruction 1, the one pending on title
    // 1000.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = NULL WHERE CODIGO_INSTRUCAO_COBRANCA = 1"));
    detalheDaRemessa([&](TF_ArquivoRemessaDetalhe& detalhe) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Esse Tipo de Instrução não esta Cadastrada! Verifique"));
        detalhe.b_Enviar->click();
    });
    // The refusal comes before any request goes out, not as a reply from the service.
    EXPECT_TRUE(servico.recebidas().isEmpty());
}

TEST_F(ServicoBoletoRoad, TitleWithoutIntegrationIdSendsNothing)
{
    // The instruction stays valid here and only the title lacks its id, which leads to a different
    // message from the one for an unknown instruction.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    detalheDaRemessa([&](TF_ArquivoRemessaDetalhe& detalhe) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Títulos sem identificação no PlugBoleto"));
        detalhe.b_Enviar->click();
    });
    EXPECT_TRUE(servico.recebidas().isEmpty());
}

TEST_F(ServicoBoletoRoad, AutomaticAccountViewsTheTextSent)
{
    // Changed before the window opens, because the account's type already decides the button's
    // caption there.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PA' WHERE SEQUENCIAL_CONTA_CORRENTE = 13"));
    detalheDaRemessa([&](TF_ArquivoRemessaDetalhe& detalhe) {
        EXPECT_EQ(detalhe.b_Enviar->text(), QStringLiteral("Enviar Arquivo"));
        // The same key as "Ge&rar Arquivo".
        EXPECT_EQ(detalhe.b_Enviar->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Remessa Automática enviada ao PlugBoleto com sucesso!"));
        detalhe.b_Enviar->click();
    });
    // An automatic remittance ends as E, where the PM account's ends as G.
    EXPECT_EQ(valor("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900").toString(), QStringLiteral("E"));
    // No file is saved on this road, so the name is a fixed text followed by the remittance key,
    // 900.
    EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 900").toString(),
              QStringLiteral("Remessa Automatica 900"));
    // The title takes the type of the account that sent it: PA here, PM in the batch test.
    EXPECT_EQ(valor("SELECT TIPO_REMESSA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString(),
              QStringLiteral("PA"));
}

// The remittance list's XML button: the invoices of the current remittance
// by e-mail, from a stand-in document manager.
TEST_F(ServicoBoletoRoad, XmlButtonNeedsTheManagersSettings)
{
    dialogs->answerModal([this](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRemessa&>(d);
        EXPECT_EQ(lista.B_XML->text(), QStringLiteral("&XML"));
        EXPECT_EQ(lista.B_XML->toolTip(), QStringLiteral("Enviar XML"));
        // No settings row is inserted in this test, so the button must stop at this message and
        // queue no notification.
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Atenção! Host não configurado!"));
        lista.B_XML->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA.NOTIFICACAO").toInt(), 0);
}

TEST_F(ServicoBoletoRoad, XmlButtonQueuesTheInvoicesOfTheCurrentRemittance)
{
    // Gives the same XML to any request, so the test depends on how many invoices are fetched and
    // not on how each is asked for.
    kel::plugboleto::ServidorHttpLocal edoc([](const kel::plugboleto::RequisicaoRecebida&) {
        return kel::plugboleto::RespostaHttp{200, "<nfeProc>123</nfeProc>", "application/xml", 0};
    });
    // Must run before the settings row is inserted below, which stores the port the server is
    // listening on.
    edoc.inicia();
    const QString ini = dir.filePath(QStringLiteral("edoc.ini"));
    {
        // The inner block closes the file, so its text is flushed to disk before the program reads
        // it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[edoc]\nPermitirHttp=1\n");
    }
    // Declared at test scope, so it is still alive when the button is clicked.
    coretest::EnvGuard settings("KELMORAN_SETTINGS", ini.toUtf8());
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, "
                                "EDOC_SENHA, EDOC_DELIMITADOR) VALUES (2, '127.0.0.1', :1, 'g', 'u', 's', '|')"),
                 {edoc.porta()});
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT) VALUES (7, 'a@b.c')"));
    // The rows form a chain: account 20 names text 3, and text 3 names process 7, which holds the
    // default sender. The <CONTA_REMESSA> mark in the subject gives way to the account number, so
    // "XML <CONTA_REMESSA>" is queued as "XML 23456".
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA.AUTO_TEXTO (ID_AUTO_TEXTO, ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO) "
                                "VALUES (3, 'XML <CONTA_REMESSA>', '<LISTA_ANEXO>', 7)"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET EMAIL_NOTIFICACAO = 'banco@exemplo.com', ID_AUTO_TEXTO = 3, "
                                "GERAR_REMESSA_XML_NFE = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 20"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, "
                                "NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (700, 2, 237, SYSDATE, 1, 20)"));
    // Puts title 1001 in remittance 700, which accounts for the single request the server should
    // receive.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 700 WHERE SEQUENCIAL_TITULO_RECEBER = 1001"));
    dialogs->answerModal([this](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRemessa&>(d);
        // Account 23456 is looked up under company 2, so the company is selected before the number
        // is typed.
        EXPECT_TRUE(lista.SelecionaEmpresa(2));
        lista.EDT_ContaCorrente->setText(QStringLiteral("23456"));
        lista.EDT_ContaCorrenteExit();
        EXPECT_EQ(lista.Main_CDS->RecordCount(), 1);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo XML enviado com sucesso."));
        lista.B_XML->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    ASSERT_EQ(edoc.recebidas.size(), 1);
    EXPECT_EQ(valor("SELECT ASSUNTO FROM TORVA.NOTIFICACAO").toString(), QStringLiteral("XML 23456"));
    // The archive is named after the remittance key, 700, not after its NUMERO_REMESSA, which is
    // 1.
    EXPECT_EQ(valor("SELECT NOME_ARQUIVO FROM TORVA.NOTIFICACAO_ANEXO").toString(), QStringLiteral("XML_700.zip"));
}

} // namespace
