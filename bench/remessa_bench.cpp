#include "bench/BenchRegistry.h"
#include "hostdb/HostDb.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QApplication>
#include <QElapsedTimer>

// Opening the generic remittance dataset of a remittance of 20,000 instructions,
// as the generation does before it calls the writer.
KELMORAN_BENCH(remessa_cnab400_open)
{
    hostdb::installServer();
    int argc = 0;
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, nullptr);
    }
    auto db = hostdb::openDemoInMemory();
    remessavolume::criaCarteiraEmpresa(*db);
    db->ExecSQL("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, NUMERO_REMESSA,"
                " SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (900, 1, 237, SYSDATE, 1, 10, 'G')");
    const int n = 20000;
    remessavolume::preencheRemessa(*db, 900, n);
    TF_ArquivoRemessaDetalhe form(db.get());
    QElapsedTimer t;
    t.start();
    form.qryRemessaCNAB400.ParamByName("CODIGO_BANCO").setAsFloat(237);
    form.qryRemessaCNAB400.ParamByName("SEQUENCIAL_REMESSA").setAsFloat(900);
    form.qryRemessaCNAB400.Open();
    bench::report("qryRemessaCNAB400 rows", form.qryRemessaCNAB400.RecordCount(), t.nsecsElapsed() / 1e9);
}
