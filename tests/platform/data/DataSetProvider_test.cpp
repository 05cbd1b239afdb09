/*
 * Runs the path from a SQL query through a DataSetProvider into a ClientDataSet and back to the
 * table, on an in-memory SQLite database. The Chain fixture opens the client dataset from the
 * query; tests then edit it, change the table behind its back over the same connection and call
 * ApplyUpdates. Checks compare the client's record, its pending changes and the row read straight
 * from the table. ApplyUpdates returns the number of errors met, resolved ones included, and its
 * argument says how many to tolerate, with -1 for no limit. Later tests cover command text,
 * fetching in packets and a DataSetTableModel over the same dataset.
 */
#include "hostdb/HostDb.h"
#include "platform/data/DataSetProvider.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

// Lets gtest print a QString as text. It is inline so that the same definition can stand in
// several sources linked into one program.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kel::data;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// A client list as a list window holds it: query -> provider -> client dataset,
// key-only updates on the table CLIENTE_TESTE, on a fresh in-memory database.
struct Chain : ::testing::Test {
    // Declared first because members are destroyed in reverse order: cds points to the provider,
    // the provider to the query and the query to this connection, and each of them has to go
    // before what it points to.
    std::unique_ptr<Connection> conn = hostdb::openEmptyInMemory();
    Query query{conn.get()};
    DataSetProvider provider{&query};
    ClientDataSet cds;

    // Also called from inside a test, after a new connection is in place. On the old one CREATE
    // TABLE would fail, as the table is already there.
    void SetUp() override
    {
        conn->ExecSQL("CREATE TABLE CLIENTE_TESTE (ID NUMBER(9,0) NOT NULL PRIMARY KEY, NOME VARCHAR2(40) NOT NULL, "
                      "CIDADE VARCHAR2(30), VALOR NUMBER(15,2), VENCIMENTO DATE)");
        conn->ExecSQL("INSERT INTO CLIENTE_TESTE (ID, NOME, CIDADE, VALOR, VENCIMENTO) VALUES (1, 'Ana', 'Recife', 10.5, NULL)");
        conn->ExecSQL("INSERT INTO CLIENTE_TESTE (ID, NOME, CIDADE, VALOR, VENCIMENTO) VALUES (2, 'Bruno', 'Natal', 20, NULL)");
        conn->ExecSQL("INSERT INTO CLIENTE_TESTE (ID, NOME, CIDADE, VALOR, VENCIMENTO) VALUES (3, 'Carla', NULL, NULL, NULL)");
        query.setSQL("SELECT c.ID, c.NOME, c.CIDADE, c.VALOR, c.VENCIMENTO FROM CLIENTE_TESTE c ORDER BY c.ID");
        // Updates and deletes find their row by the key field alone, so a change made elsewhere to
        // the same row is not a conflict unless a test picks another mode.
        provider.updateMode = upWhereKeyOnly;
        cds.Name = "Main_CDS";
        cds.setProvider(&provider);
        cds.Open();
        // The fields come from the query on Open, so the key is marked after it. Key-only updates
        // cannot name a row without this mark.
        SetFlagKey(cds, {"ID"});
    }

    // Someone else's change, straight on the table.
    void serverSet(int id, const QString& column, const QVariant& value)
    {
        // A column name cannot be a bound parameter, so it goes into the text of the statement,
        // while the value and the ID are bound.
        conn->ExecSQL(QString("UPDATE CLIENTE_TESTE SET %1 = :1 WHERE ID = :2").arg(column), {value, id});
    }
    QVariant serverValue(int id, const QString& column)
    {
        // A row that does not exist reads as null, just like a null column. serverCount() tells
        // the two apart.
        return conn->ExecSQLScalar(QString("SELECT %1 FROM CLIENTE_TESTE WHERE ID = :1").arg(column), {id});
    }
    int serverCount() { return conn->ExecSQLScalar("SELECT COUNT(*) FROM CLIENTE_TESTE").toInt(); }
    // Goes through Edit and Post, so the change is pending in the client and the table still has
    // the old value until ApplyUpdates. The cursor stays on the edited record. A failed
    // ASSERT_TRUE leaves this helper but not the test that called it.
    void edit(int id, const QString& field, const QVariant& value)
    {
        ASSERT_TRUE(cds.Locate("ID", id));
        cds.Edit();
        cds.FieldByName(field).setValue(value);
        cds.Post();
    }
};

