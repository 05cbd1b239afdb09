/*
 * Runs a list window around one client dataset: it builds the data chain, the tool bar and the
 * context menu, and keeps the buttons in step with the rows and the user's rights. Each show reads
 * the rights, opens the dataset and refreshes the buttons; after that the dataset's callbacks
 * refresh them on open, post, delete and close. Menu items click buttons, and the buttons call
 * virtual handlers that derived windows fill in. On the way out FormDestroy closes the dataset
 * once, either from the deferred delete event or from the destructor, before the chain is deleted.
 */
#include "ui/base/TCF_EntryGrid7.h"
#include "platform/ui/ButtonClick.h"
#include "platform/data/DataSetProvider.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "ui/preview/GridReport.h"
#include "ui/reconcile/TReconcileErrorForm.h"
#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

using kel::ui::guarded;

namespace {

// The session user's rights: 1 forbids; any other value and null allow.
const char* const kRightsSql =
    "SELECT NVL(torva.pkg_torva.get_NO_INSERT,0) NO_INSERT, NVL(torva.pkg_torva.get_NO_UPDATE,0) NO_UPDATE, "
    "NVL(torva.pkg_torva.get_NO_DELETE,0) NO_DELETE from DUAL";

} // namespace

TCF_EntryGrid7::TCF_EntryGrid7(QWidget* owner, kel::db::Connection* connection)
    : TCF_Global_Form7(owner, connection)
{
    setObjectName(QStringLiteral("CF_EntryGrid7"));

    // The chain is built from the query upwards, since each object takes the one before it; the
    // destructor deletes it in the opposite order.
    Main_QRY = new kel::db::Query(this->connection());
    Main_QRY->Name = QStringLiteral("Main_QRY");
    Main_DSP = new kel::data::DataSetProvider(Main_QRY);
    Main_DSP->updateMode = kel::data::upWhereKeyOnly;
    Main_CDS = new kel::data::ClientDataSet();
    Main_CDS->Name = QStringLiteral("Main_CDS");
    Main_CDS->setProvider(Main_DSP);
    Main_DTS = new kel::data::DataSource(Main_CDS, this);
    Main_DTS->setObjectName(QStringLiteral("Main_DTS"));

    // These callbacks are set before the buttons exist, and the button updates use the button
    // pointers unchecked. Main_CDS must therefore stay closed until this constructor has finished.
    Main_CDS->AfterOpen = [this](kel::data::ClientDataSet& ds) { Main_CDSAfterOpen(ds); };
    Main_CDS->AfterPost = [this](kel::data::ClientDataSet& ds) { Main_CDSAfterPost(ds); };
    Main_CDS->AfterDelete = [this](kel::data::ClientDataSet& ds) { Main_CDSAfterDelete(ds); };
    // A closed list has no current row: nothing to edit, delete or print.
    Main_CDS->AfterClose = [this](kel::data::ClientDataSet&) { atualizaBotoesDasLinhas(); };
    Main_CDS->OnReconcileError = [this](kel::data::ClientDataSet& ds, const kel::data::ReconcileError& e,
                                        kel::data::UpdateKind kind, kel::data::ReconcileAction& action) {
        Main_CDSReconcileError(ds, e, kind, action);
    };

    B_Novo = m_strip.addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                               QStringLiteral("Cria um novo registro"), kel::ui::glyphNovo());
    B_Altera = m_strip.addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                                 QStringLiteral("Altera o registro corrente"),
                                 kel::ui::standardGlyph(QStyle::SP_FileDialogDetailedView));
    btnIgnorado = m_strip.addButton(QStringLiteral("btnIgnorado"), QStringLiteral("&Ignorado"),
                                    QStringLiteral("Exclui o registro corrente"),
                                    kel::ui::standardGlyph(QStyle::SP_DialogDiscardButton));
    // Stays hidden unless a derived window shows it. While it is hidden, atualizaBotoesDasLinhas
    // leaves its enabled state alone.
    btnIgnorado->hide();
    B_Exclui = m_strip.addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                 QStringLiteral("Exclui o registro corrente"),
                                 kel::ui::standardGlyph(QStyle::SP_TrashIcon));
    B_Localiza = m_strip.addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                   QStringLiteral("Localiza um registro"),
                                   kel::ui::standardGlyph(QStyle::SP_FileDialogContentsView));
    B_Print = m_strip.addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                                QStringLiteral("Imprime relatório de conferência"),
                                kel::ui::standardGlyph(QStyle::SP_FileDialogListView));
    B_Sair = m_strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                               kel::ui::standardGlyph(QStyle::SP_DialogCloseButton));
    m_strip.addStretch();

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Novo1 = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                                 QKeySequence(Qt::Key_Insert));
    Altera1 = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                                   QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Main_PopupMenu->addSeparator();
    Localizar = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_F9));
    LimparFiltro = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("LimparFiltro"),
                                        QStringLiteral("Limpar Filtro"), QKeySequence(Qt::Key_F10));
    Main_PopupMenu->addSeparator();
    Imprime1 = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                    QKeySequence(Qt::CTRL | Qt::Key_P));
    Main_PopupMenu->addSeparator();
    Sair1 = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                 QKeySequence(Qt::CTRL | Qt::Key_F4));

    PrintGrid = new TGridPrinter(this);
    PrintGrid->setObjectName(QStringLiteral("PrintGrid"));

    // Menu items click their buttons; the buttons run their handlers.
    connect(Novo1, &QAction::triggered, B_Novo, &QToolButton::click);
    // A disabled button ignores click(), so a menu item cannot get round the rights or the row
    // check applied to its button.
    connect(Altera1, &QAction::triggered, B_Altera, &QToolButton::click);
    connect(Exclui1, &QAction::triggered, B_Exclui, &QToolButton::click);
    connect(Imprime1, &QAction::triggered, B_Print, &QToolButton::click);
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);
    kel::ui::setOnClick(B_Novo, [this] { B_NovoClick(B_Novo); });
    kel::ui::setOnClick(B_Altera, [this] { B_AlteraClick(B_Altera); });
    kel::ui::setOnClick(btnIgnorado, [this] { btnIgnoradoClick(btnIgnorado); });
    kel::ui::setOnClick(B_Exclui, [this] { B_ExcluiClick(B_Exclui); });
    kel::ui::setOnClick(B_Localiza, [this] { B_LocalizaClick(B_Localiza); });
    kel::ui::setOnClick(B_Print, [this] { B_PrintClick(B_Print); });
    kel::ui::setOnClick(B_Sair, [this] { B_SairClick(B_Sair); });
}

