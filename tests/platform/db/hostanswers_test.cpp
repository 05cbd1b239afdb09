// Answers of the database layer that must be the host database's own: where the
// engine would give another answer without a word, the layer converts as the
// host does or refuses with the host's error.
#include "DbFixture.h"
#include <cstdlib>
#include <limits>
#include <random>
#include <QElapsedTimer>
#include <ctime>
#include <ostream>
#include <string>
#include "platform/text/Format.h"

using namespace kel::db;

namespace {

// One statement the layer must refuse, paired with the text its error must carry. The tests look
// for that text anywhere in the message, so a short prefix such as "ORA-01" accepts a whole range
// of codes.
struct Refusal {
    const char* sql;
    const char* named;   // part of the message
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failing case would be listed as the raw bytes of two pointers instead of its SQL.
void PrintTo(const Refusal& k, std::ostream* os) { *os << k.sql; }

// Joins the seeded database to one Refusal for each run. FailsWhenRun derives from it to get the
// same fixture under another suite name, so each list runs only against its own TEST_P body.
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

// Stops at Prepare and never opens the query, so the error has to come from looking at the
// statement and not from reaching a row with the wrong type. setSQL stands outside the try: a
// throw from there would fail the test instead of passing for the refusal.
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

// The counterpart of the refusals above: these CASE expressions must not be caught by the type
// check. Each statement picks a row so that the chosen branch is known; the first reads ID 2,
// misses the NULL branch and gives 'x'.
TEST_F(DbFixture, CaseWithResultsOfOneTypeRuns)
{
    // Nulls, parameters and columns of unknown type agree with any type.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN ID = 1 THEN NULL ELSE 'x' END FROM TORVA_FIN.TITULO WHERE ID = 2")),
              QStringLiteral("x"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN ID = 1 THEN TO_CHAR(VALOR) ELSE 'x' END FROM TORVA_FIN.TITULO WHERE ID = 1")),
              QStringLiteral("1,5"));
    // VENC and VENC + 1 are both dates, since adding a number to a date gives a date. A check that
    // took the sum for a number would refuse this statement.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN ID = 1 THEN VENC ELSE VENC + 1 END FROM TORVA_FIN.TITULO WHERE ID = 1")),
              QStringLiteral("15/03/2025"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CASE WHEN 'a' = 'a' THEN 1 ELSE ID END FROM TORVA_FIN.TITULO WHERE ID = 2")),
              QStringLiteral("1"));
}

namespace {

// The process runs in the zone of Brasília for the test, where a
// daylight-saving start skipped the local midnight (1985-2018).
class SaoPauloZone : public DbFixture {
protected:
    // The zone is changed before the base fixture is set up, so that whatever the fixture creates
    // already runs under it. tzset makes the C library read TZ again after the change.
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        // An unset TZ and an empty one are different settings, so the flag records which it was.
        // The old value is copied into a string because the setenv below may invalidate the
        // pointer getenv returned.
        m_hadZone = old != nullptr;
        m_oldZone = old ? old : "";
        setenv("TZ", "America/Sao_Paulo", 1);
        tzset();
        DbFixture::SetUp();
    }
    // Puts back the process-wide zone, as later tests in the same process share it. A TZ that was
    // unset is removed again and not set to an empty text, which would select UTC.
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_oldZone;
};

} // namespace

TEST_F(SaoPauloZone, DaylightSavingStartDaysRoundTrip)
{
    // Finds the days by asking Qt instead of listing them. A local midnight that the clock skipped
    // shows either as an invalid QDateTime or as one moved to another time, and both forms are
    // accepted here. The last day tried is 31/12/2018.
    QList<QDate> dias;
    for (QDate d(1985, 1, 1); d < QDate(2019, 1, 1); d = d.addDays(1)) {
        const QDateTime local(d, QTime(0, 0));
        if (!local.isValid() || local.time() != QTime(0, 0))
            dias << d;
    }
    // Guards against an empty success: if the zone did not take effect the list would be short or
    // empty and the loops below would check next to nothing. It also ensures that dias.last()
    // further down has an element to return.
    ASSERT_GE(dias.size(), 30) << "the zone is not in force";
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.DIAS (N NUMBER(6), D DATE, TEXTO VARCHAR2(10))"));
    Query ins(&c);
    ins.setSQL(QStringLiteral("INSERT INTO TORVA.DIAS (N, D, TEXTO) VALUES (:N, :D, :T)"));
    for (int i = 0; i < dias.size(); ++i) {
        ins.ParamByName(QStringLiteral("N")).setAsInteger(i);
        // Odd rows bind the day as a date and even rows as a date and time at midnight, so both
        // ways of binding meet skipped midnights. The read-back below expects the same result from
        // either.
        if (i % 2)
            ins.ParamByName(QStringLiteral("D")).setAsDate(dias[i]);
        else
            ins.ParamByName(QStringLiteral("D")).setAsDateTime(kel::text::MakeDateTime(dias[i]));
        ins.ParamByName(QStringLiteral("T")).setAsString(dias[i].toString(QStringLiteral("dd/MM/yyyy")));
        ins.ExecSQL();
    }
    Query q(&c);
    // Each column takes the day through another path: stored, truncated, formatted, parsed from
    // text and rounded. D + 0.25 is six in the morning, which ROUND must bring back to the same
    // day's midnight. DIFERENCA compares the parsed date with the bound one, so an hour's shift in
    // only one of them shows as a nonzero fraction.
    q.setSQL(QStringLiteral("SELECT N, D, TRUNC(D) AS DIA, TO_CHAR(D, 'DD/MM/YYYY HH24:MI:SS') AS TEXTO_D,"
                            " TO_DATE(TEXTO, 'DD/MM/YYYY') AS LIDA, TO_CHAR(TO_DATE(TEXTO, 'DD/MM/YYYY')) AS TEXTO_LIDA,"
                            " ROUND(D + 0.25) AS ARREDONDADA, TO_DATE(TEXTO, 'DD/MM/YYYY') - D AS DIFERENCA"
                            " FROM TORVA.DIAS ORDER BY N"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), dias.size());
    for (q.First(); !q.Eof(); q.Next()) {
        // N holds the index the row was inserted with, so the expected day comes from the row
        // itself and not from its position in the result.
        const QDate d = dias[q.FieldByName(QStringLiteral("N")).AsInteger()];
        const QString texto = d.toString(QStringLiteral("dd/MM/yyyy"));
        SCOPED_TRACE(texto.toStdString());
        for (const char* coluna : {"D", "DIA", "LIDA", "ARREDONDADA"}) {
            const Field& f = q.FieldByName(QLatin1String(coluna));
            ASSERT_FALSE(f.IsNull()) << coluna;
            EXPECT_EQ(f.AsDateTime().date(), d) << coluna;
            // The time is checked apart from the date because a skipped midnight tends to come
            // back as 01:00 on the right day. The text below would betray it too, as it is
            // expected to hold the date alone.
            EXPECT_EQ(f.AsDateTime().time(), QTime(0, 0)) << coluna;
            EXPECT_EQ(f.AsString(), texto) << coluna;
        }
        EXPECT_EQ(q.FieldByName(QStringLiteral("TEXTO_D")).AsString(), texto + QStringLiteral(" 00:00:00"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("TEXTO_LIDA")).AsString(), texto);
        EXPECT_EQ(q.FieldByName(QStringLiteral("DIFERENCA")).AsFloat(), 0.0);
    }
    // The server clock on such a day.
    now = QDateTime(dias.last(), QTime(12, 0));
    // Noon of the last such day must truncate to 00:00, an hour the local clock never showed that
    // day.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT TO_CHAR(TRUNC(SYSDATE), 'DD/MM/YYYY HH24:MI') FROM DUAL")),
              dias.last().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00"));
    EXPECT_EQ(kel::text::StrToDateTime(dias.last().toString(QStringLiteral("dd/MM/yyyy"))).date(), dias.last());
}

// Arguments beyond what the host takes stop with the host's error instead of
// giving null, garbage or an infinity.
class FailsWhenRun : public Refused {};

// Most arguments here are too large for any integer type, so converting them unchecked would have
// no defined result. ADD_MONTHS by 120000 is different: the count fits an integer, but it is 10000
// years and passes the last year a date can hold, hence another code. The last two rows overflow
// in the arithmetic itself: 1e10 as an exponent of 10, and 1e301 * 1e300, are both beyond a
// double.
INSTANTIATE_TEST_SUITE_P(OutOfRange, FailsWhenRun,
                         ::testing::Values(Refusal{"SELECT LPAD('a', 1e300) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT RPAD('a', -1e300, 'x') FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT SUBSTR('abc', 1e300) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT SUBSTR('abc', 1, 1e300) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT INSTR('abc', 'b', 1, 1e300) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT ROUND(1.5, 1e300) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT TRUNC(1.5, -1e300) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT ADD_MONTHS(SYSDATE, 1e300) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT ADD_MONTHS(SYSDATE, 120000) FROM DUAL", "ORA-01841"},
                                           Refusal{"SELECT CHR(1e300) FROM DUAL", "ORA-01428"},
                                           Refusal{"SELECT CHR(-1) FROM DUAL", "ORA-01428"},
                                           Refusal{"SELECT POWER(10, 1e10) FROM DUAL", "ORA-01426"},
                                           Refusal{"SELECT ABS(-1e300 * 10) * 1e300 + POWER(1e200, 2) FROM DUAL", "ORA-01426"}));

// Unlike the prepare-time refusals, the statement is run for its value, because these errors
// depend on the arguments. A returned value of any kind, null included, reaches ADD_FAILURE.
TEST_P(FailsWhenRun, WithTheHostsError)
{
    const Refusal& k = GetParam();
    try {
        scalarText(QString::fromUtf8(k.sql));
        ADD_FAILURE() << "gave a value: " << k.sql;
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.named))) << k.sql << " -> " << e.what();
    }
}

