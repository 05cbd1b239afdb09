#pragma once
#include <functional>

class QAbstractButton;

namespace kel::ui {

// A button's own click handler, as a window binds it: one per button, run
// guarded at every click (an error box for a failure, nothing for the silent
// abort). Binding again replaces the earlier handler. A component that takes
// the button over (takeOnClick) gets the handler and decides when it runs.
using ClickHandler = std::function<void()>;

void setOnClick(QAbstractButton* button, ClickHandler handler);
// The button's own handler (empty when it has none).
ClickHandler onClick(const QAbstractButton* button);
// Removes the button's own handler and hands it over; the button's clicks no
// longer run it. Empty when the button had none.
ClickHandler takeOnClick(QAbstractButton* button);

} // namespace kel::ui
