/*
 * Connects a started library to a demo database and checks what the after-connect steps do: the
 * role is enabled first, then the national settings are set, then the company. The fixture wraps
 * the handler already on the connection, so the steps' procedure calls land in its own members. A
 * test sets up where the role password comes from, calls failureOfConnect(), and then looks at the
 * message, the recorded calls and the state of the connection.
 */
#include "FoundationFixture.h"
#include "core/GlobalLibrary.h"
#include "hostdb/HostDb.h"
#include "platform/db/DbError.h"
#include <QFile>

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
        // A copy is taken because the lambda below replaces the handler it has to call; reading
        // c.AfterConnect from inside the lambda would make it call itself.
        auto steps = c.AfterConnect;
        c.AfterConnect = [this, steps](kel::db::Connection& session) {
            session.registerProcedure(QStringLiteral("TORVA.SET_NLS_PARAMETERS"),
                                      [this](kel::db::Connection&, QVariantList&) { calls << QStringLiteral("NLS"); });
            session.registerProcedure(QStringLiteral("TORVA.PKG_TORVA.SET_EMPRESA"),
                                      [this](kel::db::Connection&, QVariantList& args) {
                                          calls << QStringLiteral("EMPRESA");
                                          company = args.value(0);
                                      });
            // The saved steps run last, once both recorders are registered, so their calls reach
            // the recorders.
            steps(session);
        };
    }

    QString failureOfConnect()
    {
        try {
            connect(QStringLiteral("3"));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        // An empty string means the connect succeeded, so tests compare with QString() for
        // success.
        return {};
    }

    QStringList calls;
    QVariant company;
};

TEST_F(AfterConnectTest, RoleThenNationalSettingsThenCompany)
{
    EXPECT_EQ(failureOfConnect(), QString());
    EXPECT_TRUE(hostdb::roleEnabled(Global_Library->DBXConnection, QStringLiteral("TORVA_USER")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("NLS"), QStringLiteral("EMPRESA")}));
    // The company leaves the connection text as the string "3" but must reach the procedure as a
    // double.
    EXPECT_EQ(company.typeId(), QMetaType::Double);
    EXPECT_EQ(company.toDouble(), 3.0);
}

TEST_F(AfterConnectTest, WrongRolePasswordStopsBeforeTheOtherStepsAndCloses)
{
    // Replaces the valid password set by the base fixture until the test ends.
    EnvGuard wrong("KELMORAN_ROLE_PASSWORD", "WRONGPASSWORD123");
    const QString why = failureOfConnect();
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("TORVA_USER"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("WRONGPASSWORD123"))) << why.toStdString();
    // The message may name the role, but neither the password tried nor the right one.
    EXPECT_FALSE(why.contains(QString::fromLatin1(hostdb::kDemoRolePassword)));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(Global_Library->DBXConnection.Connected());
}

TEST_F(AfterConnectTest, MissingRolePasswordIsAClearErrorAndCloses)
{
    // A null QByteArray makes the guard unset the variable, whereas an empty one would leave it
    // set.
    EnvGuard noPassword("KELMORAN_ROLE_PASSWORD", QByteArray());
    EnvGuard noSettings("KELMORAN_SETTINGS", QByteArray());
    const QString why = failureOfConnect();
    // The message has to name both places where the password can be given: the variable and the
    // settings key.
    EXPECT_TRUE(why.contains(QStringLiteral("KELMORAN_ROLE_PASSWORD"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("role_password"))) << why.toStdString();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(Global_Library->DBXConnection.Connected());
}

TEST_F(AfterConnectTest, RolePasswordWithOtherThanLettersAndDigitsIsRefused)
{
    EnvGuard odd("KELMORAN_ROLE_PASSWORD", "ABC; DROP TABLE X");
    const QString why = failureOfConnect();
    EXPECT_FALSE(why.isEmpty());
    // The refusal must not quote the value it refuses.
    EXPECT_FALSE(why.contains(QStringLiteral("DROP"))) << why.toStdString();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(Global_Library->DBXConnection.Connected());
}

TEST_F(AfterConnectTest, RolePasswordFromTheSettingsFileBesideTheDatabase)
{
    EnvGuard noPassword("KELMORAN_ROLE_PASSWORD", QByteArray());
    EnvGuard noSettings("KELMORAN_SETTINGS", QByteArray());
    // dir also holds the database copy, which puts this file beside the database.
    QFile ini(dir.filePath(QStringLiteral("kelmoran.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("[database]\nrole_password=") + hostdb::kDemoRolePassword + "\n");
    ini.close();
    EXPECT_EQ(failureOfConnect(), QString());
    EXPECT_TRUE(hostdb::roleEnabled(Global_Library->DBXConnection, QStringLiteral("TORVA_USER")));
}

} // namespace
