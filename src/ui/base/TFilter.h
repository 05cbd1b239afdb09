#pragma once
#include "ui/base/ToolBarStrip.h"
#include <QDialog>

class QToolButton;
class QVBoxLayout;
namespace kel::ui {
class EnterKeyPreview;
}

// Base of the filter dialogs: the white tool bar strip with OK and Cancela,
// both of which only close the window (the derived dialog decides what its
// closing means). Enter moves on as in the program's windows, except in a
// multi-line text box, where it makes a new line.
class TFilter : public QDialog {
    Q_OBJECT
public:
    explicit TFilter(QWidget* owner = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Bevel_Panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;

    QWidget* clientArea() const { return m_client; }
    QVBoxLayout* clientLayout() const { return m_clientLayout; }

    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);

    void SelectNext();

public slots:
    // Closing a window that runs modally ends it with Cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    kel::ui::ToolBarStrip m_strip;
    QWidget* m_client;
    QVBoxLayout* m_clientLayout;
    kel::ui::EnterKeyPreview* m_keyPreview;
};
