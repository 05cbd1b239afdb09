#pragma once
#include <functional>

class QEvent;
class QObject;

namespace kel::ui {

// Guards for the handlers Qt calls: an error that leaves a key handler, an
// event filter or any other event handler must never travel through Qt's
// event loop (it would end the host's loop); the operator reads it in an
// error box instead, and the silent abort ends the handler without a word.

// Runs a handler of event guarded and gives its answer. When it ended with
// an error the answer is true: the event is taken and goes no further, so
// nothing the failed handler meant to stop happens after it; a close is
// refused (the window stays, with what it holds), any other event accepted.
bool guardedEvent(QEvent* event, const std::function<bool()>& handler);

// Installs filter's eventFilter on watched behind the guard. The guard lives
// with the filter; removeGuardedEventFilter takes it off watched again.
void installGuardedEventFilter(QObject* watched, QObject* filter);
void removeGuardedEventFilter(QObject* watched, QObject* filter);

// A widget class whose event handlers run guarded: everything its event()
// dispatches (keys, mouse, focus, show, close, ...), the overrides of the
// classes built on it included.
template <class Base>
class GuardedEvents : public Base {
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override
    {
        return guardedEvent(e, [&] { return Base::event(e); });
    }
};

} // namespace kel::ui
