// The Oracle dialect as the system writes it, run on SQLite: each case is an
// Oracle expression or statement and the text of the first value it yields.
#include "DbFixture.h"
#include <QRegularExpression>
#include <cctype>
#include <ostream>

using namespace kel::db;

namespace {

// One row of the table below. Both members point at string literals, which live as long as the
// program, so a Case can be copied freely by googletest. The texts are UTF-8 and are decoded when
// the test runs.
struct Case {
    const char* sql;
    // Compared character by character, so blanks count: TO_CHAR(5, '09') must give " 05", with the
    // sign position kept. Numbers are expected with a decimal comma, as in "12,5".
    const char* expected;
};

// Answers that would be null are wrapped in NVL, so a null shows as a marker text: LPAD to width 0
// is expected as 'nulo'. Several rows pin places where SQLite or binary arithmetic would differ: 7
// / 2 * 2 must be 7 where integer division gives 6, 0.29 * 100 must truncate to 29 although the
// double lies just under it, and 'abc' LIKE 'A%' must fail although SQLite's own LIKE ignores
// ASCII case. Rows that read TORVA_FIN.TITULO depend on the two rows of the fixture, so a change
// there changes these answers.
const Case kCases[] = {
    // Null handling: '' is null.
    {"SELECT NVL(NULL, 'a') FROM DUAL", "a"},
    {"SELECT NVL('', 'b') FROM DUAL", "b"},
    {"SELECT NVL2('x', 1, 2) FROM DUAL", "1"},
    {"SELECT DECODE(NULL, NULL, 'n', 'o') FROM DUAL", "n"},
    {"SELECT DECODE(3, 1, 'a', 2, 'b', 'c') FROM DUAL", "c"},
    {"SELECT DECODE(2, 1, 'a', 2, 'b') FROM DUAL", "b"},
    {"SELECT NVL(DECODE(5, 1, 'a'), '-') FROM DUAL", "-"},
    {"SELECT COALESCE(NULL, '', 'c') FROM DUAL", "c"},
    {"SELECT NVL(NULLIF('a', 'a'), 'n') FROM DUAL", "n"},
    {"SELECT CAST(12 AS VARCHAR2(5)) || 'x' FROM DUAL", "12x"},
    {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
    {"SELECT CONCAT('a', NULL) FROM DUAL", "a"},
    {"SELECT 'V' || 1.5 FROM DUAL", "V1,5"},
    {"SELECT 'N' || (1 + 2) * 2 FROM DUAL", "N6"},
    {"SELECT CASE WHEN 1 = 1 THEN 'y' ELSE 'n' END || '!' FROM DUAL", "y!"},
    {"SELECT 'D' || TO_DATE('15/03/2025', 'DD/MM/YYYY') FROM DUAL", "D15/03/2025"},
    // Texts.
    {"SELECT LPAD('12', 5, '0') FROM DUAL", "00012"},
    {"SELECT LPAD('123456', 3) FROM DUAL", "123"},
    {"SELECT LPAD(7, 3, '0') FROM DUAL", "007"},
    {"SELECT LPAD('ab', 7, 'xyz') FROM DUAL", "xyzxyab"},
    {"SELECT RPAD(-12, 6, '0') FROM DUAL", "-12000"},
    {"SELECT LPAD('ção', 5, '*') FROM DUAL", "**ção"},
    {"SELECT LPAD('ab', 4, 'é') FROM DUAL", "ééab"},
    {"SELECT LPAD('ação', 2) FROM DUAL", "aç"},
    {"SELECT LPAD(1.5, 5, '0') FROM DUAL", "001,5"},
    {"SELECT NVL(LPAD('x', 0), 'nulo') FROM DUAL", "nulo"},
    {"SELECT NVL(TRIM('   '), 'nulo') FROM DUAL", "nulo"},
    {"SELECT TRIM(' ação ') || '|' FROM DUAL", "ação|"},
    {"SELECT RTRIM('12300', '0') FROM DUAL", "123"},
    {"SELECT LTRIM(100200, '1') FROM DUAL", "00200"},
    {"SELECT LTRIM('éea', 'é') FROM DUAL", "ea"},
    {"SELECT 'a' || 12 || 'é' || -3 FROM DUAL", "a12é-3"},
    {"SELECT CONCAT(CONCAT('x', 7), NULL) || 'y' FROM DUAL", "x7y"},
    {"SELECT RPAD('ab', 4) || '|' FROM DUAL", "ab  |"},
    {"SELECT RPAD('ab', 4, '*') FROM DUAL", "ab**"},
    {"SELECT SUBSTR('ABCDEF', 2, 3) FROM DUAL", "BCD"},
    {"SELECT SUBSTR('ABCDEF', 0, 2) FROM DUAL", "AB"},
    {"SELECT SUBSTR('ABCDEF', -2) FROM DUAL", "EF"},
    {"SELECT NVL(SUBSTR('ABC', 5), 'null') FROM DUAL", "null"},
    // plain ASCII texts and integers are cut in place: the same answers as the
    // general road (the texts with an accent)
    {"SELECT SUBSTR('ABCDEF', -2, 1) FROM DUAL", "E"},
    {"SELECT SUBSTR('ÁBCDEF', -2, 1) FROM DUAL", "E"},
    {"SELECT SUBSTR('ABCDEF', 3, 100) FROM DUAL", "CDEF"},
    {"SELECT SUBSTR('ÁBCDEF', 3, 100) FROM DUAL", "CDEF"},
    {"SELECT SUBSTR(-12345, 2, 2) FROM DUAL", "12"},
    {"SELECT NVL(SUBSTR('ABC', -5), 'null') FROM DUAL", "null"},
    {"SELECT NVL(SUBSTR('ABC', 2, 0), 'null') FROM DUAL", "null"},
    {"SELECT SUBSTR('ABC', 1.9, 1.9) FROM DUAL", "A"},
    {"SELECT LENGTH(-1234) FROM DUAL", "5"},
    {"SELECT LENGTH('ação') FROM DUAL", "4"},
    {"SELECT TO_CHAR(-12) || '|' || TO_CHAR(7) FROM DUAL", "-12|7"},
    {"SELECT DECODE('J', 'F', '01', 'J', '02', '03') FROM DUAL", "02"},
    {"SELECT DECODE('JJ', 'J', '01', '03') FROM DUAL", "03"},
    {"SELECT DECODE('é', 'e', 'a', 'é', 'b') FROM DUAL", "b"},
    {"SELECT LPAD(12, 10, '0') FROM DUAL", "0000000012"},
    {"SELECT RPAD('a', 6, 'xy') FROM DUAL", "axyxyx"},
    {"SELECT INSTR('NF12-2', '-') FROM DUAL", "5"},
    {"SELECT INSTR('a-b-c', '-', 1, 2) FROM DUAL", "4"},
    {"SELECT INSTR('a-b-c', '-', -1) FROM DUAL", "4"},
    {"SELECT INSTR('abc', 'x') FROM DUAL", "0"},
    {"SELECT LENGTH('abc') FROM DUAL", "3"},
    {"SELECT NVL(LENGTH(''), -1) FROM DUAL", "-1"},
    {"SELECT UPPER('ção') FROM DUAL", "ÇÃO"},
    {"SELECT LOWER('ABC') FROM DUAL", "abc"},
    {"SELECT '[' || TRIM('  a  ') || ']' FROM DUAL", "[a]"},
    {"SELECT LTRIM('xxa', 'x') FROM DUAL", "a"},
    {"SELECT RTRIM('a  ') || '|' FROM DUAL", "a|"},
    {"SELECT REPLACE('1.234,56', '.', '') FROM DUAL", "1234,56"},
    {"SELECT REPLACE('a-b', '-') FROM DUAL", "ab"},
    {"SELECT TRANSLATE('(11) 98-7', '()- ', '#') FROM DUAL", "#11987"},
    {"SELECT TO_NUMBER(REPLACE(TRANSLATE('AB-0012', TRANSLATE('AB-0012','1234567890',' '),' '),' ','')) FROM DUAL", "12"},
    {"SELECT CHR(65) || ASCII('A') FROM DUAL", "A65"},
    {"SELECT CASE WHEN 'abc' LIKE 'A%' THEN 1 ELSE 0 END FROM DUAL", "0"},
    {"SELECT CASE WHEN 'abc' LIKE 'a_c' THEN 1 ELSE 0 END FROM DUAL", "1"},
    // Numbers: TO_CHAR masks, rounding as decimals.
    {"SELECT TO_CHAR(5, '09') FROM DUAL", " 05"},
    {"SELECT TO_CHAR(-5, '09') FROM DUAL", "-05"},
    {"SELECT TO_CHAR(5, 'FM09') FROM DUAL", "05"},
    {"SELECT '(' || TO_CHAR(3, '09') || ') ' FROM DUAL", "( 03) "},
    {"SELECT TO_CHAR(ROUND(1.5 * 100), 'FM0000000000000') FROM DUAL", "0000000000150"},
    {"SELECT TO_CHAR(-12, 'FM0000000000000') FROM DUAL", "-0000000000012"},
    {"SELECT TO_CHAR(123, '99') FROM DUAL", "###"},
    {"SELECT TO_CHAR(12345678901234, 'FM0000000000000') FROM DUAL", "##############"},
    // masks of zeros only: the sign position, rounding of a fraction, overflow
    {"SELECT '[' || TO_CHAR(150, '0000000000000') || ']' FROM DUAL", "[ 0000000000150]"},
    {"SELECT TO_CHAR(-150, '000000') FROM DUAL", "-000150"},
    {"SELECT TO_CHAR(2.5, '000') FROM DUAL", " 003"},
    {"SELECT TO_CHAR(-2.5, '000') FROM DUAL", "-003"},
    {"SELECT TO_CHAR(0, '0000') FROM DUAL", " 0000"},
    {"SELECT TO_CHAR(12345, '0000') FROM DUAL", "#####"},
    {"SELECT TO_CHAR(-9999, '0000') FROM DUAL", "-9999"},
    {"SELECT TO_CHAR(-0.4, '000') FROM DUAL", " 000"},
    {"SELECT TO_CHAR(999.5, '000') FROM DUAL", "####"},
    {"SELECT TO_CHAR(1e15, '0000000000000000') FROM DUAL", " 1000000000000000"},
    {"SELECT TO_CHAR(TO_DATE('31/12/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS'), 'DDMMYY') FROM DUAL", "311224"},
    {"SELECT TO_CHAR(TO_DATE('01/02/2003', 'DD/MM/YYYY'), 'DDMMYYYY') FROM DUAL", "01022003"},
    {"SELECT TO_CHAR(TO_DATE('01/02/2003', 'DD/MM/YYYY'), 'YYYYMMDD') FROM DUAL", "20030201"},
    {"SELECT TO_CHAR(TO_DATE('09/08/2007', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY') FROM DUAL", "10/08/2007"},
    {"SELECT TO_CHAR(TO_DATE('09/08/2007', 'DD/MM/YYYY'), 'ddmmyy') FROM DUAL", "090807"},
    {"SELECT TRIM(TO_CHAR(3.5, '9990D00')) FROM DUAL", "3,50"},
    {"SELECT TO_CHAR(1234.5, '9990D00') FROM DUAL", " 1234,50"},
    {"SELECT TO_CHAR(0.5, '9990D00') FROM DUAL", "    0,50"},
    {"SELECT TRIM(TO_CHAR(1234567.891, 'L999999999999G999G999G999G999D99')) FROM DUAL", "R$1.234.567,89"},
    {"SELECT TRIM(TO_CHAR(0.5, 'L999G999D99')) FROM DUAL", "R$,50"},
    {"SELECT TO_CHAR(1234.5, 'FM999G990D00') FROM DUAL", "1.234,50"},
    {"SELECT TO_CHAR(2.5, 'FM990D99') FROM DUAL", "2,5"},
    {"SELECT TO_CHAR(-7, 'FM990MI') FROM DUAL", "7-"},
    {"SELECT TO_CHAR(7, 'S00') FROM DUAL", "+07"},
    {"SELECT TO_CHAR(1234.5, '9,999.99') FROM DUAL", " 1,234.50"},
    {"SELECT TO_CHAR(0.5) FROM DUAL", ",5"},
    {"SELECT TO_CHAR(12.5) FROM DUAL", "12,5"},
    {"SELECT TO_NUMBER('12,5') FROM DUAL", "12,5"},
    {"SELECT TO_NUMBER('1.234,56', '9G999D99') FROM DUAL", "1234,56"},
    {"SELECT TO_NUMBER('-3') FROM DUAL", "-3"},
    {"SELECT TRUNC(12.789, 2) FROM DUAL", "12,78"},
    {"SELECT TRUNC(0.29 * 100) FROM DUAL", "29"},
    {"SELECT ROUND(2.675, 2) FROM DUAL", "2,68"},
    {"SELECT ROUND(2.5) FROM DUAL", "3"},
    {"SELECT ROUND(-2.5) FROM DUAL", "-3"},
    {"SELECT TRUNC(-1.5) FROM DUAL", "-1"},
    {"SELECT ROUND(1250, -2) FROM DUAL", "1300"},
    {"SELECT MOD(10, 3) FROM DUAL", "1"},
    {"SELECT MOD(-10, 3) FROM DUAL", "-1"},
    {"SELECT MOD(5, 0) FROM DUAL", "5"},
    {"SELECT GREATEST(1, 5, 3) FROM DUAL", "5"},
    {"SELECT LEAST('b', 'a') FROM DUAL", "a"},
    {"SELECT NVL(GREATEST(1, NULL), -1) FROM DUAL", "-1"},
    {"SELECT ABS(-2) FROM DUAL", "2"},
    {"SELECT CEIL(1.2) FROM DUAL", "2"},
    {"SELECT FLOOR(-1.2) FROM DUAL", "-2"},
    {"SELECT POWER(2, 10) FROM DUAL", "1024"},
    {"SELECT SIGN(-3) FROM DUAL", "-1"},
    // Division is exact, as with Oracle's numbers (never integer division).
    {"SELECT 5 / 2 FROM DUAL", "2,5"},
    {"SELECT 7 / 2 * 2 FROM DUAL", "7"},
    {"SELECT 10 / -4 FROM DUAL", "-2,5"},
    {"SELECT 1 / 3 * 3 FROM DUAL", "1"},
    {"SELECT 2 + 12 / 4 / 2 FROM DUAL", "3,5"},
    {"SELECT 'Q' || COUNT(*) / 4 FROM TORVA_FIN.TITULO", "Q,5"},
    {"SELECT ID / 4 FROM TORVA_FIN.TITULO WHERE ID = 2", "0,5"},
    {"SELECT ROUND(VALOR * 3 / 100, 2) FROM TORVA_FIN.TITULO WHERE ID = 2", "37,04"},
    {"SELECT NVL(1 / NULL, -1) FROM DUAL", "-1"},
    // Dates (server clock 05/02/2025 14:07:09).
    {"SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL", "05/02/2025"},
    {"SELECT TO_CHAR(SYSDATE, 'DDMMYYYYHH24MISS') FROM DUAL", "05022025140709"},
    {"SELECT TO_CHAR(SYSDATE, 'HH:MI') FROM DUAL", "02:07"},
    {"SELECT TO_CHAR(TRUNC(SYSDATE), 'HH24:MI') FROM DUAL", "00:00"},
    {"SELECT TO_CHAR(TRUNC(SYSDATE, 'MM'), 'DD/MM/YYYY') FROM DUAL", "01/02/2025"},
    {"SELECT TO_CHAR(TRUNC(SYSDATE, 'YYYY'), 'DD/MM/YYYY') FROM DUAL", "01/01/2025"},
    {"SELECT TO_CHAR(ROUND(SYSDATE), 'DD/MM/YYYY') FROM DUAL", "06/02/2025"},
    {"SELECT TO_CHAR(LAST_DAY(SYSDATE), 'DD') FROM DUAL", "28"},
    {"SELECT TO_CHAR(NEXT_DAY(SYSDATE, 'SEGUNDA'), 'DD/MM') FROM DUAL", "10/02"},
    {"SELECT TO_CHAR(SYSDATE, 'DD MON YYYY') FROM DUAL", "05 FEV 2025"},
    {"SELECT TO_CHAR(TO_DATE('15/03/2025', 'DD/MM/YYYY'), 'DDMMYY') FROM DUAL", "150325"},
    {"SELECT TO_CHAR(TO_DATE('15/03/2025', 'DD/MM/YYYY') + 1, 'DDMMYY') FROM DUAL", "160325"},
    {"SELECT TO_CHAR(TO_DATE('15/03/2025') + 1, 'DDMMYYYY') FROM DUAL", "16032025"},
    {"SELECT TO_CHAR(TO_DATE('20250315 141516', 'YYYYMMDD HH24MISS'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "15/03/2025 14:15:16"},
    {"SELECT TO_DATE('15/03/2025', 'DD/MM/YYYY') - TO_DATE('05/03/2025', 'DD/MM/YYYY') FROM DUAL", "10"},
    {"SELECT TO_CHAR(DATE '2025-12-31', 'DD/MM/YYYY') FROM DUAL", "31/12/2025"},
    {"SELECT TO_CHAR(VENC, 'YYYYMMDD') FROM TORVA_FIN.TITULO WHERE ID = 1", "20250315"},
    {"SELECT TO_CHAR(T.VENC, 'DDMMYYYY') || TO_CHAR(T.VENC, 'HH24MISS') FROM TORVA_FIN.TITULO T WHERE T.ID = 2", "31012025103000"},
    {"SELECT TO_CHAR(ADD_MONTHS(VENC, 1), 'DD/MM/YYYY') FROM TORVA_FIN.TITULO WHERE ID = 2", "28/02/2025"},
    {"SELECT TO_CHAR(TRUNC(T.VENC), 'DD/MM/YYYY HH24:MI') FROM TORVA_FIN.TITULO T WHERE T.ID = 2", "31/01/2025 00:00"},
    {"SELECT TO_CHAR(NVL(VENC, SYSDATE) + 1, 'DDMMYY') FROM TORVA_FIN.TITULO WHERE ID = 1", "160325"},
    {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE VENC < TRUNC(SYSDATE)", "1"},
    {"SELECT TRUNC(SYSDATE) - TRUNC(VENC) FROM TORVA_FIN.TITULO WHERE ID = 2", "5"},
    {"SELECT TO_CHAR(SYSDATE + 1/24, 'HH24:MI') FROM DUAL", "15:07"},
    {"SELECT TO_CHAR(SYSDATE - 30 / (24 * 60), 'HH24:MI') FROM DUAL", "13:37"},
    // Names, schemas, pseudo columns, comments.
    {"select numero from torva_fin.titulo where id = 2", "ABC"},
    {"SELECT Torva_Fin.Titulo.NUMERO FROM TORVA_FIN.TITULO WHERE ID = 2", "ABC"},
    {"SELECT /*PRG# 7572*/ 'ok' -- a comment\n FROM DUAL", "ok"},
    {"SELECT ':x' FROM DUAL /* :y */", ":x"},
    {"SELECT USER FROM DUAL", "KELMORAN"},
    {"SELECT DUMMY FROM DUAL", "X"},
    {"SELECT (SELECT COUNT(*) FROM TORVA_FIN.TITULO) FROM DUAL", "2"},
    {"SELECT ID FROM TORVA_FIN.TITULO MINUS SELECT 1 FROM DUAL", "2"},
    {"SELECT * FROM (SELECT NUMERO FROM TORVA_FIN.TITULO ORDER BY ID DESC)ORDER BY NUMERO", "ABC"},
    {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE NUMERO IN (SELECT 'ABC' FROM DUAL)", "1"},
    {"SELECT NUMERO FROM TORVA_FIN.TITULO WHERE ID = 1 FOR UPDATE", "NF12-2"},
    {"SELECT COUNT(*) FROM TORVA_FIN.TITULO WHERE ROWNUM = 0", "0"},
    // Window functions number rows and give totals on every row.
    {"SELECT 'L' || ROW_NUMBER() OVER (ORDER BY ID) FROM TORVA_FIN.TITULO ORDER BY ID", "L1"},
    {"SELECT LPAD(ROW_NUMBER() OVER (ORDER BY ID) + 1, 6, '0') FROM TORVA_FIN.TITULO ORDER BY ID", "000002"},
    {"SELECT TO_CHAR(COUNT(*) OVER () + 2, 'FM000000') FROM TORVA_FIN.TITULO", "000004"},
    {"SELECT SUM(VALOR) OVER () || '' FROM TORVA_FIN.TITULO", "1236,06"},
};

// A short, stable name for each case (test listings show it).
void PrintTo(const Case& k, std::ostream* os)
{
    // The name is the statement cut at 70 characters with anything but letters and digits turned
    // into '_': NVL(NULL, 'a') becomes NVL_NULL___a__. Two long statements may print alike;
    // googletest's own index still tells them apart. The function must stay in the namespace of
    // Case, where googletest finds it by argument lookup; otherwise it would print the raw bytes
    // of the two pointers, which can change between runs.
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, and the bytes of an
    // accented letter are negative where char is signed. In the default C locale such a letter
    // gives two underscores, one for each UTF-8 byte.
    for (const char* p = k.sql; *p && name.size() < 70; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    *os << name;
}

// Joins the fixture's connection and helpers with a Case parameter. Googletest builds a new object
// of this class for each Case, so members of the fixture start afresh for each row of the table.
class Translation : public DbFixture, public ::testing::WithParamInterface<Case> {};

} // namespace

// Runs one row of kCases: scalarText executes the statement and its answer is compared with the
// expected text. A refused or failing statement ends in the handler, so it is reported as a
// failure of that row together with its SQL.
TEST_P(Translation, GivesOracleResult)
{
    const Case& k = GetParam();
    try {
        // Both sides are decoded as UTF-8, which matters for the width cases: 'ção' has 3
        // characters but 5 bytes, so LPAD to 5 must add two stars. Read byte by byte it would
        // already be 5 wide and get none.
        EXPECT_EQ(scalarText(QString::fromUtf8(k.sql)), QString::fromUtf8(k.expected)) << k.sql;
    } catch (const DbError& e) {
        ADD_FAILURE() << k.sql << ": " << e.what();
    }
}

// A new row in kCases becomes a test with no other edit. The tests are numbered from zero in table
// order, so a row put in the middle shifts the numbers of those after it, and with them any filter
// that picks a test by number.
INSTANTIATE_TEST_SUITE_P(Oracle, Translation, ::testing::ValuesIn(kCases));

// Constructs outside the supported list fail at prepare and name the construct.
TEST_F(DbFixture, RefusedConstructsNameThemselves)
{
    // Here named is a piece the error message must contain, in the case given: strftime is written
    // in lower case but must be reported as STRFTIME. IFNULL, strftime, SUBSTRING and LIMIT are
    // things SQLite itself would run; they are refused because Oracle has no such forms. ROWNUM <=
    // 5 is refused while ROWNUM = 0 is accepted in kCases, so the refusal depends on the
    // comparison and not on the word alone.
    const struct {
        const char* sql;
        const char* named;
    } refused[] = {
        {"SELECT ID FROM TORVA_FIN.TITULO WHERE ROWNUM <= 5", "ROWNUM"},
        {"SELECT ID FROM TORVA_FIN.TITULO START WITH ID = 1 CONNECT BY PRIOR ID = ID", "CONNECT BY"},
        {"SELECT 1 FROM TORVA_FIN.TITULO A, TORVA.CLAUSULA_IN B WHERE A.ID = B.CHAVE(+)", "(+)"},
        {"MERGE INTO TORVA_FIN.TITULO T USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET OBS = 'x'", "MERGE"},
        {"SELECT TORVA_FIN.PKG_NAO_EXISTE.FUNCAO(1) FROM DUAL", "TORVA_FIN.PKG_NAO_EXISTE.FUNCAO"},
        {"SELECT FUNCAO_INEXISTENTE(1) FROM DUAL", "FUNCAO_INEXISTENTE"},
        {"SELECT IFNULL(OBS, 'x') FROM TORVA_FIN.TITULO", "IFNULL"},
        {"SELECT strftime('%Y', 'now') FROM DUAL", "STRFTIME"},
        {"SELECT SUBSTRING(NUMERO, 1, 2) FROM TORVA_FIN.TITULO", "SUBSTRING"},
        {"SELECT ID FROM TORVA_FIN.TITULO ORDER BY ID LIMIT 1", "LIMIT"},
        {"DECLARE X NUMBER; BEGIN NULL; END;", "DECLARE"},
        {"BEGIN TORVA.PROCEDIMENTO_INEXISTENTE(1); END;", "TORVA.PROCEDIMENTO_INEXISTENTE"},
        {"SELECT TORVA_FIN.SQ_INEXISTENTE.NEXTVAL FROM DUAL", "TORVA_FIN.SQ_INEXISTENTE"},
    };
    for (const auto& r : refused) {
        // A new Query for each statement keeps a failed prepare from leaving state behind for the
        // next one.
        Query q(&c);
        q.setSQL(QString::fromUtf8(r.sql));
        try {
            // The statement is prepared and not run, so an error that came as late as execution
            // would count as accepted. It also means that the MERGE row cannot change the table,
            // whatever the outcome.
            q.Prepare();
            ADD_FAILURE() << "accepted: " << r.sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.named))) << r.sql << " -> " << e.what();
        }
    }
}

// Errors of the engine name the schema objects as the SQL text wrote them.
TEST_F(DbFixture, EngineErrorsNameObjectsByTheirOracleNames)
{
    // The wording is SQLite's, but the object must carry its dotted Oracle name. The second
    // statement collides with the fixture's row of ID 1; the third leaves out ID, which must not
    // be null. The whole phrase is checked, so an error of another kind on the same table does not
    // pass.
    const struct {
        const char* sql;
        const char* named;
    } cases[] = {
        {"SELECT * FROM TORVA_FIN.NAO_EXISTE", "no such table: TORVA_FIN.NAO_EXISTE"},
        {"INSERT INTO TORVA_FIN.TITULO (ID) VALUES (1)", "UNIQUE constraint failed: TORVA_FIN.TITULO.ID"},
        {"INSERT INTO TORVA_FIN.TITULO (VALOR) VALUES (1)", "NOT NULL constraint failed: TORVA_FIN.TITULO.ID"},
    };
    for (const auto& k : cases) {
        try {
            // These errors may come while preparing or while running, and ExecSQL does both, so
            // one call serves the select and the two inserts.
            c.ExecSQL(QString::fromUtf8(k.sql));
            ADD_FAILURE() << "accepted: " << k.sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.named))) << k.sql << " -> " << e.what();
        }
    }
    // Two is the fixture's own row count: a refused insert must leave no row behind.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO")), QStringLiteral("2")) << "nothing written";
}

