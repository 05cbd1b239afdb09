/*
 * Runs Oracle-style SQL through Query and Connection and checks what was stored and what is read
 * back. A text given to setSQL yields the parameters; they take values by name, or a run is handed
 * its own values by position; then Open leaves a cursor whose fields read the current row, and
 * ExecSQL writes or calls registered procedures. The tests share the fixture's connection c, its
 * fixed time now and scalarText for one-value reads. They count on TORVA_FIN.TITULO holding two
 * rows, IDs 1 and 2, and on TORVA.CLAUSULA_IN starting empty. setSQL has to come before any
 * parameter is looked up, and a parameter's kind before the run.
 */
#include "DbFixture.h"
#include <functional>

using namespace kel::db;

TEST_F(DbFixture, ParametersAreFoundOnTokensAndBoundByName)
{
    Query q(&c);
    // Four of the colons here are no parameters: one in a string, one in a quoted name, one in
    // each kind of comment. What remains is :Valor, met again as :VALOR, and :1, hence a count of
    // 2 with the first spelling kept as the name. The lines of the list have to be joined with a
    // line break, or the -- comment of the first would swallow the FROM.
    q.setSQL(QStringList{QStringLiteral("SELECT ':nao' A, \":nem\" B, 1 C -- :comentario"),
                         QStringLiteral("FROM (SELECT 1 \":nem\" FROM DUAL) /* :outro */"),
                         QStringLiteral("WHERE :Valor = :VALOR OR :1 IS NULL")});
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params(0).Name(), QStringLiteral("Valor"));
    EXPECT_EQ(q.Params(1).Name(), QStringLiteral("1"));
    // One value serves both places where the name stands, so the condition reads 3 = 3 OR NULL IS
    // NULL and the single row of DUAL passes.
    q.ParamByName(QStringLiteral("valor")).setAsInteger(3);
    q.ParamByName(QStringLiteral("1")).setAsString(QString());   // empty text binds as null
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral(":nao"));
    // A lookup never makes a parameter: a name seen only in a comment is an error, just like one
    // that is nowhere in the text.
    EXPECT_THROW(q.ParamByName(QStringLiteral("comentario")), DbError);
}

// A few parameters are looked up one by one, many through the index: both
// ways find the same parameter whatever the case or a leading colon.
TEST_F(DbFixture, ParametersAreFoundByNameAmongFewOrMany)
{
    for (int n : {2, 12}) {
        QStringList termos;
        for (int i = 0; i < n; ++i)
            termos << QStringLiteral(":Par%1").arg(i);
        Query q(&c);
        q.setSQL(QStringLiteral("SELECT %1 S FROM DUAL").arg(termos.join(QStringLiteral(" + "))));
        ASSERT_EQ(q.ParamCount(), n);
        // The spelling goes round with i: upper case, lower case, then with the colon. Each
        // parameter gets its own position as value, so the sum is 0 + 1 = 1 for two of them and 66
        // for twelve. Were two names to lead to the same parameter, another would stay unset and
        // the Open below would throw.
        for (int i = 0; i < n; ++i) {
            const QString nome = i % 3 == 0 ? QStringLiteral("PAR%1").arg(i)
                               : i % 3 == 1 ? QStringLiteral("par%1").arg(i)
                                            : QStringLiteral(":Par%1").arg(i);
            Param& p = q.ParamByName(nome);
            // Compares addresses, not values: the lookup hands out the query's own parameter, so
            // what is set through p reaches the run.
            EXPECT_EQ(&p, &q.Params(i)) << n << " " << nome.toStdString();
            p.setAsInteger(i);
        }
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("S")).AsInteger(), n * (n - 1) / 2);
        EXPECT_THROW(q.ParamByName(QString()), DbError);
        // The first number past the end: PAR2 among two, PAR12 among twelve. PAR12 starts like
        // PAR1, which is there, so a match on part of the name would not do.
        EXPECT_THROW(q.ParamByName(QStringLiteral("PAR%1").arg(n)), DbError);
    }
}

TEST_F(DbFixture, ParameterLeftUnsetIsAnErrorNamingIt)
{
    Query q(&c);
    // With only ID set, Open has to refuse the run and say which parameter is missing, not take it
    // for null. Clear makes null a chosen value and the same query then opens; it finds nothing,
    // because NUMERO = NULL is true for no row, not even the one with ID 1.
    q.setSQL(QStringLiteral("SELECT * FROM TORVA_FIN.TITULO WHERE ID = :ID AND NUMERO = :NUMERO_TITULO"));
    q.ParamByName(QStringLiteral("ID")).setAsInteger(1);
    try {
        q.Open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NUMERO_TITULO"))) << e.what();
    }
    q.ParamByName(QStringLiteral("NUMERO_TITULO")).Clear();   // null, but set
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
}

TEST_F(DbFixture, EmptyTextBindsAsNull)
{
    // Values passed along with the text go to :1 and :2 in order. The empty text arrives as NULL,
    // as in Oracle, so it is found with IS NULL and never with = ''.
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (:1, :2)"), {1, QString()});
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CARACTER IS NULL")), QStringLiteral("1"));
}

