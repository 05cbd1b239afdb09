#pragma once

class QLineEdit;

namespace kel::ui {

// An edit that refuses to be left (an invalid value) takes the focus back as
// soon as the focus change in progress is over, and selects its text.
void takeFocusBack(QLineEdit* edit);
// True while an edit is taking its focus back: the control that had received
// the focus in between loses it again and must not check its own value then
// (two refusing controls would otherwise pull the focus to and fro).
bool focusReturning();

} // namespace kel::ui
