#pragma once
#include "ui/base/TCF_Global_Form7.h"

class QToolButton;

// Base of the OK / Cancel dialogs: OK ends the dialog with OK, Cancela with Cancel.
class TCF_Dialog_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Dialog_Form7(QWidget* owner = nullptr, kel::db::Connection* connection = nullptr);

    QToolButton* B_OK;
    QToolButton* B_Cancela;

    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
};
