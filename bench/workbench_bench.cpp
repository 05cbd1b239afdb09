// The remittance workbench at volume, through its windows with scripted
// answers: 20,000 pending instructions of the demo Bradesco account added to a
// new remittance by criterion 1 (the add dialog's OK and the detail window's
// lists read again), then the file generated through b_EnviarClick (checks,
// dataset, writer, recording, the titles typed). Instructions per second each.
#include "bench/BenchDemo.h"
#include "bench/BenchRegistry.h"
#include "bench/Instrucoes.h"
#include "core/GlobalLibrary.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheAdiciona.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheArquivo.h"
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

// count titles on account 10, each with one pending entry instruction: of
// client 101, one value and one date (KEL_DADOS=uniformes), or, by default,
// of three clients with values, fines, interest, discounts and dates that
// vary from title to title.
void pendentes(kel::db::Connection& c, int count)
{
    const bool uniformes = qgetenv("KEL_DADOS") == "uniformes";
    remessavolume::insereTitulos(
        c, count, QDate(2026, 12, 1), QDate(2027, 3, 1),
        uniformes
            ? "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
              " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
              " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO,"
              " SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE)"
              " VALUES (:T, 'NF' || :T || '-1', :T, 237, 1, 1, 101, 10, 900, 'DM', 10, 2, 0.1, 0, :E, :V, 'A', 1, 1)"
            : "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
              " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
              " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, DATA_EMISSAO,"
              " DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE)"
              " VALUES (:T, 'NF' || :T || '-' || MOD(:T, 9), :T, 237, 1, 1, 100 + MOD(:T, 3), 10, 900, 'DM',"
              " (1000 + MOD(:T * 7919, 99000)) / 100, MOD(:T, 4), MOD(:T, 5) * 33 / 1000, MOD(:T, 3),"
              " CASE WHEN MOD(:T, 3) > 0 THEN :V + MOD(:T * 7, 60) - 5 END, :E + MOD(:T, 20), :V + MOD(:T * 7, 60),"
              " 'A', 1, 1)",
        "INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
        " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (:I, 1, :T, :E, 'A')");
}

void estrada(int count)
{
    QTemporaryDir dir;
    kel::host::Library library;
    kel::db::Connection& db = bench::conectaDemo(dir, library);
    remessavolume::criaCarteiraEmpresa(db);
    pendentes(db, count);
    const QString saida = dir.filePath(QStringLiteral("remessas"));
    QDir().mkpath(saida);
    db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET DIRETORIO_REMESSA_CONTA = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"),
               {saida});

    bench::Roteiro roteiro;
    double adicionar = 0, gerar = 0;
    int adicionadas = 0;
    bench::novaRemessaNaConta(roteiro, QStringLiteral("12345"), [&](QDialog& dd) {
        auto& detalhe = static_cast<TF_ArquivoRemessaDetalhe&>(dd);
        roteiro->answerModal([](QDialog& a) {
            auto& adiciona = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(a);
            adiciona.cxRadioButton1->click();
            adiciona.B_OK->click();
            return adiciona.result();
        });
        QElapsedTimer t;
        t.start();
        detalhe.b_Adiciona->click();
        adicionar = t.nsecsElapsed() / 1e9;
        adicionadas = detalhe.CDS_InstrucaoTitulo->RecordCount();
        roteiro->answerModal([](QDialog& n) {
            static_cast<TF_ArquivoRemessaDetalheArquivo&>(n).B_OK->click();
            return n.result();
        });
        roteiro->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
        t.restart();
        {
            // the whole of the operator's "Gerar Arquivo": the checks, the
            // dataset, the writer, the recording and the closing steps
            bench::Trecho trecho("remessa: gerar arquivo: estrada");
            detalhe.b_Enviar->click();
        }
        gerar = t.nsecsElapsed() / 1e9;
        return int(QDialog::Rejected);
    });

    const int linhas = db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE TIPO_REMESSA = 'QK'")).toInt();
    // The demo's own pending instruction (title 1000) goes with them.
    if (adicionadas != count + 1 || linhas != adicionadas)
        std::fprintf(stderr, "esperadas %d instruções: adicionadas %d, títulos marcados %d\n", count + 1, adicionadas, linhas);
    bench::report("remessa: adicionar instruções (critério 1, b_AdicionaClick)", adicionadas, adicionar);
    bench::report("remessa: gerar o arquivo (b_EnviarClick)", adicionadas, gerar);
}

} // namespace

// 20,000 instructions, or KEL_INSTRUCOES.
KELMORAN_BENCH(workbench_remessa)
{
    estrada(qEnvironmentVariableIntValue("KEL_INSTRUCOES") > 0 ? qEnvironmentVariableIntValue("KEL_INSTRUCOES") : 20000);
}
