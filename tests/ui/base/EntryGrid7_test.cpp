/*
 * Tests the list window against a demo database: which buttons and menu items are enabled, when
 * the rights are read, how the window is freed, how Enter moves in edits and grid, and how the
 * grid is previewed for printing. Rows and rights are normally written first, then a ListWindow is
 * built and shown; showing it reads the rights and opens Main_CDS, after which the buttons are
 * compared with the expected state. The connection is declared before the window that uses it and
 * must outlive it. Where deletion is deferred, the tests deliver the pending delete events
 * themselves, since no event loop is running.
 */
#include "WindowTest.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "ui/base/TCF_EntryGrid7.h"
#include "ui/preview/GridReport.h"
#include "ui/preview/TCF_Preview7.h"
#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace windowtest;
using kel::db::Connection;

namespace {

// A list window over the IN-list rows of key 5, with a grid and two edits.
class ListWindow : public TCF_EntryGrid7 {
public:
    // The SQL is set in the constructor because the dataset is opened when the window is shown.
    // The grid is built on Main_CDS and linked to PrintGrid, which makes it the one that B_Print
    // previews.
    explicit ListWindow(Connection* c) : TCF_EntryGrid7(nullptr, c)
    {
        setWindowTitle(QStringLiteral("Lista de teste"));
        Main_QRY->setSQL(QStringLiteral(
            "SELECT CHAVE, NUMERO, CARACTER FROM TORVA.CLAUSULA_IN WHERE CHAVE = 5 ORDER BY NUMERO"));
        // Edit1 is created before Edit2 so that it comes first in the focus chain; the Enter test
        // relies on this order.
        Edit1 = new QLineEdit(clientArea());
        Edit2 = new QLineEdit(clientArea());
        clientLayout()->addWidget(Edit1);
        clientLayout()->addWidget(Edit2);
        Grid = createDataGrid(Main_CDS);
        clientLayout()->addWidget(Grid);
        PrintGrid->setCurrentLink(Grid);
        resize(640, 400);
    }
    // Only counts, without calling the base handler, so a test can tell that editing was asked for
    // without anything being opened.
    void B_AlteraClick(QObject* Sender) override { ++alteraClicks; }

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QTableView* Grid;
    int alteraClicks = 0;
};

// Writes key 5, the one ListWindow selects, and numbers the rows from 1, so with ORDER BY NUMERO
// grid row 0 holds "linha 1". A count of 0 inserts nothing and gives the empty list.
void addRows(Connection& c, int count)
{
    for (int i = 1; i <= count; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (5, :1, :2)"),
                  {i, QStringLiteral("linha %1").arg(i)});
}

struct ButtonState {
    bool novo, altera, exclui, print;
};

// Compares buttons and menu items with the same four flags, so an item that stops following its
// button fails even when the button is right.
void expectState(ListWindow& w, const ButtonState& s)
{
    EXPECT_EQ(w.B_Novo->isEnabled(), s.novo);
    EXPECT_EQ(w.B_Altera->isEnabled(), s.altera);
    EXPECT_EQ(w.B_Exclui->isEnabled(), s.exclui);
    EXPECT_EQ(w.B_Print->isEnabled(), s.print);
    // The menu items follow their buttons.
    EXPECT_EQ(w.Novo1->isEnabled(), s.novo);
    EXPECT_EQ(w.Altera1->isEnabled(), s.altera);
    EXPECT_EQ(w.Exclui1->isEnabled(), s.exclui);
    EXPECT_EQ(w.Imprime1->isEnabled(), s.print);
}

// When rightsRow is false no rights are written and the three values are ignored. An empty
// QVariant stands for a null right.
struct RightsCase {
    const char* name;
    bool rightsRow;
    QVariant noInsert, noUpdate, noDelete;
    int rows;
    ButtonState expected;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name with a
// failure; otherwise it would dump the bytes of the struct.
void PrintTo(const RightsCase& c, std::ostream* os)
{
    *os << c.name;
}

class EntryGridRights : public ::testing::TestWithParam<RightsCase> {};

// Rights and rows are in the database before the window is shown, because the button state is
// worked out from both at that moment.
TEST_P(EntryGridRights, ButtonsFollowRightsAndRows)
{
    const RightsCase& k = GetParam();
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    if (k.rightsRow)
        setRights(*c, k.noInsert, k.noUpdate, k.noDelete);
    addRows(*c, k.rows);
    ListWindow w(c.get());
    w.show();
    ASSERT_TRUE(w.Main_CDS->Active());
    EXPECT_EQ(w.Main_CDS->RecordCount(), k.rows);
    expectState(w, k.expected);

    // A window that deletes through its own shown button instead of the
    // inherited one: that button follows the same rule.
    ListWindow proprio(c.get());
    // btnIgnorado is hidden by default, so the two buttons trade places before show(), in time for
    // the window to see which one is in use.
    proprio.btnIgnorado->setVisible(true);
    proprio.B_Exclui->setVisible(false);
    proprio.show();
    EXPECT_EQ(proprio.btnIgnorado->isEnabled(), k.expected.exclui);
}

// A right forbids only when it is 1: null and 2 both allow. New depends on its right alone, while
// edit and delete also need a row and print needs just a row. So EmptyList keeps only New enabled,
// and NoUpdateDisablesEditing loses only edit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryGridRights,
    ::testing::Values(
        RightsCase{"NoRightsRow", false, {}, {}, {}, 2, {true, true, true, true}},
        RightsCase{"AllAllowed", true, 0, 0, 0, 2, {true, true, true, true}},
        RightsCase{"NoInsert", true, 1, 0, 0, 2, {false, true, true, true}},
        RightsCase{"NoDelete", true, 0, 0, 1, 2, {true, true, false, true}},
        RightsCase{"NoUpdateDisablesEditing", true, 0, 1, 0, 2, {true, false, true, true}},
        RightsCase{"NullRightsAllow", true, QVariant(), QVariant(), QVariant(), 2, {true, true, true, true}},
        RightsCase{"OnlyOneForbids", true, 2, 2, 2, 2, {true, true, true, true}},
        RightsCase{"EmptyList", true, 0, 0, 0, 0, {true, false, false, false}},
        RightsCase{"EmptyListNothingAllowed", true, 1, 1, 1, 0, {false, false, false, false}}),
    [](const ::testing::TestParamInfo<RightsCase>& i) { return std::string(i.param.name); });

TEST(EntryGrid7, RightsAreReadAgainAtEveryShow)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    addRows(*c, 1);
    ListWindow w(c.get());
    w.show();
    EXPECT_TRUE(w.B_Novo->isEnabled());
    // The rights change while the window is hidden, so only a fresh read at the second show can
    // bring the new values in.
    w.hide();
    setRights(*c, 1, 0, 1);
    w.show();
    EXPECT_TRUE(w.NO_Insert);
    EXPECT_FALSE(w.NO_Update);
    EXPECT_TRUE(w.NO_Delete);
    // Insert and delete are now forbidden, so edit and print stay enabled for the one row.
    expectState(w, {false, true, false, true});
}

