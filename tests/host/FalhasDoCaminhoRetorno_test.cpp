// The headless return road with the database failing under it: a disk that
// fails a read, a write, a flush or a lock, a file that cannot be opened or
// memory run out, at each call of the engine's file layer in turn, over the
// whole road (the list, the new return, the import, the processing, the
// list's row, the road's own counters). Whatever the call, the database holds
// the start, the imported lines, or the whole processing, and the road tells
// which: a run whose postings are kept ends with exit 0 and a warning, never
// saying that nothing was kept; a run that kept no posting ends with exit 1,
// stopped at the failed step, and leaves no copy of the file unless a return
// refers to it.
#include "SaidaDoCaminho.h"
#include "VidaPropria.h"
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "HostRun.h"
#include "platform/db/Connection.h"
#include "support/FalhaDoMotor.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {


using hosttest::Execucao;

// The road on the file's copy, as the host calls it.
Execucao correCaminho(const QString& copia)
{
    return hosttest::correCaminho(KelmoranDemoRoadRetorno, copia);
}

// What a run leaves: returns, their lines, receipts (and their sum), bank
// movements, instructions, log items, processed logs.
QVariantList estadoDoBanco(kel::db::Connection& db)
{
    return QVariantList{db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO")),
                        db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO")),
                        db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO")),
                        db.ExecSQLScalar(QStringLiteral("SELECT ROUND(NVL(SUM(VALOR_LIQUIDO), 0) * 100) FROM TORVA_FIN.RECEBIMENTO_TITULO")),
                        db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO")),
                        db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO")),
                        db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM")),
                        db.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE PROCESSADO = 1"))};
}

// One failure of the list, at every call of its kind the sound road makes.
class FalhasDoCaminhoRetorno : public ::testing::TestWithParam<int> {};

TEST_P(FalhasDoCaminhoRetorno, EveryCallFailedInTurnLeavesTheStartTheLinesOrTheWholeProcessingAndSaysWhich)
{
    if (hosttest::rodouEmProcessoProprio())
        return;
    QTemporaryDir dir;
    const QString banco = hosttest::criaBancoDemo(dir.path());
    testsupport::FalhaDoMotor falha;
    kel::db::Connection& db = hosttest::conectaAoBanco(banco);
    const QString nomeDoBanco = QFileInfo(banco).canonicalFilePath();
    // The road's remittance, which the shipped sample answers.
    KelmoranDemoRoadRemessa(dir.filePath(QStringLiteral("remessas")).toUtf8().constData(), nullptr);

    // The database as every run starts from it.
    sqlite3* inicio = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &inicio), SQLITE_OK);
    ASSERT_TRUE(testsupport::copyDatabase(inicio, db.handle()));
    const QString retornos = dir.filePath(QStringLiteral("retornos"));
    const QString copia = QDir(retornos).filePath(QStringLiteral("CB1612001.RET"));
    const auto estado = [&] { return estadoDoBanco(db); };
    // The start again, the file's copy in the road's folder (no failure armed).
    const auto prepara = [&] {
        if (db.InTransaction())
            db.Rollback();
        EXPECT_TRUE(testsupport::copyDatabase(db.handle(), inicio));
        QDir(retornos).removeRecursively();
        QDir().mkpath(retornos);
        EXPECT_TRUE(QFile::copy(hosttest::amostraRetorno(), copia));
    };
    const auto corre = [&] { return correCaminho(copia); };

    // A sound run: the whole processing, and the calls it makes of each kind.
    prepara();
    falha.desarma();
    const Execucao limpa = corre();
    int chamadas[testsupport::kOperacoesDoMotor];
    for (int i = 0; i < testsupport::kOperacoesDoMotor; ++i)
        chamadas[i] = falha.chamadas(testsupport::OperacaoDoMotor(i));
    ASSERT_EQ(limpa.saida, 0) << limpa.texto.toStdString();
    ASSERT_TRUE(limpa.texto.contains(QStringLiteral("Processado: sim"))) << limpa.texto.toStdString();
    const QVariantList inteiro = estado();
    ASSERT_EQ(inteiro.value(2).toInt() , 15);
    ASSERT_EQ(inteiro.value(3).toLongLong(), 3148602);
    falha.desarma();
    ASSERT_TRUE(testsupport::copyDatabase(db.handle(), inicio));
    const QVariantList antes = estado();

    int mantidas = 0, paradas = 0, linhasSo = 0;
    {
        const testsupport::FalhaDoArquivo& f = testsupport::falhasDoArquivo().at(GetParam());
        const int n = chamadas[int(f.operacao)];
        EXPECT_GT(n, 0) << f.nome;
        for (int vez = 1; vez <= n; ++vez) {
            SCOPED_TRACE(std::string(f.nome) + ", call " + std::to_string(vez) + " of " + std::to_string(n));
            prepara();
            falha.arma(f.operacao, f.codigo, vez);
            const Execucao e = corre();
            const bool disparou = falha.disparou();
            falha.desarma();
            const QVariantList agora = estado();
            const std::string saida = e.texto.toStdString();
            // Never the engine's words, whatever the road says.
            EXPECT_TRUE(testsupport::semPalavrasDoMotor(QString(e.texto).remove(nomeDoBanco).remove(QDir(retornos).absolutePath())))
                << saida;
            if (agora.value(2) != antes.value(2)) {
                // The processing committed: all of it, told as kept.
                ++mantidas;
                EXPECT_EQ(agora, inteiro) << saida;
                EXPECT_EQ(e.saida, 0) << saida;
                EXPECT_FALSE(e.texto.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << saida;
                EXPECT_FALSE(e.texto.contains(QStringLiteral("tente novamente"), Qt::CaseInsensitive)) << saida;
                EXPECT_FALSE(e.texto.contains(QStringLiteral("execute a operação novamente"), Qt::CaseInsensitive)) << saida;
                if (disparou && !e.texto.contains(QStringLiteral("Processamento concluído!")))
                    ADD_FAILURE() << "neither the completion nor the warning: " << saida;
                EXPECT_FALSE(QFileInfo::exists(copia)) << "the processed copy is renamed";
                continue;
            }
            // Nothing posted: the road stopped where the step failed.
            EXPECT_TRUE(disparou);
            EXPECT_EQ(e.saida, 1) << saida;
            EXPECT_FALSE(e.texto.contains(QStringLiteral("Processamento concluído"))) << saida;
            EXPECT_FALSE(e.texto.contains(QStringLiteral("Processado: sim"))) << saida;
            // The failure is told (the error box of the step, or the road's own).
            EXPECT_TRUE(e.texto.contains(f.texto(nomeDoBanco)) || e.texto.contains(QStringLiteral("não pôde ser feito"))
                        || e.texto.contains(QStringLiteral("o retorno não foi")))
                << saida;
            for (int i : {2, 3, 4, 5, 6, 7})
                EXPECT_EQ(agora.value(i), antes.value(i)) << "column " << i << ": " << saida;
            if (agora.value(0) == antes.value(0)) {
                ++paradas;
                // No return kept: nothing of the run is left, the copy included.
                EXPECT_EQ(agora, antes) << saida;
                EXPECT_FALSE(QFileInfo::exists(copia)) << saida;
            } else {
                // The return kept with its lines (imported whole), for the
                // operator to process again: its copy stays beside it.
                ++linhasSo;
                EXPECT_EQ(agora.value(1).toInt() - antes.value(1).toInt(), 15) << saida;
                EXPECT_TRUE(QFileInfo::exists(copia)) << saida;
                // The import is kept: told as kept, with what stopped after it.
                EXPECT_FALSE(e.texto.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << saida;
                EXPECT_TRUE(e.texto.contains(QStringLiteral("O arquivo foi importado e gravado, mas o processamento não pôde ser feito"))
                            || e.texto.contains(QStringLiteral("a tela não pôde ser atualizada")))
                    << saida;
            }
        }
    }
    // Every call before the first commit stops the road with nothing kept;
    // the calls after the processing's commit keep it whole.
    EXPECT_GT(paradas, 0);
    if (testsupport::falhasDoArquivo().at(GetParam()).operacao == testsupport::OperacaoDoMotor::Le) {
        EXPECT_GT(mantidas, 0);
    }
    std::printf("%d runs kept the processing, %d kept the lines only, %d kept nothing\n", mantidas, linhasSo, paradas);
    sqlite3_close(inicio);
    LibExit();
}

// The statements that read the database's day, each refused in turn where it
// is prepared (the first of them opens the road, before the return list):
// whatever the road then does, a run that kept no return leaves no copy of
// the file behind, and exits 1 telling the failure; a run that kept the
// return's lines keeps the copy beside it; the whole processing exits 0.
struct NegaODia {
    int vez = 0;        // the refused preparation (0: none)
    int preparos = 0;   // preparations of a statement that reads the day
    bool negou = false;
};

int negaODia(void* p, int acao, const char*, const char* funcao, const char*, const char*)
{
    auto* n = static_cast<NegaODia*>(p);
    if (acao != SQLITE_FUNCTION || !funcao || qstricmp(funcao, "KEL_SYSDATE") != 0)
        return SQLITE_OK;
    if (++n->preparos != n->vez)
        return SQLITE_OK;
    n->negou = true;
    return SQLITE_DENY;
}

TEST(FalhasDoDiaDoCaminhoRetorno, AFailureWhereNoReturnWasCreatedLeavesNoCopyOfTheFile)
{
    if (hosttest::rodouEmProcessoProprio())
        return;
    QTemporaryDir dir;
    const QString banco = hosttest::criaBancoDemo(dir.path());
    kel::db::Connection& db = hosttest::conectaAoBanco(banco);
    KelmoranDemoRoadRemessa(dir.filePath(QStringLiteral("remessas")).toUtf8().constData(), nullptr);
    sqlite3* inicio = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &inicio), SQLITE_OK);
    ASSERT_TRUE(testsupport::copyDatabase(inicio, db.handle()));
    const QString retornos = dir.filePath(QStringLiteral("retornos"));
    const QString copia = QDir(retornos).filePath(QStringLiteral("CB1612001.RET"));
    NegaODia nega;
    // From the start again, the authorizer set anew (which makes every
    // statement be prepared again, so that each run counts the same).
    const auto corre = [&](int vez) {
        if (db.InTransaction())
            db.Rollback();
        EXPECT_TRUE(testsupport::copyDatabase(db.handle(), inicio));
        QDir(retornos).removeRecursively();
        QDir().mkpath(retornos);
        EXPECT_TRUE(QFile::copy(hosttest::amostraRetorno(), copia));
        nega = NegaODia{vez};
        sqlite3_set_authorizer(db.handle(), negaODia, &nega);
        const Execucao e = correCaminho(copia);
        sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
        return e;
    };
    const Execucao limpa = corre(0);
    ASSERT_EQ(limpa.saida, 0) << limpa.texto.toStdString();
    const int preparos = nega.preparos;
    ASSERT_GT(preparos, 0);
    ASSERT_TRUE(testsupport::copyDatabase(db.handle(), inicio));
    const QVariantList antes = estadoDoBanco(db);

    for (int vez = 1; vez <= preparos; ++vez) {
        SCOPED_TRACE(testing::Message() << "day read " << vez << " of " << preparos);
        const Execucao e = corre(vez);
        const std::string saida = e.texto.toStdString();
        EXPECT_TRUE(nega.negou) << saida;
        const QVariantList agora = estadoDoBanco(db);
        if (agora.value(2) != antes.value(2)) {
            EXPECT_EQ(e.saida, 0) << saida;
            continue;
        }
        EXPECT_EQ(e.saida, 1) << saida;
        if (agora.value(0) == antes.value(0)) {
            EXPECT_EQ(agora, antes) << saida;
            EXPECT_FALSE(QFileInfo::exists(copia)) << "no return refers to the copy: " << saida;
            EXPECT_TRUE(e.texto.contains(QStringLiteral("nada fica desta execução"))) << saida;
        } else {
            EXPECT_TRUE(QFileInfo::exists(copia)) << "the return kept refers to its copy: " << saida;
        }
        if (vez == 1) {
            // The road's first read, before the list opens.
            EXPECT_FALSE(e.texto.contains(QStringLiteral("Janela \"Arquivo de Retorno\""))) << saida;
            EXPECT_TRUE(e.texto.contains(QStringLiteral("not authorized"))) << saida;
        }
    }
    sqlite3_close(inicio);
    LibExit();
}

INSTANTIATE_TEST_SUITE_P(CadaFalha, FalhasDoCaminhoRetorno, ::testing::Range(0, int(testsupport::falhasDoArquivo().size())));

} // namespace
