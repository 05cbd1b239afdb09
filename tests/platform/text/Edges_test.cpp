// Inputs at the edges of the text routines: masks with digits after the
// exponent, invalid dates, and seeded random inputs (bounded in time) for the
// masks, number parsing and Windows-1252.
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <cmath>
#include <random>

using namespace kel::text;

namespace {

// Random loops stop after this many milliseconds (or their iteration count).
constexpr int kBudgetMs = 700;

// The length runs from 0 to maxLen inclusive, so empty texts occur. The alphabet must not be
// empty, or the pick range would be 0 to -1. A character repeated in the alphabet is drawn more
// often: "0" fills 3 of the 16 places in the float mask alphabet.
QString randomText(std::mt19937& rng, const QString& alphabet, int maxLen)
{
    std::uniform_int_distribution<int> len(0, maxLen);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    QString s;
    for (int n = len(rng); n > 0; --n)
        s += alphabet[pick(rng)];
    return s;
}

// Picks one of four kinds with equal chance: a listed edge value, a value within a million of
// zero, a value of widely varying magnitude, or an amount in hundredths. Uniform draws alone would
// hardly reach tiny or huge numbers.
double randomValue(std::mt19937& rng)
{
    static const double special[] = {0.0, -0.0, 1e300, -1e300, 5e-324, 1e-300, 0.5, 1.005, 999999999999999.0, 1e15, 123456.789};
    std::uniform_int_distribution<int> kind(0, 3);
    switch (kind(rng)) {
    case 0:
        return special[std::uniform_int_distribution<int>(0, std::size(special) - 1)(rng)];
    case 1:
        return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
    case 2:
        // The factor is at most 1 in size and the exponent at most 1020, so the result stays
        // finite; near -1070 it falls among the subnormals or to zero.
        return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng), std::uniform_int_distribution<int>(-1070, 1020)(rng));
    default:
        // Whole hundredths, as in money: 12345 gives 123.45, and the limits are plus and minus
        // 999999.99.
        return double(std::uniform_int_distribution<qint64>(-99999999, 99999999)(rng)) / 100.0;
    }
}

} // namespace

TEST(FormatFloatEdges, PlaceholdersAfterTheExponentStandForNoDigit)
{
    // The first row has five exponent zeros, yet four digits come out. In the second, the space
    // after the exponent is kept and the zeros behind it yield nothing. The last row takes the
    // negative section, which writes no sign of its own, so -5 gives "5E+0 ".
    const struct {
        const char* mask;
        double value;
        const char* text;
    } cases[] = {
        {"0E+00000", 12345, "1E+0004"},
        {"0E+0 0000000000000000000", 12345, "1E+4 "},
        {"0.0E+0 #", -0.00123, "-1,2E-3 "},
        {"0E+0;0E+0 00", -5, "5E+0 "},
    };
    for (const auto& k : cases) {
        const QString out = FormatFloat(QString::fromLatin1(k.mask), k.value);
        EXPECT_EQ(out, QString::fromLatin1(k.text)) << k.mask;
        EXPECT_FALSE(out.contains(QChar(u'\0'))) << k.mask;
    }
}

TEST(FormatDateTimeEdges, InvalidDateFormatsAsNothing)
{
    for (const char* mask : {"mmm", "mmmm", "dddd", "dd/mm/yyyy", "c", "ddddd hh:nn"})
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(mask), QDateTime()), QString()) << mask;
    EXPECT_EQ(DateTimeToStr(QDateTime()), QString());
    // The same kind of mask on a valid date must give text, so returning nothing for every input
    // would not pass.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d mmm yyyy"), MakeDateTime(QDate(2025, 3, 15))), QStringLiteral("15 mar 2025"));
}

TEST(RandomInputs, FloatMasksStayWithinTheirText)
{
    // The fixed seed repeats the sequence with the same standard library; the distributions may
    // draw differently in another. How far the run gets also depends on the time budget.
    std::mt19937 rng(20250315);
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (; n < 200000 && t.elapsed() < kBudgetMs; ++n) {
        const QString mask = randomText(rng, QStringLiteral("0#.,;E+-e\"' x0#0"), 24);
        const double v = randomValue(rng);
        const QString out = FormatFloat(mask, v);
        ASSERT_FALSE(out.contains(QChar(u'\0'))) << mask.toStdString() << " " << v;
        // Digits come from the value (at most 15 significant ones, zeros beyond,
        // at most 310 for the widest number) and the mask's own characters.
        ASSERT_LE(out.size(), 2 * mask.size() + 420) << mask.toStdString() << " " << v;
    }
    // Guards against a run so slow that the budget ends before the loop has tested much.
    EXPECT_GT(n, 100);
}

