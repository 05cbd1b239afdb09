/*
 * Follows the host library object from start through connecting and switching company to exit,
 * watching the global holder that start creates and exit clears. The first test builds its own
 * Library, while the others take one from the fixture and connect it with a text of key=value
 * lines. Refusals are checked by their message or type and by the state they leave, because a
 * failed connect must leave the library ready for another try. RetornaEmpresa reads the company
 * back the way other routines see it.
 */
#include "FoundationFixture.h"
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "hostdb/HostDb.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include <QCoreApplication>
#include <QFile>

using namespace foundationtest;
using kel::host::HostError;
using kel::host::Library;

namespace {

TEST(Lifecycle, StartCreatesTheClosedHolderAndSetsTheDateFormat)
{
    // A format other than the expected one is set first, so the check for dd/mm/yyyy passes only
    // if start changed it.
    kel::text::mutableSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    ASSERT_EQ(Global_Library, nullptr);
    {
        Library library;
        library.start("test");
        EXPECT_EQ(library.state(), Library::State::Loaded);
        ASSERT_NE(Global_Library, nullptr);
        // Qt deletes children with their parent, so the holder would go with the application
        // object if exit never ran.
        EXPECT_EQ(Global_Library->parent(), QCoreApplication::instance());
        EXPECT_FALSE(Global_Library->DBXConnection.Connected());
        EXPECT_EQ(kel::text::settings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
        library.exit();
        EXPECT_EQ(Global_Library, nullptr);
        EXPECT_EQ(library.state(), Library::State::Ended);
    }
}

TEST_F(LibraryTest, CallsBeforeConnectingAreRefused)
{
    const QString why = failureOf([&] { library->setEmpresa(2); });
    EXPECT_TRUE(why.contains(QStringLiteral("SetEmpresa"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("DBSyncXE"))) << why.toStdString();
    EXPECT_THROW(library->requireConnected("Ex_F_ArquivoRemessa"), HostError);
}

TEST_F(LibraryTest, CallsAfterExitAreRefused)
{
    connect();
    library->exit();
    EXPECT_EQ(Global_Library, nullptr);
    // Exit is final: connecting, switching company, a second exit and a new start are all refused,
    // each with a message naming LibExit.
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { library->dbSync(demoConnectionText(database)); },
             [&] { library->setEmpresa(1); },
             [&] { library->exit(); },
             [&] { library->start("LibInit"); }}) {
        const QString why = failureOf(call);
        EXPECT_TRUE(why.contains(QStringLiteral("LibExit"))) << why.toStdString();
    }
}

TEST_F(LibraryTest, ConnectsAndSwitchesTheCompany)
{
    connect(QStringLiteral("1"));
    ASSERT_TRUE(library->connected());
    EXPECT_TRUE(hostdb::roleEnabled(Global_Library->DBXConnection, QStringLiteral("TORVA_USER")));
    EXPECT_EQ(Global_Library->DBXConnection.UserName, QStringLiteral("KELMORAN"));
    EXPECT_EQ(Global_Library->DBXConnection.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_EQ(RetornaEmpresa(), QVariant(1));
    library->setEmpresa(2);
    EXPECT_EQ(RetornaEmpresa(), QVariant(2));
    library->setEmpresa(1);
    EXPECT_EQ(RetornaEmpresa(), QVariant(1));
}

TEST_F(LibraryTest, UnknownCompanyIsRefusedAndTheCompanyStays)
{
    // Starting at 2 tells an unchanged company apart from a fall back to 1.
    connect(QStringLiteral("2"));
    EXPECT_THROW(library->setEmpresa(999), kel::db::DbError);
    EXPECT_EQ(RetornaEmpresa(), QVariant(2));
}

TEST_F(LibraryTest, UnknownDefaultCompanyFailsTheConnectAndCloses)
{
    const QString why = failureOf([&] { connect(QStringLiteral("999")); });
    EXPECT_TRUE(why.contains(QStringLiteral("999"))) << why.toStdString();
    // A connect that fails on its company must not stay half open, so both the library's flag and
    // the connection itself have to say closed.
    EXPECT_FALSE(library->connected());
    EXPECT_FALSE(Global_Library->DBXConnection.Connected());
    connect(QStringLiteral("2"));
    EXPECT_EQ(RetornaEmpresa(), QVariant(2));
}

TEST_F(LibraryTest, SecondConnectWhileConnectedIsRefused)
{
    connect();
    const QString why = failureOf([&] { connect(); });
    EXPECT_TRUE(why.contains(QStringLiteral("conectada"))) << why.toStdString();
    EXPECT_TRUE(library->connected());
}

TEST_F(LibraryTest, MissingServerNameIsRefusedThenARetryConnects)
{
    const QString why = failureOf([&] { library->dbSync(QStringLiteral("USER NAME=KELMORAN\r\nPASSWORD=demo")); });
    EXPECT_TRUE(why.contains(QStringLiteral("SERVER NAME"))) << why.toStdString();
    EXPECT_FALSE(library->connected());
    connect();
    EXPECT_TRUE(library->connected());
}

TEST_F(LibraryTest, MissingDatabaseFileIsAnErrorOfTheDatabase)
{
    EXPECT_THROW(library->dbSync(demoConnectionText(dir.filePath(QStringLiteral("absent.db")))), kel::db::DbError);
    EXPECT_FALSE(library->connected());
    // An open that creates missing files would leave an empty database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent.db"))));
}

TEST_F(LibraryTest, WrongLoginIsAnErrorOfTheDatabase)
{
    const QString text = QStringLiteral("SERVER NAME=") + database + QStringLiteral("\nUSER NAME=KELMORAN\nPASSWORD=wrong");
    EXPECT_THROW(library->dbSync(text), kel::db::DbError);
    EXPECT_FALSE(library->connected());
}

struct CompanyCase {
    const char* name;
    QString text;
    double passed;
    // gtest finds PrintTo by argument lookup and shows the case's name instead of the struct's
    // bytes.
    friend void PrintTo(const CompanyCase& c, std::ostream* os) { *os << c.name; }
};

class DefaultCompany : public LibraryTest, public ::testing::WithParamInterface<CompanyCase> {};

// Text that is no number counts as 0 and the connect still succeeds, unlike 999, which converts
// well but names no company.
TEST_P(DefaultCompany, IsConvertedWithTheLibrarySettings)
{
    connect(GetParam().text);
    EXPECT_EQ(RetornaEmpresa().toDouble(), GetParam().passed);
}

// The names become part of the test names, so gtest needs them unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Values, DefaultCompany,
                         ::testing::Values(CompanyCase{"Number", QStringLiteral("2"), 2},
                                           CompanyCase{"Empty", QStringLiteral(""), 0},
                                           CompanyCase{"NotANumber", QStringLiteral("abc"), 0}),
                         [](const ::testing::TestParamInfo<CompanyCase>& info) { return std::string(info.param.name); });

TEST_F(LibraryTest, WithoutDefaultCompanyTheCompanyIsZero)
{
    // Written out by hand to leave the DEFAULT COMPANY line away; a missing entry ends at 0 just
    // as an empty one does.
    library->dbSync(QStringLiteral("SERVER NAME=") + database + QStringLiteral("\nUSER NAME=KELMORAN\nPASSWORD=demo"));
    EXPECT_EQ(RetornaEmpresa(), QVariant(0));
}

} // namespace