// UpdateTable is not set, so the table to write to is taken from the query. The flags from SetUp()
// hold through Close and Open, and SetFlagKey need not be called again after them.
TEST_F(Chain, OpensFromTheQueryAndKeepsTheMarksOfItsFields)
{
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Ana");
    EXPECT_EQ(cds.FieldByName("VALOR").AsString(), "10,5");
    EXPECT_EQ(provider.updateTableName(), "CLIENTE_TESTE");
    EXPECT_EQ(cds.FieldByName("ID").ProviderFlags(), kel::db::pfInUpdate | kel::db::pfInWhere | kel::db::pfInKey);
    EXPECT_EQ(cds.FieldByName("NOME").ProviderFlags(), kel::db::pfInUpdate);
    cds.Close();
    cds.Open();
    EXPECT_TRUE(cds.FieldByName("ID").ProviderFlags() & kel::db::pfInKey) << "flags survive a new open";
}

// Sends an update, a delete and an insert in one call. The UPDATE names just the changed NOME, so
// the CIDADE written by someone else survives, and a column left empty in the insert arrives as
// null.
TEST_F(Chain, AppliesInsertsUpdatesAndDeletes)
{
    serverSet(1, "CIDADE", "Olinda");          // someone else, on a column this client does not change
    edit(1, "NOME", "Ana Maria");
    ASSERT_TRUE(cds.Locate("ID", 2));
    cds.Delete();
    cds.Append();
    cds.FieldByName("ID").setValue(4);
    cds.FieldByName("NOME").setValue("Davi");
    cds.FieldByName("VALOR").setValue(1234.56);
    cds.FieldByName("VENCIMENTO").setValue(QDate(2024, 2, 29));
    cds.Post();
    ASSERT_EQ(cds.ChangeCount(), 3);

    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    // ApplyUpdates found no open transaction, so it ran in one of its own and has ended it by the
    // time it returns.
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(serverValue(1, "NOME").toString(), "Ana Maria");
    EXPECT_EQ(serverValue(1, "CIDADE").toString(), "Olinda") << "unchanged columns are not written back";
    // Three rows less the deleted 2 plus the new 4. The null read for ID 2 below comes from the
    // absent row.
    EXPECT_EQ(serverCount(), 3);
    EXPECT_TRUE(serverValue(2, "NOME").isNull());
    EXPECT_EQ(serverValue(4, "NOME").toString(), "Davi");
    EXPECT_DOUBLE_EQ(serverValue(4, "VALOR").toDouble(), 1234.56);
    EXPECT_TRUE(serverValue(4, "CIDADE").isNull());
    Query check(conn.get());
    check.setSQL("SELECT VENCIMENTO FROM CLIENTE_TESTE WHERE ID = 4");
    check.Open();
    EXPECT_EQ(check.FieldByName("VENCIMENTO").AsDateTime().date(), QDate(2024, 2, 29));
}

// Both edits are on record 1 and reach the server as one UPDATE, which holds VALOR alone. CIDADE
// has no pfInUpdate, so its new value is left out without an error and the server keeps Recife.
TEST_F(Chain, FieldsWithoutUpdateFlagStayOutOfTheStatements)
{
    SetFlagField(cds, {"CIDADE"}, 0);
    EXPECT_FALSE(cds.FieldByName("CIDADE").Required());
    edit(1, "CIDADE", "Caruaru");
    edit(1, "VALOR", 11);
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(serverValue(1, "CIDADE").toString(), "Recife");
    EXPECT_DOUBLE_EQ(serverValue(1, "VALOR").toDouble(), 11);
}