// Holds the limits from the other side: large but acceptable arguments must not be refused along
// with the absurd ones.
TEST_F(DbFixture, ArgumentsWithinRangeStillWork)
{
    // A length of 5000 is no error: the result is cut at 4000 characters, the limit of a VARCHAR2.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT LENGTH(LPAD('a', 5000, 'x')) FROM DUAL")), QStringLiteral("4000"));
    // Digit counts of 400 and -400 lie beyond what a double can scale by, yet the answers are
    // plain: 1.55 has nothing to round at 400 places and stays, 155 goes to the nearest hundred,
    // 200, and 1e20 rounded at 10 to the 400th is 0.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT ROUND(1.55, 400) || '|' || ROUND(155, -2) || '|' || ROUND(1e20, -400) FROM DUAL")),
              QStringLiteral("1,55|200|0"));
    // January 31 plus one month has no day 31 to land on, so the result is the last day of
    // February, the 28th in 2025.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2025', 'DD/MM/YYYY'), 1)) FROM DUAL")),
              QStringLiteral("28/02/2025"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CHR(65) FROM DUAL")), QStringLiteral("A"));
}

// The quotient of these operands does not fit 64 bits, and on common processors the remainder
// instruction traps on it and ends the process. The pair is tried both bound and written out, as
// the two may reach the arithmetic by different paths.
TEST_F(DbFixture, SmallestIntegerModuloMinusOneIsZero)
{
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT MOD(:a, :b) AS R, MOD(-9223372036854775808, -1) AS L FROM DUAL"));
    q.ParamByName(QStringLiteral("a")).setValue(std::numeric_limits<qint64>::min());
    q.ParamByName(QStringLiteral("b")).setValue(qint64(-1));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("R")).AsString(), QStringLiteral("0"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("L")).AsString(), QStringLiteral("0"));
}

