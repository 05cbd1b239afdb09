/*
 * Pins the exact text that the number and date conversions write and accept: a comma before
 * decimals, a point between thousands, day before month, and Portuguese names. Most tests walk a
 * table of inputs and expected strings, so a new rule usually means a new row. The parsers are
 * checked in pairs, a Try form that returns false and a plain form that throws ConvertError for
 * the same input. The defaults live in settings shared by the whole process, so a test that
 * changes them has to put them back for the others.
 */
#include "platform/text/Format.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cmath>
#include <string>

using namespace kel::text;

namespace {

// Serves both directions: value is the input when writing and the expected result when reading.
struct FloatCase {
    double value;
    const char* text;
};

TEST(FloatToStr, GeneralFormatWithFifteenDigits)
{
    // The number is cut to fifteen significant digits and trailing zeros go, so 0.1 + 0.2, stored
    // as 0.30000000000000004, gives "0,3". Plain notation holds up to fifteen integer digits
    // (1e14) and down to 0.0001; beyond either end the exponent form takes over. Negative zero
    // loses its sign.
    const FloatCase cases[] = {
        {12.5, "12,5"},
        {3.0, "3"},
        {0.1 + 0.2, "0,3"},
        {1e20, "1E20"},
        {1.5e-7, "1,5E-7"},
        {-2.75, "-2,75"},
        {-0.0, "0"},
        {0.0, "0"},
        {100.0, "100"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {-1234567.891, "-1234567,891"},
        {123456789012345678.0, "1,23456789012346E17"},
        {-4.5e-10, "-4,5E-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(StrToFloat, AcceptsTheLibraryNumberForm)
{
    // Blanks on both sides, a plus sign, leading zeros and either case of the exponent letter are
    // accepted.
    const FloatCase cases[] = {
        {12.5, "12,5"},
        {-3.0, "  -3  "},
        {7.0, "+7"},
        {1000.0, "1E3"},
        {0.015, "1,5e-2"},
        {250.0, "2,5E+2"},
        {0.0, "0"},
        {1234.5, "0001234,5"},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a parser that returned true without storing a result would show.
        double v = -1;
        EXPECT_TRUE(TryStrToFloat(QString::fromUtf8(c.text), v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_DOUBLE_EQ(StrToFloat(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

TEST(StrToFloat, RefusesEverythingElse)
{
    // Grouped text such as "1.234,5" is refused, so what FormatFloat writes with a grouping mask
    // can't be read back here; nor can ",5", which the mask "#.##" produces. A value too large for
    // a double is an error as well.
    const char* bad[] = {"", " ", "1.234,5", "1.5", "abc", "1 2", ",5", "5,", "1E", "--1",
                         "12,5x", "1,2,3", "+", "1e5000", "R$ 10"};
    for (const char* b : bad) {
        double v = 42;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(b), v)) << b;
        EXPECT_EQ(v, 42) << "untouched on failure: " << b;
        EXPECT_THROW(StrToFloat(QString::fromUtf8(b)), ConvertError) << b;
    }
}

TEST(StrToFloat, UnderflowIsZero)
{
    // Too small a magnitude is accepted and gives zero, unlike the overflow of "1e5000", which is
    // refused.
    EXPECT_EQ(StrToFloat(QStringLiteral("1E-5000")), 0.0);
}

TEST(StrToInt, DigitsWithSignAndLeadingBlanks)
{
    EXPECT_EQ(StrToInt(QStringLiteral("123")), 123);
    EXPECT_EQ(StrToInt(QStringLiteral("  -45")), -45);
    EXPECT_EQ(StrToInt(QStringLiteral("+0")), 0);
    // Both ends of the 64-bit range must parse; one more than the maximum is among the refused
    // texts below.
    EXPECT_EQ(StrToInt(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    // A trailing blank is refused here, although StrToFloat takes one.
    for (const char* b : {"", "-", "12,0", "1 2", "12 ", "x1", "9223372036854775808"}) {
        qint64 v = 7;
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(b), v)) << b;
        EXPECT_THROW(StrToInt(QString::fromUtf8(b)), ConvertError) << b;
    }
}

struct MaskCase {
    const char* mask;
    double value;
    const char* text;
};

// A mask can have up to three sections split by semicolons: positive, negative and zero. The
// negative section writes the magnitude without a minus, since "(0.00)" marks the sign itself; if
// that section is empty, the first one is used with a minus.
TEST(FormatFloat, Masks)
{
    // Rounding follows the decimal digits, not the stored binary value: 1.005 is stored slightly
    // below itself and still gives "1,01". The zero section is chosen after rounding, so 0.001
    // under "0.00" becomes "zero". Digits beyond the placeholders go in front of the first one,
    // which turns 12345 under "00-00" into "123-45". With "00.0E+0" two digits stay before the
    // comma, so 12345 is 12,345E3 and is written "12,3E+3".
    const MaskCase cases[] = {
        // Zero-padded whole numbers, rounded half away from zero.
        {"0000", 200.0, "0200"},
        {"0000", 2.5, "0003"},
        {"0000", 0.4, "0000"},
        {"000000", 12345.5, "012346"},
        {"000000", 1234567.0, "1234567"},
        {"0", -2.5, "-3"},
        {"00", 1.5, "02"},
        // Grouping and two decimals.
        {",0.00", 1234.5, "1.234,50"},
        {",0.00", 1234567.891, "1.234.567,89"},
        {",0.00", 0.125, "0,13"},
        {",0.00", 999.995, "1.000,00"},
        {",0.00", -1234.5, "-1.234,50"},
        {",0.00", -0.001, "0,00"},
        {",0.00", 0.0, "0,00"},
        {"#,0", 1234.0, "1.234"},
        {"#,0", 0.0, "0"},
        {"#,0", 123.0, "123"},
        {"###,###,##0.00", 1234.5, "1.234,50"},
        {"###,###,##0.00", 5.0, "5,00"},
        {"0.00", 1.005, "1,01"},
        // Optional digits.
        {"0.##", 1.0, "1"},
        {"0.##", 1.5, "1,5"},
        {"0.##", 1.999, "2"},
        {"#.##", 0.5, ",5"},
        {"#", 0.0, ""},
        {".00", 12.5, "12,50"},
        // Literals and sections.
        {"\"R$ \",0.00", 10.0, "R$ 10,00"},
        {"'Valor: '0.0' un'", 3.25, "Valor: 3,3 un"},
        {"00-00", 1234.0, "12-34"},
        {"00-00", 12345.0, "123-45"},
        {"00-00", 5.0, "00-05"},
        {"(00) 0000-0000", 1112345678.0, "(11) 1234-5678"},
        {"#,##0.00", 1234567.5, "1.234.567,50"},
        {"0.00;(0.00);\"zero\"", -3.456, "(3,46)"},
        {"0.00;(0.00);\"zero\"", 0.0, "zero"},
        {"0.00;(0.00);\"zero\"", 0.001, "zero"},
        {"0.00;(0.00);\"zero\"", 3.456, "3,46"},
        {"0.00;;\"zero\"", -1.0, "-1,00"},
        {"0.00;", -1.0, "-1,00"},
        // Scientific.
        {"0.00E+00", 12345.0, "1,23E+04"},
        {"0.0E-0", 0.000123, "1,2E-4"},
        {"0.0E-0", 1230.0, "1,2E3"},
        {"00.0E+0", 12345.0, "12,3E+3"},
        {"0.00E+00", 0.0, "0,00E+00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.text))
            << c.mask << " " << c.value;
}

TEST(FormatFloat, OtherSettings)
{
    FormatSettings point;
    point.decimalSeparator = u'.';
    point.thousandSeparator = u',';
    // In a mask the point and comma are fixed symbols for the decimal place and grouping; the
    // settings only decide which characters are written for them. This mask has no comma, so
    // nothing is grouped.
    EXPECT_EQ(FormatFloat(QStringLiteral("######0.00"), 1234.5, point), QStringLiteral("1234.50"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, point), QStringLiteral("1,234.50"));
    EXPECT_EQ(FloatToStr(0.25, point), QStringLiteral("0.25"));
    // The library's own settings are untouched.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
}

TEST(FormatFloat, EmptyMaskIsGeneralFormat)
{
    EXPECT_EQ(FormatFloat(QString(), 12.5), QStringLiteral("12,5"));
}

TEST(DateTimeToStr, DateAndTimeOnlyWhenThereIsATime)
{
    // Day and month differ and are both below ten, so swapped fields or missing zero padding would
    // show.
    const QDate d(2024, 3, 5);
    EXPECT_EQ(DateToStr(d), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateTimeToStr(QDateTime(d, QTime(0, 0))), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateTimeToStr(QDateTime(d, QTime(13, 4, 5))), QStringLiteral("05/03/2024 13:04:05"));
    // Half a second past midnight counts as no time, because the text goes no finer than seconds.
    EXPECT_EQ(DateTimeToStr(QDateTime(d, QTime(0, 0, 0, 500))), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateTimeToStr(QDateTime()), QString());
}

// The date written straight and the mask's "c" say the same, for every day of
// the years a title can carry, at midnight and at times of day, and under
// settings other than the library's.
TEST(DateTimeToStr, SameTextAsTheMask)
{
    // Covers both sides of the choice to leave the time out: 999 milliseconds past midnight still
    // counts as midnight, one full second does not.
    const QTime horas[] = {QTime(0, 0), QTime(0, 0, 0, 999), QTime(0, 0, 1), QTime(0, 1), QTime(9, 5, 7),
                           QTime(23, 59, 59, 999)};
    // ASSERT stops at the first difference; with 11,385 days and six times each, a common fault
    // would otherwise flood the output.
    for (QDate d(1999, 12, 1); d <= QDate(2031, 1, 31); d = d.addDays(1))
        for (const QTime& h : horas) {
            const QDateTime dt = MakeDateTime(d, h);
            ASSERT_EQ(DateTimeToStr(dt), FormatDateTime(QStringLiteral("c"), dt)) << dt.toString(Qt::ISODateWithMs).toStdString();
        }
    // Years without exactly four digits, and one before year 1: only agreement between the two
    // paths is required here, not a particular text.
    for (const QDate& d : {QDate(1, 1, 1), QDate(999, 7, 4), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-5, 3, 2)})
        EXPECT_EQ(DateTimeToStr(MakeDateTime(d, QTime(8, 0))), FormatDateTime(QStringLiteral("c"), MakeDateTime(d, QTime(8, 0))));
    // A copy by value, put back after each change so that every step starts from the defaults. The
    // checks in between are EXPECT, not ASSERT, because an early return would leave the changed
    // settings to later tests.
    const FormatSettings antes = settings();
    mutableSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    mutableSettings().dateSeparator = u'-';
    EXPECT_EQ(DateTimeToStr(MakeDateTime(QDate(2024, 3, 5))), QStringLiteral("2024-03-05"));
    mutableSettings() = antes;
    // Changing the separator alone changes the date text, so the slash in the date pattern stands
    // for this setting.
    mutableSettings().dateSeparator = u'.';
    EXPECT_EQ(DateTimeToStr(MakeDateTime(QDate(2024, 3, 5), QTime(1, 2, 3))), QStringLiteral("05.03.2024 01:02:03"));
    mutableSettings() = antes;
    mutableSettings().longTimeFormat = QStringLiteral("hh:nn");
    EXPECT_EQ(DateTimeToStr(MakeDateTime(QDate(2024, 3, 5), QTime(1, 2, 3))), QStringLiteral("05/03/2024 01:02"));
    mutableSettings() = antes;
}

TEST(FormatDateTime, Masks)
{
    // A Tuesday afternoon with single-digit month, day, minute and second, so one-letter and
    // two-letter codes give different text, as do the 12-hour and 24-hour clocks.
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    // "mm" means the month, but minutes when it follows the hour, as in "hh:mm". An "am/pm" in the
    // mask also changes how the hour is written, so 14 becomes 2. Words like "de" need quotes, or
    // their letters would be read as codes.
    const struct {
        const char* mask;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"ddmmyy", "050324"},
        {"ddmmyyyy", "05032024"},
        {"yyyymmdd", "20240305"},
        {"d/m/yy", "5/3/24"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"h:n:s", "14:7:9"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"dd \"de\" mmmm \"de\" yyyy", "05 de março de 2024"},
        {"ddd, dd mmm", "ter, 05 mar"},
        {"dddd", "terça-feira"},
        {"ddddd", "05/03/2024"},
        {"c", "05/03/2024 14:07:09"},
        {"tt", "14:07:09"},
        {"t", "14:07"},
        {"h:nn am/pm", "2:07 pm"},
        {"'literal' yyyy", "literal 2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.mask), dt), QString::fromUtf8(c.text)) << c.mask;
}

TEST(StrToDate, DayMonthYearWithCenturyWindow)
{
    EXPECT_EQ(StrToDate(QStringLiteral("05/03/2024")), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(QStringLiteral(" 5/ 3/2024")), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(QStringLiteral("29/02/2024")), QDate(2024, 2, 29));
    // Two-digit years: the hundred years beginning 50 years before this year.
    const int year = QDate::currentDate().year();
    // In 2024 the base would be 1974: 74 gives 1974, while 49 first gives 1949, falls below the
    // base and moves to 2049. Deriving it from today's date keeps the test valid in later years.
    const int base = year - 50;
    for (int yy : {0, 49, 50, 74, 75, 99}) {
        int expected = (base / 100) * 100 + yy;
        if (expected < base)
            expected += 100;
        const QString text = QStringLiteral("01/01/%1").arg(yy, 2, 10, QChar(u'0'));
        EXPECT_EQ(StrToDate(text), QDate(expected, 1, 1)) << text.toStdString();
        EXPECT_GE(expected, base);
        EXPECT_LT(expected, base + 100);
    }
    // Day and month only: this year.
    EXPECT_EQ(StrToDate(QStringLiteral("05/03")), QDate(year, 3, 5));
    // The order is fixed, so "05/13/2024" isn't retried as month first, and a day the month lacks
    // isn't carried into the next one.
    for (const char* b : {"", "31/02/2024", "05-03-2024", "5", "aa/bb/cc", "05/13/2024", "05/03/2024x", "00/01/2024"}) {
        QDate d;
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(b), d)) << b;
        EXPECT_THROW(StrToDate(QString::fromUtf8(b)), ConvertError) << b;
    }
}

TEST(StrToDateTime, DateWithOptionalTime)
{
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2024 13:04:05")),
              QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5)));
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2024 13:04")), QDateTime(QDate(2024, 3, 5), QTime(13, 4)));
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2024 1:04 PM")), QDateTime(QDate(2024, 3, 5), QTime(13, 4)));
    EXPECT_THROW(StrToDateTime(QStringLiteral("05/03/2024 25:00")), ConvertError);
    EXPECT_THROW(StrToDateTime(QStringLiteral("05/03/2024 12:00 x")), ConvertError);
    // Round trip with the text form.
    const QDateTime dt(QDate(1999, 12, 31), QTime(23, 59, 58));
    // The trip is exact only because this time has no milliseconds, which the text form would
    // drop.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(dt)), dt);
}

TEST(RoundTo, TiesToEven)
{
    // Exact ties go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38, while FormatFloat
    // rounds ties away from zero. 2.675 and 1.15 are stored slightly below their decimal form, so
    // they aren't ties and go down. Negative decimals round left of the comma: 1250 is 12.5
    // hundreds and gives 1200.
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.125, 2, 0.12},  {0.375, 2, 0.38}, {2.5, 0, 2.0},      {3.5, 0, 4.0},   {-2.5, 0, -2.0},
        {1.2345, 3, 1.234}, {2.675, 2, 2.67}, {10.0, 2, 10.0},    {-0.125, 2, -0.12},
        {1234.5678, 2, 1234.57}, {1.15, 1, 1.1}, {0.5, 0, 0.0}, {1250.0, -2, 1200.0}, {1350.0, -2, 1400.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
}

TEST(Trunc, TowardZero)
{
    EXPECT_EQ(Trunc(2.9), 2);
    // Rounding down would give -3 here.
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(0.0), 0);
    // A value with no integer counterpart throws instead of giving an arbitrary number.
    EXPECT_THROW(Trunc(std::nan("")), ConvertError);
    EXPECT_THROW(Trunc(1e30), ConvertError);
}

TEST(FormatSettings, IndependentOfTheMachineLocale)
{
    // The process locale must not change what the library writes or reads.
    const QLocale saved;
    // The returned pointer refers to storage that a later setlocale call may overwrite, hence the
    // copy into a string.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // US English swaps the roles of point and comma, so any use of the default locale would change
    // the expected texts.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FloatToStr(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(FormatFloat(QStringLiteral(",0.00"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1234,5")), 1234.5);
    QLocale::setDefault(saved);
    std::setlocale(LC_ALL, savedC.c_str());
}

} // namespace