TEST(EntryGrid7, PostAndDeleteUpdateTheButtons)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    ListWindow w(c.get());
    w.show();
    expectState(w, {true, false, false, false});

    // The list starts empty and no rights row is written, so the single posted record is enough to
    // enable edit, delete and print. Deleting it must bring back the first state without a new
    // show.
    w.Main_CDS->Append();
    w.Main_CDS->FieldByName(QStringLiteral("CHAVE")).setAsInteger(5);
    w.Main_CDS->FieldByName(QStringLiteral("NUMERO")).setAsInteger(1);
    w.Main_CDS->Post();
    expectState(w, {true, true, true, true});

    w.Main_CDS->Delete();
    expectState(w, {true, false, false, false});
}

// A list window whose FormDestroy writes down what it saw.
class DestroyedList : public ListWindow {
public:
    // The log is held by reference and written while the window is being destroyed, so it must
    // outlive the window; the test declares it first.
    DestroyedList(Connection* c, QStringList& log) : ListWindow(c), m_log(log) {}
    void FormDestroy(QObject* Sender) override
    {
        // Logging on both sides of the base call shows where the dataset closes: it is still open
        // (1) when the override starts and closed (0) once the base step returns.
        m_log << QStringLiteral("override, open: %1").arg(Main_CDS->Active());
        ListWindow::FormDestroy(Sender);
        m_log << QStringLiteral("base step, open: %1").arg(Main_CDS->Active());
    }

private:
    QStringList& m_log;
};

