#pragma once
#include "ui/base/ToolBarStrip.h"
#include "platform/ui/GuardedEvents.h"
#include <QDialog>

class QAction;
class QKeyEvent;
class QVBoxLayout;

namespace kel::ui {

// For a window that only shows something: Esc closes it as its exit item
// `sair` (and the item's own shortcut) does.
void fechaComEsc(QAction* sair);

class EnterKeyPreview;

// A window drawn the program's way: the white tool bar strip on top, the area
// for the window's own controls under it, and the window's key handler
// FormKeyPress seeing Enter before its controls do (Enter moves on; with
// memoTakesEnter a multi-line text box keeps it as a new line). Esc and Enter
// never close the window on their own, and closing a window that runs modally
// ends it with Cancel. Its event handlers run guarded.
class ToolBarWindow : public GuardedEvents<QDialog> {
    Q_OBJECT
public:
    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Bevel_Panel;

    // The area under the tool bar where a window lays out its own controls.
    QWidget* clientArea() const { return m_client; }
    QVBoxLayout* clientLayout() const { return m_clientLayout; }

    // The largest a window opens: a 1366x768 screen less its task bar and the
    // window's title bar.
    static QSize maiorTamanho() { return QSize(1366, 720); }

    // Moves the focus to the next control in tab order.
    void SelectNext();

    // The window's key handler, run before the focused control sees the key;
    // only Enter reaches it, every other key passes unchanged. Sender: the
    // control the key is for. Returns true when the key is swallowed. The base
    // moves on: a grid's next column (the key then still reaches the grid),
    // else the next control.
    virtual bool FormKeyPress(QObject* Sender, QKeyEvent* Key);

public slots:
    void reject() override;

protected:
    ToolBarWindow(QWidget* owner, int buttonWidth, int buttonHeight, bool memoTakesEnter);
    ~ToolBarWindow() override;

    void keyPressEvent(QKeyEvent* event) override;
    // Keeps the window within the largest size the program's windows take
    // (maiorTamanho) and within the screen it opens on.
    void showEvent(QShowEvent* event) override;

    ToolBarStrip m_strip;

private:
    QWidget* m_client;
    QVBoxLayout* m_clientLayout;
    EnterKeyPreview* m_keyPreview;
};

} // namespace kel::ui
