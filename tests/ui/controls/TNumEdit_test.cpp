/*
 * Drives TNumEdit with simulated key presses and focus changes and compares its text, its value,
 * its beeps and its exits with the expected ones. The edits in the key and reading tables stand
 * alone, because typing and reading need no window. The range and focus tests put the edit into a
 * window beside a second one, since the bounds are checked when the focus leaves. In those tests
 * the order is always enter, set or type the value, leave, and then look at where the focus ended
 * up. The ScriptedDialogsGuard counts beeps, so a refused key or value shows up as a number.
 */
#include "EditsWindow.h"
#include "support/TestSupport.h"
#include "ui/controls/TNumEdit.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// Stands in the global namespace because GoogleTest finds PrintTo by argument-dependent lookup and
// QString lives there. Inside the unnamed namespace below it would not be found, and failures
// would print the string in a less readable form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Keys typed into an edit that holds `start` with the caret at `caret`
// (-1: the whole text selected). In `keys`, "<" is backspace.
struct KeyCase {
    const char* name;
    int decimals;
    const char* start;
    // Counted in characters from the left, so 4 in "123,45" is the place between the comma and the
    // 4.
    int caret;
    const char* keys;
    const char* text;
    double value;
    int beeps;
};

// GoogleTest prints the parameter of a failed case through this operator. The table is
// instantiated without a name generator, so the tests are numbered and this text tells which row
// failed.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class Keys : public ::testing::TestWithParam<KeyCase> {
protected:
    // GoogleTest builds a new fixture for each row, so the beeps of one row do not add to those of
    // the next.
    testsupport::ScriptedDialogsGuard dialogs;
};

TEST_P(Keys, FollowTheEditsRules)
{
    const KeyCase& c = GetParam();
    TNumEdit edit;
    // Must come before setText: setDecimals rewrites the text from the value, so "12345" set first
    // would become "12345,00" and the caret positions of the table would no longer fit.
    edit.setDecimals(c.decimals);
    edit.setText(QString::fromUtf8(c.start));
    if (c.caret < 0)
        edit.selectAll();
    else
        edit.setCursorPosition(c.caret);
    // The keys go in one at a time, because the edit decides on each one by the text and caret
    // that the previous key left.
    for (const QChar k : QString::fromUtf8(c.keys)) {
        if (k == u'<')
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClick(&edit, k.toLatin1());
    }
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
    EXPECT_DOUBLE_EQ(edit.Value(), c.value);
    EXPECT_EQ(dialogs->beeps, c.beeps);
}

// Typing 9 at caret 4 of "123,45" puts it before the 4 and drops the last decimal, giving "123,94"
// without a beep. A second separator changes no text: from caret 1 it moves behind the existing
// comma, so the following 7 lands before the 4 and gives "123,74". In "12345" a comma at caret 1
// leaves "2345" behind it, which is cut to two decimals: "1,23".
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(
        KeyCase{"DigitsAndComma", 2, "", 0, "123,45", "123,45", 123.45, 0},
        KeyCase{"PointBecomesComma", 2, "", 0, "3.5", "3,5", 3.5, 0},
        KeyCase{"FullDecimalsAtTheEndBeep", 2, "", 0, "123,456", "123,45", 123.45, 1},
        KeyCase{"DigitBeforeTheLastDecimalOverwrites", 2, "123,45", 4, "9", "123,94", 123.94, 0},
        KeyCase{"SecondSeparatorJumpsBehindTheFirst", 2, "123,45", 1, ",7", "123,74", 123.74, 0},
        KeyCase{"SeparatorCutsBeyondTheDecimals", 2, "12345", 1, ",", "1,23", 1.23, 0},
        KeyCase{"SeparatorNearTheEndCutsNothing", 2, "12345", 4, ",", "1234,5", 1234.5, 0},
        KeyCase{"SeparatorReplacesAWholeSelection", 2, "123,45", -1, ",5", ",5", 0.5, 0},
        KeyCase{"NoSeparatorWithoutDecimals", 0, "12", 2, ",", "12", 12, 1},
        KeyCase{"MinusMakesPositiveNegative", 2, "5,00", 1, "-", "-5,00", -5, 0},
        KeyCase{"MinusTwiceGivesPositiveAgain", 2, "5,00", 1, "--", "5,00", 5, 0},
        KeyCase{"MinusOnZeroDoesNothing", 2, "0,00", 1, "-", "0,00", 0, 0},
        KeyCase{"MinusOverTheWholeTextStartsANegative", 2, "5,00", -1, "-7", "-7", -7, 0},
        KeyCase{"NothingBeforeTheMinusSign", 2, "-5,00", 0, "1", "-5,00", -5, 1},
        KeyCase{"LettersAndSignsBeep", 2, "1", 1, "a+ ", "1", 1, 3},
        KeyCase{"BackspaceAtTheEndOfFullDecimals", 2, "1,25", 4, "<", "1,2", 1.2, 0},
        KeyCase{"ThreeDecimals", 3, "", 0, "0,1234", "0,123", 0.123, 1}));

