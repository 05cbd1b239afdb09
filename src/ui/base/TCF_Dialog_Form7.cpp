/*
 * Adds the two closing buttons to the common window and turns each click into a modal result. The
 * clicks reach virtual handlers, so a derived dialog can check or save its input in B_OKClick and
 * call the base step only when the dialog may end.
 */
#include "ui/base/TCF_Dialog_Form7.h"
#include "platform/ui/ButtonClick.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/WindowShortcut.h"
#include <QStyle>
#include <QToolButton>

using kel::ui::guarded;

TCF_Dialog_Form7::TCF_Dialog_Form7(QWidget* owner, kel::db::Connection* connection)
    : TCF_Global_Form7(owner, connection)
{
    setObjectName(QStringLiteral("CF_Dialog_Form7"));
    B_OK = m_strip.addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma a operação"),
                             kel::ui::standardGlyph(QStyle::SP_DialogOkButton));
    B_Cancela = m_strip.addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                  QStringLiteral("Cancelar a operação"),
                                  kel::ui::standardGlyph(QStyle::SP_DialogCancelButton));
    // Cancela leaves the window: an edit left behind is not checked.
    kel::ui::closesWindow(B_Cancela);
    m_strip.addStretch();
    kel::ui::setOnClick(B_OK, [this] { B_OKClick(B_OK); });
    kel::ui::setOnClick(B_Cancela, [this] { B_CancelaClick(B_Cancela); });
}

// Calling this step is what ends the dialog: an override that returns without it leaves the dialog
// open.
void TCF_Dialog_Form7::B_OKClick(QObject*)
{
    setModalResult(kel::ui::mrOK);
}

void TCF_Dialog_Form7::B_CancelaClick(QObject*)
{
    setModalResult(kel::ui::mrCancel);
}