TEST(RandomInputs, DateMasksOnValidAndInvalidDates)
{
    std::mt19937 rng(1985);
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (; n < 100000 && t.elapsed() < kBudgetMs; ++n) {
        const QString mask = randomText(rng, QStringLiteral("dmyhnsztcaA/: \"'pPm"), 16);
        const bool valid = rng() % 4 != 0;
        // The day offset goes from 0 to 3652058, which is 1 January of year 1 to 31 December 9999,
        // and the seconds end at 23:59:59.
        const QDateTime dt = valid ? MakeDateTime(QDate(1, 1, 1).addDays(rng() % 3652059), QTime(0, 0).addSecs(int(rng() % 86400)))
                                   : QDateTime();
        // An invalid date must give an empty text for any mask, even one made of quoted literals
        // or separators.
        const QString out = FormatDateTime(mask, dt);
        if (!valid)
            ASSERT_EQ(out, QString()) << mask.toStdString();
        ASSERT_FALSE(out.contains(QChar(u'\0'))) << mask.toStdString();
    }
    EXPECT_GT(n, 100);
}

TEST(RandomInputs, NumberTextsParseBackToTheSameNumber)
{
    std::mt19937 rng(7572);
    QElapsedTimer t;
    t.start();
    int n = 0, accepted = 0;
    for (; n < 200000 && t.elapsed() < kBudgetMs; ++n) {
        // Texts made of number characters, and the texts of random numbers.
        const QString s = rng() % 2 ? randomText(rng, QStringLiteral("0123456789,,.-+eE 09"), 30) : FloatToStr(randomValue(rng));
        double v = 0;
        if (!TryStrToFloat(s, v))
            continue;
        ++accepted;
        // A text such as "9e999" exceeds the range of a double and has to be rejected, not
        // accepted as infinity.
        ASSERT_TRUE(std::isfinite(v)) << s.toStdString();
        // Rounding to 15 digits moves a value by at most 5e-15 of its size, within the 1e-14
        // allowed below. The added 1e-300 covers zero and values so small that the relative margin
        // vanishes.
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back)) << s.toStdString();
        // FloatToStr keeps 15 significant digits.
        ASSERT_LE(std::fabs(back - v), std::fabs(v) * 1e-14 + 1e-300) << s.toStdString();
        qint64 i = 0;
        if (TryStrToInt(s, i))
            ASSERT_EQ(double(i), std::trunc(double(i))) << s.toStdString();
    }
    // Counts accepted texts rather than rounds, since a rejected one skips the checks.
    EXPECT_GT(accepted, 50);
}

TEST(RandomInputs, Cp1252RoundTripsEveryMappedText)
{
    std::mt19937 rng(1252);
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (; n < 100000 && t.elapsed() < kBudgetMs; ++n) {
        QByteArray bytes;
        for (int k = int(rng() % 40); k > 0; --k)
            bytes += char(rng() % 256);
        const QString text = decodeCp1252(bytes);
        // Every decoded character is in the code page and encodes back to its byte.
        ASSERT_EQ(encodeCp1252(text, Unmappable::Replace), bytes) << bytes.toHex().toStdString();
        // Random characters: refused or encoded, never dropped.
        QString any;
        // Values below 0x2200 include every character of the code page, up to U+2122, and no
        // surrogates, so each character is one unit and must give one byte whether it is encoded
        // or replaced.
        for (int k = int(rng() % 10); k > 0; --k)
            any += QChar(char16_t(rng() % 0x2200));
        try {
            ASSERT_EQ(encodeCp1252(any).size(), any.size());
        } catch (const EncodeError&) {
            ASSERT_EQ(encodeCp1252(any, Unmappable::Replace).size(), any.size());
        }
    }
    EXPECT_GT(n, 100);
}
