#include "ui/base/TCF_Global_Form7.h"
#include "core/GlobalLibrary.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/ui/DialogService.h"
#include "ui/base/EnterKeyPreview.h"
#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TCF_Global_Form7::TCF_Global_Form7(QWidget* owner, kel::db::Connection* connection)
    : QDialog(owner),
      m_connection(connection ? connection : (Global_Library ? &Global_Library->DBXConnection : nullptr))
{
    setObjectName(QStringLiteral("CF_Global_Form7"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setSizeGripEnabled(false);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_strip = kel::ui::ToolBarStrip::create(this, 70, 26);
    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    ToolBar1 = m_strip.ToolBar1;
    Bevel_Panel = m_strip.Bevel_Panel;
    Template_Separator1 = m_strip.addSeparator(QStringLiteral("Template_Separator1"), 4);
    Panel_Separator_1 = m_strip.addSeparator(QStringLiteral("Panel_Separator_1"), 1);
    layout->addWidget(Panel_ToolBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_clientLayout = new QVBoxLayout(m_client);
    m_clientLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_client, 1);

    m_keyPreview = new kel::ui::EnterKeyPreview(this, false, [this] { SelectNext(); });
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

QTableView* TCF_Global_Form7::createDataGrid(kel::data::ClientDataSet* dataSet, QWidget* parent)
{
    auto* grid = new QTableView(parent ? parent : m_client);
    auto* model = new kel::data::DataSetTableModel(dataSet, grid);
    grid->setModel(model);
    model->attachSelectionModel(grid->selectionModel());
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void TCF_Global_Form7::ensureCreated()
{
    if (m_created)
        return;
    m_created = true;
    kel::ui::guarded([this] { FormCreate(this); });
}

void TCF_Global_Form7::FormCreate(QObject*) {}

void TCF_Global_Form7::FormShow(QObject*) {}

void TCF_Global_Form7::SelectNext()
{
    focusNextPrevChild(true);
}

void TCF_Global_Form7::reject()
{
    done(kel::ui::mrCancel);
}

void TCF_Global_Form7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ensureCreated();
    kel::ui::guarded([this] { FormShow(this); });
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter do not close the program's windows on their own: a window
    // that wants them binds them to its buttons.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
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
    if (clearButton)
        connect(clear, &QAction::triggered, clearButton, &QAbstractButton::click);
    if (searchButton)
        connect(search, &QAction::triggered, searchButton, &QAbstractButton::click);
    return true;
}
