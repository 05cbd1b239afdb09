/*
 * Adds an exit button and a context menu to the base window and makes the button and the menu's
 * exit item end in the same handler. The constructor builds both, so that FormCreate can later
 * bind the two filter items to the window's filter panel and hide them when it has none. The exit
 * item does no closing itself: it clicks the button, which calls the virtual B_SairClick.
 */
#include "ui/base/TCF_Single_Form7.h"
#include "platform/ui/ButtonClick.h"
#include "platform/ui/DialogService.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

using kel::ui::guarded;

TCF_Single_Form7::TCF_Single_Form7(QWidget* owner, kel::db::Connection* connection)
    : TCF_Global_Form7(owner, connection)
{
    setObjectName(QStringLiteral("CF_Single_Form7"));
    setWindowTitle(QStringLiteral("<coloque um título aqui>"));
    B_Sair = m_strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                               kel::ui::standardGlyph(QStyle::SP_DialogCloseButton));
    m_strip.addStretch();

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Localizar = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_F9));
    LimparFiltro = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("LimparFiltro"),
                                        QStringLiteral("Limpar Filtro"), QKeySequence(Qt::Key_F10));
    Main_PopupMenu->addSeparator();
    Sair1 = kel::ui::addMenuItem(this, Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                 QKeySequence(Qt::CTRL | Qt::Key_F4));

    // Goes through the button, so an override of B_SairClick serves both and a disabled button
    // also stops the menu item.
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);
    kel::ui::setOnClick(B_Sair, [this] { B_SairClick(B_Sair); });
}

bool TCF_Single_Form7::LocalizaFiltro()
{
    return bindFilterMenu(Localizar, LimparFiltro);
}

void TCF_Single_Form7::FormCreate(QObject* Sender)
{
    TCF_Global_Form7::FormCreate(Sender);
    const bool hasFilter = LocalizaFiltro();
    Localizar->setVisible(hasFilter);
    // QAction::isVisible gives the flag just set, not whether the menu is open, so both items show
    // or hide together.
    LimparFiltro->setVisible(Localizar->isVisible());
}

void TCF_Single_Form7::B_SairClick(QObject*)
{
    close();
}

void TCF_Single_Form7::contextMenuEvent(QContextMenuEvent* event)
{
    popupAt(Main_PopupMenu, event->globalPos());
}
