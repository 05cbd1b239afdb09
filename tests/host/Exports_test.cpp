#include "core/CoreTestSupport.h"
#include "VidaPropria.h"
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "hostdb/HostDb.h"
#include "OpenProbe.h"
#include "HostRun.h"
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

using coretest::failureOf;
using hosttest::HostRun;
using hosttest::hostEnvironment;
using hosttest::runHost;

// The exports share the process's one library life, so the whole life is
// one test: refused before connecting, connected, switched, ended, refused.
TEST(Exports, OneLifeOfTheLibrary)
{
    if (hosttest::rodouEmProcessoProprio())
        return;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("demo.db"));
    const QString settings = dir.filePath(QStringLiteral("kelmoran.ini"));
    qunsetenv("KELMORAN_ROLE_PASSWORD");
    qunsetenv("KELMORAN_SETTINGS");
    KelmoranCreateDemoDatabase(database.toUtf8().constData(), settings.toUtf8().constData());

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

// The role password in a demo settings file; empty when the file is not
// exactly the expected one line.
QString rolePasswordIn(const QString& settings)
{
    QFile f(settings);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression text(
        QRegularExpression::anchoredPattern(QStringLiteral("\\[database\\]\nrole_password=([A-Z][A-Z0-9]{28})\n")));
    const auto m = text.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Each demo database gets a role password drawn when it is made, written
// into a settings file that is readable by its owner only from its creation
// on; an existing settings file is refused before anything is made.
TEST(DemoExport, DrawsTheRolePasswordAndWritesItOwnerOnly)
{
    QTemporaryDir dir;
    QStringList passwords;
    for (const char* sub : {"a", "b"}) {
        SCOPED_TRACE(sub);
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(sub)));
        const QString database = dir.filePath(QStringLiteral("%1/demo.db").arg(QLatin1String(sub)));
        const QString settings = dir.filePath(QStringLiteral("%1/kelmoran.ini").arg(QLatin1String(sub)));
        QList<unsigned> createdWith;
        openprobe::onCreate() = [&](const QString& path, unsigned mode) {
            if (QFileInfo(path).absoluteFilePath() == QFileInfo(settings).absoluteFilePath())
                createdWith << mode;
        };
        KelmoranCreateDemoDatabase(database.toUtf8().constData(), settings.toUtf8().constData());
        openprobe::onCreate() = nullptr;
        ASSERT_EQ(createdWith.size(), 1);
        EXPECT_EQ(createdWith[0] & 077u, 0u) << std::oct << createdWith[0];
        EXPECT_EQ(QFile::permissions(settings) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        const QString password = rolePasswordIn(settings);
        ASSERT_FALSE(password.isEmpty());
        passwords << password;

        auto c = std::make_unique<kel::db::Connection>();
        c->Database = database;
        c->UserName = QString::fromLatin1(hostdb::kDemoUser);
        c->Password = QString::fromLatin1(hostdb::kDemoPassword);
        c->Open();
        c->ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY ") + password);
        EXPECT_TRUE(hostdb::roleEnabled(*c, QStringLiteral("TORVA_USER")));
    }
    EXPECT_NE(passwords[0], passwords[1]);

    const QString again = dir.filePath(QStringLiteral("a/again.db"));
    const QString why = failureOf([&] {
        KelmoranCreateDemoDatabase(again.toUtf8().constData(), dir.filePath(QStringLiteral("a/kelmoran.ini")).toUtf8().constData());
    });
    EXPECT_TRUE(why.contains(QStringLiteral("já existe"))) << why.toStdString();
    EXPECT_FALSE(QFile::exists(again));
    EXPECT_EQ(rolePasswordIn(dir.filePath(QStringLiteral("a/kelmoran.ini"))), passwords[0]);
}

TEST(HostProgram, DemoCreatesTheDatabaseOnceAndRunsASession)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const HostRun first = runHost({QStringLiteral("--demo"), demo}, hostEnvironment());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Banco de demonstração criado"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Empresa atual: 1"))) << first.out.toStdString();
    // Without a display the window cannot open: the program says so and names the headless road.
    EXPECT_TRUE(first.out.contains(QStringLiteral("Sem tela"))) << first.out.toStdString();
    // The hint names the commands as they must be typed: the program as it was called.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kelmoran_host");
    EXPECT_TRUE(first.out.contains(program + QStringLiteral(" --demo ") + demo + QStringLiteral(" --road\n")))
        << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(program + QStringLiteral(" --demo ") + demo + QStringLiteral(" --road-return ")))
        << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("LibExit concluída")));
    EXPECT_TRUE(QFile::exists(demo + QStringLiteral("/kelmoran_demo.db")));
    const QString password = rolePasswordIn(demo + QStringLiteral("/kelmoran.ini"));
    ASSERT_FALSE(password.isEmpty());
    EXPECT_FALSE(first.out.contains(password));
    EXPECT_FALSE(first.err.contains(password));

    const HostRun second = runHost({QStringLiteral("--demo"), demo}, hostEnvironment());
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.out.contains(QStringLiteral("Banco de demonstração criado")));
    EXPECT_TRUE(second.out.contains(QStringLiteral("Empresa atual: 1")));
}

