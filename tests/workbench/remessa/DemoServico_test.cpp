// The demo's web-service account 77777 ("PM") as its operator meets it: the
// wizard gathers the pending instructions into one remittance per service
// code, and "Gerar Arquivo" sends each of them to the stand-in service as the
// batch its code names: the entries registered, the write-off written off,
// the abatement and the due-date change as alterations carrying their value
// and their date.
#include "RemessaWindows.h"
#include "standins/ServicoDeDemonstracao.h"
#include "standins/ServicoPlugBoletoSimulado.h"
#include "core/CoreTestSupport.h"
#include <QFile>
#include "boleto_service/U_PlugBoleto.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace workbenchtest;

namespace {

class DemoServico : public RemessaWindowsTest {
protected:
    DemoServico()
    {
        hostdb::loadDemoShowcase(db(), dir.path());
        auto& p = kel::plugboleto::padroes();
        p.configuracao = [this] { return servico.configuracao(); };
        p.espera = [](int) {};
        p.pastaDados = dir.path();
        // The service knows the boleto of every title of the account.
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT ID_INTEGRACAO_PLUGBOLETO FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_CONTA_CORRENTE = 13"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString id = q.FieldByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO")).AsString();
            servico.boletos.insert(id, QJsonObject{{QStringLiteral("IdIntegracao"), id}});
        }
    }
    ~DemoServico() override { kel::plugboleto::padroes() = {}; }

    // The pending instructions of account 13 by code, as "code:title" in
    // ascending order.
    QStringList pendentes()
    {
        QStringList r;
        kel::db::Query q(&db());
        q.setSQL(QStringLiteral("SELECT I.CODIGO_INSTRUCAO_COBRANCA, I.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO I"
                                " JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                                " WHERE T.SEQUENCIAL_CONTA_CORRENTE = 13 AND I.SEQUENCIAL_REMESSA IS NULL ORDER BY 1, 2"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << QStringLiteral("%1:%2").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsInteger());
        return r;
    }

    void enviaTodas(kel::plugboleto::ServicoPlugBoletoSimulado& servico);

    kel::plugboleto::ServicoPlugBoletoSimulado servico;
};

// The wizard run on the account's pending instructions, each remittance it
// made sent from its detail window to the service `servico`, and what that
// service received.
void DemoServico::enviaTodas(kel::plugboleto::ServicoPlugBoletoSimulado& servico)
{
    ASSERT_EQ(pendentes(), (QStringList{"1:3061", "1:3062", "1:3063", "1:3064", "2:3065", "4:3067", "6:3066"}));
    QStringList enviadas;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("77777"));
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 0);
        dialogs->answerModal([&](QDialog& d) {
            auto& w = static_cast<TF_RemessaPlugBoleto&>(d);
            w.B_Adiciona->click();
            EXPECT_EQ(w.CDS_InstrucaoTitulo->RecordCount(), 7);
            dialogs->answerModal([](QDialog& pagina) {
                static_cast<TF_RemessaPlugBoleto_Detalhe&>(pagina).B_Concluir->click();
                return int(QDialog::Accepted);
            });
            w.B_Proximo->click();
            return int(QDialog::Accepted);
        });
        lista.B_Novo->click();
        // One remittance per code, numbered in the order of the codes.
        ASSERT_EQ(lista.Main_CDS->RecordCount(), 4);
        for (int numero = 1; numero <= 4; ++numero) {
            SCOPED_TRACE(numero);
            ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("NUMERO_REMESSA"), numero));
            detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
                // The service's file is offered for saving; the operator keeps it.
                dialogs->answerSave(dir.filePath(QStringLiteral("PB%1.txt").arg(numero)));
                detalhe.b_Enviar->click();
                EXPECT_EQ(detalhe.LBL_Msgs->text(), servico.mensagem) << "the service refused a title";
                enviadas << QStringLiteral("%1:%2").arg(numero).arg(
                    valor("SELECT SITUACAO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_CONTA_CORRENTE = 13 AND NUMERO_REMESSA = :1",
                          {numero})
                        .toString());
            });
            lista.B_Altera->click();
        }
    });
    // Every remittance was sent whole and the service made its file.
    EXPECT_EQ(enviadas, (QStringList{"1:G", "2:G", "3:G", "4:G"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO"), 0);

    // What the service received, request by request.
    QStringList pedidos;
    for (const auto& r : servico.recebidas())
        pedidos << QString::fromLatin1(r.metodo) + QLatin1Char(' ') + r.caminho
                       + (r.consulta.isEmpty() ? QString() : QLatin1Char('?') + r.consulta)
                       + (r.corpo.isEmpty() ? QString() : QLatin1Char(' ') + QString::fromLatin1(r.corpo));
    EXPECT_EQ(pedidos.join(QLatin1Char('\n')).toStdString(),
              QStringList({
                              // the entries: registered by their ids
                              "GET /api/v1/boletos?IdIntegracao=ID3061,ID3062,ID3063,ID3064",
                              "POST /api/v1/remessas/lote [\"ID3061\",\"ID3062\",\"ID3063\",\"ID3064\"]",
                              // the write-off
                              "GET /api/v1/boletos?IdIntegracao=ID3065",
                              "POST /api/v1/boletos/baixa/lote [\"ID3065\"]",
                              "GET /api/v1/boletos/baixa/lote/BX-2",
                              // the abatement: an alteration of type 2 with its value
                              "POST /api/v1/boletos/altera/lote "
                              "{\"Tipo\":\"2\",\"Boletos\":[{\"IdIntegracao\":\"ID3067\",\"TituloValorAbatimento\":\"40,00\"}]}",
                              "GET /api/v1/boletos/altera/lote/AL-4",
                              // the new due date: an alteration of type 0 with the date
                              "POST /api/v1/boletos/altera/lote "
                              "{\"Tipo\":\"0\",\"Boletos\":[{\"IdIntegracao\":\"ID3066\",\"TituloDataVencimento\":\"12/02/2027\"}]}",
                              "GET /api/v1/boletos/altera/lote/AL-6",
                          })
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // No instruction of the account is left behind, and each title went in
    // exactly one batch.
    EXPECT_EQ(pendentes(), QStringList());
    QStringList ids;
    for (const QStringList& lote : servico.lotes)
        ids << lote;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"ID3061", "ID3062", "ID3063", "ID3064", "ID3065", "ID3066", "ID3067"}));
}

