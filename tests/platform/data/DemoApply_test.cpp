// A client dataset over a host table of the demo database: the provider's
// statements go through the Oracle names of the schema, inside the caller's
// transaction or in their own.
#include "hostdb/HostDb.h"
#include "platform/data/DataSetProvider.h"
#include "platform/db/Query.h"
#include <gtest/gtest.h>

using namespace kel::data;
using kel::db::Query;

namespace {

// Members are declared in order of dependence: the query takes the connection and the provider the
// query. Destruction runs in reverse, so the dataset goes before the provider it points to.
struct PendingInstructions : ::testing::Test {
    std::unique_ptr<kel::db::Connection> conn = hostdb::openDemoInMemory();
    Query query{conn.get()};
    DataSetProvider provider{&query};
    ClientDataSet cds;

    void SetUp() override
    {
        query.setSQL("SELECT I.SEQUENCIAL_INSTRUCAO_RECEBER, I.CODIGO_INSTRUCAO_COBRANCA, I.SEQUENCIAL_TITULO_RECEBER, "
                     "I.DATA, I.USUARIO, I.COMPLEMENTO FROM TORVA_FIN.INSTRUCAO_TITULO I "
                     "WHERE I.SEQUENCIAL_REMESSA IS NULL ORDER BY I.SEQUENCIAL_INSTRUCAO_RECEBER");
        // Rows are matched by key alone, so a change by another user to some other field does not
        // stop an update.
        provider.updateMode = upWhereKeyOnly;
        cds.setProvider(&provider);
        cds.Open();
        SetFlagKey(cds, {"SEQUENCIAL_INSTRUCAO_RECEBER"});
    }

    // Runs on the dataset's own connection, so it also sees what an open transaction has written
    // but not committed.
    QVariant server(const QString& sql, const QVariantList& values = {}) { return conn->ExecSQLScalar(sql, values); }
    int count() { return server("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO").toInt(); }

    // One insert, one update of a single field, one delete by key.
    qint64 makeChanges()
    {
        // The key is drawn before any transaction of the caller starts, and is returned so that
        // tests can look for the inserted row.
        const qint64 key = conn->nextVal("TORVA_FIN.SQ_INSTRUCAO_TITULO");
        cds.Append();
        cds.FieldByName("SEQUENCIAL_INSTRUCAO_RECEBER").setValue(key);
        cds.FieldByName("CODIGO_INSTRUCAO_COBRANCA").setValue(2);
        cds.FieldByName("SEQUENCIAL_TITULO_RECEBER").setValue(1000);
        cds.FieldByName("DATA").setValue(QDateTime(QDate(2027, 1, 5), QTime(9, 30)));
        cds.Post();
        // EXPECT is needed because the ASSERT macros return without a value, which does not
        // compile in a function returning qint64.
        EXPECT_TRUE(cds.Locate("SEQUENCIAL_TITULO_RECEBER", 1001));
        cds.Edit();
        cds.FieldByName("COMPLEMENTO").setValue("Prorrogar");
        cds.Post();
        EXPECT_TRUE(cds.Locate("SEQUENCIAL_TITULO_RECEBER", 1002));
        // Up to here the insert, update and delete are only pending in the client; the table
        // changes at ApplyUpdates.
        cds.Delete();
        return key;
    }
};

TEST_F(PendingInstructions, ApplyInTheCallersTransactionThenRollbackLeavesTheDatabaseAsItWas)
{
    ASSERT_EQ(cds.RecordCount(), 5);
    const qint64 key = makeChanges();
    conn->StartTransaction();
    // The argument is the number of errors tolerated and the result the number met.
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    // Five rows plus one insert less one delete is five again, so the count alone proves little;
    // the checks by title and key tell the states apart.
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(server("SELECT COMPLEMENTO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001").toString(), "Prorrogar");
    conn->Rollback();
    EXPECT_EQ(count(), 5);
    EXPECT_TRUE(server("SELECT COMPLEMENTO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001").isNull());
    EXPECT_EQ(server("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1002").toInt(), 1);
    EXPECT_EQ(server("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :1", {key}).toInt(), 0);
}

TEST_F(PendingInstructions, ApplyOnItsOwnWritesInsertUpdateOfTheChangedFieldAndDeleteByKey)
{
    const qint64 key = makeChanges();
    // Someone else's change on a field this client did not touch.
    conn->ExecSQL("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET USUARIO = 'OUTRO' WHERE SEQUENCIAL_TITULO_RECEBER = 1001");
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    // No transaction was started here, so ApplyUpdates has to open and finish its own.
    EXPECT_FALSE(conn->InTransaction());
    // A successful apply empties the change log, so a second one would not send the same rows
    // again.
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(count(), 5);
    Query row(conn.get());
    row.setSQL("SELECT CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :K");
    row.ParamByName("K").setAsInteger(key);
    row.Open();
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.FieldByName("CODIGO_INSTRUCAO_COBRANCA").AsInteger(), 2);
    EXPECT_EQ(row.FieldByName("DATA").AsString(), "05/01/2027 09:30:00");
    // makeChanges never sets USUARIO, so the inserted row holds null there.
    EXPECT_TRUE(row.FieldByName("USUARIO").IsNull());
    // Both values are read as one string. Had the update written each column, the client's older
    // USUARIO would have replaced OUTRO.
    EXPECT_EQ(server("SELECT USUARIO || '/' || COMPLEMENTO FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001").toString(),
              "OUTRO/Prorrogar")
        << "only the changed field is written";
    EXPECT_EQ(server("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1002").toInt(), 0);
}

} // namespace
