#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QTableView;
class QWidget;

namespace kel::ui {

// The Enter key of a program window, seen before its controls see it:
//  - in a grid (or a cell editor of one) the current column moves one to the
//    right; from the last column it wraps to the first, on the same row (the
//    record does not change); the key then still reaches the grid, except from
//    a cell editor, which the move has already closed;
//  - in a multi-line text box, when the window lets it, Enter stays a new line;
//  - anywhere else the key is swallowed and the focus moves to the next control
//    in tab order, as Tab would move it.
// Enter with Ctrl, Alt or Meta is left alone (shortcuts such as Alt+Enter).
class EnterKeyPreview : public QObject {
    Q_OBJECT
public:
    // focusNext moves the window's focus to the next control.
    EnterKeyPreview(QWidget* window, bool memoTakesEnter, std::function<void()> focusNext);
    ~EnterKeyPreview() override;

    // Moves a grid's current cell one column on, as Enter does.
    static void nextGridColumn(QTableView* grid);

    // The window's own handler of an Enter for target; without one, or when it
    // calls handleEnter, the key is handled as above. True: the key is swallowed.
    void setHandler(std::function<bool(QWidget* target, QKeyEvent* key)> handler) { m_handler = std::move(handler); }
    bool handleEnter(QWidget* target, QKeyEvent* key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_memoTakesEnter;
    std::function<void()> m_focusNext;
    std::function<bool(QWidget*, QKeyEvent*)> m_handler;
    // A control that was left to have Enter (a grid, a memo, or whatever the
    // window's handler let pass): the same key travelling on to its parents is
    // not handled again.
    const QEvent* m_passedEvent = nullptr;
    QPointer<QWidget> m_passedTarget;
};

} // namespace kel::ui
