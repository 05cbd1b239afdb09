#include "bench/BenchRegistry.h"
#include "hostdb/HostDb.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "layouts/writers/cnab240/U_GeraRemessaCobrancaCNAB240.h"
#include "platform/ui/ScriptedDialogs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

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

// The CNAB 240 writer on a remittance of the demo database's Bradesco account,
// layout item 0: 33,333 instructions by default (99,999 segments, the most one
// batch can number in its five digits: a larger remittance is refused at the
// segment that does not fit), or KELMORAN_BENCH_CNAB240 instructions. Opening
// the dataset and writing the file are timed separately.
KELMORAN_BENCH(remessa_cnab240_write)
{
    const int kInstrucoes = qEnvironmentVariableIntValue("KELMORAN_BENCH_CNAB240") > 0
        ? qEnvironmentVariableIntValue("KELMORAN_BENCH_CNAB240") : 33333;
    constexpr int kRemessa = 901;
    hostdb::installServer();
    int argc = 0;
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, nullptr);
    }
    // no box may wait for an operator here: any message is printed instead
    auto dialogs = std::make_shared<kel::ui::ScriptedDialogs>();
    dialogs->onUnexpected = [](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); };
    kel::ui::setDialogService(dialogs);

    auto db = hostdb::openDemoInMemory();
    remessavolume::criaCarteiraEmpresa(*db);
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                               " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (:1, 1, 237, SYSDATE, 1, 10, 'G')"),
                {kRemessa});
    remessavolume::preencheRemessa(*db, kRemessa, kInstrucoes);

    QTemporaryDir dir;
    TF_ArquivoRemessaDetalhe form(db.get());
    form.nome_arquivo = dir.filePath(QStringLiteral("CB150301.REM"));
    form.rgLayout->setItemIndex(cnab240Febraban);

    QElapsedTimer t;
    t.start();
    form.qryRemessaCNAB400.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(237);
    form.qryRemessaCNAB400.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(kRemessa);
    form.qryRemessaCNAB400.Open();
    bench::report("cnab240: open qryRemessaCNAB400 (instructions)", form.qryRemessaCNAB400.RecordCount(),
                  t.nsecsElapsed() / 1e9);

    // three runs on the open dataset (the machine may be busy: the best counts)
    TF_ArquivoRemessaDetalhe* janela = &form;
    for (int vez = 0; vez < 3; ++vez) {
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        t.restart();
        U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca(janela);
        const double s = t.nsecsElapsed() / 1e9;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        bench::report("cnab240: write the file (instructions)", form.qryRemessaCNAB400.RecordCount(), s);
        std::printf("    processor time %.3f s\n", (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9);
    }
    std::printf("    file of %lld bytes\n", static_cast<long long>(QFileInfo(form.nome_arquivo).size()));
}
