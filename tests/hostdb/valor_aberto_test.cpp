// The open value of a title against the host package's own statement, run
// through the data layer: the same null or number, bit for bit, for every kind
// of stored amount.
#include "hostdb/HostDb.h"
#include "platform/db/Query.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <vector>

using kel::db::Connection;
using kel::db::Query;

namespace {

const QString kCall = QStringLiteral("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:1) V FROM DUAL");

// The package's definition: value less the gross amounts of the title's and
// the invoice's receipts and the abatements linked to one of them (a title
// receipt by its key, an invoice receipt by its own column), rounded to
// cents, never below zero.
QVariant reference(Connection& c, const QVariant& title)
{
    if (title.isNull())
        return {};
    const QVariant v = c.ExecSQLScalar(QStringLiteral(
        "SELECT NVL(T.VALOR, 0)"
        " - NVL((SELECT SUM(R.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0)"
        " - NVL((SELECT SUM(F.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_FATURA F WHERE F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0)"
        " - NVL((SELECT SUM(TO_NUMBER(I.COMPLEMENTO)) FROM TORVA_FIN.INSTRUCAO_TITULO I"
        " WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND I.SEQUENCIAL_INSTRUCAO_RECEBER IN"
        " (SELECT A.SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.RELAC_ABATIMENTO_COBRANCA A WHERE"
        " A.ID_RECEBIMENTO_TITULO IN (SELECT R.ID_RECEBIMENTO_TITULO FROM TORVA_FIN.RECEBIMENTO_TITULO R"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)"
        " OR A.SEQUENCIAL_RECEBIMENTO_FATURA IN (SELECT F.SEQUENCIAL_RECEBIMENTO_FATURA FROM TORVA_FIN.RECEBIMENTO_FATURA F"
        " WHERE F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER))), 0)"
        " FROM TORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :1"), {title});
    if (v.isNull())
        return {};
    const double open = std::round(v.toDouble() * 100.0) / 100.0;
    return open > 0 ? open : 0.0;
}

// Null and null, or two doubles with the same bits.
::testing::AssertionResult sameValue(const QVariant& got, const QVariant& want)
{
    if (got.isNull() || want.isNull()) {
        if (got.isNull() == want.isNull())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << qPrintable(got.toString()) << ", want "
                                             << qPrintable(want.toString());
    }
    const double a = got.toDouble(), b = want.toDouble();
    if (got.typeId() == want.typeId() && std::memcmp(&a, &b, sizeof a) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << qPrintable(QString::number(a, 'g', 17)) << " ("
                                         << got.typeName() << "), want " << qPrintable(QString::number(b, 'g', 17))
                                         << " (" << want.typeName() << ")";
}

// Writes straight to the engine, past the column rules, as another program
// could: amounts with more places than the column keeps, texts, huge integers.
void raw(Connection& c, const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(c.handle(), sql, nullptr, nullptr, &err);
    ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
    sqlite3_free(err);
}

// How many of this process's file descriptors are open on the file.
int openHandlesOf(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target)
            ++n;
    return n;
}

// An abatement instruction of the title (its complement as an SQL literal)
// linked to one of the case's receipts (its place among the title receipts
// and then the invoice receipts), to no receipt (kNone) or to a receipt of
// another title (kOther).
struct Abatement {
    const char* complement;
    int receipt;
};
constexpr int kNone = -1, kOther = -2;

struct Case {
    const char* name;
    qint64 title;
    const char* value;                    // SQL literal written to VALOR
    std::vector<const char*> receipts;    // VALOR_BRUTO of title receipts
    std::vector<const char*> invoices;    // VALOR_BRUTO of invoice receipts
    std::optional<double> expected;       // none: null
    std::vector<Abatement> abatements = {};
};