TEST_F(DbFixture, DeepNestingIsAClearError)
{
    // At 20000 levels code that recurses once for each level could exhaust the stack, which no
    // catch can recover from. The depth must therefore be refused while it is still being counted.
    const int n = 20000;
    const QString nvl = QStringLiteral("SELECT ") + QStringLiteral("NVL(").repeated(n) + u'1' + QStringLiteral(", 2)").repeated(n)
                        + QStringLiteral(" FROM DUAL");
    const QString caso = QStringLiteral("SELECT ") + QStringLiteral("CASE WHEN 1 = 1 THEN ").repeated(n) + u'1'
                         + QStringLiteral(" END").repeated(n) + QStringLiteral(" FROM DUAL");
    // Deeper than the embedded engine parses, shallower than the cap.
    const QString medio = QStringLiteral("SELECT ") + QStringLiteral("CASE WHEN 1 = 1 THEN ").repeated(60) + u'1'
                          + QStringLiteral(" END").repeated(60) + QStringLiteral(" FROM DUAL");
    // The three texts must give the same message, although 60 levels are stopped for another
    // reason than 20000. The Query is built inside the try because the refusal may come from
    // setSQL or from Open.
    for (const QString& sql : {nvl, caso, medio}) {
        try {
            Query q(&c);
            q.setSQL(sql);
            q.Open();
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("aninhada demais"))) << e.what();
        }
    }
    // Ten levels are ordinary and must still run. Each NVL has a first argument that is not null,
    // so the 1 passes through all of them.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT ") + QStringLiteral("NVL(").repeated(10) + u'1' + QStringLiteral(", 2)").repeated(10)
                         + QStringLiteral(" FROM DUAL")),
              QStringLiteral("1"));
}

// setSQL must replace both the text and the parameters or neither. The second text has an unclosed
// parenthesis and throws; had the parameters already been swapped, the old text would be left with
// :OUTRO. The final Open gives 'ABC', the NUMERO of ID 2, which shows that the bound value
// survived as well.
TEST_F(DbFixture, FailedTextChangeKeepsTextAndParametersTogether)
{
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT NUMERO FROM TORVA_FIN.TITULO WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).setAsInteger(2);
    EXPECT_THROW(q.setSQL(QStringLiteral("SELECT NUMERO FROM TORVA_FIN.TITULO WHERE (ID = :OUTRO")), DbError);
    EXPECT_EQ(q.sqlText(), QStringLiteral("SELECT NUMERO FROM TORVA_FIN.TITULO WHERE ID = :ID"));
    ASSERT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.Params(0).Name(), QStringLiteral("ID"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("ABC"));
}

// The number goes into the date column as a bare day number, and -5 lies before any date the host
// has. The field must then report null with an empty text, and not a date made up from the number.
TEST_F(DbFixture, DayNumberOutsideTheHostsDatesReadsAsNull)
{
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO SET VENC = -5 WHERE ID = 1"));
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT VENC FROM TORVA_FIN.TITULO WHERE ID = 1"));
    q.Open();
    EXPECT_TRUE(q.Fields(0).IsNull());
    EXPECT_EQ(q.Fields(0).AsString(), QString());
}

