// Answers of the database layer that must be the host database's own: where the
// engine would give another answer without a word, the layer converts as the
// host does or refuses with the host's error.
#include "DbFixture.h"
#include <ostream>

using namespace kel::db;

namespace {

struct Refusal {
    const char* sql;
    const char* named;   // part of the message
};

void PrintTo(const Refusal& k, std::ostream* os) { *os << k.sql; }

class Refused : public DbFixture, public ::testing::WithParamInterface<Refusal> {};

// A CASE whose results mix types is refused by the host (ORA-00932) before it runs.
const Refusal kRefusals[] = {
    {"SELECT CASE WHEN ID = 1 THEN VALOR ELSE 'x' END FROM TORVA_FIN.TITULO", "ORA-00932"},
    {"SELECT CASE WHEN ID = 1 THEN TRIM(TO_CHAR(VALOR * 100, '0000')) ELSE VALOR END FROM TORVA_FIN.TITULO", "ORA-00932"},
    {"SELECT CASE ID WHEN 1 THEN VENC ELSE 0 END FROM TORVA_FIN.TITULO", "ORA-00932"},
    {"SELECT CASE WHEN ID = 1 THEN NUMERO WHEN ID = 2 THEN NULL ELSE SYSDATE END FROM TORVA_FIN.TITULO", "ORA-00932"},
    {"SELECT NVL(CASE WHEN ID = 1 THEN 'a' ELSE CASE WHEN ID = 2 THEN 1 ELSE '2' END END, 'b') FROM TORVA_FIN.TITULO",
     "ORA-00932"},
};

} // namespace

TEST_P(Refused, AtPrepareNamingTheError)
{
    const Refusal& k = GetParam();
    Query q(&c);
    q.setSQL(QString::fromUtf8(k.sql));
    try {
        q.Prepare();
        ADD_FAILURE() << "accepted: " << k.sql;
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.named))) << k.sql << " -> " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Host, Refused, ::testing::ValuesIn(kRefusals));

TEST_F(DbFixture, CaseWithResultsOfOneTypeRuns)
{
    // Nulls, parameters and columns of unknown type agree with any type.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN ID = 1 THEN NULL ELSE 'x' END FROM TORVA_FIN.TITULO WHERE ID = 2")),
              QStringLiteral("x"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN ID = 1 THEN TO_CHAR(VALOR) ELSE 'x' END FROM TORVA_FIN.TITULO WHERE ID = 1")),
              QStringLiteral("1,5"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN ID = 1 THEN VENC ELSE VENC + 1 END FROM TORVA_FIN.TITULO WHERE ID = 1")),
              QStringLiteral("15/03/2025"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN 'a' = 'a' THEN 1 ELSE ID END FROM TORVA_FIN.TITULO WHERE ID = 2")),
              QStringLiteral("1"));
}