// SQLite alone answers null for a division by zero, while Oracle raises ORA-01476. The divisor is
// computed from the row, ID - 1 with ID = 1, so the zero is not visible in the text of the
// statement and has to be caught when the row is evaluated.
TEST_F(DbFixture, ZeroDivisorIsAnError)
{
    try {
        scalarText(QStringLiteral("SELECT VALOR / (ID - 1) FROM TORVA_FIN.TITULO WHERE ID = 1"));
        ADD_FAILURE() << "a zero divisor gave a value";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01476"))) << e.what();
    }
}

// Covers two Oracle forms that SQLite's grammar rejects: DELETE with no FROM, and an UPDATE whose
// SET names the column through the table's alias. The counts returned by ExecSQL are checked as
// well as the stored rows, so a statement that runs but touches the wrong rows is noticed.
TEST_F(DbFixture, DeleteWithoutFromAndUpdateWithAlias)
{
    // Values bind by position: 7 goes to :CHAVE and 1.5 to :DADOS, whose name matches no column of
    // the list. The line break inside the column list is part of the case, as statements may span
    // lines.
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"), {7, 1.5});
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )"), {8, QStringLiteral("x")});
    // One of the two rows just inserted goes, the one with key 7, so the count that follows must
    // be 1. The parameter is spelled :Chave here and :CHAVE above.
    EXPECT_EQ(c.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :Chave"), {7}), 1);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN")), QStringLiteral("1"));
    EXPECT_EQ(c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO T SET T.OBS = :o WHERE T.ID = 1"), {QStringLiteral("novo")}), 1);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT OBS FROM TORVA_FIN.TITULO WHERE ID = 1")), QStringLiteral("novo"));
}