// The road's remittance takes every pending instruction of the demo
// Bradesco account: header, 15 details (11 entries, 2 abatements, 2 due-date
// changes) and trailer. The database is kept: a second road has nothing left
// to send and says so with a non-zero exit; --reset starts afresh.
TEST(HostProgram, RoadGeneratesTheDemoRemittanceHeadless)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const auto gerou = [&](const HostRun& run) {
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Instruções adicionadas (todas as não enviadas): 15"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Processo de Geração do Arquivo concluído!"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Linhas: 17"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Primeira linha: 01REMESSA01COBRANCA"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(demo + QStringLiteral("/road/remessas/CB"))) << run.out.toStdString();
    };
    gerou(runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment()));

    const HostRun again = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_FALSE(again.out.contains(QStringLiteral("Banco de demonstração criado"))) << again.out.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("não tem instruções pendentes"))) << again.err.toStdString();

    const HostRun reset =
        runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road"), QStringLiteral("--reset")}, hostEnvironment());
    EXPECT_TRUE(reset.out.contains(QStringLiteral("Banco de demonstração criado"))) << reset.out.toStdString();
    gerou(reset);
}

// One Bradesco CNAB 400 detail (occurrence 06, paid today) of a title of
// account 10 of the demo database, named by its "seu número" and "nosso número".
QByteArray bradescoDetail(const QByteArray& titulo, const QByteArray& pago, const QByteArray& sequencia)
{
    QByteArray l(400, ' ');
    const auto put = [&l](int position, const QByteArray& v) { l.replace(position - 1, v.size(), v); };
    const QByteArray hoje = QDate::currentDate().toString(QStringLiteral("ddMMyy")).toLatin1();
    put(1, "1");
    put(2, "02");
    put(21, "00090123400123456");
    put(38, "0000000010" + titulo.rightJustified(15, '0'));
    put(71, titulo.rightJustified(11, '0'));
    put(108, "1");
    put(109, "06");
    put(111, hoje);
    put(176, "0000000000000");
    put(189, "0000000000000");
    put(241, "0000000000000");
    put(254, pago);
    put(296, hoje);
    put(319, "0000000000");
    put(395, sequencia);
    return l;
}

// The return road: a return file imported and processed headless; the
// program prints the log's counters and the postings. Title 1000 paid in
// full is posted; a line naming a title the database does not know is
// rejected and holds the whole return back, and the road, not completed,
// ends with a non-zero exit.
TEST(HostProgram, RoadReturnImportsAndProcessesTheFile)
{
    struct Case {
        const char* name;
        QList<QByteArray> details;
        QStringList expected;
        int exitCode;
    } cases[] = {
        {"title paid", {bradescoDetail("1000", "0000000015000", "000002")},
         {"Linhas importadas: 1", "Linhas processadas: 1", "Linhas rejeitadas: 0", "Processado: sim",
          "Erros de linha: 0", "Recebimentos: 1 (total 150.00)", "Movimentos bancários: 1"},
         0},
        {"unknown title",
         {bradescoDetail("1000", "0000000015000", "000002"), bradescoDetail("987654", "0000000002500", "000003")},
         {"Existe 1 linha(s) com inconsistência no Retorno", "Linhas importadas: 2", "Linhas processadas: 0",
          "Linhas rejeitadas: 1", "Processado: não", "Erros de linha: 1", "Recebimentos: 0 (total 0.00)",
          "Movimentos bancários: 0"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString demo = dir.filePath(QStringLiteral("demo"));
        const QString file = dir.filePath(QStringLiteral("CB0101A.RET"));
        QByteArray content(400, ' ');
        content.replace(0, 9, "02RETORNO");
        content.replace(394, 6, "000001");
        content += "\r\n";
        for (const QByteArray& d : c.details)
            content += d + "\r\n";
        QByteArray trailer(400, ' ');
        trailer.replace(0, 1, "9");
        trailer.replace(394, 6, QByteArray::number(c.details.size() + 2).rightJustified(6, '0'));
        content += trailer + "\r\n";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(content), content.size());
        }
        const HostRun run =
            runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), file}, hostEnvironment());
        ASSERT_EQ(run.exitCode, c.exitCode) << run.err.toStdString() << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Conta 12345: Bradesco Cobrança Matriz"))) << run.out.toStdString();
        for (const QString& line : c.expected)
            EXPECT_TRUE(run.out.contains(line)) << line.toStdString() << "\n" << run.out.toStdString();
    }
}