TEST_F(DbFixture, PreparedOnceExecutedManyTimes)
{
    Query ins(&c);
    ins.setSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA) VALUES (:CHAVE, :N, :D)"));
    ins.Prepare();
    // Stores 0, 1.25, 2.5, 3.75 and 5 with the days 1 to 5 of January. Ordered by NUMERO, the last
    // row read below is that of i = 4: the number 4 * 1.25 shows as "5", without decimals, and the
    // day is 1 + 4 = 5.
    for (int i = 0; i < 5; ++i) {
        ins.ParamByName(QStringLiteral("CHAVE")).setAsInteger(9);
        ins.ParamByName(QStringLiteral("N")).setAsFloat(i * 1.25);
        ins.ParamByName(QStringLiteral("D")).setAsDateTime(QDateTime(QDate(2025, 1, 1 + i), QTime(8, 30, 15)));
        ins.ExecSQL();
        EXPECT_EQ(ins.RowsAffected(), 1);
    }
    // A run leaves the statement prepared; that is what lets the loop set new values and execute
    // again without another Prepare.
    EXPECT_TRUE(ins.Prepared());
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT NUMERO, DATA FROM TORVA.CLAUSULA_IN WHERE CHAVE = :C ORDER BY NUMERO"));
    q.ParamByName(QStringLiteral("C")).setAsInteger(9);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 5);
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("5"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).AsDateTime(), QDateTime(QDate(2025, 1, 5), QTime(8, 30, 15)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).AsString(), QStringLiteral("05/01/2025 08:30:15"));
}

TEST_F(DbFixture, CursorAndLocate)
{
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT ID, NUMERO FROM TORVA_FIN.TITULO ORDER BY ID"));
    q.Open();
    // Open already stands on the first row, and RecNo counts from 1. Bof is true on that row, not
    // before it, so a loop must test Eof to know whether there is anything to read.
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.RecNo(), 1);
    QStringList seen;
    for (q.First(); !q.Eof(); q.Next())
        seen << q.FieldByName(QStringLiteral("numero")).AsString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("NF12-2"), QStringLiteral("ABC")}));
    // The loop left the cursor past the end, yet ABC is found, and from row 2 the search for ID 1
    // goes back to row 1: Locate looks through the whole result, not onward from the current row.
    // A value that is not there gives false and no exception.
    EXPECT_TRUE(q.Locate(QStringLiteral("NUMERO"), QStringLiteral("ABC")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_TRUE(q.Locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_FALSE(q.Locate(QStringLiteral("ID"), 3));
    // The two lookups differ on a name that is not in the result: FieldByName throws, FindField
    // returns a null pointer that the caller has to test.
    EXPECT_THROW(q.FieldByName(QStringLiteral("NAO_HA")), DbError);
    EXPECT_EQ(q.FindField(QStringLiteral("NAO_HA")), nullptr);
}

TEST_F(DbFixture, ResultNamesFollowOracle)
{
    Query q(&c);
    // Written in lower case on purpose. Plain names and aliases come out in upper case and a
    // quoted alias keeps its letters ("Data"). An expression without an alias is named by its own
    // text, in upper case and without spaces, except inside a string: nvl(obs, 'z') becomes
    // NVL(OBS,'z').
    q.setSQL(QStringLiteral("select id, t.numero numero_x, user \"USER\", sysdate \"Data\", nvl(obs, 'z'), 1 + 1 from torva_fin.titulo t"));
    q.Open();
    QStringList names;
    for (const FieldDef& d : q.fieldDefs())
        names << d.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("ID"), QStringLiteral("NUMERO_X"), QStringLiteral("USER"), QStringLiteral("Data"),
                                  QStringLiteral("NVL(OBS,'z')"), QStringLiteral("1+1")}));
}

