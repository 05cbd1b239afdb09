// The headless remittance road stopped between its add and its recording, as
// a run killed there stops: the disk fails at each write of the road in turn.
// Whenever the stop leaves the account's instructions in an unsent
// remittance, the next run says so, takes that remittance up and generates
// its file: every instruction goes to the bank once, in one remittance
// recorded as sent, one detail each in one file, none left pending.
#include "SaidaDoCaminho.h"
#include "VidaPropria.h"
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/FalhaDoMotor.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using hosttest::linhasDoCaminho;

// The titles of a remittance file's details, sorted (a title twice shows twice).
QStringList titulosDoArquivo(const QString& caminho)
{
    QStringList titulos;
    for (const QString& l : testsupport::readLines(caminho))
        if (testsupport::field(l, 1, 1) == QLatin1String("1"))
            titulos << testsupport::field(l, 111, 10).trimmed();
    titulos.sort();
    return titulos;
}

TEST(RoteiroRetomado, ARunStoppedAfterItsAddIsTakenUpAndGeneratedByTheNext)
{
    if (hosttest::rodouEmProcessoProprio())
        return;
    QTemporaryDir dir;
    const QString banco = hosttest::criaBancoDemo(dir.path());
    const QString saida = dir.filePath(QStringLiteral("remessas"));
    testsupport::FalhaDoMotor falha;
    kel::db::Connection& db = hosttest::conectaAoBanco(banco);
    const auto conta = [&db](const char* sql) { return db.ExecSQLScalar(QString::fromLatin1(sql)).toInt(); };
    const char* const kNaoEnviadasComInstrucoes =
        "SELECT COUNT(*) FROM TORVA_FIN.REMESSA R WHERE R.DATA_ENVIO IS NULL"
        " AND EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA)";
    const char* const kEnviadas = "SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NOT NULL";

    // The account's pending instructions at the start: what the road sends.
    QStringList pendentes;
    {
        kel::db::Query q(&db);
        q.setSQL(QStringLiteral("SELECT T.NUMERO_TITULO FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T"
                                " ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                                " JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE"
                                " WHERE I.SEQUENCIAL_REMESSA IS NULL AND C.NUMERO_CONTA = '12345' AND C.CODIGO_EMPRESA = 1"));
        q.Open();
        for (; !q.Eof(); q.Next())
            pendentes << q.Fields(0).AsString();
        pendentes.sort();
    }
    ASSERT_GT(pendentes.size(), 1);
    const int enviadasNoInicio = conta(kEnviadas);
    ASSERT_EQ(conta(kNaoEnviadasComInstrucoes), 0);

    sqlite3* inicio = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &inicio), SQLITE_OK);
    ASSERT_TRUE(testsupport::copyDatabase(inicio, db.handle()));
    const auto prepara = [&] {
        if (db.InTransaction())
            db.Rollback();
        EXPECT_TRUE(testsupport::copyDatabase(db.handle(), inicio));
        QDir(saida).removeRecursively();
    };
    // 0: the road ended normally; 1: it stopped (the host's exit status).
    const auto corre = [&] { return hosttest::correCaminho(KelmoranDemoRoadRemessa, saida).saida; };
    const auto disse = [](const QString& trecho) {
        for (const QString& l : linhasDoCaminho())
            if (l.contains(trecho))
                return true;
        return false;
    };
    const auto arquivoDito = [] {
        for (const QString& l : linhasDoCaminho())
            if (l.startsWith(QLatin1String("Arquivo: ")))
                return l.mid(9);
        return QString();
    };

    // A sound run: the writes it makes.
    prepara();
    falha.desarma();
    ASSERT_EQ(corre(), 0) << linhasDoCaminho().join(QLatin1Char('\n')).toStdString();
    const int escritas = falha.chamadas(testsupport::OperacaoDoMotor::Grava);
    ASSERT_GT(escritas, 0);
    ASSERT_EQ(titulosDoArquivo(arquivoDito()), pendentes);

    int retomadas = 0;
    for (int vez = 1; vez <= escritas; ++vez) {
        SCOPED_TRACE("write " + std::to_string(vez) + " of " + std::to_string(escritas));
        prepara();
        falha.arma(testsupport::OperacaoDoMotor::Grava, SQLITE_IOERR_WRITE, vez);
        const int primeira = corre();
        const QString dita = linhasDoCaminho().join(QLatin1Char('\n'));
        falha.desarma();
        if (conta(kNaoEnviadasComInstrucoes) == 0)
            continue;   // (stopped before its add kept anything, or recorded)
        // Stopped between the add and the recording.
        ++retomadas;
        EXPECT_EQ(primeira, 1) << dita.toStdString();
        EXPECT_EQ(conta(kEnviadas), enviadasNoInicio) << dita.toStdString();
        ASSERT_EQ(corre(), 0) << linhasDoCaminho().join(QLatin1Char('\n')).toStdString();
        const std::string segunda = linhasDoCaminho().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(disse(QStringLiteral("não foi enviada e tem"))) << segunda;
        EXPECT_TRUE(disse(QStringLiteral("Instruções na remessa: %1").arg(pendentes.size()))) << segunda;
        EXPECT_FALSE(disse(QStringLiteral("já foi gerada"))) << segunda;
        EXPECT_TRUE(disse(QStringLiteral("Processo de Geração do Arquivo concluído!"))) << segunda;
        // Every instruction once: one more remittance sent, holding them all,
        // its one file with one detail each; none pending, none unsent.
        EXPECT_EQ(conta(kEnviadas), enviadasNoInicio + 1) << segunda;
        EXPECT_EQ(conta(kNaoEnviadasComInstrucoes), 0) << segunda;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T"
                        " ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                        " JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE"
                        " WHERE I.SEQUENCIAL_REMESSA IS NULL AND C.NUMERO_CONTA = '12345' AND C.CODIGO_EMPRESA = 1"),
                  0)
            << segunda;
        const QString arquivo = arquivoDito();
        EXPECT_EQ(titulosDoArquivo(arquivo), pendentes) << segunda;
        EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList{QFileInfo(arquivo).fileName()}) << segunda;
    }
    EXPECT_GT(retomadas, 0);
    std::printf("%d of %d failed writes stopped the road between its add and its recording\n", retomadas, escritas);

    // Nothing pending and nothing unsent: the next run refuses, as before.
    EXPECT_EQ(corre(), 1);
    EXPECT_TRUE(disse(QStringLiteral("a remessa do roteiro já foi gerada neste banco")))
        << linhasDoCaminho().join(QLatin1Char('\n')).toStdString();
    sqlite3_close(inicio);
    LibExit();
}

} // namespace
