/*
 * Gives the program's windows their common life cycle and a few shared helpers. The first real
 * show runs FormCreate and then FormShow, later shows run FormShow alone, and a close request
 * passes through FormClose, whose action decides between staying open, hiding and being freed.
 * These handlers run inside guarded, so a failing one does not throw into Qt's event code. Derived
 * windows also get a ready list grid and the binding of menu items to a filter panel from here.
 */
#include "ui/base/TCF_Global_Form7.h"
#include "core/GlobalLibrary.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/ui/DialogService.h"
#include "ui/base/AjusteColunas.h"
#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

// A connection that is given wins over the library's; with neither, m_connection is null.
TCF_Global_Form7::TCF_Global_Form7(QWidget* owner, kel::db::Connection* connection)
    : kel::ui::ToolBarWindow(owner, 70, 26, false),
      m_connection(connection ? connection : (Global_Library ? &Global_Library->DBXConnection : nullptr))
{
    setObjectName(QStringLiteral("CF_Global_Form7"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    Template_Separator1 = m_strip.addSeparator(QStringLiteral("Template_Separator1"), 4);
    Panel_Separator_1 = m_strip.addSeparator(QStringLiteral("Panel_Separator_1"), 1);
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

void TCF_Global_Form7::SetFlagField(kel::db::DataSet& DataSet, const QStringList& Field, int Flags)
{
    kel::data::SetFlagField(DataSet, Field, Flags);
}

void TCF_Global_Form7::SetFlagKey(kel::db::DataSet& DataSet, const QStringList& Keys)
{
    kel::data::SetFlagKey(DataSet, Keys);
}

// The model is a child of the grid and goes with it. Without a parent the grid lands in
// clientArea(), but placing it in a layout is left to the caller.
QTableView* TCF_Global_Form7::createDataGrid(kel::data::ClientDataSet* dataSet, QWidget* parent)
{
    auto* grid = new QTableView(parent ? parent : clientArea());
    auto* model = new kel::data::DataSetTableModel(dataSet, grid);
    grid->setModel(model);
    // Must follow setModel, which gives the view a new selection model; one fetched earlier would
    // not be the one in use.
    model->attachSelectionModel(grid->selectionModel());
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    kel::ui::ajustaColunas(grid);
    return grid;
}

void TCF_Global_Form7::ensureCreated()
{
    if (m_created)
        return;
    // Set before the call, so a nested ensureCreated does nothing and a FormCreate that fails is
    // not tried again. When called from a constructor, the virtual call reaches only the overrides
    // of classes constructed so far.
    m_created = true;
    kel::ui::guarded([this] { FormCreate(this); });
}

void TCF_Global_Form7::FormCreate(QObject*) {}

void TCF_Global_Form7::FormShow(QObject*) {}

void TCF_Global_Form7::FormClose(QObject*, TCloseAction&) {}

void TCF_Global_Form7::closeEvent(QCloseEvent* event)
{
    // The event arrives accepted unless a component watching the window
    // refused the close; the window's handler decides last.
    TCloseAction action = event->isAccepted() ? caHide : caNone;
    // A FormClose that fails counts as a refusal, so the window stays open.
    if (!kel::ui::guarded([&] { FormClose(this, action); }))
        action = caNone;
    if (action == caNone) {
        event->ignore();
        return;
    }
    if (action == caFree)
        setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
    ToolBarWindow::closeEvent(event);
}

void TCF_Global_Form7::showEvent(QShowEvent* event)
{
    ToolBarWindow::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing, and
    // must not run FormShow again.
    if (event->spontaneous())
        return;
    ensureCreated();
    kel::ui::guarded([this] { FormShow(this); });
}

void TCF_Global_Form7::popupAt(QMenu* menu, const QPoint& globalPos)
{
    if (menu)
        menu->popup(globalPos);
}

bool TCF_Global_Form7::bindFilterMenu(QAction* search, QAction* clear)
{
    // A filter panel is a TztFiltro (in whatever namespace) or a class derived
    // from one; its search button is named "Button" and its clear button "BtnClear".
    auto isFilterPanel = [](const QObject* o) {
        for (const QMetaObject* m = o->metaObject(); m; m = m->superClass()) {
            const QString name = QString::fromLatin1(m->className());
            // For "a::TztFiltro" the last colon is at 2 and mid(3) leaves "TztFiltro"; without a
            // colon lastIndexOf gives -1 and the whole name is compared.
            if (name.mid(name.lastIndexOf(QLatin1Char(':')) + 1) == QLatin1String("TztFiltro"))
                return true;
        }
        return false;
    };
    QWidget* panel = nullptr;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (isFilterPanel(w)) {
            panel = w;
            break;
        }
    }
    if (!panel)
        return false;
    auto* searchButton = panel->findChild<QAbstractButton*>(QStringLiteral("Button"));
    auto* clearButton = panel->findChild<QAbstractButton*>(QStringLiteral("BtnClear"));
    // A panel lacking one of the buttons still counts as found; only that menu item stays unbound.
    // Each call adds new connections, so calling this twice would click twice.
    if (clearButton)
        connect(clear, &QAction::triggered, clearButton, &QAbstractButton::click);
    if (searchButton)
        connect(search, &QAction::triggered, searchButton, &QAbstractButton::click);
    return true;
}
