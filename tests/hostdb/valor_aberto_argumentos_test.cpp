// The open value called from SQL reads its argument from the engine itself:
// for every kind of argument it must answer as the package's function does
// when the layer hands it the argument as a Qt value (the same null, the same
// number of the same type, bit for bit, or the same error).
#include "hostdb/HostDb.h"
#include "platform/db/DbError.h"
#include "platform/db/DbInternal.h"
#include <gtest/gtest.h>
#include <cstring>
#include <sqlite3.h>

using kel::db::Connection;

namespace {

const QString kName = QStringLiteral("TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO");
// The package's own function, registered again under a name of this test:
// the engine calls it through the layer's interface of Qt values.
const QString kQtForm = QStringLiteral("TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO_QT");

// A call's outcome: the value as the engine holds it, or the error's text
// with the function's name taken out.
struct Outcome {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QString error;

    bool operator==(const Outcome& o) const
    {
        return type == o.type && integer == o.integer && std::memcmp(&real, &o.real, sizeof real) == 0 && error == o.error;
    }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    if (!o.error.isEmpty())
        return os << "error " << o.error.toStdString();
    return os << "type " << o.type << " " << o.integer << " " << QString::number(o.real, 'g', 17).toStdString();
}

// Runs the call on the engine, the statement as the layer translates it.
Outcome run(Connection& c, const QString& function, const QString& argument)
{
    const QString sql = QStringLiteral("SELECT %1(%2) V FROM DUAL").arg(function, argument);
    const QByteArray engine = kel::db::detail::translate(c, sql).sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    Outcome o;
    if (sqlite3_prepare_v2(c.handle(), engine.constData(), int(engine.size()), &st, nullptr) != SQLITE_OK) {
        o.error = QStringLiteral("prepare: ") + QString::fromUtf8(sqlite3_errmsg(c.handle()));
        sqlite3_finalize(st);
        return o;
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        o.type = sqlite3_column_type(st, 0);
        o.integer = sqlite3_column_int64(st, 0);
        o.real = o.type == SQLITE_FLOAT ? sqlite3_column_double(st, 0) : 0;
    } else {
        o.error = QString::fromUtf8(sqlite3_errmsg(c.handle())).replace(function, QStringLiteral("F"));
        if (o.error.isEmpty())
            o.error = QStringLiteral("code %1").arg(rc);
    }
    sqlite3_finalize(st);
    return o;
}

void raw(Connection& c, const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(c.handle(), sql, nullptr, nullptr, &err);
    ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
    sqlite3_free(err);
}

} // namespace

TEST(ValorAbertoArguments, EveryKindOfArgumentGivesTheAnswerOfTheQtForm)
{
    auto c = hostdb::openDemoInMemory();
    const auto qt = c->impl().functions.value(kName);
    ASSERT_TRUE(qt && qt->fn);
    c->registerFunction(kQtForm, 1, qt->fn);
    raw(*c, "INSERT INTO TORVA_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (7001, 150.25)");
    raw(*c, "INSERT INTO TORVA_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (7002, '12,5')");
    raw(*c, "INSERT INTO TORVA_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (-3, 40)");
    raw(*c, "INSERT INTO TORVA_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (0, 7)");
    raw(*c, "INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) "
            "VALUES (99001, 7001, 0.1)");
    // A title whose open value is beyond the host's numbers: its receipt
    // comes first (the settlement's check on a receipt of an existing title
    // asks the open value, and would fail the insert).
    raw(*c, "INSERT INTO TORVA_FIN__RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) "
            "VALUES (99002, 70, -1e300)");
    raw(*c, "INSERT INTO TORVA_FIN__TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (70, 1e300)");
    const char* const arguments[] = {
        // null, and what the package reads as null
        "NULL", "''",
        // integers: titles, unknown keys, the extremes
        "7001", "7002", "1000", "-3", "0", "70", "424242", "-9223372036854775808", "9223372036854775807",
        // reals: whole, rounded either way, beyond the integers
        "7001.0", "7001.4", "7000.5", "-2.5", "-0.0", "1e300", "9.3e18",
        // texts: digits, spaces, a decimal comma, signs, no number
        "'7001'", "' 7001 '", "'7001,4'", "'7000.5'", "'+7001'", "'abc'", "' '", "'1e400'",
        // dates and bytes
        "DATE '2025-02-05'", "SYSDATE", "TRUNC(SYSDATE)", "X'37303031'", "X''",
        // an expression and another function's value
        "7000 + 1", "NVL(NULL, 7001)", "TO_NUMBER('7001')", "SUBSTR('x7001', 2)",
    };
    int answered = 0;
    for (const char* a : arguments) {
        const QString argument = QString::fromLatin1(a);
        SCOPED_TRACE(a);
        const Outcome native = run(*c, kName, argument);
        EXPECT_EQ(native, run(*c, kQtForm, argument));
        answered += native.error.isEmpty() && native.type == SQLITE_FLOAT;
    }
    // (the sweep reaches titles that exist, not only nulls and errors)
    EXPECT_GE(answered, 8);
}

// An error of the package's statement, met inside another statement's step,
// ends that statement with the package's error as the Qt form gives it.
TEST(ValorAbertoArguments, AnErrorOfThePackageIsTheErrorOfTheQtForm)
{
    auto c = hostdb::openDemoInMemory();
    const auto qt = c->impl().functions.value(kName);
    ASSERT_TRUE(qt && qt->fn);
    c->registerFunction(kQtForm, 1, qt->fn);
    // Without the receipts' table the package's own statement cannot be prepared.
    raw(*c, "DROP TABLE TORVA_FIN__RECEBIMENTO_FATURA");
    for (const char* a : {"1000", "'1000'", "NULL"}) {
        SCOPED_TRACE(a);
        const Outcome native = run(*c, kName, QString::fromLatin1(a));
        EXPECT_EQ(native, run(*c, kQtForm, QString::fromLatin1(a)));
        EXPECT_EQ(native.error.isEmpty(), QByteArray(a) == "NULL") << native;
    }
    // The layer's statement raises it too, with the function's name.
    try {
        c->ExecSQLScalar(QStringLiteral("SELECT %1(1000) FROM DUAL").arg(kName));
        ADD_FAILURE() << "no error";
    } catch (const kel::db::DbError& e) {
        EXPECT_TRUE(e.message().contains(kName)) << e.message().toStdString();
    }
}