TEST_F(DbFixture, DeclaredTypesMapToFieldTypes)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_RH.TIPOS (N2 NUMBER(2), N4 NUMBER(4,0), N8 NUMBER(8), N10 NUMBER(10), N NUMBER, "
                             "F NUMBER(15,2), D DATE, V VARCHAR2(30), C CHAR(1), M CLOB, B BLOB)"));
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA_RH.TIPOS VALUES (1, 2, 3, 4, 5.5, 6.25, SYSDATE, 'v', 'c', 'memo', NULL)"));
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT * FROM TORVA_RH.TIPOS"));
    q.Open();
    // The declared precision picks the type of a whole number: 2 digits give Int8, 4 give Int16, 8
    // give Int32. Ten digits can pass 2147483647, the most a 32-bit integer holds, so NUMBER(10)
    // is a Float, as is a NUMBER with decimals or with no precision. Only the text columns carry a
    // size. B is NULL in the row and still a Blob: the type comes from the declaration, not from
    // the value.
    const struct {
        const char* name;
        FieldType type;
        int size;
    } expected[] = {{"N2", FieldType::Int8, 0},     {"N4", FieldType::Int16, 0},     {"N8", FieldType::Int32, 0},
                    {"N10", FieldType::Float, 0},   {"N", FieldType::Float, 0},      {"F", FieldType::Float, 0},
                    {"D", FieldType::DateTime, 0},  {"V", FieldType::String, 30},    {"C", FieldType::String, 1},
                    {"M", FieldType::Memo, 0},      {"B", FieldType::Blob, 0}};
    for (const auto& e : expected) {
        Field& f = q.FieldByName(QString::fromLatin1(e.name));
        EXPECT_EQ(f.DataType(), e.type) << e.name;
        EXPECT_EQ(f.Size(), e.size) << e.name;
    }
    // The variant follows the field type: 8 digits read as an int, 10 as a double. Code that looks
    // at typeId sees the difference even where both columns hold small whole numbers.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N8")).Value().typeId(), QMetaType::Int);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N10")).Value().typeId(), QMetaType::Double);
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsDateTime(), now);
    // Expression columns: dates by the date functions, numbers as floats, texts as strings.
    Query e(&c);
    // None of these columns is a plain table column, so the type has to be worked out from the
    // expression. D and N2 are in the GROUP BY because they stand beside COUNT(*); with one row in
    // the table there is one group, and N2 || 'x' gives "1x".
    e.setSQL(QStringLiteral("SELECT TRUNC(SYSDATE) D1, NVL(D, SYSDATE) D2, ADD_MONTHS(D, 1) D3, COUNT(*) QTD, N2 || 'x' T FROM TORVA_RH.TIPOS GROUP BY D, N2"));
    e.Open();
    EXPECT_EQ(e.FieldByName(QStringLiteral("D1")).DataType(), FieldType::DateTime);
    EXPECT_EQ(e.FieldByName(QStringLiteral("D1")).AsDateTime(), QDateTime(now.date(), QTime(0, 0)));
    EXPECT_EQ(e.FieldByName(QStringLiteral("D2")).DataType(), FieldType::DateTime);
    EXPECT_EQ(e.FieldByName(QStringLiteral("D3")).DataType(), FieldType::DateTime);
    EXPECT_EQ(e.FieldByName(QStringLiteral("QTD")).DataType(), FieldType::Float);
    EXPECT_EQ(e.FieldByName(QStringLiteral("T")).DataType(), FieldType::String);
    EXPECT_EQ(e.FieldByName(QStringLiteral("T")).AsString(), QStringLiteral("1x"));
}

TEST_F(DbFixture, FieldConversions)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_RH.CONV (ID NUMBER(4), F NUMBER(15,4), D DATE, S VARCHAR2(20))"));
    // Each row is there for one kind of reading: decimals and a date at midnight; a whole number,
    // a date with a time, and a text that is no number; nulls throughout; halves to be rounded;
    // and 0.1 + 0.2, which as a double is not exactly 0.3 but has to show as "0,3". The reads
    // below follow this order, one q.Next() per row, so a new row belongs at the end.
    const QVariantList rows[] = {
        {1, 12.5, QDateTime(QDate(2025, 3, 15), QTime(0, 0)), QStringLiteral("12,5")},
        {2, 3.0, QDateTime(QDate(2025, 3, 15), QTime(9, 5, 7)), QStringLiteral("abc")},
        {3, QVariant(), QVariant(), QVariant()},
        {4, 2.5, QVariant(), QStringLiteral("3,5")},
        {5, 0.1 + 0.2, QVariant(), QVariant()},
    };
    for (const auto& r : rows)
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_RH.CONV VALUES (:1, :2, :3, :4)"), r);
    Query q(&c);
    // The name goes into the conversion errors in front of the field, as in qConv.S; the exact
    // messages compared at the end depend on it.
    q.Name = QStringLiteral("qConv");
    q.setSQL(QStringLiteral("SELECT * FROM TORVA_RH.CONV ORDER BY ID"));
    q.Open();
    // Looked up once and read on every row: a Field gives the value of the row the cursor is on,
    // so the same three references follow each Next and First.
    Field& f = q.FieldByName(QStringLiteral("F"));
    Field& d = q.FieldByName(QStringLiteral("D"));
    Field& s = q.FieldByName(QStringLiteral("S"));
    EXPECT_EQ(f.AsString(), QStringLiteral("12,5"));
    EXPECT_EQ(d.AsString(), QStringLiteral("15/03/2025"));
    EXPECT_DOUBLE_EQ(s.AsFloat(), 12.5);
    q.Next();
    EXPECT_EQ(f.AsString(), QStringLiteral("3"));
    EXPECT_EQ(d.AsString(), QStringLiteral("15/03/2025 09:05:07"));
    try {
        s.AsFloat();
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("abc"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("S"))) << e.what();
    }
    q.Next();
    // A null converts without an error: empty text, zero, an invalid date. Only IsNull tells it
    // from a stored 0.
    EXPECT_TRUE(f.IsNull());
    EXPECT_EQ(f.AsString(), QString());
    EXPECT_EQ(f.AsFloat(), 0.0);
    EXPECT_EQ(f.AsInteger(), 0);
    EXPECT_FALSE(d.AsDateTime().isValid());
    EXPECT_EQ(s.AsString(), QString());
    q.Next();
    // 2.5 lies halfway between 2 and 3 and goes to the even 2, where rounding halves up would give
    // 3. On the next line the text "3,5" is first read as a number with a decimal comma and then
    // goes to 4.
    EXPECT_EQ(f.AsInteger(), 2);   // rounds to the nearest, ties to even
    EXPECT_EQ(s.AsInteger(), 4);
    q.Next();
    EXPECT_EQ(f.AsString(), QStringLiteral("0,3"));
    // Each conversion names what the text is not.
    q.First();
    q.Next();
    // The reads are kept as functions so that each runs inside the try of the loop. They all read
    // s on the current row, so the cursor has to be back on the second row, the one holding 'abc',
    // before the loop starts.
    const struct {
        std::function<void()> read;
        const char* says;
    } refused[] = {
        {[&] { s.AsFloat(); }, "'abc' não é um número válido (campo qConv.S)"},
        {[&] { s.AsInteger(); }, "'abc' não é um número inteiro válido (campo qConv.S)"},
        {[&] { s.AsDateTime(); }, "'abc' não é uma data válida (campo qConv.S)"},
    };
    for (const auto& r : refused) {
        try {
            r.read();
            ADD_FAILURE() << "converted: " << r.says;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message().toStdString(), std::string(r.says));
        }
    }
}

