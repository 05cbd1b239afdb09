#pragma once
#include "platform/ui/GuardedEvents.h"
#include <QLineEdit>
#include <functional>

// A numeric edit: holds a number with a fixed count of decimals. While it has
// the focus it shows and edits the plain number ("1234,50"); without the focus
// it shows the number formatted ("1.234,50"). Typing is filtered: digits, the
// decimal separator ("," or "." typed), "-" (toggles the sign), backspace and
// copy, cut and paste; the decimal part never grows beyond Decimals. The
// separators are the library's fixed "," and ".".
//
// Range: a bound of 0 means no limit on that side (both 0: no range). Leaving
// the edit with a value outside the range calls OnOutOfRange (a beep when none
// is set) and keeps the focus in the edit.
class TNumEdit : public kel::ui::GuardedEvents<QLineEdit> {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // Alignment of the text while editing and while displayed (right by default).
    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignmentProperty(Qt::Alignment a);

    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);   // 0..255; rewrites the text from the value

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);

    double MinValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }

    // The number read from the text: digits and the first decimal separator
    // count, anything else is skipped; a leading "-" makes it negative.
    double Value() const;
    // Writes the number in fixed notation with Decimals decimals; selects the
    // whole text when the edit has the focus.
    void setValue(double v);

    // Whether the value lies in the range.
    bool InRange() const;

    // The formatted text shown while the edit does not have the focus.
    QString DisplayText() const;

    std::function<void(TNumEdit&)> OnOutOfRange;

signals:
    // The focus left the edit with a value the range accepts.
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where typing goes: the start of the selection, or the caret.
    int selStart() const;
    int selLength() const;
    void refuse();
    void writeText(const QString& text);

    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_selectOnClick = false;
};
