/*
 * Tests TztDataControl, which ties the buttons of a list window to a detail window, a dataset and
 * a database connection. A small client list and client detail write each handler call into a
 * shared log, and a connection in memory stands for the server. A test queues the answers for the
 * coming dialogs, clicks a button and then compares the log, the dataset and the server table.
 * What happens inside the detail window is written as a function passed to answerModal, which runs
 * while the click is still in progress. The order of the log entries matters as much as their
 * presence, because the control must run its own step before or after the window's handler,
 * depending on the button.
 */
#include "EditsWindow.h"
#include "hostdb/HostDb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/ButtonClick.h"
#include "support/TestSupport.h"
#include "ui/base/TCF_DetailGrid7.h"
#include "ui/base/TCF_EntryGrid7.h"
#include "ui/controls/TztDBEdit.h"
#include "ui/controls/TztDataControl.h"
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::ui::mrCancel;
using kel::ui::mrNo;
using kel::ui::mrYes;

namespace {

// The exact wording of the two questions. The tests pass it along with the queued answer, so that
// the answer belongs to this question and not to some other message.
const QString kSave = QStringLiteral("Deseja gravar os dados alterados ?");
const QString kDelete = QStringLiteral("Deseja excluir registro?");

// The switch has no default, so a compiler can warn when a state is added. The empty string after
// it is reached only by a value outside the listed states.
QString stateName(const ClientDataSet& ds)
{
    switch (ds.State()) {
    case DataSetState::Inactive: return QStringLiteral("inactive");
    case DataSetState::Browse: return QStringLiteral("browse");
    case DataSetState::Edit: return QStringLiteral("edit");
    case DataSetState::Insert: return QStringLiteral("insert");
    }
    return {};
}

// A list of clients whose own button handlers write what they saw into a log.
class ClientList : public TCF_EntryGrid7 {
public:
    ClientList(kel::db::Connection* c, QStringList& log)
        : TCF_EntryGrid7(nullptr, c), m_log(log)
    {
        setWindowTitle(QStringLiteral("Clientes"));
        Main_QRY->setSQL(QStringLiteral("SELECT c.ID, c.NOME FROM CLIENTE_TESTE c ORDER BY c.ID"));
        // Gives a new record the next free ID from the server: with clients 1 and 2 the third gets
        // 3, and NVL makes the first one 1 in an empty table. Records not yet stored on the server
        // are not counted.
        Main_CDS->OnNewRecord = [this](ClientDataSet& ds) {
            ds.FieldByName(QStringLiteral("ID"))
                .setValue(connection()->ExecSQLScalar(QStringLiteral("SELECT NVL(MAX(ID), 0) + 1 FROM CLIENTE_TESTE")));
        };
    }
    // Logs the state at the moment of the call. "browse" shows that the handler ran before the
    // control started the new record; afterwards it would read "insert".
    void B_NovoClick(QObject*) override { m_log << QStringLiteral("list new: ") + stateName(*Main_CDS); }
    void B_AlteraClick(QObject*) override { m_log << QStringLiteral("list edit"); }
    void B_ExcluiClick(QObject*) override { m_log << QStringLiteral("list delete: ") + stateName(*Main_CDS); }
    void B_LocalizaClick(QObject*) override { m_log << QStringLiteral("list find"); }
    // The inherited step runs first, so the entry tells whether a transaction is open after it.
    // The bool is written as 0 or 1.
    void Main_CDSAfterPost(ClientDataSet& ds) override
    {
        TCF_EntryGrid7::Main_CDSAfterPost(ds);
        m_log << QStringLiteral("posted in transaction: %1").arg(connection()->InTransaction());
    }
    void Main_CDSAfterDelete(ClientDataSet& ds) override
    {
        TCF_EntryGrid7::Main_CDSAfterDelete(ds);
        m_log << QStringLiteral("deleted in transaction: %1").arg(connection()->InTransaction());
    }

private:
    // Refers to the fixture's log, which is declared before the list there and therefore outlives
    // it.
    QStringList& m_log;
};

// The client's detail window: the name in a data-aware edit.
class ClientDetail : public TCF_DetailGrid7 {
public:
    ClientDetail(QWidget* owner, kel::db::Connection* c, kel::data::DataSource* source, QStringList& log)
        : TCF_DetailGrid7(owner, c), m_log(log)
    {
        setWindowTitle(QStringLiteral("Cliente"));
        edNome = new TztDBEdit(clientArea());
        edNome->setObjectName(QStringLiteral("edNome"));
        edNome->setDataSource(source);
        edNome->setDataField(QStringLiteral("NOME"));
        clientLayout()->addWidget(edNome);
    }
    // The entry is written before the inherited handler runs, so anything that one causes to be
    // logged comes after it.
    void B_NovoClick(QObject* Sender) override
    {
        m_log << QStringLiteral("detail new");
        TCF_DetailGrid7::B_NovoClick(Sender);
    }
    // Stores nothing itself. When a save reaches the server in these tests, the control has done
    // it.
    void B_GravaClick(QObject*) override { m_log << QStringLiteral("detail save"); }
    // Logs the name of the dataset behind the edit. "Main_CDS" shows that the detail works on the
    // list's own dataset and not on a copy.
    void FormShow(QObject*) override { m_log << QStringLiteral("detail show: ") + source()->DataSet()->Name; }
    void FormClose(QObject*, TCloseAction& Action) override
    {
        if (onClose)
            onClose(Action);
    }
    // Lets a single test see and change the close decision. While it is empty, the decision stays
    // as it came in.
    std::function<void(TCloseAction&)> onClose;
    kel::data::DataSource* source() const { return edNome->DataSource(); }

