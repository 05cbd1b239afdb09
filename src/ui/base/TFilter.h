#pragma once
#include "ui/base/ToolBarWindow.h"

class QToolButton;

// Base of the filter dialogs: the white tool bar strip with OK and Cancela,
// both of which only close the window (the derived dialog decides what its
// closing means). Enter moves on as in the program's windows, except in a
// multi-line text box, where it makes a new line.
class TFilter : public kel::ui::ToolBarWindow {
    Q_OBJECT
public:
    explicit TFilter(QWidget* owner = nullptr);

    QToolButton* B_OK;
    QToolButton* B_Cancela;

    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
};