// Random token sequences through the translator and the engine: every text
// ends in rows or a DbError, never in a crash (bounded in time).
TEST_F(DbFixture, RandomSqlTextsTranslateOrFailCleanly)
{
    // The pieces are chosen to join into nearly valid SQL. Parentheses are listed twice to come up
    // more often, and function names carry their opening one, so unbalanced texts are frequent.
    // The line comment ends in a newline so that the tokens after it still count.
    static const char* const vocab[] = {
        "SELECT", "FROM", "WHERE", "DUAL", "TORVA_FIN.TITULO", "T", "ID", "VALOR", "VENC", "NUMERO", "T.VALOR", "(", ")",
        "(", ")", ",", "||", "/", "*", "+", "-", "=", "<", "'x'", "''", "'12,5'", "1", "0", "2.5", "1e300", ":P", ":Q",
        "NVL(", "DECODE(", "CASE", "WHEN", "THEN", "ELSE", "END", "TO_CHAR(", "TO_DATE(", "TRUNC(", "ROUND(", "SUBSTR(",
        "LPAD(", "MOD(", "SYSDATE", "NULL", "AND", "OR", "NOT", "IN", "IS", "ORDER", "BY", "GROUP", "OVER", "SUM(",
        "COUNT(*)", "AS", "\"A\"", "-- c\n", "/* c */", ";", "BEGIN", "END;", "SEQ.NEXTVAL", "ROWNUM", "(+)", "DATE",
        "'2025-01-01'", "UNION", "MINUS", "LEFT", "JOIN", "ON", "CAST(", "VARCHAR2(10)", "NUMBER"};
    // The fixed seed makes the sequence of texts the same on each run, so a failure can be
    // repeated. Only how far the loop gets within its second depends on the machine.
    std::mt19937 rng(9);
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (; n < 50000 && t.elapsed() < 1000; ++n) {
        // Two texts in three start with SELECT to get past the first keyword; the others start
        // anywhere. With 0 to 23 tokens added, an empty text is also possible.
        QString sql = rng() % 3 ? QStringLiteral("SELECT ") : QString();
        for (int k = int(rng() % 24); k > 0; --k)
            sql += QString::fromLatin1(vocab[rng() % std::size(vocab)]) + u' ';
        try {
            Query q(&c);
            q.setSQL(sql);
            // Each parameter receives a value so that a text with :P or :Q goes on to the engine
            // instead of stopping at an unbound parameter.
            for (int p = 0; p < q.ParamCount(); ++p)
                q.Params(p).setAsString(QStringLiteral("1"));
            q.Open();
        } catch (const DbError& e) {
            ASSERT_FALSE(e.message().isEmpty());
        }
    }
    // Guards against a run so slow that the time limit ends it before it has tried enough texts to
    // mean anything.
    EXPECT_GT(n, 100);
}

