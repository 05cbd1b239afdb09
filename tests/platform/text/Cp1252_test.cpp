/*
 * Checks the conversion between UTF-16 text and Windows-1252 bytes in both directions. Decoding
 * gives one character per byte, and encoding that text must return the same bytes. Text outside
 * the code page either raises EncodeError or, with Unmappable::Replace, becomes "?", and the
 * length and character helpers are held to that replaced output. The last test compares
 * appendCp1252 with porCaractere, which encodes the same text piece by piece through encodeCp1252.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

using namespace kel::text;

namespace {

TEST(Cp1252, EveryByteDecodesAndEncodesBack)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeCp1252(all);
    // One UTF-16 unit per byte: the undefined bytes count too, so none of the 256 may be dropped
    // or widened.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encodeCp1252(text), all);
    for (QChar c : text)
        EXPECT_TRUE(isCp1252(c)) << int(c.unicode());
}

TEST(Cp1252, TheRangeWhereItDiffersFromLatin1)
{
    const struct {
        unsigned char byte;
        char16_t ch;
    } cases[] = {
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
        {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
        {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
        {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
        {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
        // Undefined bytes: the C1 control of the same number.
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
        // Latin-1 part and ASCII.
        {0xA0, 0x00A0}, {0xC7, 0x00C7}, {0xE3, 0x00E3}, {0xFF, 0x00FF}, {0x41, 0x0041}, {0x00, 0x0000},
    };
    for (const auto& c : cases) {
        // Built from a count and a value, so the 0x00 row is an array of one byte; a C string
        // would end there and be empty.
        const QByteArray byte(1, char(c.byte));
        EXPECT_EQ(decodeCp1252(byte), QString(QChar(c.ch))) << int(c.byte);
        EXPECT_EQ(encodeCp1252(QString(QChar(c.ch))), byte) << int(c.byte);
    }
}

TEST(Cp1252, PortugueseTextRoundTrip)
{
    const QString text = QStringLiteral("Ação São João – “cobrança” € 1.234,50");
    const QByteArray bytes = encodeCp1252(text);
    // Holds because the text has no surrogate pairs: even the dash, the quotes and the euro sign
    // take one byte, where UTF-8 needs three.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.mid(1, 2), QByteArray("\xE7\xE3"));
    EXPECT_EQ(decodeCp1252(bytes), text);
}

TEST(Cp1252, CharacterOutsideIsRefusedNamingItAndItsPosition)
{
    const struct {
        QString text;
        const char* code;
        const char* position;
    } cases[] = {
        {QStringLiteral("ab\u0101c"), "U+0101", "posição 3"},   // ā
        {QStringLiteral("x\u0080"), "U+0080", "posição 2"},      // C1 control that 0x80 does not stand for
        {QStringLiteral("\u4E2D"), "U+4E2D", "posição 1"},
        {QStringLiteral("ok\U0001F600"), "U+1F600", "posição 3"}, // outside the basic plane
    };
    for (const auto& c : cases) {
        try {
            encodeCp1252(c.text);
            ADD_FAILURE() << "no error for " << c.code;
        } catch (const EncodeError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.code))) << e.what();
            // The expected position text holds "çã" as UTF-8, so reading it as Latin-1, as done
            // for the ASCII code above, would not match.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.position))) << e.what();
        }
    }
    try {
        encodeCp1252(QStringLiteral("ab\u0101c"));
    } catch (const EncodeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"\u0101\""))) << e.what();
    }
}

TEST(Cp1252, ReplaceGivesOneQuestionMarkPerCharacter)
{
    // Seven UTF-16 units give six bytes, because the emoji's two surrogates share one "?".
    EXPECT_EQ(encodeCp1252(QStringLiteral("a\u0101b\U0001F600c\u4E2D"), Unmappable::Replace), QByteArray("a?b?c?"));
    // A lone surrogate is a character of its own.
    QString lone = QStringLiteral("a");
    // Appended as a QChar because a literal cannot name a surrogate with an escape. The "b" after
    // it is no low surrogate, so it must survive as its own byte.
    lone.append(QChar(0xD800));
    lone.append(u'b');
    EXPECT_EQ(encodeCp1252(lone, Unmappable::Replace), QByteArray("a?b"));
    EXPECT_THROW(encodeCp1252(lone), EncodeError);
    EXPECT_FALSE(isCp1252(QChar(0x0101)));
    // U+0080 is outside although U+0081 is inside: byte 0x80 stands for the euro sign, while the
    // undefined 0x81 decodes to the control of the same number.
    EXPECT_FALSE(isCp1252(QChar(0x0080)));
}

// Lengths and texts as the file holds them, one unit per byte the encoder
// writes: a pair outside the basic plane and a lone surrogate are one "?".
TEST(Cp1252, LengthAndCharactersAsTheFileHoldsThem)
{
    QString loneHigh = QStringLiteral("x");
    loneHigh.append(QChar(0xD83D));
    QString loneLowFirst;
    loneLowFirst.append(QChar(0xDE00));
    // The units are now low, high, low. Pairing needs a high one followed by a low one, so the
    // first stays alone and the other two join: two characters from three units.
    loneLowFirst.append(QStringLiteral("\U0001F600"));
    const struct {
        const char* name;
        QString text;
        QString chars;
    } cases[] = {
        {"ascii", QStringLiteral("ABC 123"), QStringLiteral("ABC 123")},
        {"accented and outside the code page, one unit each", QStringLiteral("Jo\u00E3o \u0101\u4E2D"),
         QStringLiteral("Jo\u00E3o \u0101\u4E2D")},
        {"emoji", QStringLiteral("Maria \U0001F600 Souza"), QStringLiteral("Maria ? Souza")},
        {"two emoji together and at the ends", QStringLiteral("\U0001F600\U0001F3E0a\U0001F600"), QStringLiteral("??a?")},
        {"a lone high surrogate at the end", loneHigh, QStringLiteral("x?")},
        {"a lone low surrogate before a pair", loneLowFirst, QStringLiteral("??")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp1252Chars(c.text), c.chars);
        // For the single emoji row the text has 14 units but both sides must be 13, since the pair
        // shrinks to one "?".
        EXPECT_EQ(cp1252Length(c.text), c.chars.size());
        // The helper leaves "ā" as it is, as it already takes one unit; the encoder turns it into
        // "?" on both sides, so the bytes still agree.
        EXPECT_EQ(encodeCp1252(c.text, Unmappable::Replace), encodeCp1252(c.chars, Unmappable::Replace));
        EXPECT_EQ(encodeCp1252(c.text, Unmappable::Replace).size(), cp1252Length(c.text));
    }
}

TEST(Cp1252, EmptyText)
{
    EXPECT_EQ(encodeCp1252(QString()), QByteArray());
    EXPECT_EQ(decodeCp1252(QByteArray()), QString());
}

} // namespace

namespace {

// The encoding of a text one character at a time (the general rule).
QByteArray porCaractere(const QString& text, Unmappable mode)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound is tested before the next unit is read, so a high surrogate at the end of the
        // text counts as one.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        // In Refuse mode the first refused piece throws out of this loop. Its position is relative
        // to the piece, not to the whole text, so callers can use only the fact that it threw.
        out += encodeCp1252(text.mid(i, n), mode);
        i += n - 1;
    }
    return out;
}

} // namespace

// Lines of plain ASCII go through in blocks: one character of any other kind,
// at every position of lines of every length up to three blocks, is encoded as
// it is alone, and appending keeps what the buffer held.
TEST(Cp1252, BlocksOfAsciiAroundAnyOtherCharacter)
{
    // Four of these are accepted (é, €, U+007F, U+00FF) and four refused. The lone U+D800 stays
    // lone in the texts below, because what follows it is a letter or the end.
    const QString outros[] = {QStringLiteral("é"), QStringLiteral("€"), QString(QChar(0x80)), QString(QChar(0x7F)),
                              QString(QChar(0xFF)), QStringLiteral("😀"), QString(QChar(0xD800)), QStringLiteral("Ā")};
    for (int len = 0; len <= 50; ++len) {
        QString base;
        for (int i = 0; i < len; ++i)
            base += QChar(u'A' + i % 26);
        // The buffer starts non-empty so that an append that overwrites or clears it shows up.
        QByteArray antes("prefixo");
        appendCp1252(antes, base);
        ASSERT_EQ(antes, "prefixo" + base.toLatin1());
        // Both ends are included, and length 0 tests the character alone. Over all lengths this
        // makes 1326 positions, or 10608 texts with the eight characters.
        for (int p = 0; p <= len; ++p)
            for (const QString& o : outros) {
                const QString text = base.left(p) + o + base.mid(p);
                const QByteArray esperado = porCaractere(text, Unmappable::Replace);
                QByteArray obtido("prefixo");
                appendCp1252(obtido, text, Unmappable::Replace);
                ASSERT_EQ(obtido, "prefixo" + esperado) << len << " " << p;
                bool recusado = false;
                try {
                    porCaractere(text, Unmappable::Refuse);
                } catch (const EncodeError&) {
                    recusado = true;
                }
                QByteArray refuse("prefixo");
                try {
                    appendCp1252(refuse, text);
                    ASSERT_FALSE(recusado) << len << " " << p;
                    // The Replace result serves here too: when nothing is refused, both modes must
                    // write the same bytes.
                    ASSERT_EQ(refuse, "prefixo" + esperado);
                } catch (const EncodeError& e) {
                    ASSERT_TRUE(recusado) << len << " " << p;
                    ASSERT_EQ(refuse, "prefixo") << "nothing appended when refused";
                    // The p letters before the character take one unit each, so with p = 17 the
                    // message must say 18, counted from the start of the text and not from a block
                    // or the buffer.
                    ASSERT_TRUE(e.message().contains(QStringLiteral("posição %1").arg(p + 1))) << e.what();
                }
            }
    }
}
