#pragma once
#include "ui/base/TCF_Global_Form7.h"

class QToolButton;

// Base of the single windows: an exit button and a context menu with the
// filter panel's search and clear and the exit.
class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Single_Form7(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);

    QToolButton* B_Sair;
    QMenu* Main_PopupMenu;
    QAction* Localizar;
    QAction* LimparFiltro;
    QAction* Sair1;

    // Binds the filter menu items to the window's filter panel; false when the
    // window has none.
    bool LocalizaFiltro();

    void FormCreate(QObject* Sender) override;
    virtual void B_SairClick(QObject* Sender);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
