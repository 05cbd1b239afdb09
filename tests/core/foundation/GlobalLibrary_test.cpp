#include "FoundationFixture.h"
#include "core/GlobalLibrary.h"
#include "hostdb/HostDb.h"
#include "platform/db/DbError.h"
#include "support/FalhaDoMotor.h"
#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

using namespace foundationtest;

namespace {

// Records the national-settings and company calls of the after-connect steps
// in the order the session receives them (the steps' procedures are replaced
// once the server side has registered its own).
class AfterConnectTest : public LibraryTest {
protected:
    AfterConnectTest()
    {
        kel::db::Connection& c = Global_Library->DBXConnection;
        auto steps = c.AfterConnect;
        c.AfterConnect = [this, steps](kel::db::Connection& session) {
            session.registerProcedure(QStringLiteral("TORVA.SET_NLS_PARAMETERS"),
                                      [this](kel::db::Connection&, QVariantList&) {
                                          calls << QStringLiteral("NLS");
                                          if (nationalSettingsFail)
                                              throw kel::db::DbError(QStringLiteral("ORA-06550: SET_NLS_PARAMETERS inválido"));
                                      });
            session.registerProcedure(QStringLiteral("TORVA.PKG_TORVA.SET_EMPRESA"),
                                      [this](kel::db::Connection&, QVariantList& args) {
                                          calls << QStringLiteral("EMPRESA");
                                          company = args.value(0);
                                      });
            steps(session);
        };
    }

    QString failureOfConnect()
    {
        return failureOf([this] { connect(QStringLiteral("3")); });
    }

    QStringList calls;
    QVariant company;
    bool nationalSettingsFail = false;
};

TEST_F(AfterConnectTest, RoleThenNationalSettingsThenCompany)
{
    EXPECT_EQ(failureOfConnect(), QString());
    EXPECT_TRUE(hostdb::roleEnabled(Global_Library->DBXConnection, QStringLiteral("TORVA_USER")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("NLS"), QStringLiteral("EMPRESA")}));
    EXPECT_EQ(company.typeId(), QMetaType::Double);
    EXPECT_EQ(company.toDouble(), 3.0);
}

TEST_F(AfterConnectTest, SetEmpresaRunsTheCompanyBlockOnceWithAFloat)
{
    connect(QStringLiteral("3"));
    calls.clear();
    library->setEmpresa(12);
    EXPECT_EQ(calls, QStringList{QStringLiteral("EMPRESA")});
    EXPECT_EQ(company.typeId(), QMetaType::Double);
    EXPECT_EQ(company.toDouble(), 12.0);
}

TEST_F(AfterConnectTest, WrongRolePasswordStopsBeforeTheOtherStepsAndCloses)
{
    EnvGuard wrong("KELMORAN_ROLE_PASSWORD", "WRONGPASSWORD123");
    const QString why = failureOfConnect();
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("TORVA_USER"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("WRONGPASSWORD123"))) << why.toStdString();
    EXPECT_FALSE(why.contains(hostdb::demoRolePassword()));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(Global_Library->DBXConnection.Connected());
}

TEST_F(AfterConnectTest, FailingNationalSettingsStopBeforeTheCompanyAndClose)
{
    nationalSettingsFail = true;
    const QString why = failureOfConnect();
    EXPECT_TRUE(why.contains(QStringLiteral("SET_NLS_PARAMETERS"))) << why.toStdString();
    EXPECT_EQ(calls, QStringList{QStringLiteral("NLS")});
    EXPECT_FALSE(Global_Library->DBXConnection.Connected());
    EXPECT_FALSE(library->connected());
}

