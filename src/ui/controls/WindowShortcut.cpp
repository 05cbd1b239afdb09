#include "ui/controls/WindowShortcut.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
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

const char* const kMnemonicsProperty = "kel_mnemonicsLeaveEditsFirst";
const char* const kClosesWindowProperty = "kel_closesWindow";

bool isEdit(const QWidget* w)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// Alt alone with a letter or a digit: what a caption's underlined letter takes.
bool isAltLetter(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier);
    if (mods != Qt::AltModifier)
        return false;
    const int k = key->key();
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
}

// The visible buttons of window whose caption underlines the key's letter,
// enabled ones first.
QAbstractButton* buttonFor(QWidget* window, const QKeyEvent* key)
{
    const QKeySequence wanted(Qt::AltModifier | Qt::Key(key->key()));
    QAbstractButton* disabled = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisibleTo(window) || QKeySequence::mnemonic(b->text()) != wanted)
            continue;
        if (b->isEnabled())
            return b;
        if (!disabled)
            disabled = b;
    }
    return disabled;
}

// Whether a click on the button takes the focus: one that never does (the
// tool bars' buttons) leaves the edit the operator was typing in as it
// stands, and so does its letter.
bool clickTakesFocus(const QAbstractButton* b)
{
    return (b->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
}

// One filter for every window that asks: the edit in focus sees its keys
// before the window's shortcuts do. It also counts the modal windows shown,
// so that a press can tell whether leaving the edit brought a box up.
class MnemonicFilter : public QObject {
public:
    explicit MnemonicFilter(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
                && static_cast<QWidget*>(watched)->testAttribute(Qt::WA_ShowModal))
                ++m_modais;
            return false;
        }
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
            return false;
        auto* edit = static_cast<QWidget*>(watched);
        QWidget* window = edit->window();
        if (!window || !window->property(kMnemonicsProperty).toBool() || !isEdit(edit))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isAltLetter(key))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // A button's letter is kept from the shortcuts: the key press
            // that follows leaves the edit first, then presses the button.
            if (!buttonFor(window, key))
                return false;
            event->accept();
            return true;
        }
        pressFrom(edit, window, key);
        return true;
    }

private:
    // The letter does what a click on its button does.
    void pressFrom(QWidget* editWidget, QWidget* windowWidget, const QKeyEvent* key)
    {
        const QPointer<QWidget> edit = editWidget;
        const QPointer<QWidget> window = windowWidget;
        QAbstractButton* const alvo = buttonFor(window, key);
        if (!alvo) {
            QApplication::beep();
            return;
        }
        // A button that leaves the window, or one a click presses without
        // taking the focus, is pressed from the edit as it stands: the click
        // leaves nothing behind, so no check of the edit runs on the way
        // (its confirming step runs what it needs itself).
        if (alvo->isEnabled() && (alvo->property(kClosesWindowProperty).toBool() || !clickTakesFocus(alvo))) {
            alvo->animateClick();
            return;
        }
        // A click that takes the focus leaves the edit, and so does a letter
        // whose button is still disabled (the edit's checks may enable it):
        // the checks run, and the focus then comes back to the edit unless
        // they put it elsewhere.
        const quint64 modaisAntes = m_modais;
        window->setFocus(Qt::ShortcutFocusReason);
        if (!window)
            return;
        if (edit && QApplication::focusWidget() == window && edit->isEnabled() && edit->isVisible())
            edit->setFocus(Qt::ShortcutFocusReason);
        // A check that refused with a box took the press, as the box takes
        // a click's release: the operator mends the edit first.
        if (m_modais != modaisAntes)
            return;
        QAbstractButton* const button = buttonFor(window, key);
        if (button && button->isEnabled())
            pressUnlessABoxComes(button, window, modaisAntes);
        else
            QApplication::beep();
    }

    // As Qt shows a keyboard click (the button down a moment, then let go),
    // but a box that comes up meanwhile (a check the leaving set going, that
    // waited for the focus to settle) takes the press, and the button is let
    // go without a click.
    void pressUnlessABoxComes(QAbstractButton* button, const QPointer<QWidget>& window, quint64 modaisAntes)
    {
        button->setDown(true);
        button->repaint();
        QTimer::singleShot(100, button, [this, button, window, modaisAntes] {
            button->setDown(false);
            QWidget* modal = QApplication::activeModalWidget();
            if (!window || m_modais != modaisAntes || (modal && modal != window) || !button->isEnabled())
                return;
            button->click();
        });
    }

    quint64 m_modais = 0;
};

} // namespace

void mnemonicsLeaveEditsFirst(QWidget* window)
{
    static QPointer<MnemonicFilter> filter;
    if (!filter)
        filter = new MnemonicFilter(qApp);
    window->setProperty(kMnemonicsProperty, true);
}

void closesWindow(QAbstractButton* button)
{
    button->setProperty(kClosesWindowProperty, true);
}

void shortcutWinsOverControls(QWidget* window, QAction* action)
{
    new ShortcutOverrideFilter(window, action);
}

} // namespace kel::ui
