#pragma once
#include "ui/base/TCF_Global_Form7.h"

class QToolButton;

// Base of the detail windows: save-and-new, save and exit buttons, the
// window's context menu and the context menu of its child grid. The window
// may be minimized but not maximized.
class TCF_DetailGrid7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_DetailGrid7(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);

    QToolButton* B_Novo;
    QToolButton* B_Grava;
    QToolButton* B_Sair;

    QMenu* Detail_PopupMenu;
    QAction* Novo1;
    QAction* Grava1;
    QAction* Sair1;

    // The child grid's menu; the derived window attaches it to its grid.
    QMenu* Child_PopupMenu;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;

    // Handlers. B_Novo runs the show handler again, with the button as sender.
    virtual void B_NovoClick(QObject* Sender);
    virtual void B_GravaClick(QObject* Sender) {}
    virtual void B_SairClick(QObject* Sender);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
