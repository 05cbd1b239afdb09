#include "core/CoreTestSupport.h"
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "hostdb/HostDb.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using coretest::failureOf;

// The exports share the process's one library life, so the whole life is
// one test: refused before connecting, connected, switched, ended, refused.
TEST(Exports, OneLifeOfTheLibrary)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("demo.db"));
    const QString settings = dir.filePath(QStringLiteral("kelmoran.ini"));
    qunsetenv("KELMORAN_ROLE_PASSWORD");
    qunsetenv("KELMORAN_SETTINGS");
    KelmoranCreateDemoDatabase(database.toUtf8().constData());
    KelmoranWriteDemoSettings(settings.toUtf8().constData());
    EXPECT_EQ(QFile::permissions(settings) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_FALSE(failureOf([&] { KelmoranWriteDemoSettings(settings.toUtf8().constData()); }).isEmpty());

    EXPECT_TRUE(failureOf([] { SetEmpresa(1); }).contains(QStringLiteral("DBSyncXE")));
    EXPECT_TRUE(failureOf([] { KelmoranEmpresaAtual(); }).contains(QStringLiteral("DBSyncXE")));
    ASSERT_NE(Global_Library, nullptr);

    EXPECT_TRUE(failureOf([] { DBSyncXE(nullptr, nullptr, nullptr); }).contains(QStringLiteral("SERVER NAME")));
    const QByteArray text = "server name=" + database.toLatin1() + "\nuser name=KELMORAN\rPASSWORD=demo\r\nDEFAULT COMPANY=2";
    DBSyncXE(nullptr, nullptr, text.constData());
    EXPECT_EQ(KelmoranEmpresaAtual(), 2);
    SetEmpresa(1);
    EXPECT_EQ(KelmoranEmpresaAtual(), 1);
    EXPECT_FALSE(failureOf([] { SetEmpresa(999); }).isEmpty());
    EXPECT_EQ(KelmoranEmpresaAtual(), 1);

    LibExit();
    EXPECT_EQ(Global_Library, nullptr);
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { DBSyncXE(nullptr, nullptr, text.constData()); }, [] { SetEmpresa(1); }, [] { LibExit(); },
             [] { KelmoranEmpresaAtual(); }}) {
        EXPECT_TRUE(failureOf(call).contains(QStringLiteral("LibExit")));
    }
}

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HostRun runHost(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmoran_host"), args);
    HostRun run;
    if (!host.waitForFinished(60000))
        return run;
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.out = QString::fromUtf8(host.readAllStandardOutput());
    run.err = QString::fromUtf8(host.readAllStandardError());
    return run;
}

QProcessEnvironment hostEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KELMORAN_ROLE_PASSWORD"));
    env.remove(QStringLiteral("KELMORAN_SETTINGS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

TEST(HostProgram, DemoCreatesTheDatabaseOnceAndRunsASession)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const HostRun first = runHost({QStringLiteral("--demo"), demo}, hostEnvironment());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Banco de demonstração criado"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Empresa atual: 1"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Empresa atual: 2"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("LibExit concluída")));
    EXPECT_FALSE(first.out.contains(QString::fromLatin1(hostdb::kDemoRolePassword)));
    EXPECT_TRUE(QFile::exists(demo + QStringLiteral("/kelmoran_demo.db")));
    EXPECT_TRUE(QFile::exists(demo + QStringLiteral("/kelmoran.ini")));

    const HostRun second = runHost({QStringLiteral("--demo"), demo}, hostEnvironment());
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.out.contains(QStringLiteral("Banco de demonstração criado")));
    EXPECT_TRUE(second.out.contains(QStringLiteral("Empresa atual: 2")));
}

TEST(HostProgram, CheckPasses)
{
    const HostRun run = runHost({QStringLiteral("--check")}, hostEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Verificação concluída"))) << run.out.toStdString();
}

TEST(HostProgram, FailureOfAnExportIsReportedWithANonZeroExitCode)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("kelmoran.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[database]\nrole_password=WRONGROLEPASSWORD\n");
    ini.close();
    const HostRun run = runHost({QStringLiteral("--demo"), dir.path()}, hostEnvironment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("DBSyncXE falhou"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("TORVA_USER"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("WRONGROLEPASSWORD")));
}

TEST(HostProgram, UnknownOptionShowsTheUsage)
{
    const HostRun run = runHost({QStringLiteral("--nope")}, hostEnvironment());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--demo")));
}

} // namespace