namespace {

// A value written into a column of TORVA.CLAUSULA_IN (CHAVE NUMBER(4),
// NUMERO NUMBER(15,2), DATA DATE, CARACTER VARCHAR2(100)) or of TORVA_FIN.TITULO
// (NUMERO VARCHAR2(20)), as a literal expression and as a bound value.
struct Write {
    const char* column;
    QVariant bound;       // the same value bound as a parameter (invalid: only the expression)
    const char* expr;     // the value as SQL
    // A value starting with "ORA-" is taken by expect() as the beginning of an error message;
    // anything else must match the stored text exactly.
    const char* stored;   // text read back, or the error's code
};

void PrintTo(const Write& w, std::ostream* os) { *os << w.column << " <- " << w.expr; }

// Rounding is decimal, half away from zero, and comes before the check of size. 1.005 must give
// 1,01 although the nearest double lies just below it. CHAVE holds four digits: 9999.4 rounds to
// 9999 and fits, 9999.5 rounds to 10000 and is refused. NUMERO holds 13 digits before the comma,
// so 1e13, with 14, is refused. A text column gets the host's writing of a number, where 0.5 has
// no leading zero.
const Write kWrites[] = {
    {"NUMERO", 10.0 / 3, "10 / 3", "3,33"},
    {"NUMERO", 1.005, "1.005", "1,01"},
    {"NUMERO", -2.675, "-2.675", "-2,68"},
    {"NUMERO", QStringLiteral("12,5"), "'12,5'", "12,5"},
    {"NUMERO", QStringLiteral("abc"), "'abc'", "ORA-01722"},
    {"NUMERO", 1e13, "1e13", "ORA-01438"},
    {"NUMERO", 9999999999999.994, "9999999999999.994", "9999999999999,99"},
    {"CHAVE", 12.5, "12.5", "13"},
    {"CHAVE", -12.5, "-12.5", "-13"},
    {"CHAVE", 9999.4, "9999.4", "9999"},
    {"CHAVE", 9999.5, "9999.5", "ORA-01438"},
    {"CHAVE", QStringLiteral(" 0358 "), "'0358'", "358"},
    {"CARACTER", QString(100, u'x'), "RPAD('x', 100, 'x')", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    {"CARACTER", QString(101, u'x'), "RPAD('x', 101, 'x')", "ORA-12899"},
    {"CARACTER", 12.5, "12.5", "12,5"},
    {"CARACTER", 0.5, "0.5", ",5"},
    {"DATA", QStringLiteral("15/03/2025"), "'15/03/2025'", "15/03/2025"},
    {"DATA", QStringLiteral("15/03/2025 14:07:09"), "'15/03/2025 14:07:09'", "15/03/2025 14:07:09"},
    {"DATA", QStringLiteral("2025-03-15"), "'2025-03-15'", "ORA-018"},
};

// Turns each outcome of a write into one text, the stored value or the error's message, so that
// the same expect() judges success and refusal whichever statement did the writing.
class Writes : public DbFixture, public ::testing::WithParamInterface<Write> {
protected:
    // The stored value's text, or the error.
    QString written(const QString& sql, const QVariantList& values)
    {
        // The table is emptied first so that the value read back can only be the one this call
        // wrote. After a refused write the message is returned and nothing is read.
        c.ExecSQL(QStringLiteral("DELETE FROM TORVA.CLAUSULA_IN"));
        try {
            c.ExecSQL(sql, values);
        } catch (const DbError& e) {
            return e.message();
        }
        return scalarText(QStringLiteral("SELECT %1 FROM TORVA.CLAUSULA_IN").arg(QLatin1String(GetParam().column)));
    }
    void expect(const QString& got)
    {
        const QString want = QString::fromUtf8(GetParam().stored);
        if (want.startsWith(QStringLiteral("ORA-")))
            EXPECT_TRUE(got.startsWith(want)) << got.toStdString();
        else
            EXPECT_EQ(got, want);
    }
};

} // namespace

// A column's type must act alike on every route into it, so one value goes through four statements
// with one expected result. SCOPED_TRACE names the route in a failure, since the message alone
// would not tell them apart.
TEST_P(Writes, TakeTheColumnsDeclaredType)
{
    const Write& w = GetParam();
    const QString col = QLatin1String(w.column), expr = QLatin1String(w.expr);
    {
        SCOPED_TRACE("INSERT ... VALUES (expression)");
        expect(written(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (%1) VALUES (%2)").arg(col, expr), {}));
    }
    {
        SCOPED_TRACE("INSERT ... VALUES (:parameter)");
        expect(written(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (%1) VALUES (:V)").arg(col), {w.bound}));
    }
    {
        // In an INSERT ... SELECT the value arrives as a column of a query and not in a VALUES
        // list, so the target column's type has to be applied to the query's result.
        SCOPED_TRACE("INSERT ... SELECT");
        expect(written(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (%1) SELECT %2 AS V FROM DUAL").arg(col, expr), {}));
    }
    {
        SCOPED_TRACE("UPDATE ... SET");
        c.ExecSQL(QStringLiteral("DELETE FROM TORVA.CLAUSULA_IN"));
        // An UPDATE needs a row to change, so one with a null key is put in first. written()
        // cannot serve here, as its own DELETE would remove that row.
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE) VALUES (NULL)"));
        QString got;
        try {
            // The column is qualified by the table's alias, so its declared type must be found
            // through X and not only from a bare name.
            c.ExecSQL(QStringLiteral("UPDATE TORVA.CLAUSULA_IN X SET X.%1 = :V").arg(col), {w.bound});
            got = scalarText(QStringLiteral("SELECT %1 FROM TORVA.CLAUSULA_IN").arg(col));
        } catch (const DbError& e) {
            got = e.message();
        }
        expect(got);
    }
}

INSTANTIATE_TEST_SUITE_P(Host, Writes, ::testing::ValuesIn(kWrites));

// Arithmetic on amounts gives the host's decimal results.
TEST_F(DbFixture, DecimalArithmeticAsTheHost)
{
    // Each expression goes wrong in plain binary arithmetic. There 0.1 + 0.2 is slightly more than
    // 0.3, 4.35 * 100 slightly less than 435 and 8.2 * 100 slightly less than 820, which TRUNC
    // would turn into 819. A null operand makes the result null even over a zero divisor, so NULL
    // / 0 is no error. The last case leaves the 64-bit integers and must continue as a number
    // instead of wrapping to a negative one.
    const struct {
        const char* expr;
        const char* text;
    } cases[] = {
        {"CASE WHEN 0.1 + 0.2 = 0.3 THEN 'igual' ELSE 'diferente' END", "igual"},
        {"CASE WHEN 0.1 + 0.2 - 0.3 = 0 THEN 'zero' ELSE 'resíduo' END", "zero"},
        {"MOD(4.35 * 100, 1)", "0"},
        {"4.35 * 100", "435"},
        {"1.15 - 1.1", "0,05"},
        {"TRUNC(8.2 * 100)", "820"},
        {"2 * 3 + 4 * 5 - 6 / 3", "24"},
        {"10 / 3", "3,33333333333333"},
        {"10 / 4", "2,5"},
        {"NVL(TO_CHAR(NULL / 0), 'nulo')", "nulo"},
        {"NVL(TO_CHAR(NULL * 3 + 1), 'nulo')", "nulo"},
        {"-1 * -2 - -1", "3"},
        {"9223372036854775807 + 1", "9,22337203685478E18"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(scalarText(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(k.expr))), QString::fromUtf8(k.text)) << k.expr;
}

TEST_F(DbFixture, SumOfAmountsHasNoBinaryResidue)
{
    // The values cancel in decimal: 0.1 + 0.2 - 0.3 is 0, and 1234.56 meets its opposite. Summed
    // as doubles, the first three would leave a tiny residue.
    for (const char* v : {"0.1", "0.2", "-0.3", "1234.56", "-1234.56"})
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (NUMERO) VALUES (%1)").arg(QLatin1String(v)));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT SUM(NUMERO) FROM TORVA.CLAUSULA_IN")), QStringLiteral("0"));
    // The expression is exactly 0.1 in decimal and so finds the first row. Computed in binary it
    // would miss 0.1 by a hair and count nothing.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE NUMERO = 0.3 - 0.1 - 0.2 + 0.1")),
              QStringLiteral("1"));
    Query q(&c);
    // PAR adds each row to the one before it, so values leave the frame as well as enter it, and
    // one that leaves must take nothing else with it. By rows: 0.1; 0.1 + 0.2 = 0.3; 0.2 - 0.3 =
    // -0.1; -0.3 + 1234.56 = 1234.26; and 0 for the last pair.
    q.setSQL(QStringLiteral("SELECT SUM(NUMERO) OVER () AS TOTAL, SUM(NUMERO) OVER (ORDER BY ROWID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS PAR"
                            " FROM TORVA.CLAUSULA_IN ORDER BY ROWID"));
    q.Open();
    QStringList totals, pairs;
    for (; !q.Eof(); q.Next()) {
        totals << q.FieldByName(QStringLiteral("TOTAL")).AsString();
        pairs << q.FieldByName(QStringLiteral("PAR")).AsString();
    }
    EXPECT_EQ(totals, QStringList({"0", "0", "0", "0", "0"}));
    EXPECT_EQ(pairs, QStringList({"0,1", "0,3", "-0,1", "1234,26", "0"}));
    // The sum of no rows is null and not 0; NVL makes the difference visible in the text.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT NVL(TO_CHAR(SUM(NUMERO)), 'nulo') FROM TORVA.CLAUSULA_IN WHERE 1 = 0")),
              QStringLiteral("nulo"));
    // Here the summed column comes from a subquery of literals and has no declared type to lean
    // on.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT SUM(CHAVE) FROM (SELECT 1 AS CHAVE FROM DUAL UNION ALL SELECT 2 FROM DUAL)")),
              QStringLiteral("3"));
}

// AVG divides the exact decimal sum: no binary residue either.
TEST_F(DbFixture, AverageOfAmountsIsTheExactSumDivided)
{
    // Zeros count as values: 10, 0 and 0 give 10 / 3. In the last case the large amounts cancel
    // and leave 0.03 / 3 = 0.01, where a residue left by the cancelling would show.
    const struct {
        QList<const char*> valores;
        const char* media;
    } casos[] = {{{"0.1", "0.2", "-0.3"}, "0"},
                 {{"0.1", "0.1", "0.1"}, "0,1"},
                 {{"0.1", "0.2"}, "0,15"},
                 {{"1", "2"}, "1,5"},
                 {{"1", "2", "3"}, "2"},
                 {{"10", "0", "0"}, "3,33333333333333"},
                 {{"-0.01", "-0.02"}, "-0,015"},
                 {{"1234.56", "-1234.56", "0.03"}, "0,01"}};
    for (const auto& caso : casos) {
        c.ExecSQL(QStringLiteral("DELETE FROM TORVA.CLAUSULA_IN"));
        QStringList lista;
        for (const char* v : caso.valores) {
            c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (NUMERO) VALUES (%1)").arg(QLatin1String(v)));
            lista << QLatin1String(v);
        }
        SCOPED_TRACE(lista.join(u' ').toStdString());
        EXPECT_EQ(scalarText(QStringLiteral("SELECT AVG(NUMERO) FROM TORVA.CLAUSULA_IN")), QString::fromUtf8(caso.media));
        // The window form gives one row for each value, all with the same average, so whichever
        // row is read must agree with the plain aggregate.
        EXPECT_EQ(scalarText(QStringLiteral("SELECT AVG(NUMERO) OVER () FROM TORVA.CLAUSULA_IN")), QString::fromUtf8(caso.media));
    }
    EXPECT_EQ(scalarText(QStringLiteral("SELECT NVL(TO_CHAR(AVG(NUMERO)), 'nulo') FROM TORVA.CLAUSULA_IN WHERE 1 = 0")),
              QStringLiteral("nulo"));
}

// The smallest integer divided by -1 is beyond the integers: a number, never a
// trap of the processor (as its MOD by -1).
TEST_F(DbFixture, SmallestIntegerDividedByMinusOneIsANumber)
{
    // The expected text is taken from the layer's own writing of 2 to the 63rd, so the test checks
    // the value without fixing how many digits are shown.
    const QString esperado = scalarText(QStringLiteral("SELECT 9223372036854775808 FROM DUAL"));
    for (const char* sql : {"SELECT -9223372036854775808 / -1 FROM DUAL", "SELECT :a / :b FROM DUAL",
                            "SELECT (-9223372036854775808 / -1) * 1 FROM DUAL", "SELECT -9223372036854775808 / -1 / 1 FROM DUAL"}) {
        SCOPED_TRACE(sql);
        Query q(&c);
        q.setSQL(QString::fromUtf8(sql));
        // Only the second text has parameters. They are bound as 64-bit integers, so the division
        // receives the same operands as the written literals.
        if (q.ParamCount() > 0) {
            q.ParamByName(QStringLiteral("a")).setValue(std::numeric_limits<qint64>::min());
            q.ParamByName(QStringLiteral("b")).setValue(qint64(-1));
        }
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), esperado);
        // 2 to the 63rd is a power of two and a double holds it exactly, so the comparison loses
        // nothing.
        EXPECT_DOUBLE_EQ(q.Fields(0).AsFloat(), 9223372036854775808.0);
    }
}

