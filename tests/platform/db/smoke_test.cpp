/*
 * Drives the database layer end to end on an in-memory SQLite database: a table and a sequence are
 * created, one row goes in through named parameters and comes back through a second query. Both
 * queries borrow the same Connection, so it must be open first and the insert must run before the
 * select.
 */
#include "platform/db/Query.h"
#include <gtest/gtest.h>
using namespace kel::db;
TEST(DbSmoke, Select) {
    Connection c; c.Database = ":memory:"; c.Open();
    c.ExecSQL("CREATE TABLE TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA NUMBER(10) NOT NULL, DATA DATE, VALOR NUMBER(15,2), NOME VARCHAR2(40))");
    c.createSequence("TORVA_FIN.SQ_REMESSA");
    Query q(&c);
    q.setSQL("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, DATA, VALOR, NOME) VALUES (TORVA_FIN.SQ_REMESSA.NEXTVAL, :d, :v, :n)");
    q.ParamByName("d").setAsDateTime(QDateTime(QDate(2025,3,15), QTime(14,7,9)));
    // Parameter names ignore case: "V" fills the :v of the statement.
    q.ParamByName("V").setAsFloat(12.5);
    q.ParamByName("n").setAsString("abc");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    Query s(&c);
    s.setSQL("select r.*, TO_CHAR(r.DATA, 'DDMMYYYYHH24MISS') x, 'a' || null || r.nome y, sysdate \"Data\" from torva_fin.remessa r");
    s.Open();
    ASSERT_EQ(s.RecordCount(), 1);
    EXPECT_EQ(s.FieldByName("valor").AsString(), "12,5");
    EXPECT_EQ(s.FieldByName("X").AsString(), "15032025140709");
    EXPECT_EQ(s.FieldByName("Y").AsString(), "aabc");
    EXPECT_EQ(s.FieldByName("DATA").AsDateTime(), QDateTime(QDate(2025,3,15), QTime(14,7,9)));
    EXPECT_EQ(s.FieldByName("Data").DataType(), FieldType::DateTime);
    EXPECT_EQ(s.FieldByName("SEQUENCIAL_REMESSA").AsInteger(), 1);
}
