/*
 * Times the batch path in three stages over the same 10,000 ids: the JSON body alone, the handling
 * of an answer fetched beforehand, and the whole registration with its HTTP round trip. The stages
 * share one in-memory database, remittance 900 and one set of scripted dialogs, and the body from
 * the first stage fetches the answer for the second.
 */
#include "bench/BenchRegistry.h"
#include "standins/ServicoPlugBoletoSimulado.h"
#include "boleto_service/U_PlugBoleto.h"
#include "hostdb/HostDb.h"
#include "platform/ui/ScriptedDialogs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

// Registering 10,000 boletos in one batch against the stand-in service on
// 127.0.0.1: building the request, and handling the answer (the bank file
// decoded and saved, the remittance and its failure rows recorded).
KELMORAN_BENCH(plugboleto_registra_10000)
{
    hostdb::installServer();
    // QApplication keeps a reference to argc, so argc is declared first and outlives it.
    int argc = 0;
    std::unique_ptr<QApplication> app;
    // Qt allows one application object per process, so an existing one is reused.
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, nullptr);
    }
    auto db = hostdb::openDemoInMemory();
    db->ExecSQL("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, NUMERO_REMESSA,"
                " SEQUENCIAL_CONTA_CORRENTE) VALUES (900, 1, 237, SYSDATE, 1, 13)");
    const int n = 10000;
    QStringList ids;
    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    for (int i = 0; i < n; ++i) {
        ids.append(QStringLiteral("BOL-%1").arg(i, 6, 10, QChar(u'0')));
        // Ids 0, 100, ... 9900 are set to fail, which gives the answer 100 failures among 10,000
        // boletos.
        if (i % 100 == 0)
            servico.falhas.insert(ids.last(), QStringLiteral(" - CEP do sacado inválido"));
    }
    QTemporaryDir pasta;
    auto dialogos = std::make_shared<kel::ui::ScriptedDialogs>();
    kel::ui::setDialogService(dialogos);
    kel::plugboleto::Ambiente amb;
    amb.conexao = db.get();
    amb.configuracao = [&] { return servico.configuracao(); };
    // An empty wait keeps pauses out of the timings.
    amb.espera = [](int) {};
    amb.pastaDados = pasta.path();
    kel::plugboleto::PlugBoleto pb(amb);

    QElapsedTimer t;
    t.start();
    QByteArray corpo;
    // Ten builds give a longer interval to measure, hence the count of 10 × n in the report.
    for (int r = 0; r < 10; ++r)
        corpo = kel::plugboleto::PlugBoleto::MontaJsonIds(ids);
    bench::report("plugboleto batch body built (boletos)", 10ll * n, t.nsecsElapsed() / 1e9);

    // The answer the service gives to this batch, kept to time its handling alone.
    const QByteArray resposta = kel::plugboleto::ClienteServico(servico.configuracao()).post(QStringLiteral("remessas/lote"), corpo);
    // The save answer is queued before the timer restarts, and again under another file name for
    // the last stage.
    dialogos->answerSave(pasta.filePath(QStringLiteral("lote.REM")));
    t.restart();
    pb.ProcessaRetornoRemessa(resposta, 900, 1);
    bench::report("plugboleto batch answer handled (boletos)", n, t.nsecsElapsed() / 1e9);

    dialogos->answerSave(pasta.filePath(QStringLiteral("lote2.REM")));
    t.restart();
    pb.GeraRemessaLote(ids, 900, kel::plugboleto::Modo::Manual, 1);
    bench::report("plugboleto registration, stand-in on loopback (boletos)", n, t.nsecsElapsed() / 1e9);
    // Later benchmarks run in the same process, so the scripted service must not stay installed.
    kel::ui::setDialogService(kel::ui::makeQtDialogService());
}