TEST(NumEditKeys, ClipboardKeysPassAndOtherControlKeysBeep)
{
    testsupport::ScriptedDialogsGuard dialogs;
    TNumEdit edit;
    edit.setText(QStringLiteral("12"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    // Placing the caret drops the selection, so the paste adds to the end and gives "1212". With
    // "12" still selected it would replace it, and a paste that was ignored would look the same.
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("1212"));
    // The undo key counts as a refused key: it beeps once and the pasted text stays.
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialogs->beeps, 1);
    EXPECT_EQ(edit.text(), QStringLiteral("1212"));
}

struct ReadCase {
    const char* text;
    double value;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << '"' << c.text << '"'; }

class ReadValue : public ::testing::TestWithParam<ReadCase> {};

// Reading is lenient where typing is strict: setText takes a string that the keys would refuse,
// and Value() picks the number out of it. In "1.234,56" the point is skipped and the comma starts
// the decimals; in "12,3,4" the second comma is skipped, giving 12.34. A minus counts in front of
// the digits, as in "- 7", but not behind them, as in "5-".
TEST_P(ReadValue, SkipsWhatIsNotADigitOrTheFirstSeparator)
{
    TNumEdit edit;
    edit.setText(QString::fromUtf8(GetParam().text));
    EXPECT_DOUBLE_EQ(edit.Value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadValue,
                         ::testing::Values(ReadCase{"-12,5", -12.5}, ReadCase{"1a2b3", 123},
                                           ReadCase{"1.234,56", 1234.56}, ReadCase{"12,3,4", 12.34},
                                           ReadCase{"12,", 12}, ReadCase{"", 0}, ReadCase{"-", 0},
                                           ReadCase{"abc", 0}, ReadCase{"5-", 5}, ReadCase{"- 7", -7}));

TEST(NumEditValue, WritesFixedNotationAndFollowsTheDecimals)
{
    TNumEdit edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0,00"));
    edit.setValue(1234.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,50"));
    edit.setDecimals(3);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,500"));
    edit.setDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("1235"));
    // With no decimals set, -0.125 is written as a rounded zero. The later setDecimals(2) reads
    // that text back, so the lost digits do not return and "0,00" appears instead of a rounded
    // -0.125.
    edit.setValue(-0.125);
    edit.setDecimals(2);
    EXPECT_EQ(edit.text(), QStringLiteral("0,00")) << "the value was rewritten with no decimals first";
}

TEST(NumEditValue, TheComponentsNameReadsAsZero)
{
    TNumEdit edit;
    // The name ends in a digit on purpose: by the ordinary reading rule "NumEdit1" would give 1,
    // so a result of 0 shows that a text equal to the object name is treated separately.
    edit.setObjectName(QStringLiteral("NumEdit1"));
    edit.setText(QStringLiteral("NumEdit1"));
    EXPECT_EQ(edit.Value(), 0);
}

// An edit in a window, with a plain edit to leave it for.
struct FocusedNumEdit : ::testing::Test {
    testsupport::ScriptedDialogsGuard dialogs;
    TNumEdit* edit = new TNumEdit;
    editstest::EditsWindow w;
    int exits = 0;

    void SetUp() override
    {
        edit->setObjectName(QStringLiteral("edValor"));
        // A fatal failure here keeps GoogleTest from running the test body, so no test goes on
        // with a window that did not appear. The exit counter is connected after this, so focus
        // changes during showing are not counted.
        ASSERT_TRUE(w.show(edit));
        QObject::connect(edit, &TNumEdit::exited, [this] { ++exits; });
    }
    void enter()
    {
        edit->setFocus();
        editstest::settle();
    }
    // Call enter() first. The check of the bounds and the exit hang on the edit losing the focus,
    // and a refusal moves the focus back, so the result is read after settle().
    void leave()
    {
        w.next->setFocus();
        editstest::settle();
    }
};

// DisplayText() is the grouped form and text() the plain one that can be edited. "1234,5" displays
// as "1.234,50", and entering rewrites the text to "1234,50" with the decimals filled up but no
// grouping points. DisplayText() gives the grouped form even while the edit has the focus, as the
// later checks rely on.
TEST_F(FocusedNumEdit, ShowsTheFormattedNumberOnlyWithoutTheFocus)
{
    edit->setText(QStringLiteral("1234,5"));
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("1.234,50"));
    editstest::saveScreenshot(w.window, QStringLiteral("TNumEdit_unfocused"));
    enter();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50")) << "entering selects the whole text";
    editstest::saveScreenshot(w.window, QStringLiteral("TNumEdit_focused"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("1234,50"));
    edit->setDecimals(0);
    edit->setShowSeparator(true);
    edit->setValue(1234567);
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("1.234.567"));
    edit->setDecimals(1);
    edit->setValue(-1234.5);
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("-1.234,5"));
}

