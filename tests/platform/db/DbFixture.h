/*
 * Gives database tests an open in-memory connection with known rows and a clock that does not
 * advance. SetUp configures the connection before opening it, then creates and fills the tables.
 * Tests deriving from it use the connection directly or read one value as text.
 */
#pragma once
#include "platform/db/Query.h"
#include <gtest/gtest.h>
#include <memory>

// A private in-memory database with two small tables in two schemas and a
// fixed server clock.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        c.Database = QStringLiteral(":memory:");
        c.UserName = QStringLiteral("kelmoran");
        // The clock reads the member at each call, so a test can move the server time by assigning
        // it.
        c.ServerClock = [this] { return now; };
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.CLAUSULA_IN (CHAVE NUMBER(4), NUMERO NUMBER(15,2), DATA DATE, CARACTER VARCHAR2(100))"));
        c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_FIN.TITULO (ID NUMBER(10) NOT NULL PRIMARY KEY, VALOR NUMBER(15,2), "
                                 "VENC DATE, NUMERO VARCHAR2(20), OBS VARCHAR2(100))"));
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO (ID, VALOR, VENC, NUMERO, OBS) VALUES (:1, :2, :3, :4, :5)"),
                  {1, 1.5, QDateTime(QDate(2025, 3, 15), QTime(0, 0)), QStringLiteral("NF12-2"), QVariant()});
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO (ID, VALOR, VENC, NUMERO, OBS) VALUES (:1, :2, :3, :4, :5)"),
                  {2, 1234.56, QDateTime(QDate(2025, 1, 31), QTime(10, 30, 0)), QStringLiteral("ABC"), QStringLiteral("x")});
    }

    // First column of the first row, as text.
    QString scalarText(const QString& sql)
    {
        kel::db::Query q(&c);
        q.setSQL(sql);
        q.Open();
        // The marker tells a query without rows from one whose first field is empty.
        if (q.IsEmpty())
            return QStringLiteral("<no row>");
        return q.Fields(0).AsString();
    }

    // Declared before the connection so that it outlives it, since the connection's clock reads
    // it.
    QDateTime now = QDateTime(QDate(2025, 2, 5), QTime(14, 7, 9));
    kel::db::Connection c;
};