const Case kCases[] = {
    {"no receipts", 7001, "150.25", {}, {}, 150.25},
    {"receipts in both tables", 7002, "1000", {"100.10", "200.20"}, {"50.05", "0.01"}, 649.64},
    {"tenths whose binary sum is not the decimal one", 7003, "1", {"0.1", "0.2"}, {"0.7"}, 0.0},
    {"cents whose binary difference leaves a residue", 7004, "0.6", {"0.1", "0.2"}, {}, 0.3},
    {"paid more than its value", 7005, "100", {"60"}, {"50.5"}, 0.0},
    {"paid exactly", 7006, "99.99", {"33.33", "33.33"}, {"33.33"}, 0.0},
    {"null value, no receipts", 7007, "NULL", {}, {}, 0.0},
    {"null value with a receipt", 7008, "NULL", {"10"}, {}, 0.0},
    {"null receipt amounts", 7009, "80", {"NULL"}, {"NULL", "5"}, 75.0},
    {"half cent the final rounding takes down", 7010, "1.015", {"0.005", "0.005"}, {}, 1.0},
    {"half cent a binary difference would take down", 7018, "10.225", {"0.1", "0.2"}, {}, 9.93},
    {"half cent after both tables", 7019, "1.015", {"0.1"}, {"0.2"}, 0.72},
    {"half cent up", 7011, "2.675", {"0.0"}, {}, 2.68},
    {"half cent of a negative receipt", 7012, "10", {"-0.125"}, {}, 10.13},
    {"three places in the receipts", 7013, "5", {"0.333", "0.333", "0.334"}, {}, 4.0},
    {"large amounts", 7014, "9999999999999.99", {"1234567890123.45"}, {"0.01"}, 8765432109876.53},
    {"large integers", 7015, "9007199254740993", {"1"}, {}, 9007199254740992.0},
    {"integer difference beyond 64 bits", 7016, "9223372036854775807", {"-1"}, {}, 9223372036854775808.0},
    {"value kept as text with a decimal comma", 7017, "'12,5'", {"2.25"}, {}, 10.25},
    {"abatement linked to the title receipt", 7020, "150", {"140"}, {}, 0.0, {{"'10'", 0}}},
    {"abatement with a decimal comma", 7021, "1890", {"1852.2"}, {}, 0.0, {{"'37,8'", 0}}},
    {"abatement linked to the invoice receipt", 7022, "100", {"10"}, {"80"}, 0.0, {{"'10'", 1}}},
    {"two abatements", 7023, "100", {"50", "30"}, {}, 4.5, {{"'10'", 0}, {"'5,5'", 1}}},
    {"abatement linked to no receipt", 7024, "100", {"90"}, {}, 10.0, {{"'10'", kNone}}},
    {"abatement linked to another title's receipt", 7025, "100", {"90"}, {}, 10.0, {{"'10'", kOther}}},
    {"abatement written with blanks around it", 7026, "100", {"90"}, {}, 0.75, {{"' 9,25 '", 0}}},
    {"abatement with a null complement", 7027, "100", {"90"}, {}, 10.0, {{"NULL", 0}}},
    {"abatement whose binary difference leaves a residue", 7028, "0.6", {"0.1"}, {}, 0.3, {{"'0,2'", 0}}},
    {"half cent after an abatement", 7029, "10.225", {"0.1"}, {}, 9.93, {{"'0,2'", 0}}},
    {"whole abatement of an integer title", 7030, "7", {"0"}, {}, 0.0, {{"'7'", 0}}},
};

class ValorAberto : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = hostdb::openDemoInMemory();
        int receipt = 90000;
        // A receipt of a title of no case, for the links to another title's receipt.
        const int other = ++receipt;
        raw(*c, QStringLiteral("INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                               "VALOR_BRUTO) VALUES (%1, 1000, 1)")
                    .arg(other).toUtf8().constData());
        for (const Case& k : kCases) {
            raw(*c, QStringLiteral("INSERT INTO TORVA_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (%1, %2)")
                        .arg(k.title).arg(QLatin1String(k.value)).toUtf8().constData());
            std::vector<int> keys;
            for (const char* r : k.receipts) {
                keys.push_back(++receipt);
                raw(*c, QStringLiteral("INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, "
                                       "SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) VALUES (%1, %2, %3)")
                            .arg(receipt).arg(k.title).arg(QLatin1String(r)).toUtf8().constData());
            }
            for (const char* f : k.invoices) {
                keys.push_back(++receipt);
                raw(*c, QStringLiteral("INSERT INTO TORVA_FIN__RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, "
                                       "SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) VALUES (%1, %2, %3)")
                            .arg(receipt).arg(k.title).arg(QLatin1String(f)).toUtf8().constData());
            }
            for (const Abatement& a : k.abatements) {
                const int instruction = ++receipt;
                raw(*c, QStringLiteral("INSERT INTO TORVA_FIN__INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, "
                                       "CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, COMPLEMENTO) VALUES (%1, 4, %2, %3)")
                            .arg(instruction).arg(k.title).arg(QLatin1String(a.complement)).toUtf8().constData());
                const QString linked = a.receipt == kNone    ? QStringLiteral("NULL")
                                       : a.receipt == kOther ? QString::number(other)
                                                             : QString::number(keys.at(size_t(a.receipt)));
                // An invoice receipt is named in the link's column of its own.
                const bool invoice = a.receipt >= int(k.receipts.size());
                raw(*c, QStringLiteral("INSERT INTO TORVA_FIN__RELAC_ABATIMENTO_COBRANCA (ID_RELAC_ABATIMENTO_COBRANCA, "
                                       "SEQUENCIAL_INSTRUCAO_RECEBER, %4) VALUES (%1, %2, %3)")
                            .arg(++receipt).arg(instruction).arg(linked)
                            .arg(invoice ? QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA") : QStringLiteral("ID_RECEBIMENTO_TITULO"))
                            .toUtf8().constData());
            }
        }
    }

    QVariant open(const QVariant& title) { return c->ExecSQLScalar(kCall, {title}); }

    std::unique_ptr<Connection> c;
};

} // namespace

TEST_F(ValorAberto, EachKindOfAmountGivesThePackagesValue)
{
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        const QVariant got = open(k.title);
        EXPECT_TRUE(sameValue(got, reference(*c, k.title)));
        ASSERT_TRUE(k.expected.has_value());
        EXPECT_TRUE(sameValue(got, *k.expected));
    }
}

