#pragma once

class QAbstractButton;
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

namespace kel::ui {

// Alt and a button's underlined letter pressed in an edit of window does what
// a click on the button does. A button a click presses without taking the
// focus (a tool bar's) is pressed from the edit as it stands. Otherwise the
// edit is left first (its checks run as on any exit, and may enable a button
// still disabled), the focus comes back to it, and then the button is
// pressed if it is enabled; a button still disabled beeps, and a box that
// leaving the edit brought up takes the press, as it takes a click's
// release. Alt and a letter is never typed into an edit of window. Outside
// edits, and for enabled buttons' letters elsewhere, the accelerators work as
// usual.
void mnemonicsLeaveEditsFirst(QWidget* window);

// A button that leaves its window without using what was typed (Cancela):
// its letter pressed in an edit presses it at once, without leaving the edit
// first, so that no check of the edit left behind runs on the way out.
void closesWindow(QAbstractButton* button);

} // namespace kel::ui
