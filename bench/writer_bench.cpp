// Remittance writer throughput: a remittance of 20,000 instructions of the demo
// database's Bradesco account, read through the window's qryRemessaCNAB400
// and written by the Bradesco writer. Opening the dataset and writing the file
// are timed separately.
#include "BenchRegistry.h"
#include "hostdb/HostDb.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradesco.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

KELMORAN_BENCH(writer)
{
    constexpr int kInstrucoes = 20000;
    constexpr int kRemessa = 900;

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
    form.rgLayout->setItemIndex(cnab400);

    QElapsedTimer t;
    t.start();
    form.qryRemessaCNAB400.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(237);
    form.qryRemessaCNAB400.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(kRemessa);
    form.qryRemessaCNAB400.Open();
    bench::report("writer: open qryRemessaCNAB400 (instructions)", form.qryRemessaCNAB400.RecordCount(),
                  t.nsecsElapsed() / 1e9);

    TF_ArquivoRemessaDetalhe* janela = &form;
    t.restart();
    U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca(janela);
    bench::report("writer: write the Bradesco file (instructions)", form.qryRemessaCNAB400.RecordCount(),
                  t.nsecsElapsed() / 1e9);
    std::printf("    file of %lld bytes\n", static_cast<long long>(QFileInfo(form.nome_arquivo).size()));
}