// FormDestroy has to run before the base class sees the event, because QObject's handling of
// DeferredDelete deletes the window. At this point the virtual call still reaches the most derived
// override.
bool TCF_EntryGrid7::event(QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete)
        runFormDestroy();
    return TCF_Global_Form7::event(event);
}

void TCF_EntryGrid7::runFormDestroy()
{
    if (m_destroyRan)
        return;
    // Set before the call, so that FormDestroy is not started a second time by the destructor,
    // even when it ends in an exception.
    m_destroyRan = true;
    guarded([this] { FormDestroy(this); });
}

TCF_EntryGrid7::~TCF_EntryGrid7()
{
    // Cleared first, so that closing the dataset below no longer updates the buttons of a window
    // being torn down. The other callbacks stay set until the base step has run.
    Main_CDS->AfterClose = nullptr;
    // Here only the base step can run: a derived window's part is gone.
    if (!m_destroyRan) {
        m_destroyRan = true;
        guarded([this] { TCF_EntryGrid7::FormDestroy(this); });
    }
    Main_CDS->AfterOpen = nullptr;
    Main_CDS->AfterPost = nullptr;
    Main_CDS->AfterDelete = nullptr;
    Main_CDS->OnReconcileError = nullptr;
    // Main_DTS is also a child of the window; deleting it here removes it from the children, so Qt
    // does not delete it again.
    delete Main_DTS;
    delete Main_CDS;
    delete Main_DSP;
    delete Main_QRY;
}

bool TCF_EntryGrid7::LocalizaFiltro()
{
    return bindFilterMenu(Localizar, LimparFiltro);
}

void TCF_EntryGrid7::FormCreate(QObject* Sender)
{
    TCF_Global_Form7::FormCreate(Sender);
    // The panel is searched for now and not later, so a derived window must have created its
    // filter panel before this base step runs, or both filter items stay hidden.
    const bool hasFilter = LocalizaFiltro();
    Localizar->setVisible(hasFilter);
    // QAction::isVisible gives the action's own setting, not whether the menu is on screen, so
    // this copies hasFilter.
    LimparFiltro->setVisible(Localizar->isVisible());
}