TEST_F(AfterConnectTest, MissingRolePasswordIsAClearErrorAndCloses)
{
    EnvGuard noPassword("KELMORAN_ROLE_PASSWORD", QByteArray());
    EnvGuard noSettings("KELMORAN_SETTINGS", QByteArray());
    const QString why = failureOfConnect();
    EXPECT_TRUE(why.contains(QStringLiteral("KELMORAN_ROLE_PASSWORD"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("role_password"))) << why.toStdString();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(Global_Library->DBXConnection.Connected());
}

// Only a word that begins with a letter and holds letters, digits and "_"
// reaches the statement; anything else, a line end after it included, is
// refused before the session is asked, without quoting the value.
TEST_F(AfterConnectTest, RolePasswordThatIsNotAPlainWordIsRefused)
{
    for (const char* odd : {"ABC; DROP TABLE X", "1ABCDEF", "_ABCDEF", "ABC DEF", "ABCDEF\n", "ABCDEF\r\n", "\nABCDEF",
                            "ABCD\u00c7"}) {
        SCOPED_TRACE(odd);
        EnvGuard password("KELMORAN_ROLE_PASSWORD", odd);
        calls.clear();
        const QString why = failureOfConnect();
        EXPECT_TRUE(why.contains(QStringLiteral("começar com uma letra"))) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("ABC"))) << why.toStdString();
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_FALSE(Global_Library->DBXConnection.Connected());
    }
}

// A wrong password is told by the server's answer; were the password a part
// of that answer, the whole answer gives way to a fixed text instead of
// masking where the password stood.
TEST_F(AfterConnectTest, RolePasswordIsMaskedWithAFixedText)
{
    const struct {
        const char* password;
        bool answerShown;
    } cases[] = {{"WRONGPASSWORD123", true}, {"USER", false}, {"Senha", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EnvGuard password("KELMORAN_ROLE_PASSWORD", c.password);
        const QString why = failureOfConnect();
        EXPECT_TRUE(why.startsWith(QStringLiteral("Não foi possível habilitar o papel TORVA_USER: "))) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("*"))) << why.toStdString();
        EXPECT_EQ(why.contains(QStringLiteral("ORA-01979")), c.answerShown) << why.toStdString();
        EXPECT_EQ(why.contains(QStringLiteral("omitida")), !c.answerShown) << why.toStdString();
        EXPECT_FALSE(Global_Library->DBXConnection.Connected());
    }
}

TEST_F(AfterConnectTest, RolePasswordFromTheSettingsFileBesideTheDatabase)
{
    EnvGuard noPassword("KELMORAN_ROLE_PASSWORD", QByteArray());
    EnvGuard noSettings("KELMORAN_SETTINGS", QByteArray());
    ASSERT_TRUE(coretest::writePrivateFile(dir.filePath(QStringLiteral("kelmoran.ini")),
                                           QByteArray("[database]\nrole_password=") + hostdb::demoRolePassword().toLatin1() + "\n"));
    EXPECT_EQ(failureOfConnect(), QString());
    EXPECT_TRUE(hostdb::roleEnabled(Global_Library->DBXConnection, QStringLiteral("TORVA_USER")));
}

QStringList g_warnings;

TEST_F(LibraryTest, GridStyleSheetsAreValidQtStyleSheets)
{
    ASSERT_FALSE(Global_Library->Default.isEmpty());
    EXPECT_TRUE(Global_Library->Default2.startsWith(Global_Library->Default));
    EXPECT_TRUE(Global_Library->Default2.contains(QStringLiteral("BandHeader")));
    for (const QString& css : {Global_Library->Default, Global_Library->Default2}) {
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { g_warnings << text; });
        QStandardItemModel model(3, 2);
        QTableView grid;
        grid.setModel(&model);
        grid.setAlternatingRowColors(true);
        grid.setStyleSheet(css);
        grid.show();
        grid.ensurePolished();
        grid.horizontalHeader()->ensurePolished();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_warnings.filter(QStringLiteral("parse")).isEmpty()) << g_warnings.join(u'\n').toStdString();
        EXPECT_EQ(grid.palette().color(QPalette::AlternateBase), QColor(241, 240, 237));
        EXPECT_EQ(grid.palette().color(QPalette::Highlight), QColor(10, 36, 106));
    }
}

} // namespace

namespace {
class NotTheSystemsDatabase : public LibraryTest {};
} // namespace

