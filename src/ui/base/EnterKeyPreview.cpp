/*
 * Watches the key presses of the whole application and picks out the plain Enter presses aimed at
 * one window, before the focused control gets them. eventFilter does the sorting, then asks the
 * window's own handler or, without one, handleEnter, which moves a grid's column, leaves the key
 * to a memo or moves the focus on. Qt offers an unswallowed key to the parent widgets as the same
 * event object, so the filter remembers the last event and target it let pass.
 */
#include "ui/base/EnterKeyPreview.h"
#include "platform/ui/GuardedEvents.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace kel::ui {

namespace {

// The search starts at w itself and climbs, so a cell editor finds the grid it sits in. It ends at
// w's own window and so cannot pick up a grid of an owner window.
QTableView* gridOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* grid = qobject_cast<QTableView*>(p))
            return grid;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

bool isMemo(QWidget* w)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(w))
        return !rich->isReadOnly();
    return false;
}

} // namespace

EnterKeyPreview::EnterKeyPreview(QWidget* window, bool memoTakesEnter, std::function<void()> focusNext)
    : QObject(window), m_window(window), m_memoTakesEnter(memoTakesEnter), m_focusNext(std::move(focusNext))
{
    kel::ui::installGuardedEventFilter(qApp, this);
}

EnterKeyPreview::~EnterKeyPreview()
{
    kel::ui::removeGuardedEventFilter(qApp, this);
}

void EnterKeyPreview::nextGridColumn(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    if (!model || model->columnCount() == 0 || model->rowCount() == 0)
        return;
    const int columns = model->columnCount();
    auto visibleFrom = [&](int from) {
        for (int c = from; c < columns; ++c)
            if (!grid->isColumnHidden(c))
                return c;
        return -1;
    };
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // With four columns and column 2 hidden, column 1 moves to 3; from 3, visibleFrom(4) gives -1
    // and the next step wraps to 0.
    int column = current.isValid() ? visibleFrom(current.column() + 1) : visibleFrom(0);
    // From the last column back to the first, on the same row.
    if (column < 0)
        column = visibleFrom(0);
    // Every column is hidden, so there is no cell to move to.
    if (column < 0)
        return;
    grid->setCurrentIndex(model->index(row, column));
}

bool EnterKeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != m_window)
        return false;
    // The key travelling up from a control that was left to have it.
    if (event == m_passedEvent && m_passedTarget && target != m_passedTarget && target->isAncestorOf(m_passedTarget))
        return false;
    m_passedEvent = nullptr;
    const bool swallowed = m_handler ? m_handler(target, key) : handleEnter(target, key);
    if (!swallowed) {
        // Kept for comparing addresses only: the event itself may be gone by the next key press.
        m_passedEvent = event;
        m_passedTarget = target;
    }
    return swallowed;
}

bool EnterKeyPreview::handleEnter(QWidget* target, QKeyEvent* key)
{
    if (QTableView* grid = gridOf(target)) {
        nextGridColumn(grid);
        if (target == grid)
            return false;
        key->accept();
        return true;
    }
    if (m_memoTakesEnter && isMemo(target))
        return false;
    // Qt stops offering a key to the parents only when it is both handled and accepted, so
    // returning true needs this call beside it.
    key->accept();
    if (m_focusNext)
        m_focusNext();
    return true;
}

} // namespace kel::ui
