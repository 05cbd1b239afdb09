/*
 * Builds the white strip of a window, fills its button row, and makes the context menu items and
 * icons that go with it. create comes first, since addButton, addSeparator and addStretch append
 * to the layout it makes, and their call order is the order along the row. The ToolBarStrip value
 * holds only plain pointers and a size: the widgets belong to their Qt parents, so copies of it
 * work on the same strip.
 */
#include "ui/base/ToolBarStrip.h"
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kel::ui {

namespace {

// Sets the palette and the fill flag together, since a child widget by default leaves its
// background unpainted and the color alone would not show.
void paintWhite(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

ToolBarStrip ToolBarStrip::create(QWidget* parent, int buttonWidth, int buttonHeight)
{
    ToolBarStrip s;
    s.buttonSize = QSize(buttonWidth, buttonHeight);
    s.Panel_ToolBar = new QFrame(parent);
    s.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    paintWhite(s.Panel_ToolBar);
    // The fixed policy keeps the strip at its own height when the window grows; only the width
    // follows the window.
    s.Panel_ToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(s.Panel_ToolBar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    s.Panel_TopToolBar = new QFrame(s.Panel_ToolBar);
    s.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    s.Panel_TopToolBar->setFixedHeight(5);
    paintWhite(s.Panel_TopToolBar);
    column->addWidget(s.Panel_TopToolBar);

    s.ToolBar1 = new QWidget(s.Panel_ToolBar);
    s.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    paintWhite(s.ToolBar1);
    // Captions of the tool bar: navy and bold, as the program's buttons are;
    // grey when the button cannot be used, as its glyph is.
    s.ToolBar1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }\n"
                                             "QToolButton:disabled { color: rgb(128, 128, 128); }"));
    s.buttons = new QHBoxLayout(s.ToolBar1);
    s.buttons->setContentsMargins(0, 0, 0, 0);
    s.buttons->setSpacing(0);
    column->addWidget(s.ToolBar1);

    s.Bevel_Panel = new QFrame(s.Panel_ToolBar);
    s.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    s.Bevel_Panel->setFrameShape(QFrame::HLine);
    s.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    s.Bevel_Panel->setFixedHeight(3);
    column->addWidget(s.Bevel_Panel);
    return s;
}

QToolButton* ToolBarStrip::addButton(const QString& name, const QString& caption, const QString& hint,
                                     const QIcon& glyph)
{
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);   // tool bar buttons never take the focus
    // Without a glyph the default button style shows the caption alone; with one, the text has to
    // be asked for, or only the icon would appear.
    if (!glyph.isNull()) {
        b->setIcon(glyph);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    // A minimum, so a longer caption can widen its button.
    b->setMinimumWidth(buttonSize.width());
    buttons->addWidget(b);
    return b;
}

QWidget* ToolBarStrip::addSeparator(const QString& name, int width)
{
    auto* w = new QWidget(ToolBar1);
    w->setObjectName(name);
    w->setFixedWidth(width);
    buttons->addWidget(w);
    return w;
}

void ToolBarStrip::addStretch()
{
    buttons->addStretch(1);
}

QAction* addMenuItem(QWidget* window, QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut)
{
    // The action is a child of the window, not of the menu, so deleting the menu leaves it and its
    // shortcut in place.
    auto* a = new QAction(caption, window);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    menu->addAction(a);
    window->addAction(a);
    return a;
}

QIcon standardGlyph(int standardPixmap)
{
    return QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardPixmap));
}

QIcon glyphNovo()
{
    QIcon icone;
    for (const int lado : {16, 24, 32}) {
        QPixmap p(lado, lado);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // Everything below is drawn on a 32 x 32 grid and scaled: at lado 16 the factor is 0.5, so
        // the 2.2 outline becomes 1.1 pixels wide.
        g.scale(lado / 32.0, lado / 32.0);
        // The page with its folded corner.
        QPainterPath folha;
        folha.moveTo(6.5, 2.5);
        folha.lineTo(19.5, 2.5);
        folha.lineTo(26.5, 9.5);
        folha.lineTo(26.5, 29.5);
        folha.lineTo(6.5, 29.5);
        folha.closeSubpath();
        g.setPen(QPen(QColor(25, 25, 50), 2.2));
        g.setBrush(Qt::white);
        g.drawPath(folha);
        g.setBrush(Qt::NoBrush);
        g.drawPolyline(QPolygonF({QPointF(19.5, 2.5), QPointF(19.5, 9.5), QPointF(26.5, 9.5)}));
        // The plus: a new one.
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(20, 130, 40));
        g.drawEllipse(QRectF(15, 15, 16, 16));
        g.setBrush(Qt::white);
        // Both bars share the disc's centre (23, 23): 21.5 + 3 / 2 and 18 + 10 / 2 both give 23.
        g.drawRect(QRectF(21.5, 18, 3, 10));
        g.drawRect(QRectF(18, 21.5, 10, 3));
        g.end();
        icone.addPixmap(p);
    }
    return icone;
}

} // namespace kel::ui