// A list window freed the framework's way runs its own FormDestroy once,
// and the base step closes the dataset.
TEST(EntryGrid7, FreeingTheWindowRunsItsOwnFormDestroy)
{
    // Three ways for a window to go away. The lambdas capture nothing, so they convert to plain
    // function pointers, and they take the base class pointer to show that the derived FormDestroy
    // still runs.
    const struct {
        const char* name;
        void (*free)(TCF_EntryGrid7*);
    } cases[] = {
        {"deleteLater", [](TCF_EntryGrid7* w) { w->deleteLater(); }},
        {"closed with WA_DeleteOnClose", [](TCF_EntryGrid7* w) {
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->close();
         }},
        {"B_Sair with WA_DeleteOnClose", [](TCF_EntryGrid7* w) {
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->B_Sair->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedDialogsGuard dialogs;
        auto db = demoDatabase();
        QStringList log;
        // QPointer turns null by itself once the object is deleted, which lets the test check the
        // deletion without touching freed memory.
        QPointer<DestroyedList> w = new DestroyedList(db.get(), log);
        w->show();
        ASSERT_TRUE(w->Main_CDS->Active());
        c.free(w);
        // deleteLater() and WA_DeleteOnClose only post a delete event. It is delivered here, while
        // db and log still exist, as the window uses both when it is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        // Comparing the whole list also proves that FormDestroy ran once: a second call would add
        // two more lines.
        EXPECT_EQ(log, (QStringList{QStringLiteral("override, open: 1"), QStringLiteral("base step, open: 0")}));
    }
}

TEST(EntryGrid7, HiddenButtonsAreNeverEnabled)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    addRows(*c, 2);
    ListWindow w(c.get());
    // These buttons are switched off and hidden before the first show. With two rows and no rights
    // against them they would otherwise be enabled, as B_Altera still is.
    for (QToolButton* b : {w.B_Novo, w.B_Exclui}) {
        b->setEnabled(false);
        b->hide();
    }
    w.show();
    EXPECT_FALSE(w.B_Novo->isEnabled());
    EXPECT_FALSE(w.Novo1->isEnabled());
    EXPECT_FALSE(w.B_Exclui->isEnabled());
    EXPECT_FALSE(w.Exclui1->isEnabled());
    EXPECT_TRUE(w.B_Altera->isEnabled());
    EXPECT_TRUE(w.btnIgnorado->isHidden());
}

TEST(EntryGrid7, FailingRightsQueryShowsTheErrorAndLeavesNoData)
{
    testsupport::ScriptedDialogsGuard dialogs;
    Connection closed;   // never opened: every query fails
    // The answer is queued before show(), since the failing query reports its error while the
    // window is being shown.
    dialogs->answerMessage(kel::ui::mrOK);
    ListWindow w(&closed);
    w.show();
    // ASSERT keeps shown[0] below from being read when no message appeared.
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown[0].icon, kel::ui::MsgIcon::Error);
    EXPECT_FALSE(w.Main_CDS->Active());
}

TEST(EntryGrid7, CaptionsHintsAndShortcuts)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    ListWindow w(c.get());
    struct B {
        QToolButton* b;
        const char* caption;
        const char* hint;
    };
    for (const B& b : {B{w.B_Novo, "&Novo", "Cria um novo registro"},
                       B{w.B_Altera, "&Altera", "Altera o registro corrente"},
                       B{w.btnIgnorado, "&Ignorado", "Exclui o registro corrente"},
                       B{w.B_Exclui, "&Exclui", "Exclui o registro corrente"},
                       B{w.B_Localiza, "&Localiza", "Localiza um registro"},
                       B{w.B_Print, "&Imprime", "Imprime relatório de conferência"},
                       B{w.B_Sair, "&Sair", "Fechar a janela"}}) {
        EXPECT_EQ(b.b->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.b->toolTip(), QString::fromUtf8(b.hint));
    }
    struct M {
        QAction* a;
        const char* caption;
        QKeySequence key;
    };
    for (const M& m : {M{w.Novo1, "&Novo", QKeySequence(Qt::Key_Insert)},
                       M{w.Altera1, "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return)},
                       M{w.Exclui1, "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                       M{w.Localizar, "Localizar", QKeySequence(Qt::Key_F9)},
                       M{w.LimparFiltro, "Limpar Filtro", QKeySequence(Qt::Key_F10)},
                       M{w.Imprime1, "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P)},
                       M{w.Sair1, "&Sair", QKeySequence(Qt::CTRL | Qt::Key_F4)}}) {
        EXPECT_EQ(m.a->text(), QString::fromUtf8(m.caption));
        EXPECT_EQ(m.a->shortcut(), m.key);
    }
    // In this mode updates find their record by the key fields alone, so a change to another
    // column by someone else does not stop the update.
    EXPECT_EQ(w.Main_DSP->updateMode, kel::data::upWhereKeyOnly);
}

TEST(EntryGrid7, WindowWithoutFilterPanelHidesTheFilterItems)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    ListWindow w(c.get());
    // Asked before the first show: with no panel in the client area the search for one must report
    // false.
    EXPECT_FALSE(w.LocalizaFiltro());
    w.show();
    EXPECT_FALSE(w.Localizar->isVisible());
    EXPECT_FALSE(w.LimparFiltro->isVisible());
}

TEST(EntryGrid7, EnterMovesToTheNextControlAndAltEnterEdits)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    addRows(*c, 1);
    ListWindow w(c.get());
    ASSERT_TRUE(activate(w));
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.Edit2);

    // Alt+Enter is the edit item's shortcut, not a move.
    QTest::keyClick(w.Edit2, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.Edit2);
    EXPECT_EQ(w.alteraClicks, 1);
    saveScreenshot(w, QStringLiteral("TCF_EntryGrid7"));
}

