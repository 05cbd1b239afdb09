/*
 * Parses connection texts and checks the four values looked up by name. One test body runs once
 * for each row of the table at the end, so a new rule of the format needs only a new row.
 */
#include "host/ConnectionText.h"
#include <gtest/gtest.h>

using kel::host::ConnectionText;

namespace {

// One text and the values expected from it; an empty expected value also covers a name the text
// doesn't hold.
struct Case {
    const char* name;
    QString text;
    QString server, user, password, company;
    // GoogleTest calls this to print a parameter, so a failure shows the case's name.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ConnectionTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConnectionTextCases, YieldsTheFourValues)
{
    const Case& c = GetParam();
    const ConnectionText text(c.text);
    EXPECT_EQ(text.value(QStringLiteral("SERVER NAME")), c.server);
    EXPECT_EQ(text.value(QStringLiteral("USER NAME")), c.user);
    EXPECT_EQ(text.value(QStringLiteral("PASSWORD")), c.password);
    EXPECT_EQ(text.value(QStringLiteral("DEFAULT COMPANY")), c.company);
}

// A value starts after the first equals sign, so "PASSWORD=a=b==c=" yields "a=b==c=". Names match
// in either case, but blanks count: "USER NAME =u" gives no user.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConnectionTextCases,
    ::testing::Values(
        Case{"CrLf", "SERVER NAME=/db/a.db\r\nUSER NAME=ana\r\nPASSWORD=x\r\nDEFAULT COMPANY=3", "/db/a.db", "ana", "x", "3"},
        Case{"Cr", "SERVER NAME=s\rUSER NAME=u\rPASSWORD=p\rDEFAULT COMPANY=1", "s", "u", "p", "1"},
        Case{"Lf", "SERVER NAME=s\nUSER NAME=u\nPASSWORD=p\nDEFAULT COMPANY=1\n", "s", "u", "p", "1"},
        Case{"MixedEndsLowerCaseNames", "server name=s\nUser Name=u\r\npassword=p\rdefault company=7", "s", "u", "p", "7"},
        Case{"EqualsInPassword", "SERVER NAME=s\r\nPASSWORD=a=b==c=\r\nUSER NAME=u", "s", "u", "a=b==c=", ""},
        Case{"MissingNames", "PASSWORD=p", "", "", "p", ""},
        Case{"EmptyText", "", "", "", "", ""},
        Case{"OtherAndBrokenLinesIgnored", "no equals here\r\n\r\nFOO=bar\r\nUSER NAME=u", "", "u", "", ""},
        Case{"FirstOfTwoLinesWins", "USER NAME=first\nUSER NAME=second", "", "first", "", ""},
        Case{"BlanksAreKept", "PASSWORD= p \nUSER NAME =u", "", "", " p ", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