TEST_F(DbFixture, BlocksCallProceduresWithInOutParameters)
{
    QVariantList empresa;
    // The procedure writes to locals of this test by reference, so it may be called only while
    // they live. The argument list is copied out to be checked after the block has run.
    c.registerProcedure(QStringLiteral("TORVA.PKG_TORVA.SET_EMPRESA"), [&](Connection& cn, QVariantList& a) {
        empresa = a;
        cn.setSessionValue(QStringLiteral("EMPRESA"), a[0]);
    });
    int nls = 0;
    c.registerProcedure(QStringLiteral("TORVA.SET_NLS_PARAMETERS"), [&](Connection&, QVariantList& a) {
        EXPECT_TRUE(a.isEmpty());
        ++nls;
    });
    c.registerProcedure(QStringLiteral("TORVA_FIN.PKG_TESTE.CALCULA"), [](Connection&, QVariantList& a) {
        // (valor in, data in, resultado in out, texto out)
        ASSERT_EQ(a.size(), 4);
        EXPECT_EQ(a[1].typeId(), QMetaType::QDateTime);
        // The list is the procedure's own view of the arguments: what it assigns to an element is
        // what the block hands back to the parameter standing in that place.
        a[2] = a[2].toDouble() + a[0].toDouble();
        a[3] = a[1].toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    });
    Query q(&c);
    q.setSQL(QStringLiteral("BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;"));
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(3);
    q.ExecSQL();
    ASSERT_EQ(empresa.size(), 1);
    EXPECT_EQ(empresa[0].toDouble(), 3.0);
    // A call without parentheses passes an empty list, which the procedure checks itself; the
    // counter shows that it ran, and ran once.
    c.ExecSQL(QStringLiteral("BEGIN TORVA.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(nls, 1);

    Query b(&c);
    // With v = 1.5 the first argument is 2.5, so r goes from 10 to 12.5, and t gets the fixture's
    // day as text. The assignment comes after the call and sees the new r: 12.5 * 2 = 25. An
    // argument may be an expression, and the names are matched whatever their case, as the
    // procedure was registered in upper case.
    b.setSQL(QStringLiteral("begin\n  torva_fin.pkg_teste.calcula(:v + 1, trunc(sysdate), :r, :t);\n  :dobro := :r * 2;\nend;"));
    b.ParamByName(QStringLiteral("v")).setAsFloat(1.5);
    b.ParamByName(QStringLiteral("r")).setAsFloat(10);
    // r needs both a value and this kind: it is read by the procedure and written back. The two
    // Output parameters below are given no value, and the run does not take them for forgotten
    // ones.
    b.ParamByName(QStringLiteral("r")).ParamKind = ParamType::InputOutput;
    b.ParamByName(QStringLiteral("t")).ParamKind = ParamType::Output;
    b.ParamByName(QStringLiteral("dobro")).ParamKind = ParamType::Output;
    b.ExecSQL();
    EXPECT_DOUBLE_EQ(b.ParamByName(QStringLiteral("r")).AsFloat(), 12.5);
    EXPECT_EQ(b.ParamByName(QStringLiteral("t")).AsString(), QStringLiteral("05/02/2025"));
    EXPECT_DOUBLE_EQ(b.ParamByName(QStringLiteral("dobro")).AsFloat(), 25.0);
    // A failing procedure's error reaches the caller.
    c.registerProcedure(QStringLiteral("TORVA.FALHA"), [](Connection&, QVariantList&) { throw DbError(QStringLiteral("ORA-20001: recusado")); });
    EXPECT_THROW(c.ExecSQL(QStringLiteral("BEGIN TORVA.FALHA; END;")), DbError);
}

TEST_F(DbFixture, ConnectionCloseUnpreparesQueries)
{
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO"));
    q.Prepare();
    // Closing the connection releases the statement that the query had prepared on it. The query
    // itself lives on, but its Open then throws: it does not connect again by itself.
    c.Close();
    EXPECT_FALSE(q.Prepared());
    EXPECT_THROW(q.Open(), DbError);
}

TEST_F(DbFixture, BlobsAndNestedExpressionNames)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4), LOGOTIPO BLOB)"));
    // The length is given because the data holds a zero byte: built from the literal alone, the
    // array would end there and the test would miss whatever is lost after a zero.
    const QByteArray logo("\x89PNG\r\n\x1a\n\0\1\2", 11);
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIS.EMPRESA VALUES (:1, :2)"), {1, logo});
    Query q(&c);
    q.setSQL(QStringList{QStringLiteral("SELECT LOGOTIPO FROM TORVA_FIS.EMPRESA"), QStringLiteral(" WHERE CODIGO_EMPRESA = :c")});
    q.ParamByName(QStringLiteral("c")).setAsInteger(1);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("LOGOTIPO")).DataType(), FieldType::Blob);
    EXPECT_EQ(q.FieldByName(QStringLiteral("LOGOTIPO")).AsBytes(), logo);
    // A search wraps the caller's text: names and types come through SELECT *.
    Query w(&c);
    // The outer SELECT * has no types of its own, so VENCIMENTO has to carry its date type out of
    // the inner TRUNC, and the column without an alias keeps its expression as its name. The
    // parameter is found after the block comment.
    w.setSQL(QStringLiteral("SELECT * FROM (SELECT ID, TRUNC(VENC) VENCIMENTO, UPPER(NUMERO) FROM TORVA_FIN.TITULO)\n/* Clausula WHERE */\nWHERE ID = :v"));
    w.ParamByName(QStringLiteral("v")).setValue(2);
    w.Open();
    ASSERT_EQ(w.RecordCount(), 1);
    EXPECT_EQ(w.FieldByName(QStringLiteral("VENCIMENTO")).DataType(), FieldType::DateTime);
    EXPECT_EQ(w.FieldByName(QStringLiteral("VENCIMENTO")).AsString(), QStringLiteral("31/01/2025"));
    EXPECT_EQ(w.FieldByName(QStringLiteral("UPPER(NUMERO)")).AsString(), QStringLiteral("ABC"));
}