TEST(EntryGrid7, EnterInTheGridMovesTheColumnAndWraps)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    addRows(*c, 2);
    ListWindow w(c.get());
    ASSERT_TRUE(activate(w));
    QTableView* g = w.Grid;
    // The query selects three columns, so the last index is 2; the steps below are written for
    // exactly that number.
    const int last = g->model()->columnCount() - 1;
    ASSERT_EQ(last, 2);
    g->setFocus();
    // Each step sets a start cell, presses Enter and gives the cell expected next. Step{0, 2, 0,
    // 0} starts in the last column of row 0 and must return to column 0 of the same row, not go
    // down to row 1.
    struct Step {
        int row, column, expectRow, expectColumn;
    };
    // From the last column back to the first on the same row: the record stays.
    for (const Step& s : {Step{0, 0, 0, 1}, Step{0, 1, 0, 2}, Step{0, 2, 0, 0}, Step{1, 2, 1, 0}}) {
        g->setCurrentIndex(g->model()->index(s.row, s.column));
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_EQ(g->currentIndex().row(), s.expectRow) << s.row << "," << s.column;
        EXPECT_EQ(g->currentIndex().column(), s.expectColumn) << s.row << "," << s.column;
        EXPECT_EQ(QApplication::focusWidget(), g);
    }
    // Hidden columns are passed over.
    g->setColumnHidden(1, true);
    // With column 1 hidden, Enter in column 0 must land on column 2.
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->currentIndex().column(), 2);
    // The grid's cursor is the dataset's; wrapping keeps the record.
    g->setCurrentIndex(g->model()->index(1, 2));
    // Grid rows count from 0 and RecNo from 1, so row 1 is record 2. The number must be the same
    // after the wrap.
    EXPECT_EQ(w.Main_CDS->RecNo(), 2);
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->currentIndex().column(), 0);
    EXPECT_EQ(w.Main_CDS->RecNo(), 2);
}

TEST(EntryGrid7, PrintPreviewsTheLinkedGridMaximizedAndNotModal)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto c = demoDatabase();
    addRows(*c, 120);
    ListWindow w(c.get());
    w.show();
    w.B_Print->click();
    TCF_Preview7* preview = w.PrintGrid->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    ASSERT_TRUE(activate(*preview));
    EXPECT_TRUE(preview->Generated());
    // The first page opens at its top (title and captions in view), although
    // the window grew to its maximized size after the report was laid out.
    QCoreApplication::processEvents();
    // The preview widget draws its pages in a QGraphicsView of its own, so the test looks that
    // view up among the children to learn where the pages lie.
    auto* view = preview->ppViewer1->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    QRectF firstPage;
    // The scene gives its items in no page order, so the one with the smallest top is taken as the
    // first page.
    for (QGraphicsItem* page : view->scene()->items())
        if (firstPage.isNull() || page->sceneBoundingRect().top() < firstPage.top())
            firstPage = page->sceneBoundingRect();
    // Maps the page from scene to viewport coordinates, where 0 is the top edge of what is
    // visible. The page may start up to 2 pixels above that edge, or within the first quarter of
    // the viewport.
    const int top = view->mapFromScene(firstPage).boundingRect().top();
    EXPECT_GE(top, -2);
    EXPECT_LT(top, view->viewport()->height() / 4);
    // 120 rows do not fit on one page; every row is on some page.
    auto* report = dynamic_cast<kel::report::GridReport*>(preview->report());
    ASSERT_NE(report, nullptr);
    EXPECT_GT(preview->PageCount(), 1);
    // Integer division rounded up: with 50 rows to a page, for example, (120 + 49) / 50 gives 3
    // pages, the last one holding 20 rows.
    EXPECT_EQ(preview->PageCount(), (120 + report->rowsPerPage() - 1) / report->rowsPerPage());
    saveScreenshot(*preview, QStringLiteral("TCF_Preview7_grid"));
    preview->B_Sair->click();
    // Closing the preview leaves its deletion pending, so the event is delivered here. PrintGrid
    // must then return null instead of a pointer to the deleted window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.PrintGrid->PreviewWindow(), nullptr);
}

} // namespace