    TztDBEdit* edNome;

private:
    QStringList& m_log;
};

// The order of the members matters. The list uses the connection and the log, so both are declared
// before it and destroyed after it.
struct DataControl : ::testing::Test {
    testsupport::ScriptedDialogsGuard dialogs;
    std::unique_ptr<kel::db::Connection> conn = hostdb::openEmptyInMemory();
    QStringList log;
    std::unique_ptr<ClientList> list;
    TztDataControl* control = nullptr;
    int detailsCreated = 0;

    void SetUp() override
    {
        conn->ExecSQL(QStringLiteral("CREATE TABLE CLIENTE_TESTE (ID NUMBER(9,0) NOT NULL PRIMARY KEY, "
                                     "NOME VARCHAR2(40) NOT NULL)"));
        conn->ExecSQL(QStringLiteral("INSERT INTO CLIENTE_TESTE (ID, NOME) VALUES (1, 'Ana')"));
        conn->ExecSQL(QStringLiteral("INSERT INTO CLIENTE_TESTE (ID, NOME) VALUES (2, 'Bruno')"));
        list = std::make_unique<ClientList>(conn.get(), log);
        list->Main_CDS->Open();
        list->SetFlagKey(*list->Main_CDS, {QStringLiteral("ID")});

        control = new TztDataControl(list.get(), conn.get());
        control->setMainTable(list->Main_CDS);
        // No handler is passed here, unlike for edit and delete. The control keeps the one already
        // bound to the button, and that is how "list new" still gets into the log.
        control->setButtonInsert(list->B_Novo);
        control->setButtonEdit(list->B_Altera, [this] { list->B_AlteraClick(list->B_Altera); });
        control->setButtonDelete(list->B_Exclui, [this] { list->B_ExcluiClick(list->B_Exclui); });
        // The control calls this when it first needs the detail window, not here. The buttons of
        // the detail are hooked inside, because they do not exist earlier. The counter shows
        // whether the window is built once or again for each opening.
        control->setFormDetail([this](QWidget* owner) {
            ++detailsCreated;
            auto* d = new ClientDetail(owner, conn.get(), list->Main_DTS, log);
            control->setButtonPost(d->B_Grava, [d] { d->B_GravaClick(d->B_Grava); });
            control->setButtonPostInsert(d->B_Novo, [d] { d->B_NovoClick(d->B_Novo); });
            control->setFirstTabField(d->edNome);
            return d;
        });
    }

    // A fresh database, list and control, for a table of cases.
    void restart()
    {
        // The list goes first, since it still refers to the connection that the next line
        // replaces. SetUp then makes a new control for the new list, so pointers to the old list,
        // control or detail must not be kept across this call.
        list.reset();
        conn = hostdb::openEmptyInMemory();
        log.clear();
        detailsCreated = 0;
        SetUp();
    }

