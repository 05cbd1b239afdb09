#pragma once
#include "ui/base/ToolBarWindow.h"
#include <QStringList>
#include <QVBoxLayout>

class QAction;
class QMenu;
class QFrame;
class QTableView;

namespace kel::db {
class Connection;
class DataSet;
} // namespace kel::db
namespace kel::data {
class ClientDataSet;
class DataSetTableModel;
} // namespace kel::data
// What a window does when it is asked to close: stays open (caNone), hides
// (caHide) or hides and is freed (caFree).
enum TCloseAction { caNone, caHide, caFree };

// Root of the program's windows: the white tool bar strip on top, the Enter
// key moving on (to the next control, or to the next column of a grid), the
// provider-flag helpers, and the connection the window's queries use (the
// connection holder's, unless one is given).
//
// Handlers follow the program's naming and may be overridden; a derived
// window's handler runs the base step by calling the base class's handler.
// FormCreate runs once, before the first show, or earlier when a derived
// constructor calls ensureCreated() at its end; FormShow runs at every show;
// FormClose runs at every request to close, with the decision so far (caHide,
// or caNone when a component watching the window refused the close, see
// TztDataControl) and may change it.
// Every handler runs guarded: an exception that leaves it is shown in an error
// box, the silent abort ends it without a word.
class TCF_Global_Form7 : public kel::ui::ToolBarWindow {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TCF_Global_Form7() override;

    // The connection of the window's queries.
    kel::db::Connection* connection() const { return m_connection; }

    QWidget* Template_Separator1;
    QWidget* Panel_Separator_1;

    // Provider flags: each named field of the dataset gets exactly flags and
    // loses its required mark (the windows pass 0 to keep fields out of the
    // statements an apply writes).
    void SetFlagField(kel::db::DataSet& DataSet, const QStringList& Field, int Flags);
    // The fields named in Keys (exact, case-sensitive) get in-update, in-where
    // and in-key; every other field loses in-where and keeps its other flags.
    void SetFlagKey(kel::db::DataSet& DataSet, const QStringList& Keys);

    // A read-only grid over a dataset, for a window's lists: rows selected whole,
    // the grid's current row following the dataset's cursor and the reverse,
    // columns sized for their captions and values (kel::ui::ajustaColunas).
    QTableView* createDataGrid(kel::data::ClientDataSet* dataSet, QWidget* parent = nullptr);

    // Runs FormCreate unless it has run already.
    void ensureCreated();
    bool created() const { return m_created; }

    // Handlers (sender: the form itself, unless stated).
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormClose(QObject* Sender, TCloseAction& Action);

    // The modal results a window ends with (as the message boxes number them).
    void setModalResult(int result) { done(result); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Shows menu where the operator right-clicked (no menu: nothing).
    void popupAt(QMenu* menu, const QPoint& globalPos);
    // Finds the window's first filter panel (a TztFiltro, in the order the
    // window's children were created) and binds the two menu items to the
    // clicks of its search button "Button" and clear button "BtnClear"; false
    // when the window has none.
    bool bindFilterMenu(QAction* search, QAction* clear);

private:
    kel::db::Connection* m_connection;
    bool m_created = false;
};