TEST_F(FocusedNumEdit, TypingAfterEnteringReplacesTheNumber)
{
    edit->setValue(9);
    enter();
    // No selectAll is needed here: entering has selected "9,00", so the first key replaces it.
    QTest::keyClicks(edit, QStringLiteral("42,1"));
    leave();
    EXPECT_DOUBLE_EQ(edit->Value(), 42.1);
    EXPECT_EQ(exits, 1);
}

// (bounds, value, whether the edit can be left)
struct RangeCase {
    double min;
    double max;
    double value;
    bool leaves;
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c)
{
    return os << c.min << ".." << c.max << " value " << c.value;
}

// FocusedNumEdit is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base and make the class
// ambiguous.
class Range : public FocusedNumEdit, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, KeepsTheFocusOutsideTheBounds)
{
    const RangeCase& c = GetParam();
    edit->setMinValue(c.min);
    edit->setMaxValue(c.max);
    int outOfRange = 0;
    // A handler takes the place of the beep, which is why the test ends by expecting no beeps even
    // for refused values.
    edit->OnOutOfRange = [&](TNumEdit& e) {
        ++outOfRange;
        EXPECT_EQ(&e, edit);
    };
    enter();
    edit->setValue(c.value);
    leave();
    if (c.leaves) {
        EXPECT_EQ(outOfRange, 0);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(QApplication::focusWidget(), w.next);
    } else {
        EXPECT_EQ(outOfRange, 1);
        EXPECT_EQ(exits, 0) << "no exit while the value is refused";
        EXPECT_EQ(QApplication::focusWidget(), edit) << "the focus stays in the edit";
        // The refused number is left fully selected, so that the next key replaces it.
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
    EXPECT_EQ(dialogs->beeps, 0);
}

// Both bounds belong to the range: with 1..10 the values 1 and 10 may leave, while 0.5 and 11 may
// not. With 1..0 the upper side is open, so 1000 leaves, but the minimum still refuses 0.5.
INSTANTIATE_TEST_SUITE_P(Table, Range,
                         ::testing::Values(RangeCase{0, 0, 11, true}, RangeCase{0, 0, -11, true},
                                           RangeCase{1, 10, 11, false}, RangeCase{1, 10, 0.5, false},
                                           RangeCase{1, 10, 10, true}, RangeCase{1, 10, 1, true},
                                           // a bound of 0 leaves its side open
                                           RangeCase{1, 0, 1000, true}, RangeCase{1, 0, 0.5, false},
                                           RangeCase{0, 10, -50, true}, RangeCase{0, 10, 10.01, false},
                                           RangeCase{-5, 0, 7, true}, RangeCase{-5, 0, -6, false}));

TEST_F(FocusedNumEdit, OutOfRangeWithoutHandlerBeeps)
{
    edit->setMinValue(1);
    edit->setMaxValue(10);
    enter();
    edit->setValue(11);
    leave();
    EXPECT_EQ(dialogs->beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // A value in range then lets the operator go.
    edit->setValue(5);
    leave();
    EXPECT_EQ(QApplication::focusWidget(), w.next);
    // One exit after two attempts to leave: the refused one did not count.
    EXPECT_EQ(exits, 1);
}

TEST_F(FocusedNumEdit, TwoRefusingEditsDoNotPullTheFocusToAndFro)
{
    // The second edit starts at "0,00", which is below its own minimum of 1. When the first edit
    // takes the focus back, the second one loses it while holding a bad value. If it checked too,
    // it would beep again and claim the focus in turn.
    auto* other = new TNumEdit(&w.window);
    other->setMinValue(1);
    // Qt does not show a child that is added to a window already visible, and a hidden widget
    // cannot take the focus.
    other->show();
    edit->setMinValue(1);
    enter();
    edit->setValue(0.5);
    other->setFocus();
    editstest::settle();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(dialogs->beeps, 1) << "only the edit that was left checks its value";
}

} // namespace