    // The cast holds because the factory in SetUp creates nothing but ClientDetail. The result is
    // null until the detail has been opened once.
    ClientDetail* detail() { return static_cast<ClientDetail*>(control->FormDetail()); }
    ClientDataSet& cds() { return *list->Main_CDS; }
    // Asks the database and not the dataset, so changes still waiting in the dataset do not show.
    // It uses the control's own connection and therefore also sees what an open transaction has
    // written.
    QVariant serverName(int id)
    {
        return conn->ExecSQLScalar(QStringLiteral("SELECT NOME FROM CLIENTE_TESTE WHERE ID = :1"), {id});
    }
    int serverCount() { return conn->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTE_TESTE")).toInt(); }
    void setName(const QString& name)
    {
        // Edit() is called from Browse only. A new record in Insert can be written directly, and
        // one already in Edit needs no second call.
        if (cds().State() == DataSetState::Browse)
            cds().Edit();
        cds().FieldByName(QStringLiteral("NOME")).setValue(name);
    }
};

TEST_F(DataControl, NewButtonRunsTheListsHandlerThenOpensTheDetailOnANewRecord)
{
    // Queued before the click, because the click does not return until the detail window has been
    // dealt with.
    dialogs->answerModal([this](QDialog& d) {
        log << QStringLiteral("modal: ") + stateName(cds());
        EXPECT_EQ(&d, control->FormDetail());
        setName(QStringLiteral("Carla"));
        detail()->B_Grava->click();
        EXPECT_FALSE(d.isVisible()) << "save closes the window";
        return int(mrCancel);
    });
    list->B_Novo->click();

    // The whole sequence counts: the list's handler while still browsing, the window shown, the
    // new record ready, the window's save handler and then the post. The final 0 means that no
    // transaction was open when the post was reported.
    EXPECT_EQ(log, (QStringList{QStringLiteral("list new: browse"), QStringLiteral("detail show: Main_CDS"),
                                QStringLiteral("modal: insert"), QStringLiteral("detail save"),
                                QStringLiteral("posted in transaction: 0")}));
    EXPECT_EQ(serverName(3).toString(), QStringLiteral("Carla"));
    EXPECT_EQ(cds().ChangeCount(), 0);
    EXPECT_EQ(cds().State(), DataSetState::Browse);
    EXPECT_EQ(detailsCreated, 1);
}

// The edit keeps the focus during the save, so the text cannot arrive by leaving the edit. It has
// to be collected by the post, otherwise "Ana" would stay on the server.
TEST_F(DataControl, SaveStoresWhatWasTypedIntoTheFocusedEdit)
{
    dialogs->answerModal([this](QDialog& d) {
        detail()->edNome->selectAll();
        QTest::keyClicks(detail()->edNome, QStringLiteral("Ana Beatriz"));
        EXPECT_EQ(cds().State(), DataSetState::Edit) << "typing puts the record in edit";
        detail()->B_Grava->click();   // the tool button leaves the focus where it is
        EXPECT_FALSE(d.isVisible());
        return int(mrCancel);
    });
    list->B_Altera->click();
    EXPECT_EQ(serverName(1).toString(), QStringLiteral("Ana Beatriz"));
    EXPECT_EQ(detail()->edNome->text(), QStringLiteral("Ana Beatriz"));
}

TEST_F(DataControl, TheDetailWindowIsCreatedOnceAndReused)
{
    // One queued answer for each of the two openings; the second uses the same window object as
    // the first.
    for (int i = 0; i < 2; ++i)
        dialogs->answerModal([](QDialog& d) {
            d.close();
            return int(mrCancel);
        });
    list->B_Altera->click();
    list->B_Altera->click();
    EXPECT_EQ(detailsCreated, 1);
    ASSERT_NE(detail(), nullptr);
    EXPECT_FALSE(detail()->isVisible());
    // Being a child of the list, the detail is deleted along with it and needs no deletion of its
    // own.
    EXPECT_EQ(detail()->parent(), list.get());
    EXPECT_EQ(log.count(QStringLiteral("list edit")), 2) << "the list's own handler runs after the edit";
}

TEST_F(DataControl, TheFirstTabFieldTakesTheFocusWhenTheWindowIsPreparedAgain)
{
    dialogs->answerModal([this](QDialog& d) {
        // Leaves the focus on another widget, so that the second opening has something to put
        // right. A new window would start on the edit anyway and show nothing.
        detail()->B_Sair->setFocus();
        d.close();
        return int(mrCancel);
    });
    dialogs->answerModal([this](QDialog& d) {
        EXPECT_EQ(d.focusWidget(), detail()->edNome);
        d.close();
        return int(mrCancel);
    });
    list->B_Altera->click();
    // Makes sure that the closed window still remembers the button as its focus widget; without
    // that the check in the second opening would pass for no reason.
    ASSERT_EQ(detail()->focusWidget(), detail()->B_Sair);
    list->B_Altera->click();
}

TEST_F(DataControl, EditOnAnEmptyListOpensNothing)
{
    conn->ExecSQL(QStringLiteral("DELETE FROM CLIENTE_TESTE"));
    // The rows were deleted behind the dataset's back. It would go on showing Ana and Bruno until
    // it is opened again.
    cds().Close();
    cds().Open();
    control->Edit();   // the scripted dialogs fail the test if a window opens
    EXPECT_EQ(detailsCreated, 0);
    EXPECT_EQ(control->FormDetail(), nullptr);
}

TEST_F(DataControl, SaveAndNewPostsAndStartsANewRecordInTheSameWindow)
{
    dialogs->answerModal([this](QDialog& d) {
        setName(QStringLiteral("Ana Maria"));
        // Drops the entries made while opening, so the first three entries checked at the end are
        // those of save-and-new.
        log.clear();
        detail()->B_Novo->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(cds().State(), DataSetState::Insert);
        // The list's OnNewRecord has already run: the highest ID on the server is 2, so the new
        // record gets 3.
        EXPECT_EQ(cds().FieldByName(QStringLiteral("ID")).AsInteger(), 3);
        d.close();   // nothing typed into the new record: discard it
        return int(mrCancel);
    });
    // Answers the question for the empty new record, not for Ana's change, which save-and-new has
    // already stored. That is why Ana Maria is on the server while the count stays at 2.
    dialogs->answerMessage(mrNo, kSave);
    list->B_Altera->click();

    EXPECT_EQ(serverName(1).toString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(serverCount(), 2);
    EXPECT_EQ(cds().RecordCount(), 2);
    EXPECT_EQ(log.mid(0, 3), (QStringList{QStringLiteral("posted in transaction: 0"), QStringLiteral("detail new"),
                                          QStringLiteral("detail show: Main_CDS")}))
        << "the window's own handler runs after the new record exists";
}

struct CloseCase {
    const char* name;
    // One entry for each attempt to close, so CancelThenYes closes twice and is asked twice.
    QList<int> answers;   // to the close question, in order
    bool stored;          // the change reaches the server
};

std::ostream& operator<<(std::ostream& os, const CloseCase& c) { return os << c.name; }

class CloseQuestion : public DataControl, public ::testing::WithParamInterface<CloseCase> {};

// Follow CancelThenYes: the first close is answered with Cancel, so the window stays and the
// record remains in Edit. The second is answered with Yes, so the record is posted, the window
// closes and the server holds "Ana Paula". After No the dataset goes back to "Ana" as well, and in
// neither case is a change left pending.
TEST_P(CloseQuestion, DecidesWhatHappensToTheChanges)
{
    const CloseCase& c = GetParam();
    dialogs->answerModal([&](QDialog& d) {
        setName(QStringLiteral("Ana Paula"));
        editstest::saveScreenshot(d, QStringLiteral("TztDataControl_detail"));
        for (int i = 0; i < c.answers.size(); ++i) {
            d.close();
            // Cancel keeps the window open with the record still being edited.
            const bool stays = c.answers[i] == mrCancel;
            EXPECT_EQ(d.isVisible(), stays) << "answer " << i;
            EXPECT_EQ(cds().State(), stays ? DataSetState::Edit : DataSetState::Browse);
        }
        return int(mrCancel);
    });
    for (int answer : c.answers)
        dialogs->answerMessage(answer, kSave);
    list->B_Altera->click();

    EXPECT_EQ(serverName(1).toString(), c.stored ? QStringLiteral("Ana Paula") : QStringLiteral("Ana"));
    EXPECT_EQ(cds().FieldByName(QStringLiteral("NOME")).AsString(),
              c.stored ? QStringLiteral("Ana Paula") : QStringLiteral("Ana"));
    EXPECT_EQ(cds().ChangeCount(), 0);
    for (const auto& s : dialogs->shown) {
        // The list of shown dialogs also holds the detail window itself, which has no such
        // buttons, so the check is limited to messages.
        if (s.kind == QStringLiteral("message")) {
            EXPECT_EQ(s.buttons, kel::ui::MsgButtons::YesNoCancel);
        }
    }
}

// The last argument names the tests after the rows. GoogleTest accepts only letters, digits and
// underscores there, so keep spaces out of the names.
INSTANTIATE_TEST_SUITE_P(Table, CloseQuestion,
                         ::testing::Values(CloseCase{"Yes", {mrYes}, true}, CloseCase{"No", {mrNo}, false},
                                           CloseCase{"CancelThenYes", {mrCancel, mrYes}, true},
                                           CloseCase{"CancelThenNo", {mrCancel, mrNo}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening for edit does not put the record into Edit by itself. It stays in Browse until something
// is changed, so there is no question, and none is scripted.
TEST_F(DataControl, ClosingWithoutChangesAsksNothing)
{
    dialogs->answerModal([](QDialog& d) {
        d.close();
        EXPECT_FALSE(d.isVisible());
        return int(mrCancel);
    });
    list->B_Altera->click();
    EXPECT_EQ(cds().State(), DataSetState::Browse);
}

TEST_F(DataControl, AFailedPostKeepsTheWindowOpen)
{
    dialogs->answerModal([this](QDialog& d) {
        cds().Edit();
        // NOME is NOT NULL, so answering Yes leads to a post that is refused. The record stays in
        // Edit with its window open and can be corrected there.
        cds().FieldByName(QStringLiteral("NOME")).Clear();   // required
        d.close();
        EXPECT_TRUE(d.isVisible());
        setName(QStringLiteral("Ana Lúcia"));
        d.close();
        EXPECT_FALSE(d.isVisible());
        return int(mrCancel);
    });
    dialogs->answerMessage(mrYes, kSave);
    // Three messages in this order: the question, the error of the refused post, and the question
    // again at the second close. No text is given for the error, as its wording is not what is
    // tested.
    dialogs->answerMessage(kel::ui::mrOK);   // the error box of the refused post
    dialogs->answerMessage(mrYes, kSave);
    list->B_Altera->click();
    EXPECT_EQ(serverName(1).toString(), QStringLiteral("Ana Lúcia"));
}

TEST_F(DataControl, DeleteAnsweredNoChangesNothing)
{
    dialogs->answerMessage(mrNo, kDelete);
    list->B_Exclui->click();
    EXPECT_EQ(serverCount(), 2);
    EXPECT_EQ(cds().RecordCount(), 2);
    EXPECT_EQ(log, QStringList{QStringLiteral("list delete: browse")});
}

TEST_F(DataControl, DeleteAppliesInsideATransactionAndCommits)
{
    // The delete takes the current record, so the cursor is moved to Bruno first; otherwise Ana
    // would be deleted.
    ASSERT_TRUE(cds().Locate(QStringLiteral("ID"), 2));
    dialogs->answerMessage(mrYes, kDelete);
    list->B_Exclui->click();

    // The 1 shows that the dataset's delete was reported while the transaction was still open. The
    // list's handler follows it, with the dataset back in Browse.
    EXPECT_EQ(log, (QStringList{QStringLiteral("deleted in transaction: 1"), QStringLiteral("list delete: browse")}));
    EXPECT_FALSE(conn->InTransaction()) << "committed";
    EXPECT_TRUE(serverName(2).isNull());
    EXPECT_EQ(serverCount(), 1);
    EXPECT_EQ(cds().RecordCount(), 1);
    EXPECT_EQ(cds().ChangeCount(), 0);
}

TEST_F(DataControl, AFailedDeleteRollsBackAndCancelsThePendingChanges)
{
    // The server refuses to delete client 2; the operator aborts in the
    // update-error dialog.
    // (Straight to the database engine: the connection takes one statement per text.)
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TRIGGER CLIENTE_TESTE_BD BEFORE DELETE ON CLIENTE_TESTE "
                           "WHEN OLD.ID = 2 BEGIN SELECT RAISE(ABORT, 'Cliente com títulos'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // A change of client 1 waits in the log: the apply writes it first, inside
    // the transaction.
    ASSERT_TRUE(cds().Locate(QStringLiteral("ID"), 1));
    setName(QStringLiteral("Ana Maria"));
    // Posting here only puts the change into the dataset's log. It goes to the server with the
    // next apply, which the delete below starts.
    cds().Post();
    ASSERT_TRUE(cds().Locate(QStringLiteral("ID"), 2));

    bool sawUpdateInside = false;
    dialogs->answerMessage(mrYes, kDelete);
    dialogs->answerModal([&](QDialog&) {
        // Has to be looked at inside the dialog. At this moment the update of client 1 is written
        // but not committed, and after the rollback no trace of it would be left.
        sawUpdateInside = serverName(1).toString() == QStringLiteral("Ana Maria") && conn->InTransaction();
        return int(QDialog::Rejected);   // abort
    });
    list->B_Exclui->click();

    EXPECT_TRUE(sawUpdateInside);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(serverName(1).toString(), QStringLiteral("Ana")) << "the update of client 1 was rolled back";
    EXPECT_EQ(serverName(2).toString(), QStringLiteral("Bruno"));
    EXPECT_EQ(cds().ChangeCount(), 0) << "the dataset's pending changes are cancelled";
    EXPECT_EQ(cds().RecordCount(), 2);
    ASSERT_TRUE(cds().Locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(cds().FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Ana"));
    // After a successful delete the list's handler would have run and logged this entry. Its
    // absence shows that a failed delete does not go on to the window's handler.
    EXPECT_FALSE(log.contains(QStringLiteral("list delete: browse"))) << "the failure stops the click";
}

TEST_F(DataControl, ADeleteFailingOutsideTheApplyIsShownAndRolledBack)
{
    // Throws before the record is removed, so there is nothing to apply and no update-error
    // dialog. The error arrives as a plain message with the exception's text.
    cds().BeforeDelete = [](ClientDataSet&) { throw kel::db::DbError(QStringLiteral("Exclusão não permitida")); };
    dialogs->answerMessage(mrYes, kDelete);
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Exclusão não permitida"));
    list->B_Exclui->click();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(serverCount(), 2);
    EXPECT_EQ(cds().RecordCount(), 2);
}

// Whatever the window bound to a button before the control hooked it, the
// control's step and the window's handler run in the control's order: the
// list's handler before a new record, after the edit and after the delete.
TEST_F(DataControl, TheWindowsBoundHandlerRunsAtItsPlaceInTheOrder)
{
    // Each row says which button is clicked, how the control hooks it and which entries must
    // follow. The lambdas capture nothing, so they convert to plain function pointers. The last
    // row uses the find button for an edit, which shows that the order depends on the hook and not
    // on the button.
    const struct {
        const char* name;
        QToolButton* (*button)(ClientList&);
        void (*hook)(TztDataControl&, QAbstractButton*);
        QStringList expected;
        bool asksDelete = false;
    } cases[] = {
        {"insert", [](ClientList& l) { return l.B_Novo; }, [](TztDataControl& d, QAbstractButton* b) { d.setButtonInsert(b); },
         {"window: browse, 2 rows", "modal: insert"}},
        {"edit", [](ClientList& l) { return l.B_Altera; }, [](TztDataControl& d, QAbstractButton* b) { d.setButtonEdit(b); },
         {"modal: browse", "window: browse, 2 rows"}},
        {"delete", [](ClientList& l) { return l.B_Exclui; }, [](TztDataControl& d, QAbstractButton* b) { d.setButtonDelete(b); },
         {"window: browse, 1 rows"}, true},
        {"edit on another button", [](ClientList& l) { return l.B_Localiza; },
         [](TztDataControl& d, QAbstractButton* b) { d.setButtonEdit(b); },
         {"modal: browse", "window: browse, 2 rows"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        QToolButton* button = c.button(*list);
        // Must come before the hook: the control takes over the handler it finds on the button at
        // that moment. It replaces the one that SetUp bound.
        kel::ui::setOnClick(button, [this] {
            log << QStringLiteral("window: %1, %2 rows").arg(stateName(cds())).arg(cds().RecordCount());
        });
        c.hook(*control, button);
        if (c.asksDelete)
            dialogs->answerMessage(mrYes, kDelete);
        else
            dialogs->answerModal([this](QDialog& d) {
                log << QStringLiteral("modal: ") + stateName(cds());
                // A new record still in Insert would bring up the save question on closing, and no
                // answer is queued for it.
                if (cds().State() == DataSetState::Insert)
                    cds().Cancel();
                d.close();
                return int(mrCancel);
            });
        log.clear();
        button->click();
        // The list's own entries are filtered out. For the delete the count is 1 and not 2,
        // because the window's handler runs when the record is already gone.
        EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^(window|modal)"))), c.expected);
    }
}

// Save-and-new: the post and the new record come first, the window's handler
// after them.
TEST_F(DataControl, SaveAndNewRunsTheWindowsBoundHandlerLast)
{
    dialogs->answerModal([this](QDialog& d) {
        kel::ui::setOnClick(detail()->B_Novo, [this] {
            log << QStringLiteral("window: %1, server %2").arg(stateName(cds())).arg(serverName(1).toString());
        });
        // Hooks the button a second time, so the control picks up the handler just bound in place
        // of the one from the factory.
        control->setButtonPostInsert(detail()->B_Novo);
        setName(QStringLiteral("Ana Maria"));
        log.clear();
        detail()->B_Novo->click();
        // By the time the handler runs, Ana Maria is already on the server and the new record
        // exists, so both steps of the control came first.
        EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^window"))),
                  QStringList{QStringLiteral("window: insert, server Ana Maria")});
        cds().Cancel();
        d.close();
        return int(mrCancel);
    });
    list->B_Altera->click();
}

// The detail window's own close handler runs after the close question with
// the decision so far, also when the control refused the close, and decides
// last.
TEST_F(DataControl, TheWindowsCloseHandlerRunsWithTheDecisionSoFar)
{
    // In "cancel overruled" the answer Cancel makes the decision caNone; the handler sees that,
    // changes it to caHide, and the window closes. In "yes overruled" the handler sees caHide and
    // sets caNone, so the window stays open although the change was accepted.
    const struct {
        const char* name;
        bool change;                 // a record is being edited
        int answer;                  // to the close question
        std::optional<TCloseAction> handlerMakes; // what the window's handler turns the decision into (none: keeps it)
        const char* seen;            // the decision the handler saw
        bool staysOpen;
    } cases[] = {
        {"no change", false, 0, std::nullopt, "caHide", false},
        {"yes", true, mrYes, std::nullopt, "caHide", false},
        {"no", true, mrNo, std::nullopt, "caHide", false},
        {"cancel", true, mrCancel, std::nullopt, "caNone", true},
        {"cancel overruled", true, mrCancel, caHide, "caNone", false},
        {"yes overruled", true, mrYes, caNone, "caHide", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        QStringList seen;
        dialogs->answerModal([&](QDialog& d) {
            detail()->onClose = [&](TCloseAction& action) {
                seen << QString::fromLatin1(action == caNone ? "caNone" : action == caHide ? "caHide" : "caFree");
                if (c.handlerMakes)
                    action = *c.handlerMakes;
            };
            if (c.change)
                setName(QStringLiteral("Ana Paula"));
            d.close();
            EXPECT_EQ(d.isVisible(), c.staysOpen);
            // The function refers to variables of this test, and the window outlives the call. It
            // would also turn the closing below back into a refusal in the "yes overruled" row.
            detail()->onClose = nullptr;
            // After an overruled or plain Cancel the record is still in Edit, and closing now
            // would ask a question without a queued answer.
            if (cds().State() != DataSetState::Browse)
                cds().Cancel();
            if (d.isVisible())
                d.close();
            return int(mrCancel);
        });
        if (c.change)
            dialogs->answerMessage(c.answer, kSave);
        list->B_Altera->click();
        // value(0) gives an empty string when the handler never ran, so that case fails the
        // comparison instead of reading past the end of the list.
        EXPECT_EQ(seen.value(0), QString::fromLatin1(c.seen));
    }
}

// The menu item has no handler of its own in this setup. The question and the log entry show that
// it takes the same way as a click on the delete button, the control's step included.
TEST_F(DataControl, TheMenuItemClicksTheHookedButton)
{
    dialogs->answerMessage(mrNo, kDelete);
    list->Exclui1->trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("list delete: browse")});
}

} // namespace
