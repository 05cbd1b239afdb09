#include "ui/base/TFilter.h"
#include "platform/ui/DialogService.h"
#include "ui/base/EnterKeyPreview.h"
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using kel::ui::guarded;

TFilter::TFilter(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Filter"));
    setWindowTitle(QStringLiteral("Filter"));
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip = kel::ui::ToolBarStrip::create(this, 67, 25);
    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    ToolBar1 = m_strip.ToolBar1;
    Bevel_Panel = m_strip.Bevel_Panel;
    B_OK = m_strip.addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), {},
                             kel::ui::standardGlyph(QStyle::SP_DialogOkButton));
    B_Cancela = m_strip.addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                                  kel::ui::standardGlyph(QStyle::SP_DialogCancelButton));
    m_strip.addStretch();
    layout->addWidget(Panel_ToolBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    m_clientLayout = new QVBoxLayout(m_client);
    m_clientLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_client, 1);

    m_keyPreview = new kel::ui::EnterKeyPreview(this, true, [this] { SelectNext(); });

    connect(B_OK, &QToolButton::clicked, this, [this] { guarded([this] { B_OKClick(B_OK); }); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { guarded([this] { B_CancelaClick(B_Cancela); }); });
}

void TFilter::B_OKClick(QObject*)
{
    close();
}

void TFilter::B_CancelaClick(QObject*)
{
    close();
}

void TFilter::reject()
{
    done(kel::ui::mrCancel);
}

void TFilter::SelectNext()
{
    focusNextPrevChild(true);
}

void TFilter::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
