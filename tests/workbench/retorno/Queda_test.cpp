// Crash safety of the processing: a child process processes a return of
// 10,000 lines and is killed (SIGKILL) at several points of its run; the
// database, opened again, holds exactly what it held before, and a run to
// the end then posts every line once.
#include "CaminhoRetorno.h"
#include "core/GlobalLibrary.h"
#include "hostdb/HostDb.h"
#include "platform/db/Connection.h"
#include "workbench/ExibeJanela.h"
#include <QCoreApplication>
#include <QProcess>
#include <QToolButton>
#include <csignal>

using namespace workbenchtest;

namespace {

constexpr int kLinhas = 10000;

// The child: the library on the parent's database, the return processed
// through the windows; with KEL_QUEDA_LINHA it kills itself after that line.
void processaORetorno()
{
    const QString banco = qEnvironmentVariable("KEL_QUEDA_BANCO");
    const int matarEm = qEnvironmentVariableIntValue("KEL_QUEDA_LINHA");
    // The role password comes from the parent's environment.
    testsupport::ScriptedDialogsGuard dialogs;
    processaRetornoDoBanco(dialogs, banco, 0, [&](TF_ArquivoRetornoDetalhe& d) {
        d.AoProcessarLinha = [matarEm](int, int feitas) {
            if (feitas == matarEm)
                std::raise(SIGKILL);
        };
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
        d.B_ProcessarRetornoClick();
    });
}

// The child half exists only in the process the crash test starts (it names
// the database).
const bool filhoRegistrado = registraFilho("KEL_QUEDA_BANCO", "QuedaFilho", "ProcessaORetorno", processaORetorno);

class Queda : public CaminhoRetornoTest {
protected:
    // What the processing may change, summed.
    QVariantList estado()
    {
        return {valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO"),
                valor("SELECT SUM(NVL(PROCESSADO, 0)) + 10 * SUM(NVL(IMPORTADOS, 0)) + 100 * SUM(NVL(REJEITADOS, 0)) FROM TORVA_FIN.LOG_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NOT NULL OR NVL(REJEITADO, 0) <> 0"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE NOSSO_NUMERO_BCOCORRESPONDENTE IS NOT NULL "
                      "OR CARTEIRA_RETORNO_BANCO IS NOT NULL")};
    }
    int filho(int matarEm)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KEL_QUEDA_BANCO"), database);
        env.insert(QStringLiteral("KEL_QUEDA_LINHA"), QString::number(matarEm));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuedaFilho.*")});
        EXPECT_TRUE(p.waitForFinished(120000));
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0)
            ADD_FAILURE() << p.readAll().right(3000).toStdString();
        return p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode();
    }
};

TEST_F(Queda, AKilledRunLeavesNothingAndTheNextRunPostsEverythingOnce)
{
    // 10,000 titles of account 10 and a return that names each once.
    db().StartTransaction();
    for (int k = 0; k < kLinhas; ++k)
        db().ExecSQL(QStringLiteral(
                         "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, "
                         "CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, "
                         "ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, "
                         "HOMOLOGACAO, CODIGO_INDICE) SELECT :1, :2, :3, CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                         "CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, DATA_EMISSAO, "
                         "DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE FROM TORVA_FIN.TITULO_RECEBER "
                         "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                     {100000 + k, QStringLiteral("Q%1").arg(k), QStringLiteral("%1").arg(100000 + k, 11, 10, QLatin1Char('0'))});
    db().Commit();
    QList<DetalheRetorno> detalhes;
    for (int k = 0; k < kLinhas; ++k) {
        DetalheRetorno d;
        d.seuNumero = "0000000010" + QByteArray::number(100000 + k).rightJustified(15, '0');
        d.nossoNumero = QByteArray::number(100000 + k).rightJustified(11, '0');
        detalhes << d;
    }
    const QString arquivo = arquivoRetorno(detalhes);
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
        });
    });
    const QVariantList antes = estado();

    for (int matarEm : {1, 2500, 7000, kLinhas}) {
        SCOPED_TRACE(matarEm);
        EXPECT_EQ(filho(matarEm), -1);
        // A fresh connection: the database as the next session finds it.
        library.reset();
        library = std::make_unique<kel::host::Library>();
        library->start("test");
        library->dbSync(QStringLiteral("SERVER NAME=") + database
                        + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
        EXPECT_EQ(estado(), antes);
    }
    // A run to the end.
    EXPECT_EQ(filho(-1), 0);
    library.reset();
    library = std::make_unique<kel::host::Library>();
    library->start("test");
    library->dbSync(QStringLiteral("SERVER NAME=") + database
                    + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT SEQUENCIAL_TITULO_RECEBER) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT IMPORTADOS FROM TORVA_FIN.LOG_RETORNO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM").toInt(), kLinhas);
}

} // namespace