TEST_F(ValorAberto, NullOrUnknownTitleIsNull)
{
    EXPECT_TRUE(open(QVariant()).isNull());
    EXPECT_TRUE(open(QString()).isNull());
    EXPECT_TRUE(open(424242).isNull());
    EXPECT_TRUE(reference(*c, 424242).isNull());
    // The title's key as text or with a fraction finds it as the package does.
    EXPECT_TRUE(sameValue(open(QStringLiteral("7002")), 649.64));
    EXPECT_TRUE(sameValue(open(7001.4), 150.25));
}

// Every title of the demo and of the cases, in one query that calls the
// function once per row (a statement of the engine inside another's step).
TEST_F(ValorAberto, OnePerRowOfAQueryMatchesThePackage)
{
    Query rows(c.get());
    rows.setSQL(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_RECEBER K, TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) V,"
                               " TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER + 1) W"
                               " FROM TORVA_FIN.TITULO_RECEBER T ORDER BY 1"));
    rows.Open();
    int n = 0;
    for (; !rows.Eof(); rows.Next(), ++n) {
        const QVariant key = rows.FieldByName(QStringLiteral("K")).Value();
        SCOPED_TRACE(qPrintable(key.toString()));
        EXPECT_TRUE(sameValue(rows.FieldByName(QStringLiteral("V")).Value(), reference(*c, key)));
        EXPECT_TRUE(sameValue(rows.FieldByName(QStringLiteral("W")).Value(), reference(*c, key.toLongLong() + 1)));
    }
    EXPECT_GT(n, int(std::size(kCases)));
}

TEST_F(ValorAberto, TransactionSeesItsOwnReceipts)
{
    c->StartTransaction();
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                              "VALOR_BRUTO) VALUES (99001, 7001, 50.05)"));
    EXPECT_TRUE(sameValue(open(7001), 100.2));
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                              "VALOR_BRUTO) VALUES (99002, 7001, 0.2)"));
    EXPECT_TRUE(sameValue(open(7001), 100.0));
    c->Rollback();
    EXPECT_TRUE(sameValue(open(7001), 150.25));
}

// A table made again (other column order, other indexes) while the session's
// statement is prepared: the next call reads the new table.
TEST_F(ValorAberto, SchemaChangeIsSeenByTheNextCall)
{
    EXPECT_TRUE(sameValue(open(7002), 649.64));
    c->ExecSQL(QStringLiteral("DROP TABLE TORVA_FIN.RECEBIMENTO_FATURA"));
    c->ExecSQL(QStringLiteral("CREATE TABLE TORVA_FIN.RECEBIMENTO_FATURA (VALOR_BRUTO NUMBER(15,2), "
                              "SEQUENCIAL_RECEBIMENTO_FATURA NUMBER(10) NOT NULL, SEQUENCIAL_TITULO_RECEBER NUMBER(10), "
                              "PRIMARY KEY (SEQUENCIAL_RECEBIMENTO_FATURA))"));
    EXPECT_TRUE(sameValue(open(7002), 699.7));
    c->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                              "VALOR_BRUTO) VALUES (1, 7002, 0.7)"));
    EXPECT_TRUE(sameValue(open(7002), 699.0));
    // Without the index of titles and values (a file made before it existed).
    ASSERT_TRUE(c->TableExists(QStringLiteral("TORVA_FIN.TITULO_RECEBER")));
    c->ExecSQL(QStringLiteral("DROP INDEX TORVA_FIN.IX_TITULO_RECEBER_VALOR"));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(sameValue(open(7002), 699.0));
    EXPECT_TRUE(sameValue(open(7001), 150.25));
    EXPECT_TRUE(sameValue(open(7002), reference(*c, 7002)));
}

// The session's statement ends with the connection; the same connection
// opened again (on the same file) prepares it anew.
TEST(ValorAbertoSession, WorksAfterTheConnectionIsClosedAndOpenedAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    hostdb::createDemoDatabase(path);
    Connection c;
    c.Database = path;
    c.UserName = QString::fromLatin1(hostdb::kDemoUser);
    c.Password = QString::fromLatin1(hostdb::kDemoPassword);
    c.Open();
    const QVariant before = c.ExecSQLScalar(kCall, {1000});
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(sameValue(before, reference(c, 1000)));
    c.Close();
    c.Open();
    EXPECT_TRUE(sameValue(c.ExecSQLScalar(kCall, {1000}), before));
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                             "VALOR_BRUTO) VALUES (99001, 1000, 0.1)"));
    const QVariant after = c.ExecSQLScalar(kCall, {1000});
    EXPECT_TRUE(sameValue(after, reference(c, 1000)));
    EXPECT_DOUBLE_EQ(after.toDouble(), before.toDouble() - 0.1);
    c.Close();
    // Closed, nothing of the session keeps the file open.
    EXPECT_EQ(openHandlesOf(path), 0);
    c.Open();
    EXPECT_GT(openHandlesOf(path), 0);
    EXPECT_TRUE(sameValue(c.ExecSQLScalar(kCall, {1000}), after));
}
