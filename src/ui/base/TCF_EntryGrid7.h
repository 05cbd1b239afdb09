#pragma once
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetProvider.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "ui/base/TCF_Global_Form7.h"

class QToolButton;
class TGridPrinter;

// Base of the list windows: the data chain query -> provider -> client
// dataset -> data source, the tool bar (new, edit, ignored, delete, find,
// print, exit) with its context menu and shortcuts, and the session user's
// insert, update and delete rights, read at every show.
//
// The derived window gives Main_QRY its SQL, binds its own handlers to the
// buttons the base leaves open, and builds its grid on Main_CDS / Main_DTS
// (PrintGrid previews the grid it is linked to).
class TCF_EntryGrid7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_EntryGrid7(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);
    ~TCF_EntryGrid7() override;

    // Data chain.
    kel::db::Query* Main_QRY;
    kel::data::DataSetProvider* Main_DSP;
    kel::data::ClientDataSet* Main_CDS;
    kel::data::DataSource* Main_DTS;

    // Tool bar.
    QToolButton* B_Novo;
    QToolButton* B_Altera;
    QToolButton* btnIgnorado;
    QToolButton* B_Exclui;
    QToolButton* B_Localiza;
    QToolButton* B_Print;
    QToolButton* B_Sair;

    // Context menu.
    QMenu* Main_PopupMenu;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* Localizar;
    QAction* LimparFiltro;
    QAction* Imprime1;
    QAction* Sair1;

    // The grid printer; derived windows link it to their grid.
    TGridPrinter* PrintGrid;

    // Rights of the session user (true: not allowed), as read at the last show.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Binds the filter menu items to the window's filter panel; false when the
    // window has none.
    bool LocalizaFiltro();
    // Enables the buttons and their menu items by the rights and the rows;
    // btnIgnorado, when a window shows it, is enabled as B_Exclui would be.
    // Closing Main_CDS disables the buttons that need a row (edit, delete,
    // print) and leaves B_Novo as it is.
    void AtualizaBotoes();
    // Reads the session user's rights from the database.
    void LeDireitos();

    // Handlers.
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    virtual void FormDestroy(QObject* Sender);
    virtual void B_NovoClick(QObject* Sender) {}
    virtual void B_AlteraClick(QObject* Sender) {}
    virtual void btnIgnoradoClick(QObject* Sender) {}
    virtual void B_ExcluiClick(QObject* Sender) {}
    virtual void B_LocalizaClick(QObject* Sender) {}
    virtual void B_PrintClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Main_CDSAfterOpen(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSAfterPost(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSAfterDelete(kel::data::ClientDataSet& DataSet);
    virtual void Main_CDSReconcileError(kel::data::ClientDataSet& DataSet, const kel::data::ReconcileError& E,
                                        kel::data::UpdateKind UpdateKind, kel::data::ReconcileAction& Action);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A window freed the framework's way (closed with caFree or
    // WA_DeleteOnClose, or deleteLater) runs FormDestroy here, while the
    // whole window still exists, so that a derived window's override runs.
    // A window deleted directly runs only the base step, from the destructor.
    bool event(QEvent* event) override;

private:
    void runFormDestroy();
    void atualizaBotoesDasLinhas();
    bool m_destroyRan = false;
};
