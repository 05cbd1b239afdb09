#include "ui/controls/TztDataControl.h"
#include "platform/ui/GuardedEvents.h"
#include "core/GlobalLibrary.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/ButtonClick.h"
#include "platform/ui/DialogService.h"
#include <QAbstractButton>
#include <QDialog>
#include <QEvent>

using kel::data::DataSetState;
using kel::ui::dialogs;

namespace {

QString title() { return QString::fromUtf8(kel::ui::kApplicationTitle); }

bool editing(const kel::data::ClientDataSet* table)
{
    return table && (table->State() == DataSetState::Edit || table->State() == DataSetState::Insert);
}

} // namespace

TztDataControl::TztDataControl(QWidget* owner, kel::db::Connection* connection)
    : QObject(owner), m_connection(connection)
{
}

TztDataControl::~TztDataControl()
{
    for (Hook& h : m_hooks) {
        if (h.connection)
            disconnect(h.connection);
    }
    delete m_formDetail.data();
}

kel::db::Connection& TztDataControl::connection() const
{
    if (m_connection)
        return *m_connection;
    if (!Global_Library)
        throw kel::db::DbError(QStringLiteral("Conexão com o banco de dados não disponível"));
    return Global_Library->DBXConnection;
}

// --- Hooks -----------------------------------------------------------------

void TztDataControl::setButtonInsert(QAbstractButton* button, ClickHandler own) { hook(RoleInsert, button, std::move(own)); }
void TztDataControl::setButtonEdit(QAbstractButton* button, ClickHandler own) { hook(RoleEdit, button, std::move(own)); }
void TztDataControl::setButtonDelete(QAbstractButton* button, ClickHandler own) { hook(RoleDelete, button, std::move(own)); }
void TztDataControl::setButtonPost(QAbstractButton* button, ClickHandler own) { hook(RolePost, button, std::move(own)); }
void TztDataControl::setButtonPostInsert(QAbstractButton* button, ClickHandler own)
{
    hook(RolePostInsert, button, std::move(own));
}

QAbstractButton* TztDataControl::ButtonInsert() const { return m_hooks[RoleInsert].button; }
QAbstractButton* TztDataControl::ButtonEdit() const { return m_hooks[RoleEdit].button; }
QAbstractButton* TztDataControl::ButtonDelete() const { return m_hooks[RoleDelete].button; }
QAbstractButton* TztDataControl::ButtonPost() const { return m_hooks[RolePost].button; }
QAbstractButton* TztDataControl::ButtonPostInsert() const { return m_hooks[RolePostInsert].button; }

void TztDataControl::hook(Role role, QAbstractButton* button, ClickHandler own)
{
    Hook& h = m_hooks[role];
    if (h.connection)
        disconnect(h.connection);
    h.connection = {};
    h.button = button;
    h.own = std::move(own);
    if (!button)
        return;
    // The button's own handler (the one the window bound) moves to the
    // control, which runs it at its place in the order; a handler given here
    // takes its place.
    kel::ui::ClickHandler bound = kel::ui::takeOnClick(button);
    if (!h.own)
        h.own = std::move(bound);
    h.connection = connect(button, &QAbstractButton::clicked, this, [this, role] { clicked(role); });
}

void TztDataControl::clicked(Role role)
{
    // A copy: the handler may hook the button again while it runs.
    const ClickHandler own = m_hooks[role].own;
    const auto runOwn = [&own] {
        if (own)
            own();
    };
    kel::ui::guarded([&] {
        switch (role) {
        case RoleInsert:
            runOwn();
            Insert(true);
            break;
        case RoleEdit:
            Edit();
            runOwn();
            break;
        case RoleDelete:
            Delete();
            runOwn();
            break;
        case RolePost:
            runOwn();
            Post();
            if (m_formDetail)
                m_formDetail->close();
            break;
        case RolePostInsert:
            if (editing(m_mainTable))
                Post();
            Insert(false);
            runOwn();
            break;
        case RoleCount:
            break;
        }
    });
}

// --- Operations ------------------------------------------------------------

void TztDataControl::OpenDataSet()
{
    if (!m_mainTable)
        throw kel::db::DbError(QStringLiteral("Propriedade MainTable não Informada"));
    if (!m_mainTable->Active())
        m_mainTable->Open();
}

void TztDataControl::Insert(bool ShowFormDetail)
{
    OpenDataSet();
    m_mainTable->Append();
    if (ShowFormDetail)
        CreateFormDetail();
    FirstFucus();
}

void TztDataControl::Edit()
{
    if (m_mainTable && m_mainTable->Active() && m_mainTable->RecordCount() > 0)
        CreateFormDetail();
}

