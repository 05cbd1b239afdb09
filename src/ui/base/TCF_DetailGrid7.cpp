/*
 * Builds the frame of a detail window: three buttons on the tool bar strip, the window's context
 * menu and a second menu for a child grid. A button click, or the Novo1 or Grava1 menu item
 * through its button, ends in a virtual handler that a derived window can override. The base
 * supplies only the steps common to such windows: showing afresh, closing and opening the context
 * menu. Saving is left to the overrides, since B_GravaClick is empty here.
 */
#include "ui/base/TCF_DetailGrid7.h"
#include "platform/ui/ButtonClick.h"
#include "platform/ui/DialogService.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

using kel::ui::guarded;

TCF_DetailGrid7::TCF_DetailGrid7(QWidget* owner, kel::db::Connection* connection)
    : TCF_Global_Form7(owner, connection)
{
    setObjectName(QStringLiteral("CF_DetailGrid7"));
    // System menu and minimizing only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    B_Novo = m_strip.addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                               QStringLiteral("Gravar e inserir um registro"),
                               kel::ui::glyphNovo());
    B_Grava = m_strip.addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                QStringLiteral("Gravar e fechar a tela"),
                                kel::ui::standardGlyph(QStyle::SP_DialogSaveButton));
    B_Sair = m_strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                               kel::ui::standardGlyph(QStyle::SP_DialogCloseButton));
    m_strip.addStretch();

    Detail_PopupMenu = new QMenu(this);
    Detail_PopupMenu->setObjectName(QStringLiteral("Detail_PopupMenu"));
    Novo1 = kel::ui::addMenuItem(this, Detail_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                                 QKeySequence(Qt::Key_Insert));
    Grava1 = kel::ui::addMenuItem(this, Detail_PopupMenu, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                                  QKeySequence(Qt::CTRL | Qt::Key_S));
    Sair1 = kel::ui::addMenuItem(this, Detail_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                 QKeySequence(Qt::CTRL | Qt::Key_F4));

    // The base binds no handler to the three actions of this menu, as it has no child grid of its
    // own.
    Child_PopupMenu = new QMenu(this);
    Child_PopupMenu->setObjectName(QStringLiteral("Child_PopupMenu"));
    Adiciona1 = kel::ui::addMenuItem(this, Child_PopupMenu, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                     QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Modifica1 = kel::ui::addMenuItem(this, Child_PopupMenu, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                     QKeySequence(Qt::CTRL | Qt::Key_Return));
    Exclui1 = kel::ui::addMenuItem(this, Child_PopupMenu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // Going through click() keeps one path for menu and button, and a disabled button ignores
    // click(), so disabling B_Novo or B_Grava also stops its menu item from acting.
    connect(Novo1, &QAction::triggered, B_Novo, &QToolButton::click);
    connect(Grava1, &QAction::triggered, B_Grava, &QToolButton::click);
    // The lambdas call virtual methods at click time, so an override in a derived window runs
    // although the binding is made in this constructor.
    kel::ui::setOnClick(B_Novo, [this] { B_NovoClick(B_Novo); });
    kel::ui::setOnClick(B_Grava, [this] { B_GravaClick(B_Grava); });
    kel::ui::setOnClick(B_Sair, [this] { B_SairClick(B_Sair); });
}

// Calls the handler directly, without hiding or showing the window, so FormCreate does not run
// again. An override of FormShow can tell this call from a real show by Sender, which is B_Novo
// instead of the form.
void TCF_DetailGrid7::B_NovoClick(QObject* Sender)
{
    FormShow(Sender);
}

// close() goes through closeEvent, so FormClose can still keep the window open.
void TCF_DetailGrid7::B_SairClick(QObject*)
{
    close();
}

void TCF_DetailGrid7::contextMenuEvent(QContextMenuEvent* event)
{
    popupAt(Detail_PopupMenu, event->globalPos());
}
