#include "bench/BenchRegistry.h"
#include "hostdb/HostDb.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QApplication>
#include <QElapsedTimer>
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoSacadorRegistro7.h"
#include "platform/ui/ScriptedDialogs.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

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

// The Bradesco writer with record 7 on a remittance of 100,000 instructions
// whose drawer-guarantor (the company itself) has an address: 200,002 lines.
// Only the writing of the file is timed.
KELMORAN_BENCH(remessa_registro7)
{
    constexpr int kInstrucoes = 100000;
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
    db->ExecSQL("INSERT INTO TORVA_VEN.ENTIDADE (CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ENDERECO, NUMERO, BAIRRO, CEP)"
                " VALUES (900, 'Kelmoran', '12345678000195', 'Avenida Paulista', '900', 'Bela Vista', '01310-100')");
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                               " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (:1, 1, 237, SYSDATE, 1, 10, 'G')"),
                {kRemessa});
    remessavolume::preencheRemessa(*db, kRemessa, kInstrucoes);

    QTemporaryDir dir;
    TF_ArquivoRemessaDetalhe form(db.get());
    form.nome_arquivo = dir.filePath(QStringLiteral("CB150301.REM"));
    form.rgLayout->setItemIndex(cnab400);
    form.qryRemessaCNAB400.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(237);
    form.qryRemessaCNAB400.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(kRemessa);
    form.qryRemessaCNAB400.Open();

    TF_ArquivoRemessaDetalhe* janela = &form;
    QElapsedTimer t;
    t.start();
    U_GeraRemessaCobrancaBradescoSacadorRegistro7::GeraRemessaCobranca(janela);
    bench::report("remessa: write the Bradesco file with record 7 (instructions)",
                  form.qryRemessaCNAB400.RecordCount(), t.nsecsElapsed() / 1e9);
    std::printf("    file of %lld bytes\n", static_cast<long long>(QFileInfo(form.nome_arquivo).size()));
}
