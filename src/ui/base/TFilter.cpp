/*
 * Builds the two-button strip shared by filter dialogs and routes the clicks to virtual handlers
 * that a derived dialog can override.
 */
#include "ui/base/TFilter.h"
#include "platform/ui/ButtonClick.h"
#include "platform/ui/DialogService.h"
#include <QStyle>
#include <QToolButton>

using kel::ui::guarded;

TFilter::TFilter(QWidget* owner) : kel::ui::ToolBarWindow(owner, 67, 25, true)
{
    setObjectName(QStringLiteral("Filter"));
    setWindowTitle(QStringLiteral("Filter"));
    B_OK = m_strip.addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), {},
                             kel::ui::standardGlyph(QStyle::SP_DialogOkButton));
    B_Cancela = m_strip.addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                                  kel::ui::standardGlyph(QStyle::SP_DialogCancelButton));
    m_strip.addStretch();

    kel::ui::setOnClick(B_OK, [this] { B_OKClick(B_OK); });
    kel::ui::setOnClick(B_Cancela, [this] { B_CancelaClick(B_Cancela); });
}

// Closing a visible dialog goes through ToolBarWindow::reject, so OK alone also ends a modal run
// with mrCancel; a derived dialog has to record the choice itself.
void TFilter::B_OKClick(QObject*)
{
    close();
}

void TFilter::B_CancelaClick(QObject*)
{
    close();
}
