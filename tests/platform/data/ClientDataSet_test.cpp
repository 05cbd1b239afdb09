/*
 * Drives a ClientDataSet held in memory, with rows put in by appendRow or by its own editing
 * calls. The Clients fixture loads three records and wires the dataset's events to a log, so a
 * test acts on the dataset and then compares state, counts, cursor position and event order with
 * literal values. names() reads the current view by walking the cursor and putting it back. Loops
 * over case tables call SetUp() again in a pass, because a case leaves rows, states and replaced
 * handlers behind. Tests outside the fixture build their own dataset with setFields, mostly
 * followed by CreateDataSet, for opening, value conversion, writes of several values and provider
 * flags.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogService.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace kel::data;
using kel::db::DbError;
using kel::db::FieldDef;
using kel::db::FieldType;

// gtest finds PrintTo by argument-dependent lookup, so it sits in the global namespace with
// QString and not in the anonymous one below. A failed comparison then shows readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The order fixes the field indexes used as plain numbers further down: ID 0, NOME 1, VALOR 2,
// DATA 3. The value lists given to appendRow follow it too, so a new field belongs at the end.
QList<FieldDef> clientFields()
{
    FieldDef id{"ID", FieldType::Int32};
    // Makes Post refuse a record without an ID, so a test that posts a new record has to fill it
    // or expect the error.
    id.required = true;
    FieldDef nome{"NOME", FieldType::String, 40};
    FieldDef valor{"VALOR", FieldType::Float};
    FieldDef data{"DATA", FieldType::DateTime};
    return {id, nome, valor, data};
}

// A dataset with three clients loaded as if from the server, and every event
// writing its name into a log.
struct Clients : ::testing::Test {
    ClientDataSet ds;
    // Event names in firing order, shared by the handlers set in SetUp(). SetUp() does not empty
    // it, so a test clears it just before the part it measures.
    QStringList events;

    // Runs before a test body and again from loops inside tests, so it has to bring a used dataset
    // back to the same three records with the cursor on Ana.
    void SetUp() override
    {
        // On a rerun this drops the rows, the open edit and the pending changes of the last case.
        // On the first run the dataset was not open yet, and Close has to accept that.
        ds.Close();
        ds.Name = "cdsClientes";
        ds.setFields(clientFields());
        // The data is chosen for later checks: bruno in lower case sorts after Carla, and Carla's
        // null VALOR is found by a Locate for null and kept out by the filter VALOR > 0.
        ds.appendRow({1, "Ana", 10.5, QDateTime(QDate(2024, 1, 31), QTime(0, 0))});
        ds.appendRow({2, "bruno", 20.0, QVariant()});
        ds.appendRow({3, "Carla", QVariant(), QVariant()});
        ds.First();
        // Builds a handler for a given name: the outer lambda takes the name and the inner one
        // appends it to events. The handler keeps the bare pointer, so the text has to outlive the
        // dataset, as the literals below do.
        auto log = [this](const char* name) { return [this, name](ClientDataSet&) { events << name; }; };
        // Assigned after the load, so that on a first run neither the rows nor First() write to
        // the log. Assigning again on a rerun also replaces the handlers a case installed.
        ds.BeforeInsert = log("BeforeInsert");
        ds.OnNewRecord = log("OnNewRecord");
        ds.AfterInsert = log("AfterInsert");
        ds.BeforeEdit = log("BeforeEdit");
        ds.AfterEdit = log("AfterEdit");
        ds.BeforePost = log("BeforePost");
        ds.AfterPost = log("AfterPost");
        ds.BeforeCancel = log("BeforeCancel");
        ds.AfterCancel = log("AfterCancel");
        ds.BeforeDelete = log("BeforeDelete");
        ds.AfterDelete = log("AfterDelete");
        ds.AfterScroll = log("AfterScroll");
    }

    // Lists NOME in view order, so filter, index and posted changes show in the result. The
    // bookmark brings the cursor back to the record it was on. Call it in browse state: the walk
    // moves the cursor, and moving posts or cancels an open record.
    QStringList names()
    {
        QStringList out;
        // Keeps the walk from observers. Dataset events still fire, so the log gains AfterScroll
        // entries and has to be compared before names() is called.
        ds.DisableControls();
        auto bm = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName("NOME").AsString();
        if (ds.BookmarkValid(bm))
            ds.GotoBookmark(bm);
        ds.EnableControls();
        return out;
    }
};

// An action and what it must leave behind when run on the three loaded records with the cursor on
// Ana. A record still being inserted is not in recordCount, and changeCount holds posted changes
// that are still pending.
struct EventCase {
    const char* name;
    std::function<void(ClientDataSet&)> action;
    QStringList events;
    DataSetState state;
    int recordCount;
    int changeCount;
};

TEST_F(Clients, OperationsFireTheirEventsInOrder)
{
    // Writes a name that differs from the loaded one, so the record counts as changed. The cases
    // capture it by reference, which holds because they run inside this function.
    auto setNome = [](ClientDataSet& d) { d.FieldByName("NOME").setValue("Nova"); };
    // Append alone leaves 3 records and 0 changes, and Post turns that into 4 and 1. Cancelling an
    // insert fires AfterScroll again, as the cursor goes back to another record, while cancelling
    // an edit stays in place and fires none. Moving off an open record posts it if a value was
    // written and cancels it if not, and AfterScroll comes after either.
    const std::vector<EventCase> cases = {
        {"append", [](ClientDataSet& d) { d.Append(); },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}, DataSetState::Insert, 3, 0},
        {"insert", [](ClientDataSet& d) { d.Insert(); },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}, DataSetState::Insert, 3, 0},
        {"append then post", [](ClientDataSet& d) { d.Append(); d.FieldByName("ID").setValue(9); d.Post(); },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}, DataSetState::Browse, 4, 1},
        {"append then cancel", [](ClientDataSet& d) { d.Append(); d.Cancel(); },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel", "AfterScroll"},
         DataSetState::Browse, 3, 0},
        {"edit then post", [&](ClientDataSet& d) { d.Edit(); setNome(d); d.Post(); },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}, DataSetState::Browse, 3, 1},
        {"edit then cancel", [&](ClientDataSet& d) { d.Edit(); setNome(d); d.Cancel(); },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}, DataSetState::Browse, 3, 0},
        {"delete", [](ClientDataSet& d) { d.Delete(); },
         {"BeforeDelete", "AfterDelete", "AfterScroll"}, DataSetState::Browse, 2, 1},
        {"delete while inserting cancels", [](ClientDataSet& d) { d.Append(); d.Delete(); },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel", "AfterScroll"},
         DataSetState::Browse, 3, 0},
        {"moving posts a changed record", [&](ClientDataSet& d) { d.Edit(); setNome(d); d.Next(); },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "AfterScroll"}, DataSetState::Browse, 3, 1},
        {"moving cancels an unchanged record", [](ClientDataSet& d) { d.Edit(); d.Next(); },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "AfterScroll"}, DataSetState::Browse, 3, 0},
        {"post in browse does nothing", [](ClientDataSet& d) { d.Post(); d.Cancel(); }, {}, DataSetState::Browse, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to follow SetUp(): its First() can run while the handlers of the last case are still
        // set, which would put a stray AfterScroll at the head of the log.
        events.clear();
        c.action(ds);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(ds.State(), c.state);
        EXPECT_EQ(ds.RecordCount(), c.recordCount);
        EXPECT_EQ(ds.ChangeCount(), c.changeCount);
    }
}

// With no record to edit, Edit becomes an insert: the log shows the insert events and neither
// BeforeEdit nor AfterEdit.
TEST_F(Clients, EditOnAnEmptyDataSetInserts)
{
    ds.EmptyDataSet();
    events.clear();
    ds.Edit();
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_EQ(events, (QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}));
}

// A handler vetoes an operation by throwing, and the exception reaches the caller unchanged. The
// dataset stays in the state it had before the call: Browse for a refused Append, Edit or Delete,
// but Edit for a refused Post, whose record stays open with the typed value.
TEST_F(Clients, AnExceptionInABeforeEventStopsTheOperation)
{
    struct Case {
        const char* name;
        // Pointer to the event member, so that one loop can replace a different handler in each
        // case through ds.*(c.event).
        ClientDataSet::Event ClientDataSet::*event;
        std::function<void(ClientDataSet&)> action;
        DataSetState state;
        int recordCount;
    };
    const std::vector<Case> cases = {
        {"BeforeInsert", &ClientDataSet::BeforeInsert, [](ClientDataSet& d) { d.Append(); }, DataSetState::Browse, 3},
        {"OnNewRecord", &ClientDataSet::OnNewRecord, [](ClientDataSet& d) { d.Append(); }, DataSetState::Browse, 3},
        {"BeforeEdit", &ClientDataSet::BeforeEdit, [](ClientDataSet& d) { d.Edit(); }, DataSetState::Browse, 3},
        {"BeforePost", &ClientDataSet::BeforePost,
         [](ClientDataSet& d) { d.Edit(); d.FieldByName("NOME").setValue("X"); d.Post(); }, DataSetState::Edit, 3},
        {"BeforeDelete", &ClientDataSet::BeforeDelete, [](ClientDataSet& d) { d.Delete(); }, DataSetState::Browse, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Replaces the logging handler of this one event. SetUp() restores it in the next pass;
        // otherwise a BeforeInsert that still threw would stop Append before OnNewRecord had its
        // turn.
        ds.*(c.event) = [](ClientDataSet&) { throw kel::ui::SilentAbort(); };
        EXPECT_THROW(c.action(ds), kel::ui::SilentAbort);
        EXPECT_EQ(ds.State(), c.state);
        EXPECT_EQ(ds.RecordCount(), c.recordCount);
        EXPECT_EQ(ds.ChangeCount(), 0);
        // A refused Append must not leave the cursor on the half-made record: it is on Ana again.
        EXPECT_EQ(ds.RecNo(), 1);
        // After the BeforePost case the record is still open and changed. names() would move off
        // it, which posts it and throws once more, so the edit is cancelled first. In the other
        // cases the dataset is in browse and Cancel does nothing.
        ds.Cancel();
        EXPECT_EQ(names(), (QStringList{"Ana", "bruno", "Carla"}));
    }
}

// A refused post is not a cancel: the state stays Insert and the typed name is kept, so the same
// record can be posted again once ID has a value.
TEST_F(Clients, PostRefusesAMissingRequiredValueAndKeepsTheRecord)
{
    ds.Append();
    ds.FieldByName("NOME").setValue("Sem código");
    try {
        ds.Post();
        // Without this a Post that raised nothing would go on to the later checks with no word
        // about the error that did not come.
        FAIL() << "Post accepted a record without its required field";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Campo 'ID' deve ser informado");
    }
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Sem código");
    // BeforePost runs before the check and may complete the record.
    ds.BeforePost = [](ClientDataSet& d) { d.FieldByName("ID").setValue(7); };
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 7);
}

// Values written in OnNewRecord are defaults and leave Modified() false. Moving away therefore
// drops the record, while an explicit Post keeps it with the default 99, although nothing was
// typed.
TEST_F(Clients, OnNewRecordDefaultsAreKeptOnlyWhenTheRecordIsPosted)
{
    ds.OnNewRecord = [](ClientDataSet& d) { d.FieldByName("ID").setValue(99); };
    ds.Append();
    EXPECT_FALSE(ds.Modified());
    ds.First();   // nothing typed: the new record goes away
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Append();
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 99);
}

// Writes are refused at three levels: a dataset in browse, a single read-only field, and a dataset
// marked ReadOnly, which refuses Append and Delete as well. The count at the end shows that the
// refused calls added and removed nothing.
TEST_F(Clients, WritingOutsideEditOrIntoAReadOnlyFieldIsRefused)
{
    EXPECT_THROW(ds.FieldByName("NOME").setValue("X"), DbError);
    auto defs = clientFields();
    defs[1].readOnly = true;
    ClientDataSet ro;
    ro.setFields(defs);
    ro.appendRow({1, "A"});
    ro.Edit();
    EXPECT_THROW(ro.FieldByName("NOME").setValue("X"), DbError);
    // The refused write left the record open in Edit. Closing it here lets the ReadOnly checks
    // start from browse.
    ro.Cancel();
    ro.ReadOnly = true;
    EXPECT_THROW(ro.Append(), DbError);
    EXPECT_THROW(ro.Delete(), DbError);
    EXPECT_EQ(ro.RecordCount(), 1);
}

// OldValue is what the server sent, and NewValue is valid just for a field that was changed. A
// field changed to null is told from an unchanged one by isValid(): VALOR goes from 10.5 to null
// and gives a NewValue that is valid and null, while the untouched ID gives an invalid one.
TEST_F(Clients, ChangeLogKeepsOldAndNewValues)
{
    ds.Edit();
    ds.FieldByName("NOME").setValue("Ana Maria");
    ds.FieldByName("VALOR").Clear();
    // While editing the record already reports its new values.
    EXPECT_EQ(ds.FieldByName("NOME").OldValue().toString(), "Ana");
    EXPECT_EQ(ds.FieldByName("NOME").NewValue().toString(), "Ana Maria");
    ds.Post();
    // References to the dataset's own fields, not copies of values. They stay usable through the
    // second Edit and Post, so nome.setValue below writes to the record then open.
    auto& nome = ds.FieldByName("NOME");
    auto& valor = ds.FieldByName("VALOR");
    auto& id = ds.FieldByName("ID");
    EXPECT_EQ(nome.OldValue().toString(), "Ana");
    EXPECT_EQ(nome.NewValue().toString(), "Ana Maria");
    EXPECT_EQ(nome.AsString(), "Ana Maria");
    EXPECT_DOUBLE_EQ(valor.OldValue().toDouble(), 10.5);
    EXPECT_TRUE(valor.NewValue().isValid()) << "a value changed to null is not 'unchanged'";
    EXPECT_TRUE(valor.NewValue().isNull());
    EXPECT_FALSE(id.NewValue().isValid());
    EXPECT_FALSE(nome.CurValue().isValid());
    EXPECT_EQ(ds.updateStatus(), usModified);

    // A second edit of the same record keeps the server's old value.
    ds.Edit();
    nome.setValue("Ana M.");
    ds.Post();
    EXPECT_EQ(nome.OldValue().toString(), "Ana");
    // Two posts on one record count as one change, because the log holds the difference from the
    // loaded record and not the steps that led to it.
    EXPECT_EQ(ds.ChangeCount(), 1);
}

// ChangeCount gives net changes per record. Here Ana edited, bruno deleted and Davi inserted make
// 3, and the record with ID 5, inserted and deleted before it reached a server, adds nothing.
TEST_F(Clients, ChangeCountCancelUpdatesAndMerge)
{
    ds.Edit();
    ds.FieldByName("NOME").setValue("Ana Maria");
    ds.Post();
    ds.Next();
    ds.Delete();                       // bruno
    ds.Append();
    ds.FieldByName("ID").setValue(4);
    ds.FieldByName("NOME").setValue("Davi");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID").setValue(5);
    ds.Post();
    ds.Delete();                       // inserted and deleted: no change at all
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_EQ(names(), (QStringList{"Ana Maria", "Carla", "Davi"}));

    // Takes back the edit, the deletion and the insertion together, and bruno returns to its old
    // place between the other two.
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(names(), (QStringList{"Ana", "bruno", "Carla"}));

    ds.First();
    ds.Edit();
    ds.FieldByName("NOME").setValue("Ana Maria");
    ds.Post();
    // Accepts the posted values as the new base: "Ana Maria" becomes the OldValue, NewValue turns
    // invalid again, and CancelUpdates would have nothing left to take back.
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.FieldByName("NOME").OldValue().toString(), "Ana Maria");
    EXPECT_FALSE(ds.FieldByName("NOME").NewValue().isValid());
}

// Eof turns true when a move finds no next record or when Last() is called, not on reaching the
// last record. Two Next calls reach record 3 with Eof false, and the third stays on 3 and sets it.
// Loops on !Eof() need this, or they would skip the last record. Bof mirrors it at the start.
TEST_F(Clients, CursorMovesLikeTheFramework)
{
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "bruno");

    // Deleting every record from the first leaves an empty dataset at Eof.
    int guard = 0;
    // There is no Next in the loop because Delete brings the following record under the cursor.
    // The guard ends the loop after ten passes if Eof does not come.
    for (ds.First(); !ds.Eof() && guard < 10; ++guard)
        ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    // RecNo counts from 1, so 0 stands for no current record. Delete in that position is an error
    // and not a silent no-op.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_THROW(ds.Delete(), DbError);
}

// A Locate that finds nothing leaves the cursor where it was, so the failed cases expect record 1,
// where First() put it.
TEST_F(Clients, LocateWithOptions)
{
    struct Case {
        QString field;
        QVariant value;
        int options;
        bool found;
        int recNo;
    };
    // "Br" needs both options to reach bruno: with loPartialKey alone the capital B does not
    // match. The text "2" finds the integer ID 2, so the value is compared after conversion, and a
    // null finds the record whose VALOR is null.
    const std::vector<Case> cases = {
        {"NOME", "Carla", 0, true, 3},
        {"NOME", "carla", 0, false, 1},
        {"NOME", "carla", loCaseInsensitive, true, 3},
        {"NOME", "Br", loCaseInsensitive | loPartialKey, true, 2},
        {"NOME", "Br", loPartialKey, false, 1},
        {"ID", "2", 0, true, 2},
        {"VALOR", QVariant(), 0, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString() + "=" + c.value.toString().toStdString());
        ds.First();
        EXPECT_EQ(ds.Locate(c.field, c.value, c.options), c.found);
        EXPECT_EQ(ds.RecNo(), c.recNo);
    }
    ds.First();
    // For several fields the names go in one string separated by semicolons, with the values
    // listed in the same order. The case option applies to the text among them, while the number 3
    // is compared as a number.
    EXPECT_TRUE(ds.Locate("ID;NOME", QVariantList{3, "CARLA"}, loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 3);
}

// Filter and index shape the view and leave the stored rows alone: the three records are back once
// filtering is off, and the loaded order is back once the index is gone.
TEST_F(Clients, FilterAndIndex)
{
    // A null VALOR does not pass this test, so Carla drops out and two records remain.
    ds.Filter = [](ClientDataSet& d) { return d.FieldByName("VALOR").AsFloat() > 0; };
    ds.setFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(names(), (QStringList{"Ana", "bruno"}));
    // A posted record that does not pass the filter leaves the view.
    ds.First();
    ds.Edit();
    ds.FieldByName("VALOR").setValue(0);
    ds.Post();
    EXPECT_EQ(names(), (QStringList{"bruno"}));
    ds.setFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 3);

    // The order is case-sensitive with capitals first, which puts bruno after Carla.
    ds.setIndexFieldNames("NOME");
    EXPECT_EQ(names(), (QStringList{"Ana", "Carla", "bruno"}));
    // "Bea" matches no name, so the cursor goes to the first one that sorts after it: Ana comes
    // before, Carla follows. The result is true although the match is not exact.
    EXPECT_TRUE(ds.FindNearest({"Bea"}));
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Carla");
    ds.Append();
    ds.FieldByName("ID").setValue(4);
    ds.FieldByName("NOME").setValue("Beto");
    // Posting moves the appended record to its place in the index. "Beto" sorts between Ana and
    // Carla, so it becomes record 2 and the cursor goes with it.
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Beto") << "the posted record stays current";
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(names(), (QStringList{"Ana", "Beto", "Carla", "bruno"}));
    ds.setIndexFieldNames("");
    // Stored order again, with Beto last as it was appended: the index had not moved the rows
    // themselves.
    EXPECT_EQ(names(), (QStringList{"Ana", "bruno", "Carla", "Beto"}));
}

// Next puts the cursor on bruno, record 2. The new record takes that place and pushes bruno to 3,
// where Append would have put it after Carla.
TEST_F(Clients, InsertPutsTheRecordBeforeTheCurrentOne)
{
    ds.Next();
    ds.Insert();
    ds.FieldByName("ID").setValue(10);
    ds.FieldByName("NOME").setValue("Inserido");
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(names(), (QStringList{"Ana", "Inserido", "bruno", "Carla"}));
}

// Writes notifications as text, so that kind, argument and order can be compared in one list. The
// row in recordChanged counts from 0 and RecNo from 1: on the second record they read "record 1"
// and "scrolled 2".
struct Recorder : DataSetObserver {
    QStringList seen;
    void dataSetChanged(ClientDataSet&) override { seen << "changed"; }
    void recordChanged(ClientDataSet&, int row) override { seen << QString("record %1").arg(row); }
    void scrolled(ClientDataSet& d) override { seen << QString("scrolled %1").arg(d.RecNo()); }
    void stateChanged(ClientDataSet&) override { seen << "state"; }
};

// DisableControls holds back observer notifications but not the dataset's own events.
// EnableControls then sends one summary for the whole batch, so an observer has to read the
// dataset again instead of counting steps.
TEST_F(Clients, ObserversAreSilentWhileControlsAreDisabled)
{
    Recorder r;
    ds.addObserver(&r);
    ds.Next();
    EXPECT_EQ(r.seen, (QStringList{"scrolled 2"}));
    r.seen.clear();
    ds.Edit();
    ds.FieldByName("NOME").setValue("B");
    EXPECT_EQ(r.seen, (QStringList{"state", "record 1"}));

    r.seen.clear();
    events.clear();
    ds.DisableControls();
    ds.Post();
    ds.Next();
    ds.Delete();
    EXPECT_TRUE(r.seen.isEmpty());
    EXPECT_TRUE(events.contains("AfterScroll")) << "dataset events still fire";
    ds.EnableControls();
    // Post, Next and Delete collapse into these two entries. Next went from bruno to Carla at 3,
    // and deleting Carla left the cursor on the new last record, 2.
    EXPECT_EQ(r.seen, (QStringList{"changed", "scrolled 2"}));
    // r is a local while ds belongs to the fixture and outlives it, so the dataset has to drop the
    // pointer before r is destroyed.
    ds.removeObserver(&r);
}

// Without a provider Open has nowhere to read from and throws, and so does moving in a closed
// dataset. CreateDataSet opens an empty one from the field definitions instead and fires AfterOpen
// like an open. Close drops the rows but keeps the fields.
TEST(ClientDataSetLifecycle, OpenWithoutProviderAndValueConversion)
{
    ClientDataSet ds;
    EXPECT_THROW(ds.Open(), DbError);
    EXPECT_THROW(ds.First(), DbError);
    ds.setFields(clientFields());
    int afterOpen = 0;
    ds.AfterOpen = [&](ClientDataSet&) { ++afterOpen; };
    ds.CreateDataSet();
    EXPECT_EQ(afterOpen, 1);
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    ds.Append();
    ds.FieldByName("ID").setAsString("12");
    // Text is read and shown with a decimal comma: "12,5" is kept as the double 12.5 and AsString
    // gives "12,5" back.
    ds.FieldByName("VALOR").setAsString("12,5");
    ds.FieldByName("DATA").setValue(QDate(2024, 2, 29));
    ds.Post();
    // An Int32 field keeps its value as a 64-bit integer, so code that looks at typeId has to
    // expect LongLong and not Int.
    EXPECT_EQ(ds.FieldByName("ID").Value().typeId(), QMetaType::LongLong);
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 12.5);
    EXPECT_EQ(ds.FieldByName("VALOR").AsString(), "12,5");
    EXPECT_EQ(ds.FieldByName("DATA").AsString(), "29/02/2024");
    ds.Edit();
    // The conversion fails before the field is touched, so the ID still reads 12 and the edit
    // stays open until Cancel.
    EXPECT_THROW(ds.FieldByName("ID").setAsString("doze"), kel::db::ConversionError);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 12);
    ds.Cancel();
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.FieldCount(), 4) << "fields survive Close";
}

// What a field keeps of a written value: its own kind as given, a float in an
// integer field rounded to the nearest (ties to even), a null of any type as
// the empty value.
namespace {

// One write: the field's name, the value handed to it and the QVariant it must hold afterwards,
// type included.
struct EscritaDeCampo {
    const char* campo;
    QVariant escrito;
    QVariant guardado;
};

// Shared by two tests. The halves tell ties to even from rounding away from zero: 2.5 gives 2 and
// not 3, -2.5 gives -2 and not -3, while 3.5 gives 4 under both. Nulls that carry a type expect a
// default QVariant, which has none, and a bare date gains midnight as its time.
std::vector<EscritaDeCampo> escritasDeCampo()
{
    const QDateTime momento(QDate(2024, 2, 29), QTime(13, 45, 10));
    return {
        {"ID", QVariant::fromValue<qint64>(7), QVariant::fromValue<qint64>(7)},
        {"ID", QVariant(int(8)), QVariant::fromValue<qint64>(8)},
        {"ID", QVariant(2.5), QVariant::fromValue<qint64>(2)},
        {"ID", QVariant(3.5), QVariant::fromValue<qint64>(4)},
        {"ID", QVariant(-2.5), QVariant::fromValue<qint64>(-2)},
        {"ID", QVariant(QMetaType::fromType<double>()), QVariant()},
        {"VALOR", QVariant(1.25), QVariant(1.25)},
        {"VALOR", QVariant::fromValue<qint64>(3), QVariant(3.0)},
        {"NOME", QVariant(QStringLiteral("Ana")), QVariant(QStringLiteral("Ana"))},
        {"NOME", QVariant(QMetaType::fromType<QString>()), QVariant()},
        {"DATA", QVariant(momento), QVariant(momento)},
        {"DATA", QVariant(QDate(2024, 3, 1)), QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0)))},
    };
}

} // namespace

// A value goes into a new record that is then cancelled, so nothing carries over to the next one
// and the required ID need not be filled.
TEST(ClientDataSetLifecycle, WrittenValuesTakeTheFieldsKind)
{
    ClientDataSet ds;
    ds.setFields(clientFields());
    ds.CreateDataSet();
    for (const auto& c : escritasDeCampo()) {
        ds.Append();
        ds.FieldByName(c.campo).setValue(c.escrito);
        const QVariant v = ds.FieldByName(c.campo).Value();
        // QVariants of different number types can compare equal, an int 8 and a 64-bit 8 for one,
        // so the type is checked apart from the value.
        EXPECT_EQ(v.typeId(), c.guardado.typeId()) << c.campo << " " << c.escrito.toString().toStdString();
        EXPECT_EQ(v, c.guardado) << c.campo << " " << c.escrito.toString().toStdString();
        EXPECT_FALSE(v.isValid() && !c.guardado.isValid()) << c.campo;
        ds.Cancel();
    }
}

// The same values written one by one and several at once, into an empty
// value and over a value of the kind kept (written in place), in a new record
// and in an edited one: always the field's kind with the value converted as
// a single write converts it.
TEST(ClientDataSetLifecycle, ValuesWrittenTogetherOrOverOthersTakeTheFieldsKind)
{
    ClientDataSet ds;
    ds.setFields(clientFields());
    ds.CreateDataSet();
    ds.appendRow({1, "Ana", 10.5, QDateTime(QDate(2024, 1, 31), QTime(0, 0))});
    std::vector<EscritaDeCampo> casos = escritasDeCampo();
    // Adds values whose outcome plain equality or a null check could miss, such as negative zero
    // and an empty string, which stays a string and does not become the empty value. The number
    // written to NOME becomes text with a decimal comma.
    casos.insert(casos.end(), {
        {"ID", QVariant(9.0), QVariant::fromValue<qint64>(9)},
        {"VALOR", QVariant(-0.0), QVariant(-0.0)},
        {"VALOR", QVariant(int(-4)), QVariant(-4.0)},
        {"ID", QVariant(int(-6)), QVariant::fromValue<qint64>(-6)},
        {"NOME", QVariant(QString()), QVariant(QString())},
        {"NOME", QVariant(12.5), QVariant(QStringLiteral("12,5"))},
        {"DATA", QVariant(), QVariant()},
    });
    // What the field holds before the write: nothing, or a value of its kind.
    const auto doTipo = [](const char* campo) -> QVariant {
        // Wrapped so that == compares the characters. On two const char* it would compare
        // addresses.
        const QByteArray n(campo);
        return n == "ID" ? QVariant::fromValue<qint64>(5) : n == "VALOR" ? QVariant(4.75)
               : n == "NOME" ? QVariant(QStringLiteral("Bia")) : QVariant(QDateTime(QDate(2023, 5, 1), QTime(8, 0)));
    };
    // Eight passes over the cases: in a new or an edited record, through setValue or
    // setFieldValues, over the empty value or over one of the field's own kind.
    for (const bool edicao : {false, true})
        for (const bool juntos : {false, true})
            for (const bool vazio : {true, false})
                for (const auto& c : casos) {
                    const QVariant anterior = vazio ? QVariant() : doTipo(c.campo);
                    // The loops share one set of checks, so a failure needs this text to tell
                    // which combination it came from.
                    const std::string onde = std::string(c.campo) + " " + c.escrito.toString().toStdString() + " sobre " +
                                             anterior.toString().toStdString() + (edicao ? " editado" : " novo") +
                                             (juntos ? " juntos" : " um a um");
                    if (edicao)
                        ds.Edit();
                    else
                        ds.Append();
                    kel::db::Field& f = ds.FieldByName(c.campo);
                    // Puts the earlier value in place within the same edit, so the write under
                    // test finds it there.
                    f.setValue(anterior);
                    const int campos[] = {f.Index(), ds.FieldByName("NOME").Index()};
                    const QVariant outro(QStringLiteral("Outro"));
                    const QVariant* valores[] = {&c.escrito, &outro};
                    if (juntos) {
                        ds.setFieldValues(campos, valores, 1);
                    } else {
                        f.setValue(c.escrito);
                    }
                    const QVariant v = f.Value();
                    EXPECT_EQ(v.typeId(), c.guardado.typeId()) << onde;
                    EXPECT_EQ(v, c.guardado) << onde;
                    EXPECT_FALSE(v.isValid() && !c.guardado.isValid()) << onde;
                    // -0.0 and 0.0 compare equal, so the check above would pass even if the sign
                    // were lost. signbit sees it.
                    if (v.typeId() == QMetaType::Double && c.guardado.typeId() == QMetaType::Double) {
                        EXPECT_EQ(std::signbit(v.toDouble()), std::signbit(c.guardado.toDouble())) << onde;
                    }
                    ds.Cancel();
                }
    // The record read back as it was: nothing written outside the edits.
    EXPECT_EQ(ds.FieldByName("ID").Value(), QVariant::fromValue<qint64>(1));
    EXPECT_EQ(ds.FieldByName("VALOR").Value(), QVariant(10.5));
}

// Several values written at once stop at a refused one, those before it written.
TEST(ClientDataSetLifecycle, ValuesWrittenTogetherStopAtARefusedOne)
{
    auto defs = clientFields();
    // Index 1, the middle one of the three writes, becomes the refused one. ID before it has to be
    // written and VALOR after it must stay null.
    defs[1].readOnly = true;
    ClientDataSet ds;
    ds.setFields(defs);
    ds.CreateDataSet();
    const QVariant id(5), nome(QStringLiteral("X")), valor(2.5);
    const int campos[] = {0, 1, 2};
    const QVariant* valores[] = {&id, &nome, &valor};
    EXPECT_THROW(ds.setFieldValues(campos, valores, 3), DbError);   // not editing
    ds.Append();
    EXPECT_THROW(ds.setFieldValues(campos, valores, 3), DbError);
    EXPECT_EQ(ds.FieldByName("ID").Value(), QVariant::fromValue<qint64>(5));
    EXPECT_TRUE(ds.FieldByName("VALOR").IsNull());
    // A refused call is not undone: the ID written before the refusal counts as typed, so the
    // caller has to cancel or complete the record.
    EXPECT_TRUE(ds.Modified());
}

} // namespace

namespace {

// SetFlagKey works bit by bit: the named fields gain pfInKey, the others lose pfInWhere, and the
// remaining bits stay, so EXTRA keeps pfInUpdate and pfHidden. SetFlagField replaces the whole set
// of the named fields, and with 0 it also lifts Required.
TEST(ProviderFlags, SetFlagKeyAndSetFlagField)
{
    using namespace kel::db;
    ClientDataSet ds;
    FieldDef extra{"EXTRA", FieldType::String};
    extra.providerFlags = pfInUpdate | pfInWhere | pfHidden;
    extra.required = true;
    ds.setFields({{"EMPRESA", FieldType::Int32}, {"ID", FieldType::Int32}, {"id2", FieldType::Int32}, extra});
    // A name without a field is passed over here, as ID2 is because the field is called id2.
    // SetFlagField throws for such a name, as NADA shows at the end.
    SetFlagKey(ds, {"EMPRESA", "ID", "ID2"});
    EXPECT_EQ(ds.FieldByName("EMPRESA").ProviderFlags(), pfInUpdate | pfInWhere | pfInKey);
    EXPECT_EQ(ds.FieldByName("ID").ProviderFlags(), pfInUpdate | pfInWhere | pfInKey);
    EXPECT_EQ(ds.FieldByName("id2").ProviderFlags(), pfInUpdate) << "names compare case-sensitively";
    EXPECT_EQ(ds.FieldByName("EXTRA").ProviderFlags(), pfInUpdate | pfHidden);
    SetFlagField(ds, {"EXTRA"}, 0);
    EXPECT_EQ(ds.FieldByName("EXTRA").ProviderFlags(), 0);
    EXPECT_FALSE(ds.FieldByName("EXTRA").Required());
    EXPECT_THROW(SetFlagField(ds, {"NADA"}, 0), DbError);
}

} // namespace

namespace {

// Server values for VALOR by ID (none for ID 3 unless `todos`).
ClientDataSet::ValoresServidor valoresDoServidor(bool todos)
{
    return [todos](const QVariantList& v, QVariantList& novos) {
        const int id = v.value(0).toInt();
        if (id == 3 && !todos)
            return false;
        novos.append(id * 100.0);
        return true;
    };
}

} // namespace

// RefreshFields works on the whole dataset, not just the current record: field 2 becomes 200 on
// bruno and 300 on Carla. It is all or nothing: with no answer for ID 3 the call returns false and
// bruno keeps 20.
TEST_F(Clients, RefreshFieldsTakesServerValuesWithoutChangesOrEvents)
{
    ds.Next();   // on bruno
    events.clear();
    // A record without server values changes nothing.
    EXPECT_FALSE(ds.RefreshFields({2}, valoresDoServidor(false)));
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 20.0);
    ASSERT_TRUE(ds.RefreshFields({2}, valoresDoServidor(true)));
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 200.0);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("bruno"));
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(events.isEmpty());
    ds.Last();
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 300.0);
}

// A refresh replaces the base value beneath pending changes. It goes through as long as the
// refreshed field itself has no pending change, whatever else was edited on the record.
TEST_F(Clients, RefreshFieldsKeepsOtherChangesAndRefusesAChangedField)
{
    // A record being edited in another field: it takes the server's value
    // and posting it logs only the edited field.
    ds.Edit();
    ds.FieldByName("NOME").setAsString("Ana Maria");
    ASSERT_TRUE(ds.RefreshFields({2}, valoresDoServidor(true)));
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 100.0);
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 1);
    // The old value is the refreshed 100 and no longer the loaded 10.5. Otherwise Post would see
    // VALOR as changed and log a value nobody typed.
    EXPECT_EQ(ds.fieldOldValue(2).toDouble(), 100.0);
    EXPECT_EQ(ds.fieldOldValue(1).toString(), QStringLiteral("Ana"));
    // A modified record keeps its change; the refreshed field is no change.
    ASSERT_TRUE(ds.RefreshFields({2}, [](const QVariantList& v, QVariantList& novos) {
        novos.append(v.value(0).toInt() * 1000.0);
        return true;
    }));
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 1000.0);
    EXPECT_EQ(ds.fieldOldValue(2).toDouble(), 1000.0);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("Ana Maria"));
    // A field changed and not applied is the operator's: refused, nothing taken.
    ds.Edit();
    ds.FieldByName("VALOR").setAsFloat(5);
    EXPECT_FALSE(ds.RefreshFields({2}, valoresDoServidor(true)));
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 5.0);
    ds.Post();
    // Posting does not lift the refusal: the 5 is now in the change log instead of the open edit,
    // and it still blocks the refresh.
    EXPECT_FALSE(ds.RefreshFields({2}, valoresDoServidor(true)));
    ds.Next();
    // Still 2 times 1000 from the earlier refresh and not 200, so the refused calls left the other
    // records alone too.
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 2000.0);
}