// A query with ROWNUM = 0 is a way to ask for the columns of a table without its data. Open must
// still build the field list, and the cursor must stand at the end at once.
TEST_F(DbFixture, RownumZeroGivesColumnsWithoutRows)
{
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT * FROM TORVA_FIN.TITULO WHERE ROWNUM = 0"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Eof());
    // With no row to look at, the types cannot be inferred from values, so they must come from the
    // description of the columns. SQLite has no date type of its own, which makes VENC the telling
    // case.
    EXPECT_EQ(q.FieldByName(QStringLiteral("VENC")).DataType(), FieldType::DateTime);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO")).DataType(), FieldType::String);
}

// Functions written in C++ are registered on the connection under dotted Oracle names and then
// called from SQL. The calls cover a select list, an argument of a built-in function, arithmetic
// and a WHERE clause, and they check what types the arguments arrive with.
TEST_F(DbFixture, HostFunctionsInExpressions)
{
    // The number after the name is the count of arguments the function takes, so a[0] exists
    // whenever the lambda runs. The pattern removes each character that is not a digit: '12.345-6'
    // becomes 123456.
    c.registerFunction(QStringLiteral("TORVA.SO_NUMERO"), 1, [](Connection&, const QVariantList& a) {
        QString s = a[0].toString();
        s.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        return QVariant(s);
    });
    // Registered in lower case and called below in two other spellings, so the lookup must ignore
    // case. With zero arguments it is also called without parentheses, as Oracle allows, and must
    // not be taken for a column.
    c.registerFunction(QStringLiteral("torva.pkg_torva.get_empresa"), 0, [](Connection& cn, const QVariantList&) {
        return cn.sessionValue(QStringLiteral("EMPRESA"));
    });
    // Filled by the lambda through a reference, so that function may be called only while this
    // test's body is running.
    QVariantList seen;
    c.registerFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA"), 2, [&](Connection&, const QVariantList& a) {
        seen = a;
        // In Qt's format MM is the month and mm the minutes; 15/03/2025 gives 150325.
        return QVariant(a[1].toDateTime().toString(QStringLiteral("ddMMyy")));
    });
    // Set after the registration on purpose of order: the lambda reads the session value at each
    // call, so the queries below see 3, and the one that adds 1 gives 4.
    c.setSessionValue(QStringLiteral("EMPRESA"), 3);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT TORVA.SO_NUMERO('12.345-6') FROM DUAL")), QStringLiteral("123456"));
    EXPECT_EQ(scalarText(QStringLiteral("select TORVA.PKG_TORVA.Get_Empresa EMPRESA from dual")), QStringLiteral("3"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT NVL(torva.pkg_torva.get_EMPRESA, 0) + 1 FROM DUAL")), QStringLiteral("4"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA(237, T.VENC) FROM TORVA_FIN.TITULO T WHERE T.ID = 1")),
              QStringLiteral("150325"));
    // Stops the test here if the function did not get its two arguments, since indexing a shorter
    // list on the next lines would be out of range.
    ASSERT_EQ(seen.size(), 2);
    // The literal 237 must arrive as a 64-bit integer and the column VENC as a date and time, not
    // as the text or number SQLite holds it in. The lambda relies on this when it calls
    // toDateTime.
    EXPECT_EQ(seen[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(seen[1].typeId(), QMetaType::QDateTime);
    // In the WHERE clause the function runs on the table's rows: 'NF12-2' is reduced to '122' and
    // matches, while 'ABC' has no digit and leaves nothing to match.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT ID FROM TORVA_FIN.TITULO WHERE TORVA.SO_NUMERO(NUMERO) = '122'")), QStringLiteral("1"));
}

// TRIM(TO_CHAR(ROUND(x), '000...')) runs as one function: it answers what the
// three give one by one (ROUND(x, 0) is not fused), for every kind of value.
TEST_F(DbFixture, FusedCentsChainAnswersAsItsFunctions)
{
    // Each entry is SQL text pasted into the statement, so columns and whole expressions can stand
    // beside literals. They cover halves on both sides of zero, a negative that rounds to zero,
    // numbers held in texts, nulls, and sizes beyond the masks or beyond 64 bits.
    const char* const valores[] = {"0", "150", "-150", "2.5", "-2.5", "-0.4", "999.5", "12345", "1.005 * 100",
                                   "0.1 + 0.2", "VALOR * 100", "'12,5'", "' 7 '", "NULL", "''", "1e15", "-1e15",
                                   "123456789012345678", "1e130",
                                   "TO_DATE('15/03/2025', 'DD/MM/YYYY') - TO_DATE('05/03/2025', 'DD/MM/YYYY')"};
    // The short masks force the overflow answer: 999.5 rounds to 1000, which does not fit '000'
    // and must give ####. The long ones leave room for padding with zeros.
    const char* const mascaras[] = {"'0'", "'000'", "'0000000000000'", "'00000000000000000'"};
    for (const char* v : valores)
        for (const char* m : mascaras) {
            // Builds and runs the statement with a choice of rounding: an empty argument gives
            // ROUND(150), which is fused, and ", 0" gives ROUND(150, 0), which has the same
            // meaning but takes the separate functions.
            auto resposta = [&](const char* arredonda) {
                // The brackets show stray blanks, and they turn a null answer into '[]', because
                // || treats null as empty text. The row of ID 1 supplies VALOR and keeps the
                // answer to one value.
                const QString sql = QStringLiteral("SELECT '[' || TRIM(TO_CHAR(ROUND(%1%2), %3)) || ']' FROM TORVA_FIN.TITULO WHERE ID = 1")
                                        .arg(QLatin1String(v), QLatin1String(arredonda), QLatin1String(m));
                try {
                    return scalarText(sql);
                } catch (const DbError& e) {
                    // An error becomes part of the answer, so the two roads must also fail alike,
                    // with the same message. One failing pair does not stop the rest of the loop.
                    return QStringLiteral("erro: ") + e.message();
                }
            };
            // Only agreement is checked here; the right texts for roundings and overflows are
            // fixed one by one in kCases.
            EXPECT_EQ(resposta(""), resposta(", 0")) << v << " " << m;
        }
}

// TRIM(TO_CHAR(ROUND(x * y), '000...')) runs as one function with the product
// in it: it answers what KEL_CALC and the three give ((x * y) in parentheses is
// not fused), for every kind of value.
TEST_F(DbFixture, FusedCentsOfAProductAnswerAsTheirFunctions)
{
    // The factors include 1.005, whose product with 100 falls a hair under 100.5 in doubles, so a
    // road that rounds the binary product and one that rounds decimals would part there. The
    // largest signed 64-bit integer overflows when multiplied by 3. The text 'x' and the date are
    // no numbers, so the fused function has to treat unsuitable operands as the separate ones do.
    const char* const fatores[] = {"0", "7", "-3", "1.5", "0.1", "2.675", "1.005", "VALOR", "'12,5'", "'x'", "NULL", "''",
                                   "9223372036854775807", "1e15", "1e100", "TO_DATE('15/03/2025', 'DD/MM/YYYY')"};
    const char* const multiplicadores[] = {"100", "-100", "0.01", "3", "VALOR", "1e100"};
    const char* const mascaras[] = {"'0'", "'0000000000000'", "'00000000000000000'"};
    for (const char* x : fatores)
        for (const char* y : multiplicadores)
            for (const char* m : mascaras) {
                // The two arguments are the opening and closing parenthesis. With empty texts the
                // statement holds ROUND(1.5 * 100); with "(" and ")" it holds ROUND((1.5 * 100)),
                // equal in value but kept out of the fusion.
                auto resposta = [&](const char* abre, const char* fecha) {
                    const QString sql = QStringLiteral("SELECT '[' || TRIM(TO_CHAR(ROUND(%1%2 * %3%4), %5)) || ']' FROM TORVA_FIN.TITULO WHERE ID = 1")
                                            .arg(QLatin1String(abre), QLatin1String(x), QLatin1String(y), QLatin1String(fecha), QLatin1String(m));
                    try {
                        return scalarText(sql);
                    } catch (const DbError& e) {
                        return QStringLiteral("erro: ") + e.message();
                    }
                };
                EXPECT_EQ(resposta("", ""), resposta("(", ")")) << x << " * " << y << " " << m;
            }
}

// LPAD(x, GREATEST(k, LENGTH(x)), c) runs as one function reading x once: it
// answers what the three give (k + 0 is not fused), for every kind of value.
TEST_F(DbFixture, FusedPadToLengthAnswersAsItsFunctions)
{
    // Values of different kinds whose length is that of their text form: -5 counts 2 and 'ação'
    // counts 4, though it takes 6 bytes. The long RPAD goes past 4000 characters, a usual limit of
    // Oracle's VARCHAR2.
    const char* const valores[] = {"TO_CHAR(ROUND(ROUND(1.234, 2) * 100))", "'ab'", "'ação'", "-5", "1.5", "123456",
                                   "NULL", "''", "VALOR", "TO_DATE('15/03/2025', 'DD/MM/YYYY')", "RPAD('x', 4100, 'y')"};
    // GREATEST keeps the text from being cut: for 123456 and width 4 the width used is 6, where
    // LPAD to 4 alone would give 1234. The last width does not fit in 32 bits.
    const char* const larguras[] = {"0", "4", "6", "4500", "99999999999"};
    // A filler of two characters may have to be cut: 1.5 is the text 1,5, so width 4 takes just
    // the x of 'xy'. The empty filler is null in Oracle.
    const char* const enchimentos[] = {"'0'", "'*'", "'xy'", "'é'", "''"};
    for (const char* v : valores)
        for (const char* k : larguras)
            for (const char* c : enchimentos) {
                auto resposta = [&](const char* mais) {
                    // The value appears twice, as the text to pad and inside LENGTH, and both
                    // places must hold the same expression for the fusion to apply. The argument
                    // mais puts " + 0" after the width, which leaves its value as it is but breaks
                    // the pattern.
                    const QString sql = QStringLiteral("SELECT '[' || LPAD(%1, GREATEST(%2%3, LENGTH(%1)), %4) || ']' FROM TORVA_FIN.TITULO WHERE ID = 1")
                                            .arg(QLatin1String(v), QLatin1String(k), QLatin1String(mais), QLatin1String(c));
                    try {
                        return scalarText(sql);
                    } catch (const DbError& e) {
                        return QStringLiteral("erro: ") + e.message();
                    }
                };
                EXPECT_EQ(resposta(""), resposta(" + 0")) << v << " " << k << " " << c;
            }
    // a width of another text is no width of x
    EXPECT_EQ(scalarText(QStringLiteral("SELECT LPAD('ab', GREATEST(2, LENGTH('abcde')), '0') FROM DUAL")), QStringLiteral("000ab"));
}

// Two numbers added, subtracted or multiplied take a shorter road than a longer
// chain: both give the same values (integers, decimals, an integer overflow).
TEST_F(DbFixture, TwoTermChainsAnswerAsLongerOnes)
{
    // The large integers sit at the edge of 64 bits: 4611686018427387904 added to itself is one
    // more than 9223372036854775807, so the sum no longer fits. 0.1 and 0.2 are there because
    // their sum in doubles is not exactly 0.3.
    const char* const valores[] = {"0", "7", "-3", "0.1", "0.2", "1.005", "-2.5", "100", "VALOR",
                                   "9223372036854775807", "4611686018427387904", "1e20", "'12,5'"};
    // Both operands run over the whole list, so each pair is tried in both orders, which matters
    // for subtraction, and each value also meets itself.
    for (const char* a : valores)
        for (const char* b : valores)
            for (const char* op : {"+", "-", "*"}) {
                // Appending " + 0" makes a third term without changing the value. It goes after
                // the second operand, so a product is still worked out first: 7 * 100 + 0 is 700.
                auto resposta = [&](const char* mais) {
                    try {
                        // The blanks around the operator are needed: 7 minus -3 must read "7 -
                        // -3", since "--" would start an SQL comment and swallow the rest of the
                        // statement.
                        return scalarText(QStringLiteral("SELECT TO_CHAR(%1 %2 %3%4) FROM TORVA_FIN.TITULO WHERE ID = 1")
                                              .arg(QLatin1String(a), QLatin1String(op), QLatin1String(b), QLatin1String(mais)));
                    } catch (const DbError& e) {
                        return QStringLiteral("erro: ") + e.message();
                    }
                };
                EXPECT_EQ(resposta(""), resposta(" + 0")) << a << " " << op << " " << b;
            }
}