void TztDataControl::Delete()
{
    if (dialogs().messageBox(title(), QStringLiteral("Deseja excluir registro?"), kel::ui::MsgIcon::Question,
                             kel::ui::MsgButtons::YesNo)
        != kel::ui::mrYes)
        return;
    if (!m_mainTable)
        throw kel::db::DbError(QStringLiteral("Propriedade MainTable não Informada"));
    kel::db::Connection& db = connection();
    db.StartTransaction();
    try {
        m_mainTable->Delete();
        // Records the server refuses go through the dataset's reconcile
        // handling; only a failure that leaves it (an abort) gets here.
        m_mainTable->ApplyUpdates(-1);
        db.Commit();
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        if (m_mainTable->Active())
            m_mainTable->CancelUpdates();
        throw;
    }
}

void TztDataControl::Post()
{
    if (!editing(m_mainTable))
        return;
    m_mainTable->Post();
    m_mainTable->ApplyUpdates(-1);
}

// --- Detail window -----------------------------------------------------------

void TztDataControl::setFormDetail(FormFactory factory)
{
    m_factory = std::move(factory);
    if (m_formDetail)
        hookFormDetail();
}

void TztDataControl::hookFormDetail()
{
    // Installing again only moves the filter to the front.
    kel::ui::installGuardedEventFilter(m_formDetail, this);
}

void TztDataControl::CreateFormDetail()
{
    if (m_formDetail) {
        FirstFucus();
    } else {
        if (!m_factory)
            throw kel::db::DbError(QStringLiteral("Propriedade FormDetail não Informada"));
        m_formDetail = m_factory(qobject_cast<QWidget*>(parent()));
        FirstFucus();
        hookFormDetail();
    }
    // Whatever happens in the window, it is asked to close afterwards; it
    // stays created, hidden, for the next use.
    try {
        dialogs().execModal(*m_formDetail);
    } catch (...) {
        if (m_formDetail)
            m_formDetail->close();
        if (AfterFormDetail)
            kel::ui::guarded(AfterFormDetail);
        throw;
    }
    if (m_formDetail)
        m_formDetail->close();
    if (AfterFormDetail)
        AfterFormDetail();
}

void TztDataControl::FirstFucus()
{
    if (m_firstTabField && m_formDetail && m_formDetail->focusWidget())
        m_firstTabField->setFocus(Qt::OtherFocusReason);
}

QList<kel::data::ClientDataSet*> TztDataControl::tablesInEdit() const
{
    QList<kel::data::ClientDataSet*> tables;
    if (DetailTables)
        for (kel::data::ClientDataSet* t : DetailTables())
            if (t != m_mainTable && editing(t) && !tables.contains(t))
                tables << t;
    if (editing(m_mainTable))
        tables << m_mainTable;
    return tables;
}

bool TztDataControl::detailMayClose()
{
    if (DetailCloseQuery && !kel::ui::guarded(DetailCloseQuery))
        return false;
    // What the window holds in edit is the operator's work: a line whose
    // title was just picked counts as much as the main row, whichever of
    // them is being edited.
    const QList<kel::data::ClientDataSet*> tables = tablesInEdit();
    if (tables.isEmpty())
        return true;
    const int answer = dialogs().messageBox(title(), QStringLiteral("Deseja gravar os dados alterados ?"),
                                            kel::ui::MsgIcon::Question, kel::ui::MsgButtons::YesNoCancel);
    if (answer == kel::ui::mrYes) {
        // The window's own datasets first, the main row last (as Post does
        // it: posted and applied). A failed post keeps the window open with
        // what is left in edit.
        return kel::ui::guarded([&] {
            for (kel::data::ClientDataSet* t : tables)
                if (t != m_mainTable && editing(t))
                    t->Post();
            Post();
        });
    }
    if (answer == kel::ui::mrNo) {
        for (kel::data::ClientDataSet* t : tables)
            if (editing(t))
                t->Cancel();
        return true;
    }
    return false;
}

bool TztDataControl::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: a window being destroyed still sends events
    // through here, and it is no longer a QDialog to compare with.
    if (event->type() == QEvent::Close && watched == m_formDetail) {
        const bool mayClose = detailMayClose();
        // The window's own close handler (FormClose of the program's
        // windows) then runs with this decision and may still change it. A
        // window without one would hide whatever was decided: a refused
        // close stays here.
        if (m_formDetail && m_formDetail->inherits("TCF_Global_Form7")) {
            event->setAccepted(mayClose);
            return false;
        }
        if (!mayClose) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