// A blob bound without a copy stays what it was when bound: the caller's
// array changing or going, or the parameter taking another value, stores
// each run's own bytes.
TEST_F(DbFixture, ABlobParameterStoresEachRunsOwnBytes)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_FIS.ARQUIVO (ID NUMBER(4), CONTEUDO BLOB)"));
    Query ins(&c);
    ins.setSQL(QStringLiteral("INSERT INTO TORVA_FIS.ARQUIVO VALUES (:ID, :CONTEUDO)"));
    // After the first run only the ID is set before the second, so rows 1 and 2 must both hold
    // 100000 times 'a'. The fill in between reaches dados alone, since a QByteArray copies on
    // write. The third value is much shorter and the fourth empty, so bytes left over from an
    // earlier run would show.
    QByteArray dados(100000, 'a');
    ins.ParamByName(QStringLiteral("ID")).setAsInteger(1);
    ins.ParamByName(QStringLiteral("CONTEUDO")).setValue(dados);
    ins.ExecSQL();
    dados.fill('b');   // the caller's array changes after the store
    ins.ParamByName(QStringLiteral("ID")).setAsInteger(2);
    ins.ExecSQL();     // the parameter still holds the first bytes
    ins.ParamByName(QStringLiteral("ID")).setAsInteger(3);
    ins.ParamByName(QStringLiteral("CONTEUDO")).setValue(QByteArray("curto"));
    ins.ExecSQL();
    ins.ParamByName(QStringLiteral("ID")).setAsInteger(4);
    ins.ParamByName(QStringLiteral("CONTEUDO")).setValue(QByteArray());
    ins.ExecSQL();
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT ID, CONTEUDO FROM TORVA_FIS.ARQUIVO ORDER BY ID"));
    q.Open();
    // QByteArray() equals any array without bytes, so the last row checks that nothing of "curto"
    // stayed, not whether the column holds NULL or an empty blob.
    const QByteArray esperados[] = {QByteArray(100000, 'a'), QByteArray(100000, 'a'), QByteArray("curto"), QByteArray()};
    for (const QByteArray& e : esperados) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName(QStringLiteral("CONTEUDO")).AsBytes(), e) << q.FieldByName(QStringLiteral("ID")).AsInteger();
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

TEST_F(DbFixture, OracleDdlWithDefaultsIndexesAndViews)
{
    // Only FORM is given by the INSERT below; the user and the time come from the defaults. The
    // time is compared with now, so SYSDATE in a default has to use the same fixed clock as in a
    // query.
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.LOG_TORVA (USUARIO VARCHAR2(30) DEFAULT USER, DATA DATE DEFAULT SYSDATE NOT NULL, "
                             "FORM VARCHAR2(50), CONSTRAINT PK_LOG PRIMARY KEY (DATA, FORM))"));
    c.ExecSQL(QStringLiteral("CREATE INDEX TORVA.IX_LOG_FORM ON TORVA.LOG_TORVA (FORM)"));
    // VENC keeps its date type through the view. Adding 1 to a date means a day, and a date read
    // as a float counts days, hence the difference of 1.0 checked at the end.
    c.ExecSQL(QStringLiteral("CREATE VIEW TORVA_FIN.V_TITULO AS SELECT T.ID, T.VENC, T.VENC + 1 DIA_SEGUINTE FROM TORVA_FIN.TITULO T"));
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.LOG_TORVA (FORM) VALUES ('F_ArquivoRemessa')"));
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT USUARIO, DATA FROM TORVA.LOG_TORVA"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("USUARIO")).AsString(), QStringLiteral("KELMORAN"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).AsDateTime(), now);
    Query v(&c);
    v.setSQL(QStringLiteral("SELECT VENC, DIA_SEGUINTE FROM TORVA_FIN.V_TITULO WHERE ID = 1"));
    v.Open();
    EXPECT_EQ(v.FieldByName(QStringLiteral("VENC")).DataType(), FieldType::DateTime);
    EXPECT_EQ(v.FieldByName(QStringLiteral("VENC")).AsString(), QStringLiteral("15/03/2025"));
    EXPECT_DOUBLE_EQ(v.FieldByName(QStringLiteral("DIA_SEGUINTE")).AsFloat() - v.FieldByName(QStringLiteral("VENC")).AsFloat(), 1.0);
}