// An UPDATE that matches no row counts as an error. With -1 the apply goes on, so ID 2 is written
// and its change leaves the log, while that of ID 1 stays, because the handler leaves the action
// at its default, raSkip.
TEST_F(Chain, ARowGoneFromTheServerIsAReconcileErrorAndTheOthersAreWritten)
{
    edit(1, "NOME", "Ana Maria");
    edit(2, "NOME", "Bruna");
    conn->ExecSQL("DELETE FROM CLIENTE_TESTE WHERE ID = 1");
    int calls = 0;
    cds.OnReconcileError = [&](ClientDataSet& ds, const ReconcileError& e, UpdateKind kind, ReconcileAction& action) {
        ++calls;
        EXPECT_EQ(e.Message, "Registro não encontrado ou alterado por outro usuário");
        EXPECT_EQ(kind, ukModify);
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
        // The message is the same for a row that is gone and for one that was changed. A handler
        // tells them apart by CurValue: on the field in conflict it is invalid when there is no
        // row to read.
        EXPECT_FALSE(ds.FieldByName("NOME").CurValue().isValid()) << "no server row to show";
        EXPECT_EQ(action, raSkip);
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cds.ChangeCount(), 1) << "the skipped change stays in the log";
    EXPECT_EQ(serverValue(2, "NOME").toString(), "Bruna");
}

// With a limit of 0 the first error ends the apply: the handler is not asked, DbError reaches the
// caller and the work already done is rolled back. Both changes stay pending, so the caller can
// correct the data and apply again.
TEST_F(Chain, WithoutErrorsAllowedTheFirstErrorUndoesTheApply)
{
    ASSERT_TRUE(cds.Locate("ID", 3));
    // Made before the edit so that it goes through ahead of the failing update and gives the
    // rollback something to undo.
    cds.Delete();
    edit(1, "NOME", "Ana Maria");
    conn->ExecSQL("DELETE FROM CLIENTE_TESTE WHERE ID = 1");
    bool called = false;
    cds.OnReconcileError = [&](ClientDataSet&, const ReconcileError&, UpdateKind, ReconcileAction&) { called = true; };
    try {
        cds.ApplyUpdates(0);
        FAIL() << "the error was not raised";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Registro não encontrado ou alterado por outro usuário");
    }
    EXPECT_FALSE(called);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(serverValue(3, "NOME").toString(), "Carla") << "the delete that went through was rolled back";
    EXPECT_EQ(cds.ChangeCount(), 2);
}

// Inside a transaction the caller opened, ApplyUpdates neither commits nor rolls back on success.
// It does empty the change log at once, before the caller has decided what becomes of the writes.
TEST_F(Chain, InTheCallersTransactionTheCallerDecides)
{
    edit(1, "NOME", "Ana Maria");
    ASSERT_TRUE(cds.Locate("ID", 2));
    cds.Delete();
    conn->StartTransaction();
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_TRUE(conn->InTransaction()) << "the provider does not commit the caller's transaction";
    EXPECT_EQ(serverValue(1, "NOME").toString(), "Ana Maria");
    conn->Rollback();
    EXPECT_EQ(serverValue(1, "NOME").toString(), "Ana");
    EXPECT_EQ(serverCount(), 3);
    EXPECT_EQ(cds.ChangeCount(), 0);
    // After the rollback the client still shows its own version, two records with nothing pending,
    // so applying again would send nothing. Opening again brings back the table's three rows.
    cds.Close();
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 3);
}

