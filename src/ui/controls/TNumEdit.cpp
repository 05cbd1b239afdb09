#include "ui/controls/TNumEdit.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/FocusBack.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace {

QChar decimalSeparator() { return kel::text::settings().decimalSeparator; }

// What a key typed into the edit is, before the edit's rules look at it.
enum class Typed {
    Passing,     // no character: arrows, Home, Delete, Enter, Esc... (the edit's own keys)
    Backspace,
    Clipboard,   // copy, cut or paste
    Char,        // a character (with "." already turned into the decimal separator)
    Refused,     // any other character or control key
};

Typed classify(QKeyEvent* event, QChar& ch)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        return Typed::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Typed::Passing;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste))
        return Typed::Clipboard;
    // Keys that type nothing (modifiers, arrows, function keys) are the edit's own.
    const QString text = event->text();
    if (text.isEmpty())
        return Typed::Passing;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return Typed::Refused;
    if (text.size() != 1)
        return Typed::Refused;
    ch = text.at(0);
    if (ch == u',' || ch == u'.')
        ch = decimalSeparator();
    if ((ch >= u'0' && ch <= u'9') || ch == u'-' || ch == decimalSeparator())
        return Typed::Char;
    return Typed::Refused;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent)
    : kel::ui::GuardedEvents<QLineEdit>(parent)
{
    setAlignment(Qt::AlignRight);
    setValue(0);
}

void TNumEdit::setAlignmentProperty(Qt::Alignment a)
{
    setAlignment(a);
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    const double v = Value();
    m_decimals = std::clamp(decimals, 0, 255);
    setValue(v);
}

void TNumEdit::setShowSeparator(bool on)
{
    m_showSeparator = on;
    update();
}

double TNumEdit::Value() const
{
    const QString t = text();
    if (!objectName().isEmpty() && t == objectName())
        return 0;
    const QChar sep = decimalSeparator();
    QString number = QStringLiteral("0");
    bool hasSeparator = false;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            number += c;
        } else if (c == sep && !hasSeparator) {
            number += c;
            hasSeparator = true;
        }
    }
    if (number.endsWith(sep))
        number += u'0';
    double v = 0;
    if (!kel::text::TryStrToFloat(number, v))
        return 0;
    if (number != QStringLiteral("0") && t.startsWith(u'-'))
        v = -v;
    return v;
}

void TNumEdit::setValue(double v)
{
    QString mask = QStringLiteral("0");
    if (m_decimals > 0)
        mask += u'.' + QString(m_decimals, u'0');
    writeText(kel::text::FormatFloat(mask, v));
    if (hasFocus())
        selectAll();
}

QString TNumEdit::DisplayText() const
{
    QString mask = m_showSeparator ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (m_decimals > 0)
        mask += u'.' + QString(m_decimals, u'0');
    return kel::text::FormatFloat(mask, Value());
}

bool TNumEdit::InRange() const
{
    // A bound of 0 leaves its side open: with only one bound set, only that
    // bound is checked.
    const double v = Value();
    if (m_minValue != 0 && v < m_minValue)
        return false;
    if (m_maxValue != 0 && v > m_maxValue)
        return false;
    return true;
}

int TNumEdit::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TNumEdit::selLength() const
{
    return hasSelectedText() ? int(selectedText().size()) : 0;
}

void TNumEdit::refuse()
{
    kel::ui::dialogs().beep();
}

void TNumEdit::writeText(const QString& text)
{
    setText(text);
    update();
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    QChar ch;
    const Typed kind = isReadOnly() ? Typed::Passing : classify(event, ch);
    if (kind == Typed::Passing) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (kind == Typed::Refused) {
        refuse();
        return;
    }

    const QChar sep = decimalSeparator();
    QString t = text();
    int start = selStart();
    const int length = selLength();
    const bool wholeSelected = length == t.size();

    // Nothing goes in front of the minus sign of a negative value.
    if (Value() < 0 && !(kind == Typed::Char && ch == u'-') && start == 0 && length == 0) {
        refuse();
        return;
    }
    if (kind == Typed::Char && ch == sep && m_decimals == 0) {
        refuse();
        return;
    }

    if (kind == Typed::Char && ch == u'-') {
        // With the whole text selected the sign starts a new number.
        if (wholeSelected) {
            insert(QStringLiteral("-"));
            return;
        }
        // Otherwise it toggles the sign; the caret keeps its place among the digits.
        const double v = Value();
        if (v > 0) {
            writeText(u'-' + t);
            setCursorPosition(start + 1);
        } else if (v < 0) {
            writeText(t.mid(1));
            setCursorPosition(std::max(0, start - 1));
        }
        return;
    }

    if (kind == Typed::Char && ch == sep) {
        const int existing = int(t.indexOf(sep));
        if (existing >= 0 && !wholeSelected) {
            setCursorPosition(existing + 1);
            return;
        }
        // The typed separator replaces the selection, as any typed character
        // does; what would stand behind it beyond the decimals is cut.
        if (length > 0) {
            t.remove(start, length);
            writeText(t);
        }
        if (t.size() - start > m_decimals)
            writeText(t.left(start + m_decimals));
        setCursorPosition(start);
        insert(QString(sep));
        return;
    }

    // The decimal part is full: typing behind the separator overwrites the
    // last decimal; at the end only backspace goes on.
    const int separatorAt = int(t.indexOf(sep));
    if (separatorAt >= 0 && start > separatorAt && length == 0 && t.size() - separatorAt - 1 >= m_decimals) {
        if (start < t.size()) {
            const bool inserts = kind == Typed::Char || event->matches(QKeySequence::Paste);
            if (inserts) {
                writeText(t.left(t.size() - 1));
                setCursorPosition(start);
            }
        } else if (kind != Typed::Backspace) {
            refuse();
            return;
        }
    }

    if (kind == Typed::Char)
        insert(QString(ch));
    else
        QLineEdit::keyPressEvent(event);
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The plain number is what the operator edits.
    setValue(Value());
    selectAll();
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // The click that brought the focus selects the whole text.
    if (m_selectOnClick) {
        m_selectOnClick = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_selectOnClick = false;
    // Another window or a menu taking the focus is not leaving the edit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        update();
        return;
    }
    if (!kel::ui::focusReturning() && !InRange()) {
        if (OnOutOfRange)
            kel::ui::guarded([this] { OnOutOfRange(*this); });
        else
            kel::ui::dialogs().beep();
        kel::ui::takeFocusBack(this);
        return;
    }
    update();
    emit exited();
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Without the focus: the formatted number on the edit's own panel.
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m).adjusted(2, 0, -2, 0);
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        r.adjust(0, 0, -1, 0);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, int(h | Qt::AlignVCenter), DisplayText());
}