// A block is one statement: when a procedure fails, what the block wrote before
// is undone, and only that; sequence values it took are not handed out again.
TEST_F(DbFixture, FailedBlockUndoesItsOwnWritesOnly)
{
    c.createSequence(QStringLiteral("TORVA.SQ_TESTE"));
    c.registerProcedure(QStringLiteral("TORVA.GRAVA"), [](Connection& cn, QVariantList& a) {
        cn.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:1, TORVA.SQ_TESTE.NEXTVAL)"), {a[0]});
    });
    c.registerProcedure(QStringLiteral("TORVA.GRAVA_E_FALHA"), [](Connection& cn, QVariantList& a) {
        cn.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:1, TORVA.SQ_TESTE.NEXTVAL)"), {a[0]});
        throw DbError(QStringLiteral("ORA-20001: recusado"));
    });
    // The first call succeeds and writes its row, the second writes and then throws, so both a
    // finished procedure's row and the failing one's have to go.
    const QString failing = QStringLiteral("BEGIN TORVA.GRAVA(:a); TORVA.GRAVA_E_FALHA(:b); END;");
    auto count = [&] { return scalarText(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN")); };

    EXPECT_THROW(c.ExecSQL(failing, {1, 2}), DbError);
    EXPECT_EQ(count(), QStringLiteral("0"));
    EXPECT_FALSE(c.InTransaction());

    // The same failure inside a transaction of the caller: rows 4 and 5 go, row 3, written by an
    // earlier block, stays, and the transaction is left open for the Commit. Undoing the whole
    // transaction would lose row 3 as well.
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("BEGIN TORVA.GRAVA(:a); END;"), {3});
    EXPECT_THROW(c.ExecSQL(failing, {4, 5}), DbError);
    EXPECT_TRUE(c.InTransaction()) << "the caller's transaction goes on";
    EXPECT_EQ(count(), QStringLiteral("1")) << "the earlier block's row stays";
    c.Commit();
    EXPECT_EQ(scalarText(QStringLiteral("SELECT CHAVE FROM TORVA.CLAUSULA_IN")), QStringLiteral("3"));
    // The first failed block took 1 and 2, the good one 3, the second failed one 4 and 5, so the
    // next is 6. The rows were undone, the sequence was not.
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA.SQ_TESTE")), 6) << "values taken by the failed blocks are not reused";
}

// Texts that repeat from row to row (the parent rows' values of a large
// result) and texts that change read back as stored, and one row's text does
// not leak into the next when the text differs in length or content only.
TEST_F(DbFixture, RepeatedAndChangingTextsReadBackAsStored)
{
    Query q(&c);
    // Each row differs from the one before in one way: B grows from x to xy; A keeps its length
    // and changes its last letter while B turns null; then ã takes more bytes in UTF-8 for the
    // same number of characters, and xy returns after the null; the last row repeats both. N is
    // there to fix the order, which UNION ALL does not promise.
    q.setSQL(QStringLiteral("SELECT X.A, X.B FROM (SELECT 1 N, 'Sao Paulo' A, 'x' B FROM DUAL"
                            " UNION ALL SELECT 2, 'Sao Paulo', 'xy' FROM DUAL"
                            " UNION ALL SELECT 3, 'Sao Paulx', NULL FROM DUAL"
                            " UNION ALL SELECT 4, 'São Paulo', 'xy' FROM DUAL"
                            " UNION ALL SELECT 5, 'São Paulo', 'xy' FROM DUAL) X ORDER BY X.N"));
    q.Open();
    QStringList a, b;
    for (q.First(); !q.Eof(); q.Next()) {
        a << q.FieldByName(QStringLiteral("A")).AsString();
        // AsString gives empty text for a null, so nulls are marked apart; otherwise a null read
        // as empty text would go unseen.
        b << (q.FieldByName(QStringLiteral("B")).IsNull() ? QStringLiteral("<null>") : q.FieldByName(QStringLiteral("B")).AsString());
    }
    EXPECT_EQ(a, QStringList({"Sao Paulo", "Sao Paulo", "Sao Paulx", "São Paulo", "São Paulo"}));
    EXPECT_EQ(b, QStringList({"x", "xy", "<null>", "xy", "xy"}));
}