// Someone else changed the name this client is changing; with where-changed
// updates the client's UPDATE finds no row, and the handler's action decides.
TEST_F(Chain, ConcurrentChangeGoesThroughTheReconcileActions)
{
    // An action the handler chooses and what must follow from it: whether the apply is aborted,
    // the name each side ends up with and the changes still pending in the client.
    struct Case {
        const char* name;
        ReconcileAction action;
        bool aborts;
        QString clientNome;
        QString serverNome;
        int changeCount;
    };
    // The name was Ana, the client wrote Minha and the server has Deles. Skip leaves both sides as
    // they are with the change pending, cancel returns the client to Ana, refresh takes Deles, and
    // merge writes Minha over Deles. Abort undoes the whole apply, so the delete is pending again
    // beside the edit, which makes 2.
    const std::vector<Case> cases = {
        {"skip", raSkip, false, "Minha", "Deles", 1},
        {"cancel", raCancel, false, "Ana", "Deles", 0},
        {"refresh", raRefresh, false, "Deles", "Deles", 0},
        {"merge", raMerge, false, "Minha", "Minha", 0},
        {"abort", raAbort, true, "Minha", "Deles", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the dataset closes while the old connection still lives, the
        // assignment then destroys that database, and the query needs the new pointer before
        // SetUp() runs SQL through it.
        cds.Close();
        conn = hostdb::openEmptyInMemory();
        query.setConnection(conn.get());
        SetUp();
        // The WHERE now holds the key and the old values of changed fields, so the UPDATE looks
        // for ID 1 with NOME Ana and misses the row that already says Deles.
        provider.updateMode = upWhereChanged;
        // SetFlagKey took pfInWhere from NOME. Without giving it back, the WHERE would hold just
        // the key, and Minha would overwrite Deles without a conflict.
        cds.FieldByName("NOME").setProviderFlags(kel::db::pfInUpdate | kel::db::pfInWhere);
        ASSERT_TRUE(cds.Locate("ID", 3));
        cds.Delete();                           // goes through before the conflict
        edit(1, "NOME", "Minha");
        serverSet(1, "NOME", "Deles");
        int calls = 0;
        cds.OnReconcileError = [&](ClientDataSet& ds, const ReconcileError& e, UpdateKind kind, ReconcileAction& action) {
            ++calls;
            EXPECT_EQ(kind, ukModify);
            EXPECT_EQ(e.Message, "Registro não encontrado ou alterado por outro usuário");
            EXPECT_EQ(ds.FieldByName("NOME").OldValue().toString(), "Ana");
            EXPECT_EQ(ds.FieldByName("NOME").NewValue().toString(), "Minha");
            // The handler sees three versions of the field: old, new and the server's current one.
            // CurValue is filled where the server's row differs from the old value, so CIDADE,
            // which nobody changed, gives an invalid one.
            EXPECT_EQ(ds.FieldByName("NOME").CurValue().toString(), "Deles");
            EXPECT_FALSE(ds.FieldByName("CIDADE").CurValue().isValid()) << "not a conflict";
            action = c.action;
        };
        // Abort raises SilentAbort out of ApplyUpdates and rolls back the delete too. The other
        // actions let the delete stand and return 1, because a conflict counts as an error even
        // when it was resolved.
        if (c.aborts) {
            EXPECT_THROW(cds.ApplyUpdates(-1), kel::ui::SilentAbort);
            EXPECT_EQ(serverCount(), 3) << "the delete was undone with the rest";
        } else {
            EXPECT_EQ(cds.ApplyUpdates(-1), 1);
            EXPECT_EQ(serverCount(), 2);
        }
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(cds.Locate("ID", 1));
        EXPECT_EQ(cds.FieldByName("NOME").AsString(), c.clientNome);
        EXPECT_EQ(serverValue(1, "NOME").toString(), c.serverNome);
        EXPECT_EQ(cds.ChangeCount(), c.changeCount);
    }
}

// The insert collides with Bruno on the primary key. The handler gives the record another ID and
// raCorrect sends it again, so the row arrives as 7 and nothing stays pending, although the error
// still counts in the result.
TEST_F(Chain, CorrectAppliesTheHandlersValuesAgain)
{
    cds.Append();
    cds.FieldByName("ID").setValue(2);          // taken
    cds.FieldByName("NOME").setValue("Duplicado");
    cds.Post();
    QList<UpdateKind> kinds;
    cds.OnReconcileError = [&](ClientDataSet& ds, const ReconcileError&, UpdateKind kind, ReconcileAction& action) {
        kinds << kind;
        EXPECT_EQ(ds.FieldByName("NOME").CurValue().toString(), "Bruno") << "the row holding the key";
        // The handler writes to the field without calling Edit itself, and the value stays in the
        // client's record afterwards.
        ds.FieldByName("ID").setValue(7);
        action = raCorrect;
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(kinds, QList<UpdateKind>{ukInsert});
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(serverValue(7, "NOME").toString(), "Duplicado");
    EXPECT_EQ(serverValue(2, "NOME").toString(), "Bruno");
    EXPECT_EQ(cds.FieldByName("ID").AsInteger(), 7);
}

// The new row with ID 0 sorts first and pushes ID 2 from second to third place, so the cursor
// follows the record and not its position. With a change pending Refresh throws, since reading
// again would lose what was typed.
TEST_F(Chain, RefreshReadsTheServerAgainAndStaysOnTheRecord)
{
    ASSERT_TRUE(cds.Locate("ID", 2));
    serverSet(2, "NOME", "Bruna");
    conn->ExecSQL("INSERT INTO CLIENTE_TESTE (ID, NOME) VALUES (0, 'Zero')");
    cds.Refresh();
    EXPECT_EQ(cds.RecordCount(), 4);
    EXPECT_EQ(cds.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Bruna");
    edit(2, "NOME", "Outra");
    EXPECT_THROW(cds.Refresh(), DbError);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Outra");
}

TEST_F(Chain, UpdateTableNameAndMissingKeys)
{
    struct Case {
        QString sql;
        QString table;
    };
    // The table is the one after the FROM of the outer query. In the second statement a FROM
    // inside a subquery comes first, in the third one in a string and one in a comment, and these
    // are passed over. Keywords may be in lower case, and a schema prefix stays in the name.
    const std::vector<Case> cases = {
        {"select ID from CLIENTE_TESTE", "CLIENTE_TESTE"},
        {"SELECT a.ID, (SELECT MAX(x.ID) FROM OUTRA x) M\nFROM TORVA.CLIENTE a JOIN TORVA.CIDADE b ON b.ID = a.ID", "TORVA.CLIENTE"},
        {"SELECT 'from X' T, ID /* from Y */ FROM\n  CLIENTE_TESTE", "CLIENTE_TESTE"},
    };
    Query other(conn.get());
    DataSetProvider p(&other);
    for (const auto& c : cases) {
        other.setSQL(c.sql);
        EXPECT_EQ(p.updateTableName(), c.table) << c.sql.toStdString();
    }
    // The outer FROM holds a subquery, so there is no table name to take.
    other.setSQL("SELECT * FROM (SELECT 1 A FROM DUAL)");
    EXPECT_THROW(p.updateTableName(), DbError);
    p.UpdateTable = "CLIENTE_TESTE; DROP TABLE X";
    EXPECT_THROW(p.updateTableName(), DbError);

    // Key-only updates without a key field cannot say which row to change.
    SetFlagField(cds, {"ID"}, kel::db::pfInUpdate | kel::db::pfInWhere);
    edit(1, "NOME", "Ana Maria");
    // The update without a key is counted as an error and not thrown, because -1 tolerates errors.
    // The table keeps Ana.
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(serverValue(1, "NOME").toString(), "Ana");
}

} // namespace

namespace {

// A dataset may bring its own SQL, but it needs AllowCommandText on the provider. Without it Open
// throws and the dataset stays closed. Once allowed, the fields follow the new statement: two
// instead of the five of the provider's query.
TEST_F(Chain, CommandTextReplacesTheQueryOnlyWhenAllowed)
{
    cds.Close();
    cds.CommandText = "SELECT ID, NOME FROM CLIENTE_TESTE WHERE ID > 1 ORDER BY ID";
    EXPECT_THROW(cds.Open(), DbError);
    EXPECT_FALSE(cds.Active());
    provider.AllowCommandText = true;
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(cds.FieldCount(), 2);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Bruno");
}

} // namespace

namespace {

// With where-all deletes, a row someone else changed is not deleted; refreshing
// brings the record back with the server's values.
TEST_F(Chain, DeleteOfARowChangedElsewhereComesBackOnRefresh)
{
    provider.updateMode = upWhereAll;
    // SetFlagKey left pfInWhere on ID alone. These fields need it back, or the DELETE would look
    // for the ID alone and remove the row despite the new CIDADE.
    for (const char* f : {"NOME", "CIDADE", "VALOR", "VENCIMENTO"})
        cds.FieldByName(f).setProviderFlags(kel::db::pfInUpdate | kel::db::pfInWhere);
    ASSERT_TRUE(cds.Locate("ID", 2));
    cds.Delete();
    serverSet(2, "CIDADE", "Mossoró");
    cds.OnReconcileError = [&](ClientDataSet& ds, const ReconcileError&, UpdateKind kind, ReconcileAction& action) {
        EXPECT_EQ(kind, ukDelete);
        EXPECT_EQ(ds.FieldByName("CIDADE").OldValue().toString(), "Natal");
        EXPECT_EQ(ds.FieldByName("CIDADE").CurValue().toString(), "Mossoró");
        EXPECT_FALSE(ds.FieldByName("NOME").CurValue().isValid());
        // A deletion brings no new values. CurValue is invalid as well because the server's NOME
        // still equals the old one; the conflict lies in CIDADE.
        EXPECT_FALSE(ds.FieldByName("NOME").NewValue().isValid());
        action = raRefresh;
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(serverCount(), 3);
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.ChangeCount(), 0);
    ASSERT_TRUE(cds.Locate("ID", 2));
    EXPECT_EQ(cds.FieldByName("CIDADE").AsString(), "Mossoró");
}

} // namespace

namespace {

// Packets: a dataset with PacketRecords n holds the first n rows after Open
// and takes the next n each time it is asked; moving past the last fetched
// row, Last and Locate fetch what remains; a grid fetches as it scrolls, with
// rows appended instead of a reset.
TEST_F(Chain, PacketsFetchTheRowsAsTheyAreNeeded)
{
    // Makes seven rows, which arrive as 3, 3 and 1 with packets of three.
    for (int id = 4; id <= 7; ++id)
        conn->ExecSQL("INSERT INTO CLIENTE_TESTE (ID, NOME) VALUES (:1, :2)", {id, QStringLiteral("Nome %1").arg(id)});
    // Reads the fetched rows by index and leaves the cursor alone. A walk with Next would itself
    // fetch packets and spoil what is measured.
    const auto ids = [this] {
        QStringList out;
        for (int r = 0; r < cds.viewRowCount(); ++r)
            out << cds.valueAt(r, 0).toString();
        return out.join(u',');
    };
    // The cursor starts on record 1, so two Next calls stay within the first packet and a third
    // fetches one more, with row 7 still to come. Last and a Locate for ID 7 need the remaining
    // rows. GetNextPacket returns the number of rows it added and 0 at the end, which stops the
    // loop in the last case.
    const struct {
        const char* name;
        std::function<void()> step;
        const char* rowsAfter;
        bool moreAfter;
    } cases[] = {
        {"next packet", [this] { EXPECT_EQ(cds.GetNextPacket(), 3); }, "1,2,3,4,5,6", true},
        {"next within the fetched rows", [this] { cds.Next(); cds.Next(); }, "1,2,3", true},
        {"next past the last fetched row", [this] { for (int i = 0; i < 3; ++i) cds.Next(); }, "1,2,3,4,5,6", true},
        {"last", [this] { cds.Last(); EXPECT_EQ(cds.FieldByName("ID").AsInteger(), 7); }, "1,2,3,4,5,6,7", false},
        {"locate", [this] { EXPECT_TRUE(cds.Locate("ID", 7)); }, "1,2,3,4,5,6,7", false},
        {"every packet", [this] { while (cds.GetNextPacket() > 0) {} }, "1,2,3,4,5,6,7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing first makes the next Open start again from the first row with the packet size
        // just set.
        cds.Close();
        cds.PacketRecords = 3;
        cds.Open();
        EXPECT_EQ(ids(), QStringLiteral("1,2,3"));
        EXPECT_EQ(cds.RecordCount(), 3);
        EXPECT_TRUE(cds.HasMoreRows());
        c.step();
        EXPECT_EQ(ids(), QString::fromLatin1(c.rowsAfter));
        EXPECT_EQ(cds.HasMoreRows(), c.moreAfter);
    }

    // Walking to the end sees every row once, in order.
    cds.Close();
    cds.Open();
    QStringList walked;
    for (cds.First(); !cds.Eof(); cds.Next())
        walked << cds.FieldByName("ID").AsString();
    EXPECT_EQ(walked.join(u','), QStringLiteral("1,2,3,4,5,6,7"));

    // All rows at once with -1.
    cds.Close();
    cds.PacketRecords = -1;
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 7);
    EXPECT_FALSE(cds.HasMoreRows());
}

// The loop plays the part of a view that asks for more as it scrolls. Seven rows in packets of two
// arrive as 2, 2, 2 and 1, so the signals report rows 2 to 3, 4 to 5 and 6. A reset would make a
// view lose its selection and scroll position, hence the check for none.
TEST_F(Chain, AGridFetchesTheNextPacketByAppendingRows)
{
    for (int id = 4; id <= 7; ++id)
        conn->ExecSQL("INSERT INTO CLIENTE_TESTE (ID, NOME) VALUES (:1, :2)", {id, QStringLiteral("Nome %1").arg(id)});
    cds.Close();
    cds.PacketRecords = 2;
    cds.Open();
    DataSetTableModel model(&cds);
    int resets = 0;
    QList<QPair<int, int>> inserted;
    // Connected once the model exists and shows the first packet, so those two rows are not among
    // the recorded insertions.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted.append({first, last}); });
    EXPECT_EQ(model.rowCount(), 2);
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.data(model.index(6, 0)).toString(), QStringLiteral("7"));
    EXPECT_EQ(inserted, (QList<QPair<int, int>>{{2, 3}, {4, 5}, {6, 6}}));
    EXPECT_EQ(resets, 0);
}

} // namespace

// A day number outside the host's dates reads as null in the dataset; the grid
// shows the same null (no value at all), as for any null cell, never an empty text.
TEST_F(Chain, ANullCellIsNullInTheGridAsInTheDataset)
{
    // Stored through the SQLite handle as a bare number, since a value bound as a date would not
    // put -5 in the column.
    ASSERT_EQ(sqlite3_exec(conn->handle(), "UPDATE CLIENTE_TESTE SET VENCIMENTO = -5 WHERE ID = 1", nullptr, nullptr, nullptr), 0);
    serverSet(2, "VENCIMENTO", QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    cds.Close();
    cds.Open();
    DataSetTableModel model(&cds);
    // VENCIMENTO appears twice, without and with a display format, so a null meets both ways of
    // producing the text.
    model.setColumns({{"CIDADE", "", ""}, {"VALOR", "", ""}, {"VENCIMENTO", "", ""}, {"VENCIMENTO", "", "dd/mm/yyyy"}});
    ASSERT_EQ(model.rowCount(), 3);
    const char* campos[] = {"CIDADE", "VALOR", "VENCIMENTO", "VENCIMENTO"};
    for (int row = 0; row < 3; ++row) {
        // setRecNo counts from 1 and model rows from 0, so the dataset stands on the record that
        // the model shows in this row.
        cds.setRecNo(row + 1);
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE(QString("linha %1, %2").arg(row + 1).arg(col).toStdString());
            const bool nulo = cds.FieldByName(campos[col]).IsNull();
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
                const QVariant v = model.data(model.index(row, col), role);
                // Tests isValid() and not isNull(): a QVariant holding an empty text is valid, so
                // a null turned into text would fail here.
                EXPECT_EQ(!v.isValid(), nulo) << role << " " << v.toString().toStdString();
            }
        }
    }
    EXPECT_TRUE(cds.Locate("ID", 1));
    EXPECT_TRUE(cds.FieldByName("VENCIMENTO").IsNull());
    // Row 1 is ID 2, and column 2 is the one without a display format. The date still comes out as
    // day, month and year, without its midnight time.
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "15/03/2025");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Recife");
}