// A whole Julian day and its fraction share one double: differences are taken
// on whole milliseconds, so a time of day comes back exactly in seconds.
TEST_F(DbFixture, DateDifferencesAreExactToTheSecond)
{
    // 14:07 is 14 * 3600 + 7 * 60 = 50820 seconds after midnight.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT ROUND((TO_DATE('15/03/2025 14:07','DD/MM/YYYY HH24:MI')"
                                        " - TO_DATE('15/03/2025','DD/MM/YYYY')) * 86400, 6) FROM DUAL")),
              QStringLiteral("50820"));
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT ROUND((TO_DATE(:T, 'DD/MM/YYYY HH24:MI:SS') - TO_DATE('15/03/2025', 'DD/MM/YYYY')) * 86400, 6) FROM DUAL"));
    int misses = 0;
    for (int sample = 0; sample < 203; ++sample) {
        // The step of 425 seconds carries the 203 samples from 00:00:00 to 202 * 425 = 85850,
        // which is 23:50:50, so no second repeats.
        const int seconds = (sample * 425) % 86400;   // spread over the day
        q.Close();
        q.ParamByName(QStringLiteral("T")).setAsString(QStringLiteral("15/03/2025 ") + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss")));
        q.Open();
        // The exact comparison is deliberate: after ROUND the result must be a whole number of
        // seconds. Misses are counted so that a systematic error gives one failure instead of
        // hundreds.
        if (q.Fields(0).AsFloat() != double(seconds))
            ++misses;
    }
    EXPECT_EQ(misses, 0);
}