// A prepared statement run again binds only what changed: every run stores
// its own values, whether a value repeats, changes type, turns null or comes
// back (a typed null is no zero), and after the text is prepared again.
TEST_F(DbFixture, RepeatedRunsStoreEachRunsOwnValues)
{
    const QVariant dia = QDateTime(QDate(2025, 3, 15), QTime(10, 30));
    const QVariant outroDia = QDateTime(QDate(2025, 3, 16), QTime(10, 30));
    // The order of the rows is the test, as each run is set against the one before: the same
    // again, 12 as an integer and then as a double, null and back, "b" to "B", a longer text,
    // "São" cut to "S", a typed null followed by 0.0. The value 0.005 reads as ",01": two
    // decimals, and no zero before the comma.
    struct Linha {
        QVariant numero, data, texto;
        const char* numeroLido;
        const char* dataLida;
        const char* textoLido;
    } linhas[] = {
        {12.5, dia, QStringLiteral("a"), "12,5", "15/03/2025 10:30:00", "a"},
        {12.5, dia, QStringLiteral("a"), "12,5", "15/03/2025 10:30:00", "a"},
        {QVariant(qint64(12)), outroDia, QStringLiteral("b"), "12", "16/03/2025 10:30:00", "b"},
        {12.0, outroDia, QString(), "12", "16/03/2025 10:30:00", "nulo"},
        {QVariant(), QVariant(), QStringLiteral("b"), "nulo", "nulo", "b"},
        {-0.0, dia, QStringLiteral("b"), "0", "15/03/2025 10:30:00", "b"},
        {0.005, dia, QStringLiteral("B"), ",01", "15/03/2025 10:30:00", "B"},
        {0.005, dia, QStringLiteral("Bancos do Sul"), ",01", "15/03/2025 10:30:00", "Bancos do Sul"},
        {7, dia, QStringLiteral("Bancos do Sul"), "7", "15/03/2025 10:30:00", "Bancos do Sul"},
        {7, dia, QStringLiteral("São"), "7", "15/03/2025 10:30:00", "São"},
        {7, dia, QStringLiteral("S"), "7", "15/03/2025 10:30:00", "S"},
        {QVariant(QMetaType::fromType<double>()), dia, QStringLiteral("S"), "nulo", "15/03/2025 10:30:00", "S"},
        {0.0, dia, QStringLiteral("S"), "0", "15/03/2025 10:30:00", "S"},
    };
    Query q(&c);
    const QString insere = QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) VALUES (:C, :N, :D, :T)");
    q.setSQL(insere);
    int chave = 0;
    for (const Linha& l : linhas) {
        // chave still counts the runs done, so this comes before the sixth. That row's text is
        // "b", as in the fifth: what was remembered as bound belongs to the old statement, and
        // skipping the repeated value here would store a null.
        if (chave == 5)
            q.setSQL(insere);   // prepared again
        q.ParamByName(QStringLiteral("C")).setAsInteger(++chave);
        q.ParamByName(QStringLiteral("N")).setValue(l.numero);
        q.ParamByName(QStringLiteral("D")).setValue(l.data);
        q.ParamByName(QStringLiteral("T")).setValue(l.texto);
        q.ExecSQL();
    }
    Query r(&c);
    // TO_CHAR and NVL turn each column into text, down to the second, so a value of the wrong type
    // or a null stored in place of a zero shows as a different text.
    r.setSQL(QStringLiteral("SELECT NVL(TO_CHAR(NUMERO), 'nulo') N, NVL(TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS'), 'nulo') D, "
                            "NVL(CARACTER, 'nulo') T FROM TORVA.CLAUSULA_IN ORDER BY CHAVE"));
    r.Open();
    ASSERT_EQ(r.RecordCount(), int(std::size(linhas)));
    for (const Linha& l : linhas) {
        EXPECT_EQ(r.FieldByName(QStringLiteral("N")).AsString(), QString::fromUtf8(l.numeroLido)) << r.RecNo();
        EXPECT_EQ(r.FieldByName(QStringLiteral("D")).AsString(), QString::fromUtf8(l.dataLida)) << r.RecNo();
        EXPECT_EQ(r.FieldByName(QStringLiteral("T")).AsString(), QString::fromUtf8(l.textoLido)) << r.RecNo();
        r.Next();
    }
}