// Only an exact 1 forbids: a NO_INSERT of 1 sets NO_Insert, while 0 and null, which NVL turns into
// 0, leave it false. The flags are assigned after Open has succeeded, so a failing query leaves
// them as they were.
void TCF_EntryGrid7::LeDireitos()
{
    kel::db::Query rights(connection());
    rights.setSQL(QString::fromLatin1(kRightsSql));
    rights.Open();
    NO_Insert = rights.FieldByName(QStringLiteral("NO_INSERT")).AsFloat() == 1;
    NO_Update = rights.FieldByName(QStringLiteral("NO_UPDATE")).AsFloat() == 1;
    NO_Delete = rights.FieldByName(QStringLiteral("NO_DELETE")).AsFloat() == 1;
}

void TCF_EntryGrid7::FormShow(QObject* Sender)
{
    TCF_Global_Form7::FormShow(Sender);
    // Lets the window paint before the database work starts. User input is held back, so no click
    // reaches a button while the rights and rows are still to be read.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The rights come before Open, because the AfterOpen callback already enables the buttons by
    // them.
    LeDireitos();
    Main_CDS->Open();
    // Run here as well, so that newly read rights take effect even when an override of
    // Main_CDSAfterOpen leaves out the base step.
    AtualizaBotoes();
}

void TCF_EntryGrid7::AtualizaBotoes()
{
    // A hidden button is never enabled here.
    if (!B_Novo->isHidden())
        B_Novo->setEnabled(!NO_Insert);
    // The menu item copies the button's state, so its shortcut follows the same rule. B_Novo
    // depends on the right alone, as a record can be inserted into an empty list.
    Novo1->setEnabled(B_Novo->isEnabled());
    atualizaBotoesDasLinhas();
}

// Works from the dataset's present state, so it can be called at any time after construction. With
// three rows, NO_Update set and NO_Delete clear, B_Altera goes off while B_Print and B_Exclui go
// on; with no rows all of them go off.
void TCF_EntryGrid7::atualizaBotoesDasLinhas()
{
    // RecordCount is asked only of an open dataset; a closed one counts as having no rows.
    const bool hasRows = Main_CDS->Active() && Main_CDS->RecordCount() > 0;
    // A hidden button is never enabled here.
    auto set = [](QToolButton* b, bool on) {
        // isHidden() tells the button's own hidden state, unlike isVisible(), which is also false
        // when the whole window is hidden.
        if (!b->isHidden())
            b->setEnabled(on);
    };
    // Editing follows the update right as inserting and deleting follow theirs.
    set(B_Altera, hasRows && !NO_Update);
    set(B_Print, hasRows);
    set(B_Exclui, hasRows && !NO_Delete);
    // A window that shows its own delete button in place of the inherited one
    // gets the same rule for it.
    set(btnIgnorado, hasRows && !NO_Delete);
    // When a button is hidden its state was not touched above, so its menu item repeats whatever
    // state the button last had.
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

// An override has to call this base step to close the dataset. When it runs from event(),
// AfterClose is still set and the buttons are updated once more.
void TCF_EntryGrid7::FormDestroy(QObject*)
{
    Main_CDS->Close();
}

void TCF_EntryGrid7::B_PrintClick(QObject*)
{
    PrintGrid->Preview();
}

void TCF_EntryGrid7::B_SairClick(QObject*)
{
    close();
}

// An override that leaves out this base step also leaves out the button refresh; the same holds
// for the post and delete handlers below.
void TCF_EntryGrid7::Main_CDSAfterOpen(kel::data::ClientDataSet&)
{
    AtualizaBotoes();
}

void TCF_EntryGrid7::Main_CDSAfterPost(kel::data::ClientDataSet&)
{
    AtualizaBotoes();
}

// Deleting the last row brings RecordCount to 0, so edit, delete and print go off here.
void TCF_EntryGrid7::Main_CDSAfterDelete(kel::data::ClientDataSet&)
{
    AtualizaBotoes();
}

// The answer goes back through Action, which the dataset's callback passes by reference. An
// override must set it too if it does not call this step.
void TCF_EntryGrid7::Main_CDSReconcileError(kel::data::ClientDataSet& DataSet, const kel::data::ReconcileError& E,
                                            kel::data::UpdateKind UpdateKind, kel::data::ReconcileAction& Action)
{
    Action = ShowReconcileError(DataSet, UpdateKind, E, this);
}

void TCF_EntryGrid7::contextMenuEvent(QContextMenuEvent* event)
{
    popupAt(Main_PopupMenu, event->globalPos());
}
