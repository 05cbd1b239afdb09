#include "ui/controls/WindowShortcut.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace kel::ui {

namespace {

// Seen before the focused control: a control that accepts the shortcut
// override of a key keeps the key from the window's shortcuts. Leaving the
// override unaccepted hands the key to the shortcut.
class ShortcutOverrideFilter : public QObject {
public:
    ShortcutOverrideFilter(QWidget* window, QAction* action)
        : QObject(window), m_window(window), m_action(action)
    {
        qApp->installEventFilter(this);
    }
    ~ShortcutOverrideFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() || !m_action || !m_window)
            return false;
        if (static_cast<QWidget*>(watched)->window() != m_window || !m_action->isEnabled())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (QKeySequence(key->keyCombination()) != m_action->shortcut())
            return false;
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QAction> m_action;
};

} // namespace

void shortcutWinsOverControls(QWidget* window, QAction* action)
{
    new ShortcutOverrideFilter(window, action);
}

} // namespace kel::ui