// A run with values of its own binds only what changed since its last run,
// and mixes with runs through the parameters: each run stores its own values,
// whichever way the run before bound them (and a value the parameters hold
// does not leak into a run with its own, nor the other way round).
TEST_F(DbFixture, RunsWithTheirOwnValuesStoreEachRunsValues)
{
    const QVariant dia = QDateTime(QDate(2025, 3, 15), QTime(10, 30));
    // Differs from dia in the time alone, and diaSeguinte from this one in the date alone, so a
    // comparison that looked at only one half of a date would skip a needed binding.
    const QVariant minutoDepois = QDateTime(QDate(2025, 3, 15), QTime(10, 31));
    const QVariant diaSeguinte = QDateTime(QDate(2025, 3, 16), QTime(10, 31));
    enum Modo { Proprios, Parametros };
    struct Execucao {
        Modo modo;
        QVariant numero, texto, data;
        const char* numeroLido;
        const char* textoLido;
        const char* dataLida;
    } execucoes[] = {
        {Proprios, 12.5, QStringLiteral("a"), dia, "12,5", "a", "15/03/2025 10:30"},
        {Proprios, 12.5, QStringLiteral("a"), dia, "12,5", "a", "15/03/2025 10:30"},
        {Proprios, 12.5, QStringLiteral("a"), minutoDepois, "12,5", "a", "15/03/2025 10:31"},
        {Proprios, 12.5, QStringLiteral("a"), dia, "12,5", "a", "15/03/2025 10:30"},
        {Parametros, 7.25, QStringLiteral("b"), minutoDepois, "7,25", "b", "15/03/2025 10:31"},
        // bound again after the parameters' run
        {Proprios, 12.5, QStringLiteral("a"), dia, "12,5", "a", "15/03/2025 10:30"},
        // the parameters unchanged, bound again
        {Parametros, 7.25, QStringLiteral("b"), minutoDepois, "7,25", "b", "15/03/2025 10:31"},
        {Proprios, QVariant(qint64(12)), QString(), minutoDepois, "12", "nulo", "15/03/2025 10:31"},
        {Proprios, 12.0, QStringLiteral(""), diaSeguinte, "12", "nulo", "16/03/2025 10:31"},
        {Proprios, QVariant(), QStringLiteral("São"), QVariant(), "nulo", "São", "nulo"},
        {Proprios, QVariant(QMetaType::fromType<double>()), QStringLiteral("São"), QVariant(QDateTime()), "nulo", "São", "nulo"},
        {Proprios, -0.0, QStringLiteral("Sã"), diaSeguinte, "0", "Sã", "16/03/2025 10:31"},
        {Proprios, 0.005, QStringLiteral("Sã"), minutoDepois, ",01", "Sã", "15/03/2025 10:31"},
    };
    Query q(&c);
    q.setSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) VALUES (:C, :N, :D, :T)"));
    // The parameters hold values of their own that no run with its own stores.
    q.ParamByName(QStringLiteral("N")).setValue(99.0);
    q.ParamByName(QStringLiteral("T")).setValue(QStringLiteral("dos parâmetros"));
    q.ParamByName(QStringLiteral("D")).setValue(dia);
    int chave = 0;
    for (const Execucao& e : execucoes) {
        // Within the loop this key hides the fixture's connection of the same name; a Query made
        // in here could not be given &c.
        const QVariant c = qint64(++chave);
        if (e.modo == Parametros) {
            q.ParamByName(QStringLiteral("C")).setValue(c);
            q.ParamByName(QStringLiteral("N")).setValue(e.numero);
            q.ParamByName(QStringLiteral("T")).setValue(e.texto);
            q.ParamByName(QStringLiteral("D")).setValue(e.data);
            q.ExecSQL();
        } else {
            // The values go by position, in the order in which the names first appear in the text:
            // C, N, D, T. Execucao lists the text before the date, so the two change places here.
            // Only pointers are passed, and what they point to has to live until the call returns.
            const QVariant* valores[] = {&c, &e.numero, &e.data, &e.texto};
            q.ExecSQL(valores, 4);
        }
        EXPECT_EQ(q.RowsAffected(), 1);
    }
    const QVariant* poucos[] = {&dia};
    // One value for four parameters is refused, not filled up from an earlier run. The row count
    // checked below also shows that nothing was stored by it.
    EXPECT_THROW(q.ExecSQL(poucos, 1), DbError);
    Query r(&c);
    r.setSQL(QStringLiteral("SELECT NVL(TO_CHAR(NUMERO), 'nulo') N, NVL(CARACTER, 'nulo') T, "
                            "NVL(TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI'), 'nulo') D FROM TORVA.CLAUSULA_IN ORDER BY CHAVE"));
    r.Open();
    ASSERT_EQ(r.RecordCount(), int(std::size(execucoes)));
    for (const Execucao& e : execucoes) {
        EXPECT_EQ(r.FieldByName(QStringLiteral("N")).AsString(), QString::fromUtf8(e.numeroLido)) << r.RecNo();
        EXPECT_EQ(r.FieldByName(QStringLiteral("T")).AsString(), QString::fromUtf8(e.textoLido)) << r.RecNo();
        EXPECT_EQ(r.FieldByName(QStringLiteral("D")).AsString(), QString::fromUtf8(e.dataLida)) << r.RecNo();
        r.Next();
    }
}

// A SELECT opened with values of its own finds the rows of each run's values,
// also after a run through the parameters and back.
TEST_F(DbFixture, SelectOpenedWithItsOwnValuesFindsEachRunsRows)
{
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT NUMERO FROM TORVA_FIN.TITULO WHERE ID = :ID AND VALOR > :MINIMO"));
    const QVariant um = qint64(1), dois = qint64(2), zero = 0.0;
    // Eof is tested first, since an empty result has no current row to read; the marker then makes
    // "no row" a value that can be compared.
    const auto numero = [&] { return q.Eof() ? QStringLiteral("<nenhum>") : q.Fields(0).AsString(); };
    const QVariant* primeiro[] = {&um, &zero};
    const QVariant* segundo[] = {&dois, &zero};
    q.Open(primeiro, 2);
    EXPECT_EQ(numero(), QStringLiteral("NF12-2"));
    q.Open(segundo, 2);
    EXPECT_EQ(numero(), QStringLiteral("ABC"));
    q.ParamByName(QStringLiteral("ID")).setValue(um);
    q.ParamByName(QStringLiteral("MINIMO")).setValue(zero);
    q.Open();
    EXPECT_EQ(numero(), QStringLiteral("NF12-2"));
    q.Open(segundo, 2);   // the same values as its own last run: bound again after the parameters'
    EXPECT_EQ(numero(), QStringLiteral("ABC"));
    const QVariant alto = 10000.0;
    // The limit is above the VALOR of title 2, so a row found here could only come from the zero
    // bound by the run before.
    const QVariant* nada[] = {&dois, &alto};
    q.Open(nada, 2);
    EXPECT_EQ(numero(), QStringLiteral("<nenhum>"));
    // The array holds two pointers, but the count passed is what is checked: 1 does not match the
    // two parameters, and the query refuses to open.
    EXPECT_THROW(q.Open(nada, 1), DbError);
}
