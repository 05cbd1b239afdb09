#pragma once

class QWidget;

namespace kel::ui {

// The background of an entry: white while it can be typed in, the program's
// grey while it is locked. The colour is the entry's own and does not reach
// the widgets inside it (a date edit's pop-up calendar keeps its colours).
void fundoEdicao(QWidget* entry, bool editable);

} // namespace kel::ui
