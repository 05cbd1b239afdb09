/*
 * Checks the text and number helpers of kel::core by comparing their results with values written
 * out here. Most tests walk a local table of inputs and expected results and stream the input into
 * the failure text, so that a failing row can be told apart. Accent removal is held against a
 * second table, which expectedAccents builds, over the whole 16-bit range and then on words. The
 * tests share no state and can run in any order.
 */
#include "core/TextUtils.h"

#include <gtest/gtest.h>
#include <map>

using namespace kel::core;

namespace {

TEST(SomenteNumeros, KeepsOnlyAsciiDigits)
{
    EXPECT_EQ(SomenteNumeros(QStringLiteral("12.345.678/0001-95")), QStringLiteral("12345678000195"));
    EXPECT_EQ(SomenteNumeros(QStringLiteral("sem dígitos")), QString());
    // The sign, the comma and the "e" are dropped, not read as parts of a number, so 1, 5 and 3
    // run together.
    EXPECT_EQ(SomenteNumeros(QStringLiteral("-1,5e3 ²٣")), QStringLiteral("153"));   // no superscript or Arabic digits
}

TEST(Espacos, CountOfBlanks)
{
    // A null and an empty QString compare equal, so this does not tell which of the two comes
    // back.
    EXPECT_EQ(Espacos(0), QString());
    EXPECT_EQ(Espacos(-3), QString());
    EXPECT_EQ(Espacos(5), QStringLiteral("     "));
}

// The table as listed for the routine, by replacement.
std::map<char16_t, char16_t> expectedAccents()
{
    const struct {
        char16_t to;
        std::u16string from;
    } groups[] = {
        {u' ', u"\"'\u00A3\u00A4\u00A9\u00AC\u00B1\u00B6\u00BC\u00BD\u00BE\u00BF\u00DE\u00F7\u00FE\u201D\u2020\u2021"},
        {u'2', u"\u00B2"},
        {u'3', u"\u00B3"},
        {u'A', u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6"},
        {u'C', u"\u00C7"},
        {u'D', u"\u00D0"},
        {u'E', u"\u00C8\u00C9\u00CA\u00CB"},
        {u'I', u"\u00A1\u00CC\u00CD\u00CE\u00CF"},
        {u'N', u"\u00D1"},
        {u'O', u"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8"},
        {u'R', u"\u0152"},
        {u'S', u"\u0153\u0160"},
        {u'U', u"\u00D9\u00DA\u00DB"},
        {u'Y', u"\u00DD\u0178"},
        {u'Z', u"\u017D"},
        {u'a', u"\u00A6\u00AA\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6"},
        {u'b', u"\u00DF"},
        {u'c', u"\u00A2\u00E7"},
        {u'e', u"\u00E8\u00E9\u00EA\u00EB"},
        {u'f', u"\u0192"},
        {u'i', u"\u00EC\u00ED\u00EE\u00EF"},
        {u'n', u"\u00F1"},
        {u'o', u"\u00A7\u00B0\u00BA\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8"},
        {u'u', u"\u00B5\u00F9\u00FA\u00FB"},
        {u'y', u"\u00A5\u00FD\u00FF"},
        {u'z', u"\u017E"},
    };
    // Turns the groups round, to one entry per replaced character. A character listed in two
    // groups would be stored once, which the size check in the test below would show.
    std::map<char16_t, char16_t> m;
    for (const auto& g : groups)
        for (char16_t c : g.from)
            m[c] = g.to;
    return m;
}

TEST(RemoveAcentos, EveryTableEntryAndNothingElse)
{
    const auto table = expectedAccents();
    ASSERT_EQ(table.size(), 93u);
    // Every UTF-16 code unit: replaced exactly when it is in the table.
    int replaced = 0;
    // The counter is an int because a char16_t would wrap after 0xFFFF and the loop would never
    // end. The range takes in zero and lone surrogates, which must come back unchanged.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QString in{QChar(char16_t(u))};
        const QString out = RemoveAcentos(in);
        ASSERT_EQ(out.size(), 1) << u;
        const auto it = table.find(char16_t(u));
        const char16_t expected = it == table.end() ? char16_t(u) : it->second;
        EXPECT_EQ(out[0].unicode(), expected) << "code " << u;
        if (out[0].unicode() != u)
            ++replaced;
    }
    EXPECT_EQ(replaced, 93);
}

TEST(RemoveAcentos, Words)
{
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Ação")), QStringLiteral("Acao"));
    // U+00DC and U+00FC are not in the table, so both stay, unlike the other accented forms of U.
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Müller ÜBER")), QStringLiteral("Müller ÜBER"));
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Œuvre œ")), QStringLiteral("Ruvre S"));
    EXPECT_EQ(RemoveAcentos(QStringLiteral("D'Ávila \"SA\"")), QStringLiteral("D Avila  SA "));
    // Of the four curly quotes only U+201D is in the table; it becomes a blank, so the length
    // stays the same.
    EXPECT_EQ(RemoveAcentos(QStringLiteral("‘x’ “y”")), QStringLiteral("‘x’ “y "));
    EXPECT_EQ(RemoveAcentos(QString()), QString());
}

TEST(TextoParaValor, NumberOrDefault)
{
    // The default of -1 is no valid row's value, so a refused text cannot pass for a parsed one.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1.234,56", 1234.56},
        {"0000012345", 12345.0},
        {"000000001050", 1050.0},
        {"-12,5", -12.5},
        {"1.5", 15.0},          // a "." is always a thousands separator
        {"", -1.0},
        {"abc", -1.0},
        {"1,2,3", -1.0},
        {"12 34", -1.0},
        {"R$ 10", -1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextoParaValor(QString::fromUtf8(c.text), -1.0), c.expected) << c.text;
}

TEST(ArredondaValor, TiesToEven)
{
    // 0.125 is exact in binary, a true tie: 12.5 hundredths go to the even 12. 1.005 is stored
    // just below its decimal form and 2.0005 just above, so they are no ties. 0.35 is also stored
    // below, but 0.35 * 10 rounded to a double is exactly 3.5, which would give 0.4; the row needs
    // a more precise scaling.
    const struct {
        int decimals;
        double value;
        double expected;
    } cases[] = {
        {2, 0.125, 0.12}, {2, 0.375, 0.38}, {0, 2.5, 2.0}, {0, 3.5, 4.0}, {0, -2.5, -2.0},
        {2, 10.0, 10.0},  {2, 1.005, 1.0},  {2, 123.456, 123.46}, {3, 0.0625, 0.062}, {0, 0.5, 0.0},
        {1, 0.25, 0.2},   {1, 0.35, 0.3},   {3, 0.1875, 0.188}, {3, 2.0005, 2.001},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ArredondaValor(std::uint8_t(c.decimals), c.value), c.expected)
            << c.value << " " << c.decimals;
}

TEST(ApagaTexto, DeletesARange)
{
    // The index counts from 1: 2 and 3 delete "bcd". An index of 0 or past the end, or a count
    // below 1, changes nothing, and a count that is too long stops at the end.
    const struct {
        const char* text;
        int index, count;
        const char* expected;
    } cases[] = {
        {"abcdef", 2, 3, "aef"},
        {"abcdef", 7, 1, "abcdef"},
        {"abcdef", 0, 2, "abcdef"},
        {"abcdef", 1, 0, "abcdef"},
        {"abcdef", 1, -1, "abcdef"},
        {"abcdef", 5, 10, "abcd"},
        {"abcdef", 1, 6, ""},
        {"", 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApagaTexto(QString::fromUtf8(c.text), c.index, c.count), QString::fromUtf8(c.expected))
            << c.text << " " << c.index << " " << c.count;
}

TEST(QuebraTexto, SplitsAtTheSeparator)
{
    // The rows fit a piece that is trimmed with its separator still on and then loses each "*": "a
    // *" keeps its blank, and "b;" keeps its ";". Pieces left empty are dropped, yet an empty text
    // gives one empty entry.
    const struct {
        QChar sep;
        const char* text;
        QStringList expected;
    } cases[] = {
        {u'*', "primeira**segunda*terceira", {"primeira", "segunda", "terceira"}},
        {u'*', "sem separador", {"sem separador"}},
        {u'*', "", {""}},
        {u'*', "a *b", {"a ", "b"}},               // the blank before a separator stays
        {u'*', "  a*  b  ", {"a", "  b  "}},        // the rest is added as it is
        {u'*', "a*", {"a"}},
        {u'*', "*", {}},
        {u'*', "***", {}},
        {u'*', "\tx\t*y", {"x\t", "y"}},         // only the outer ends are trimmed
        {u';', "a; b;c", {"a;", "b;", "c"}},        // another separator stays in its piece
        {u';', "x*y;z*", {"xy;", "z*"}},           // "*" goes from pieces, not from the rest
    };
    for (const auto& c : cases) {
        // The old entry must be gone afterwards, which shows that the list is replaced and not
        // added to, even when no piece results.
        QStringList out{"stale"};
        QuebraTexto(c.sep, QString::fromUtf8(c.text), out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

} // namespace