// An empty file, or another program's database, is refused at the connect as
// what it is, and nothing is written into it.
TEST_F(NotTheSystemsDatabase, IsRefusedAtTheConnectSayingSo)
{
    const QString vazio = dir.filePath(QStringLiteral("vazio.db"));
    {
        QFile f(vazio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString outro = dir.filePath(QStringLiteral("outro.db"));
    {
        QFile::copy(database, outro);
        kel::db::Connection c;
        c.Database = outro;
        c.UserName = QStringLiteral("KELMORAN");
        c.Password = QStringLiteral("demo");
        c.Open();
        // Another program's file with the same logins: none of the system's tables.
        c.ExecSQL(QStringLiteral("DROP TABLE TORVA.CLAUSULA_IN"));
        c.ExecSQL(QStringLiteral("DROP TABLE TORVA.CONFIG_TORVA"));
    }
    for (const QString& arquivo : {vazio, outro}) {
        SCOPED_TRACE(arquivo.toStdString());
        const QString why = failureOf([&] { library->dbSync(demoConnectionText(arquivo)); });
        EXPECT_TRUE(why.contains(QStringLiteral("não é um banco de dados do sistema"))) << why.toStdString();
        EXPECT_TRUE(why.contains(arquivo)) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("ORA-01924"))) << why.toStdString();
        EXPECT_FALSE(library->connected());
    }
    EXPECT_EQ(QFileInfo(vazio).size(), 0);
}

namespace {
class FalhaAoConectar : public LibraryTest {};
} // namespace

// A disk that fails the connect's read or lock of the database file, a file
// that cannot be opened, memory run out: the connect says so naming the file,
// in Portuguese, and no session is left open; with the disk sound it connects.
TEST_F(FalhaAoConectar, ADiskErrorAFileThatCannotBeOpenedOrMemoryRunOutAreToldNamingTheFile)
{
    testsupport::FalhaDoMotor falha;
    const QString arquivo = QFileInfo(database).canonicalFilePath();
    for (const testsupport::FalhaDoArquivo& f : testsupport::falhasDoArquivo()) {
        if (f.operacao == testsupport::OperacaoDoMotor::Grava || f.operacao == testsupport::OperacaoDoMotor::Sincroniza)
            continue;   // the connect writes nothing (below)
        SCOPED_TRACE(f.nome);
        falha.arma(f.operacao, f.codigo);
        const QString why = failureOf([&] { connect(); });
        EXPECT_TRUE(falha.disparou());
        EXPECT_EQ(why, f.texto(arquivo));
        testsupport::semPalavrasDoMotor(QString(why).remove(arquivo));
        EXPECT_FALSE(library->connected());
    }
    falha.desarma();
    connect();
    EXPECT_TRUE(library->connected());
    EXPECT_EQ(falha.chamadas(testsupport::OperacaoDoMotor::Grava), 0);
    EXPECT_EQ(falha.chamadas(testsupport::OperacaoDoMotor::Sincroniza), 0);
}

// Every read and every lock the connect makes, failed in turn: the connect
// either says so as above or, the failure met where nothing needed the disk,
// connects; never another message.
TEST_F(FalhaAoConectar, EveryReadAndLockOfTheConnectFailedInTurn)
{
    testsupport::FalhaDoMotor falha;
    const QString arquivo = QFileInfo(database).canonicalFilePath();
    for (const testsupport::OperacaoDoMotor operacao : {testsupport::OperacaoDoMotor::Le, testsupport::OperacaoDoMotor::Bloqueia}) {
        int falhas = 0;
        for (int vez = 1;; ++vez) {
            SCOPED_TRACE(vez);
            falha.arma(operacao, operacao == testsupport::OperacaoDoMotor::Le ? SQLITE_IOERR_READ : SQLITE_IOERR_LOCK, vez);
            const QString why = failureOf([&] { connect(); });
            const bool disparou = falha.disparou();
            falha.desarma();
            if (!why.isEmpty()) {
                EXPECT_EQ(why.toStdString(), kel::db::DiskIoError::text(arquivo).toStdString());
                EXPECT_FALSE(library->connected());
                ++falhas;
            } else {
                ASSERT_TRUE(library->connected());
                library->exit();
                library = std::make_unique<kel::host::Library>();
                library->start("test");
            }
            if (!disparou)
                break;
            ASSERT_LT(vez, 500);
        }
        EXPECT_GT(falhas, 0);
    }
}
