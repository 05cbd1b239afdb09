// The return workbench at volume, through its windows with scripted answers:
// a Bradesco return of 100,000 detail lines for 100,000 titles of the demo
// account imported (B_ImportarArquivoClick) and then processed
// (B_ProcessarRetornoClick); lines per second each and the peak memory.
// KEL_LINHAS=N changes the count; KEL_SO_IMPORTAR=1 stops after the import
// (for profiling the import alone).
#include "bench/BenchDemo.h"
#include "bench/BenchRegistry.h"
#include "core/GlobalLibrary.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/ExibeJanela.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

void titulos(kel::db::Connection& c, int count)
{
    remessavolume::insereTitulos(
        c, count, QDate(2026, 12, 1), QDate(2027, 3, 1),
        "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
        " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
        " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO,"
        " CODIGO_INDICE) VALUES (:T, 'NF' || :T, LPAD(:T, 11, '0'), 237, 1, 1, 100, 10, 1, 'DM', 150, :E, :V, 'A', 1, 1)");
}

QString arquivo(const QString& caminho, int count)
{
    const QByteArray data = QDate::currentDate().toString(QStringLiteral("ddMMyy")).toLatin1();
    QByteArray conteudo;
    conteudo.reserve(qsizetype(count + 2) * 402);
    QByteArray cabecalho(400, ' ');
    cabecalho.replace(0, 9, "02RETORNO");
    conteudo += cabecalho + "\r\n";
    for (int i = 0; i < count; ++i) {
        QByteArray l(400, ' ');
        auto poe = [&l](int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
        const QByteArray chave = QByteArray::number(100000 + i);
        poe(1, "102");
        poe(21, "00090123400123456");
        poe(38, "0000000010" + chave.rightJustified(15, '0'));
        poe(71, chave.rightJustified(11, '0'));
        poe(108, "106");
        poe(111, data);
        poe(176, QByteArray(26, '0'));
        poe(254, "0000000015000");
        poe(296, data);
        poe(319, QByteArray(10, '0'));
        poe(395, QByteArray::number(i + 2).rightJustified(6, '0'));
        conteudo += l + "\r\n";
    }
    QByteArray trailer(400, ' ');
    trailer[0] = '9';
    conteudo += trailer + "\r\n";
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return caminho;
}

void estrada(int count)
{
    QTemporaryDir dir;
    kel::host::Library library;
    kel::db::Connection& db = bench::conectaDemo(dir, library);
    titulos(db, count);
    const QString caminho = arquivo(dir.filePath(QStringLiteral("CB0101A.RET")), count);

    bench::Roteiro roteiro;
    double importar = 0, processar = 0;
    long long picoImportacao = 0;
    int linhas = 0;
    roteiro->answerModal([&](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRetorno&>(d);
        roteiro->answerModal([&](QDialog& dd) {
            auto& detalhe = static_cast<TF_ArquivoRetornoDetalhe&>(dd);
            detalhe.DBEContaCorrente->setText(QStringLiteral("12345"));
            detalhe.DBEContaCorrenteExit();
            roteiro->answerOpen(caminho);
            roteiro->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Importação de títulos do Arquivo concluído!"));
            roteiro->answerMessage(kel::ui::mrNo, QStringLiteral("Deseja processar o retorno?"));
            QElapsedTimer t;
            t.start();
            detalhe.B_ImportarArquivoClick();
            importar = t.nsecsElapsed() / 1e9;
            picoImportacao = bench::memoriaKB("VmHWM:");
            linhas = detalhe.cdsRetorno.RecordCount();
            if (qEnvironmentVariableIsSet("KEL_SO_IMPORTAR"))
                return int(QDialog::Rejected);
            roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
            roteiro->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!"));
            t.restart();
            detalhe.B_ProcessarRetornoClick();
            processar = t.nsecsElapsed() / 1e9;
            if (lista.Main_CDS->State() != kel::data::DataSetState::Browse) {
                lista.Main_CDS->Post();
                lista.Main_CDS->ApplyUpdates(0);
            }
            return int(QDialog::Rejected);
        });
        lista.B_Novo->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRetorno();
    kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
    roteiro.encerra();

    const int recebimentos = db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO")).toInt();
    if (linhas != count || (recebimentos != count && !qEnvironmentVariableIsSet("KEL_SO_IMPORTAR")))
        std::fprintf(stderr, "esperadas %d linhas: importadas %d, recebimentos %d\n", count, linhas, recebimentos);
    bench::report("retorno: importar (B_ImportarArquivoClick, Bradesco)", linhas, importar);
    bench::report("retorno: processar (B_ProcessarRetornoClick)", recebimentos, processar);
    std::printf("    peak memory: %lld KB after the import, %lld KB after the processing\n", picoImportacao,
                bench::memoriaKB("VmHWM:"));
}

} // namespace

KELMORAN_BENCH(workbench_retorno)
{
    estrada(qEnvironmentVariableIsSet("KEL_LINHAS") ? qEnvironmentVariableIntValue("KEL_LINHAS") : 100000);
}
