#pragma once
#include "platform/ui/ButtonClick.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;

namespace kel::data {
class ClientDataSet;
}
namespace kel::db {
class Connection;
}

// Drives the editing of a list window's client dataset through a detail
// window: it takes over the clicks of the list's new, edit and delete buttons
// and of the detail window's save and save-and-new buttons, creates the detail
// window once and shows it modally whenever a record is to be edited, asks
// whether to keep unsaved changes when the detail window closes, and applies
// every change to the database at once (a deletion inside a transaction).
//
// Hooking a button: the button's own click handler (bound with
// kel::ui::setOnClick, as the program's windows bind theirs) moves to the
// control, which runs it at its place in the order below, whatever was bound
// first; a handler passed when hooking takes the place of the bound one.
//
//   Button            order of work
//   ButtonInsert      own handler, then Insert(true)
//   ButtonEdit        Edit, then own handler
//   ButtonDelete      Delete, then own handler
//   ButtonPost        own handler, then Post, then the detail window closes
//   ButtonPostInsert  Post (when editing or inserting), Insert(false), then own handler
//
// A click runs guarded: a failure shows the error box, the silent abort ends
// it without a word; either way the rest of the order does not run.
//
// Closing the detail window asks whether to keep unsaved changes; the
// window's own close handler (FormClose of the program's windows) then runs
// with that decision, also when the control refused the close, and decides
// last.
class TztDataControl : public QObject {
    Q_OBJECT
public:
    using ClickHandler = kel::ui::ClickHandler;
    // Creates the detail window; owner is the control's owner window.
    using FormFactory = std::function<QDialog*(QWidget* owner)>;

    // owner: the list window (also the detail window's parent). connection:
    // the database of the deletion's transaction (the connection holder's when
    // none is given).
    explicit TztDataControl(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TztDataControl() override;

    kel::data::ClientDataSet* MainTable() const { return m_mainTable; }
    void setMainTable(kel::data::ClientDataSet* table) { m_mainTable = table; }

    // Class of the detail window: created on first use, owned by the control.
    void setFormDetail(FormFactory factory);
    // The detail window, once created.
    QDialog* FormDetail() const { return m_formDetail; }

    void setButtonInsert(QAbstractButton* button, ClickHandler own = {});
    void setButtonEdit(QAbstractButton* button, ClickHandler own = {});
    void setButtonDelete(QAbstractButton* button, ClickHandler own = {});
    void setButtonPost(QAbstractButton* button, ClickHandler own = {});
    void setButtonPostInsert(QAbstractButton* button, ClickHandler own = {});
    QAbstractButton* ButtonInsert() const;
    QAbstractButton* ButtonEdit() const;
    QAbstractButton* ButtonDelete() const;
    QAbstractButton* ButtonPost() const;
    QAbstractButton* ButtonPostInsert() const;

    // Control of the detail window that gets the focus when it is prepared;
    // forgotten when it is destroyed.
    void setFirstTabField(QWidget* control) { m_firstTabField = control; }
    QWidget* FirstTabField() const { return m_firstTabField; }

    // The datasets the detail window edits beside MainTable (its lines, say):
    // closing the window asks about them too; Sim posts what they hold in
    // edit along with the main row, Não cancels it all.
    std::function<QList<kel::data::ClientDataSet*>()> DetailTables;
    // Runs when the detail window is asked to close, before the question:
    // a failure (its box shown) or the silent abort keeps the window open,
    // asking nothing and storing nothing.
    std::function<void()> DetailCloseQuery;

    // Runs once the detail window has closed after a showing (also after a
    // failure inside it): the list can read again what the window changed
    // behind its row.
    std::function<void()> AfterFormDetail;

    // Kept beside the others; the control does not consult them.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Opens MainTable when it is closed.
    void OpenDataSet();
    // Appends a new record; shows the detail window when asked.
    void Insert(bool ShowFormDetail);
    // Shows the detail window on the current record (nothing on an empty list).
    void Edit();
    // Asks, then deletes the current record and applies the change in one
    // transaction; a failure rolls back, cancels the dataset's pending changes
    // and reaches the caller.
    void Delete();
    // Posts a record being edited or inserted and applies the changes.
    void Post();
    // Creates the detail window (once) and shows it modally; asks it to close
    // afterwards, whatever happened.
    void CreateFormDetail();
    // Moves the detail window's focus to FirstTabField.
    void FirstFucus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Role { RoleInsert, RoleEdit, RoleDelete, RolePost, RolePostInsert, RoleCount };
    struct Hook {
        QPointer<QAbstractButton> button;
        ClickHandler own;
        QMetaObject::Connection connection;
    };

    void hook(Role role, QAbstractButton* button, ClickHandler own);
    void clicked(Role role);
    void hookFormDetail();
    // The close question; false when the window must stay open.
    bool detailMayClose();
    // MainTable and the detail window's own datasets that are being edited
    // or inserted, the detail window's first.
    QList<kel::data::ClientDataSet*> tablesInEdit() const;
    kel::db::Connection& connection() const;

    kel::db::Connection* m_connection;
    kel::data::ClientDataSet* m_mainTable = nullptr;
    FormFactory m_factory;
    QPointer<QDialog> m_formDetail;
    QPointer<QWidget> m_firstTabField;
    Hook m_hooks[RoleCount];
};