// The road's own remittance given to the return road is refused as a
// remittance: nothing imported, nothing concluded, the file left as it was.
TEST(HostProgram, RoadReturnRefusesTheRoadsOwnRemittance)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const HostRun road = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    ASSERT_EQ(road.exitCode, 0) << road.err.toStdString();
    const QStringList remessas =
        QDir(demo + QStringLiteral("/road/remessas")).entryList({QStringLiteral("*.REM")}, QDir::Files);
    ASSERT_EQ(remessas.size(), 1) << road.out.toStdString();
    const QString remessa = demo + QStringLiteral("/road/remessas/") + remessas[0];
    QFile f(remessa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    f.close();

    const HostRun run =
        runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), remessa}, hostEnvironment());
    // The road imports a copy of FILE kept under road/retornos, so the message names the copy.
    const QString copia = demo + QStringLiteral("/road/retornos/") + remessas[0];
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Mensagem: O arquivo \"%1\" não foi importado: é um arquivo de remessa (CNAB 400)")
                                     .arg(QDir::toNativeSeparators(copia))))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Nenhuma linha importada."))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Importação de títulos do Arquivo concluído"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Instruções do retorno"))) << run.out.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), conteudo);
    EXPECT_FALSE(QFile::exists(remessa + QStringLiteral(".BAK")));
    // The refused copy is not left behind in the return folder either.
    EXPECT_FALSE(QFile::exists(copia));
    EXPECT_FALSE(QFile::exists(copia + QStringLiteral(".BAK")));
    EXPECT_TRUE(run.out.trimmed().endsWith(QStringLiteral("LibExit concluída"))) << run.out.toStdString();
    EXPECT_EQ(QDir(demo + QStringLiteral("/road/remessas")).entryList(QDir::Files).size(), 1);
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
    ASSERT_EQ(runHost({QStringLiteral("--demo"), dir.path()}, hostEnvironment()).exitCode, 0);
    QFile ini(dir.filePath(QStringLiteral("kelmoran.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[database]\nrole_password=WRONGROLEPASSWORD\n");
    ini.close();
    const HostRun run = runHost({QStringLiteral("--demo"), dir.path()}, hostEnvironment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("DBSyncXE falhou"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("TORVA_USER"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("WRONGROLEPASSWORD")));
}

// A database file that is damaged, or no database at all, is refused at the
// connect: the operator reads that the file (named) is damaged, on one line,
// without the engine's English or the damaged bytes.
TEST(HostProgram, ADamagedDatabaseIsToldAtTheConnectNamingTheFile)
{
    const struct {
        const char* nome;
        std::function<void(QByteArray&)> estraga;
    } casos[] = {
        // The schema's row of a table loses its name's first letter to a byte no name holds.
        {"damaged schema",
         [](QByteArray& b) {
             const qsizetype em = b.indexOf("tableSYS$ROLES");
             ASSERT_GT(em, 0);
             b[em + 5] = '\xD6';
         }},
        {"no database at all", [](QByteArray& b) { b = QByteArray("Relatório de cobrança\r\n").repeated(200); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir dir;
        ASSERT_EQ(runHost({QStringLiteral("--demo"), dir.path()}, hostEnvironment()).exitCode, 0);
        const QString database = QFileInfo(dir.filePath(QStringLiteral("kelmoran_demo.db"))).canonicalFilePath();
        QFile f(database);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        caso.estraga(bytes);
        f.seek(0);
        f.write(bytes);
        f.resize(bytes.size());
        f.close();
        const HostRun run = runHost({QStringLiteral("--demo"), dir.path()}, hostEnvironment());
        EXPECT_EQ(run.exitCode, 1);
        const QString esperado = QStringLiteral("kelmoran_host: DBSyncXE falhou: O arquivo do banco de dados %1 está danificado: "
                                                "nada foi gravado. Restaure uma cópia de segurança do banco de dados ou chame "
                                                "o administrador do sistema.\n")
                                     .arg(database);
        EXPECT_EQ(run.err, esperado);
        for (const char* palavra : {"malformed", "schema", "not a database", "\xEF\xBF\xBD"})
            EXPECT_FALSE(run.err.contains(QString::fromUtf8(palavra))) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("Conectado"))) << run.out.toStdString();
    }
}

// A settings file without its database cannot be completed: the demo says so
// and makes nothing.
TEST(HostProgram, DemoRefusesASettingsFileWithoutItsDatabase)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("kelmoran.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[database]\nrole_password=ANYTHING\n");
    ini.close();
    const HostRun run = runHost({QStringLiteral("--demo"), dir.path()}, hostEnvironment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("KelmoranCreateDemoDatabase falhou"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("kelmoran_demo.db"))));
}

TEST(HostProgram, UnknownOptionShowsTheUsage)
{
    const HostRun run = runHost({QStringLiteral("--nope")}, hostEnvironment());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--demo")));
}

} // namespace
