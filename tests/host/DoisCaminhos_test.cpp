// Two headless remittance roads on one demo folder, as two operators at two
// workstations: the second starts with the first, once the first shows its
// new remittance, and once the first has added its instructions. Whichever
// wins, the account's pending instructions go to the bank once: one
// remittance is recorded as sent and holds them all, its file has one
// detail per instruction, no instruction is left linked to a remittance the
// database does not hold, and the run that lost says why instead of crashing.
#include "HostRun.h"
#include "hostdb/HostDb.h"
#include "platform/db/Connection.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QVariantList linha(const QString& banco, const QString& sql)
{
    hostdb::installServer();
    kel::db::Connection c;
    c.Database = banco;
    c.UserName = QString::fromLatin1(hostdb::kDemoUser);
    c.Password = QString::fromLatin1(hostdb::kDemoPassword);
    c.Open();
    return c.ExecSQLFirstRow(sql);
}

void inicia(QProcess& p, const QString& demo)
{
    p.setProcessEnvironment(hosttest::hostEnvironment());
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmoran_host"),
            {QStringLiteral("--demo"), demo, QStringLiteral("--road")});
}

// Reads p's output until a line holds `marca` (or p ends); the output read.
QString ate(QProcess& p, const QString& marca)
{
    QString lido;
    while (!lido.contains(marca) && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        lido += QString::fromUtf8(p.readAllStandardOutput());
    }
    return lido;
}

struct Fim {
    int codigo;
    QString saida;
};

Fim termina(QProcess& p, const QString& jaLido = {})
{
    if (!p.waitForFinished(120000))
        return {-2, jaLido};
    const QString saida = jaLido + QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, saida};
}

TEST(DoisCaminhos, TwoRoadsOnOneFolderSendEveryInstructionOnce)
{
    for (const char* marca : {"", "Nova remessa número", "Instruções adicionadas"}) {
        SCOPED_TRACE(marca);
        QTemporaryDir dir;
        const QString demo = dir.filePath(QStringLiteral("demo"));
        QProcess primeiro, segundo;
        inicia(primeiro, demo);
        const QString lido = ate(primeiro, QString::fromUtf8(marca));
        inicia(segundo, demo);
        const Fim a = termina(primeiro, lido);
        const Fim b = termina(segundo);
        for (const Fim& f : {a, b})
            EXPECT_TRUE(f.codigo == 0 || f.codigo == 1) << f.codigo << ": " << f.saida.toStdString();
        EXPECT_TRUE(a.codigo == 0 || b.codigo == 0) << a.saida.toStdString() << "\n" << b.saida.toStdString();

        const QString banco = demo + QStringLiteral("/road/kelmoran_demo.db");
        const QVariantList contas = linha(banco, QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.TITULO_RECEBER T"
            "         ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
            "        WHERE I.SEQUENCIAL_REMESSA IS NULL AND T.SEQUENCIAL_CONTA_CORRENTE = 10),"
            " (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA IS NOT NULL"
            "   AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.REMESSA R WHERE R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA)),"
            " (SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE TRUNC(DATA) = TRUNC(SYSDATE) AND DATA_ENVIO IS NOT NULL)"
            " FROM DUAL"));
        ASSERT_EQ(contas.size(), 3);
        EXPECT_EQ(contas[0].toInt(), 0) << "instructions left pending";
        EXPECT_EQ(contas[1].toInt(), 0) << "instructions linked to a remittance that does not exist";
        EXPECT_EQ(contas[2].toInt(), 1) << "remittances of today sent";
        const QVariantList enviada = linha(banco, QStringLiteral(
            "SELECT R.NOME_ARQUIVO, (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I"
            "  WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA)"
            " FROM TORVA_FIN.REMESSA R WHERE TRUNC(R.DATA) = TRUNC(SYSDATE) AND R.DATA_ENVIO IS NOT NULL"));
        ASSERT_EQ(enviada.size(), 2);
        EXPECT_GE(enviada[1].toInt(), 1);
        QFile arquivo(enviada[0].toString());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << arquivo.fileName().toStdString();
        // Header, one detail per instruction, trailer.
        EXPECT_EQ(arquivo.readAll().count("\r\n"), enviada[1].toInt() + 2);
    }
}

} // namespace
