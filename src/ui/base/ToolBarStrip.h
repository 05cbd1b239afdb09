#pragma once
#include <QFrame>
#include <QIcon>
#include <QString>

class QHBoxLayout;
class QKeySequence;
class QToolButton;
class QAction;
class QMenu;
class QWidget;

namespace kel::ui {

// The white strip across the top of the program's windows: a 5-pixel white
// band, the tool bar with its buttons and a 3-pixel bottom line.
struct ToolBarStrip {
    QFrame* Panel_ToolBar = nullptr;      // the whole strip
    QFrame* Panel_TopToolBar = nullptr;   // white band at its top
    QWidget* ToolBar1 = nullptr;          // the buttons' row
    QFrame* Bevel_Panel = nullptr;        // bottom line
    QHBoxLayout* buttons = nullptr;       // layout of ToolBar1
    QSize buttonSize;

    // Builds the strip on parent; buttons of buttonWidth x buttonHeight.
    static ToolBarStrip create(QWidget* parent, int buttonWidth, int buttonHeight);

    // A flat tool button with a navy bold caption under its glyph, appended
    // to the tool bar (name is its object name; hint its tool tip).
    QToolButton* addButton(const QString& name, const QString& caption, const QString& hint,
                           const QIcon& glyph = {});
    // A fixed separator of the given width.
    QWidget* addSeparator(const QString& name, int width);
    // Everything after this point is aligned to the right.
    void addStretch();
};

// A menu item of a window's context menu: captioned, with its shortcut, added
// to the menu and to the window (so that the shortcut works anywhere in it).
QAction* addMenuItem(QWidget* window, QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut);

// A glyph of the style, for the tool bar buttons.
QIcon standardGlyph(int standardPixmap);

// The glyph of "Novo": a blank page with a green plus, outlined as dark as
// the style's other glyphs are (the style's own blank page is drawn in pale
// grey and looks disabled on the white tool bar).
QIcon glyphNovo();

} // namespace kel::ui