TEST_F(DemoServico, TheWizardsRemittancesReachTheServiceAsRegistrationWriteOffAndAlterations)
{
    enviaTodas(servico);
}

// The stand-in the host starts for a run of its window: the library finds it
// through the installation settings alone, the batches reach it, and the
// run's settings are gone with it.
TEST_F(DemoServico, TheHostsDemoServiceIsReachedThroughTheInstallationSettings)
{
    kel::plugboleto::padroes().configuracao = nullptr;
    coretest::EnvGuard semArquivo("KELMORAN_SETTINGS", QByteArray());
    coretest::EnvGuard tokenDoOperador("KELMORAN_PLUGBOLETO_TOKEN", "token do operador");
    QString arquivo;
    {
        kel::plugboleto::ServicoDeDemonstracao demo;
        ASSERT_TRUE(demo.ativo()) << demo.motivo().toStdString();
        arquivo = demo.arquivoDeConfiguracao();
        EXPECT_EQ(QFile::permissions(arquivo) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFile::Permissions()) << "others may read the file of the token";
        EXPECT_FALSE(arquivo.startsWith(dir.path()));
        EXPECT_EQ(kel::plugboleto::ConfiguracaoServico::daInstalacao().EnderecoServico, demo.endereco());
        enviaTodas(demo.servico());
    }
    EXPECT_TRUE(servico.recebidas().isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("KELMORAN_SETTINGS"));
    EXPECT_EQ(qgetenv("KELMORAN_PLUGBOLETO_TOKEN"), QByteArray("token do operador"));
}

// Whichever way the account's instructions are gathered, no title of the
// account waits for the service without the id its batches send.
TEST_F(DemoServico, EveryTitleOfTheAccountCarriesItsIntegrationId)
{
    EXPECT_GE(conta("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_CONTA_CORRENTE = 13"), 7);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_CONTA_CORRENTE = 13"
                    " AND TRIM(ID_INTEGRACAO_PLUGBOLETO) IS NULL"),
              0);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT ID_INTEGRACAO_PLUGBOLETO) FROM TORVA_FIN.TITULO_RECEBER"
                    " WHERE SEQUENCIAL_CONTA_CORRENTE = 13"),
              conta("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_CONTA_CORRENTE = 13"));
}

} // namespace
