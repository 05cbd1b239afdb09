#pragma once

class QAction;
class QWidget;

namespace kel::ui {

// Lets an action's shortcut reach the action wherever the focus is inside
// window. Without it, a control that claims the key for itself wins: an edit
// takes Ctrl+Ins as "copy", so the window's Ctrl+Ins would only work while a
// grid or a button has the focus. While the action is disabled the controls
// keep the key.
void shortcutWinsOverControls(QWidget* window, QAction* action);

} // namespace kel::ui