// Implicit text-to-number conversion reads the session's decimal ",".
TEST_F(DbFixture, TextsInArithmeticAreReadAsTheSessionWritesNumbers)
{
    EXPECT_EQ(scalarText(QStringLiteral("SELECT '12,5' + 1 FROM DUAL")), QStringLiteral("13,5"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT '0358' * 1 FROM DUAL")), QStringLiteral("358"));
    // SQLite on its own reads 'abc' as 0 and would answer 1; the layer has to refuse the text
    // instead.
    try {
        scalarText(QStringLiteral("SELECT 'abc' + 1 FROM DUAL"));
        ADD_FAILURE() << "'abc' + 1 gave a value";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01722"))) << e.what();
    }
}

// Conversions the host makes without being asked, under the session's settings
// (dd/mm/yyyy, decimal ","); TITULO holds 15/03/2025 (ID 1) and 31/01/2025 10:30 (ID 2).
TEST_F(DbFixture, ImplicitConversionsAsTheHost)
{
    // The counts are chosen so that comparing as text gives another answer: as text '31/01/2025'
    // comes after '01/03/2025' and the first case would count both rows, while as dates only 15/03
    // is later. The BETWEEN needs its 23:59:59, because a bare '31/01/2025' means midnight and
    // would leave out the row at 10:30.
    const struct {
        const char* sql;
        const char* text;
    } cases[] = {
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE VENC > '01/03/2025'", "1"},
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE '01/03/2025' >= VENC", "1"},
        {"SELECT ID FROM TORVA_FIN.TITULO WHERE TRUNC(VENC) = '31/01/2025'", "2"},
        {"SELECT ID FROM TORVA_FIN.TITULO WHERE VENC = '31/01/2025 10:30:00'", "2"},
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE VENC BETWEEN '01/01/2025' AND '31/01/2025 23:59:59'", "1"},
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE VENC + 1 > '15/03/2025'", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE '0358' = 358", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE 12.5 = '12,5'", "1"},
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE VALOR < '2'", "1"},
        {"SELECT CAST(12.5 AS VARCHAR2(10)) FROM DUAL", "12,5"},
        {"SELECT CAST(0.5 AS VARCHAR2(10)) || '|' FROM DUAL", ",5|"},
        {"SELECT CAST('12,5' AS NUMBER) + 1 FROM DUAL", "13,5"},
        {"SELECT CAST(12.345 AS NUMBER(5,1)) FROM DUAL", "12,3"},
        {"SELECT CAST(12.35 AS NUMBER(5,1)) FROM DUAL", "12,4"},
        {"SELECT TO_CHAR(CAST('15/03/2025' AS DATE), 'YYYY-MM-DD') FROM DUAL", "2025-03-15"},
        {"SELECT D.DUMMY FROM DUAL D", "X"},
        {"SELECT COUNT(*) FROM DUAL D, TORVA_FIN.TITULO T WHERE T.ID = 1", "1"},
        {"SELECT TRIM(LEADING '0' FROM '000120') FROM DUAL", "120"},
        {"SELECT TRIM(TRAILING '0' FROM '000120') FROM DUAL", "00012"},
        {"SELECT TRIM('0' FROM '000120') FROM DUAL", "12"},
        {"SELECT '[' || TRIM(BOTH FROM '  a  ') || ']' FROM DUAL", "[a]"},
    };
    for (const auto& k : cases) {
        // The catch sits inside the loop so that one refused statement is reported with its SQL
        // and the remaining cases still run.
        try {
            EXPECT_EQ(scalarText(QString::fromUtf8(k.sql)), QString::fromUtf8(k.text)) << k.sql;
        } catch (const DbError& e) {
            ADD_FAILURE() << k.sql << ": " << e.what();
        }
    }
    // An UPDATE's assignment is no comparison: the column's type converts the value.
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO T SET T.NUMERO = 5, T.VENC = '16/03/2025' WHERE T.ID = 1 AND T.NUMERO = 'NF12-2'"));
    // The number 5 was stored in the text column as '5', and the text became a date. The update's
    // WHERE still compared NUMERO as text, or the row would not have been found.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT NUMERO || ' ' || TO_CHAR(VENC) FROM TORVA_FIN.TITULO WHERE ID = 1")),
              QStringLiteral("5 16/03/2025"));
    // Returns the row to 15/03/2025, the date the bound query below looks for.
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO SET VENC = '15/03/2025' WHERE ID = 1"));
    // A date bound as text compares as the date it writes.
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT ID FROM TORVA_FIN.TITULO WHERE VENC = :VENC"));
    q.ParamByName(QStringLiteral("VENC")).setAsString(QStringLiteral("15/03/2025"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST_F(DbFixture, ConversionsThatFailNameTheHostsError)
{
    // A text column compared with a number is converted to a number, so 'NF12-2' stops the query
    // instead of simply not matching. The casts fail on size: 12,5 takes four characters where two
    // are allowed, and 123.45 has three digits before the comma where NUMBER(3,1) leaves room for
    // two.
    const Refusal cases[] = {
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO T WHERE T.NUMERO = 12", "ORA-01722"},
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE NUMERO = 12", "ORA-01722"},
        {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE VENC > '2025-01-01'", "ORA-01"},
        {"SELECT CAST(12.5 AS VARCHAR2(2)) FROM DUAL", "ORA-25137"},
        {"SELECT CAST('abc' AS NUMBER) FROM DUAL", "ORA-01722"},
        {"SELECT CAST(123.45 AS NUMBER(3,1)) FROM DUAL", "ORA-01438"},
        {"SELECT ID FROM TORVA_FIN.TITULO WHERE WHERE", "Construção SQL não suportada"},
    };
    for (const auto& k : cases) {
        try {
            scalarText(QString::fromUtf8(k.sql));
            ADD_FAILURE() << "gave a value: " << k.sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.named))) << k.sql << " -> " << e.what();
            // The engine's own wording must not reach the message, which matters most for the
            // malformed WHERE WHERE, where a parser error is behind the refusal.
            EXPECT_FALSE(e.message().contains(QStringLiteral("syntax error"))) << e.what();
        }
    }
}

// The host sorts nulls as the largest values.
TEST_F(DbFixture, NullsSortLastAscendingAndFirstDescending)
{
    // Adds a null beside the seeded 1.5 (ID 1) and 1234.56 (ID 2), so its place in each order can
    // be seen.
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO (ID, VALOR) VALUES (3, NULL)"));
    // Collects the first column in the order the rows arrive. Nulls are spelled out because
    // AsString would show them as an empty text.
    auto column = [&](const QString& sql) {
        Query q(&c);
        q.setSQL(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << (q.Fields(0).IsNull() ? QStringLiteral("null") : q.Fields(0).AsString());
        return out;
    };
    EXPECT_EQ(column(QStringLiteral("SELECT VALOR FROM TORVA_FIN.TITULO ORDER BY VALOR")), QStringList({"1,5", "1234,56", "null"}));
    EXPECT_EQ(column(QStringLiteral("SELECT VALOR FROM TORVA_FIN.TITULO ORDER BY VALOR DESC")), QStringList({"null", "1234,56", "1,5"}));
    EXPECT_EQ(column(QStringLiteral("SELECT VALOR FROM TORVA_FIN.TITULO ORDER BY VALOR ASC, ID")), QStringList({"1,5", "1234,56", "null"}));
    // An order that states where nulls go must keep that choice over the host's default.
    EXPECT_EQ(column(QStringLiteral("SELECT VALOR FROM TORVA_FIN.TITULO ORDER BY VALOR NULLS FIRST")), QStringList({"null", "1,5", "1234,56"}));
    // The rule must also hold inside a window's ORDER BY. Rows are listed by ID, so the numbers
    // show each row's rank: ascending, the null of ID 3 ranks third; descending, it ranks first
    // and the list reads 3, 2, 1.
    EXPECT_EQ(column(QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY VALOR) FROM TORVA_FIN.TITULO ORDER BY ID")),
              QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(QStringLiteral("SELECT ROW_NUMBER() OVER (PARTITION BY 1 ORDER BY VALOR DESC) FROM TORVA_FIN.TITULO ORDER BY ID")),
              QStringList({"3", "2", "1"}));
}
