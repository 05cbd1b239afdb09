#include "core/Cipher.h"
#include "core/CoreTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kel::core;

namespace {

using coretest::EnvGuard;

CipherRandom fixed(int r)
{
    return [r] { return r; };
}

class CipherTest : public ::testing::Test {
protected:
    CipherTest() { qputenv("KELMORAN_CIPHER_KEY", "xy"); }
    EnvGuard env{"KELMORAN_CIPHER_KEY", "KELMORAN_SETTINGS"};
};

// Worked by hand with the installation key "xy" (codes 120, 121):
//   offset 16 = "10"
//   'A' 65 : (16 + 65) mod 255 = 81 = 0x51, xor 0x78 = 0x29
//   'b' 98 : (41 + 98) mod 255 = 139 = 0x8B, xor 0x79 = 0xF2
//   'c' 99 : (242 + 99) mod 255 = 86 = 0x56, xor 0x78 = 0x2E   (key starts again)
TEST_F(CipherTest, KnownVector)
{
    EXPECT_EQ(Criptografia("E", "Abc", "", fixed(16)), QString("1029F22E"));
    EXPECT_EQ(Criptografia("D", "1029F22E", ""), QString("Abc"));
    EXPECT_EQ(Criptografia("D", "1029f22e", ""), QString("Abc"));
    // The caller's key comes before the installation key ("kxy"):
    //   offset 0; 'A' 65 xor 'k' 0x6B = 0x2A; 'b': (42 + 98) = 140 = 0x8C xor 0x78 = 0xF4
    EXPECT_EQ(Criptografia("E", "Ab", "k", fixed(0)), QString("002AF4"));
    EXPECT_EQ(Criptografia("D", "002AF4", "k"), QString("Ab"));
}

TEST_F(CipherTest, RoundTripWithRandomOffsets)
{
    qputenv("KELMORAN_CIPHER_KEY", "a 47-character key of printable ASCII |~}{`_^]");
    const QString texts[] = {QStringLiteral("0123456789"), QStringLiteral("Banco 341 | carteira 109 | ação"),
                             QString(QChar(255)) + QChar(1) + QChar(254), QStringLiteral("x").repeated(120)};
    for (const QString& t : texts) {
        const QString a = Criptografia("E", t, "");
        EXPECT_EQ(a.size(), 2 + 2 * t.size());
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(a).hasMatch()) << a.toStdString();
        EXPECT_EQ(Criptografia("D", a, ""), t);
    }
    // Every offset and every code from 1 to 255.
    QString all;
    for (int c = 1; c <= 255; ++c)
        all += QChar(char16_t(c));
    for (int r = 0; r <= 255; ++r) {
        EXPECT_EQ(Criptografia("D", Criptografia("E", all, "", fixed(r)), ""), all) << r;
        const QString last(QChar(char16_t(255)));
        EXPECT_EQ(Criptografia("D", Criptografia("E", last, "", fixed(r)), ""), last) << r;
    }
}

TEST_F(CipherTest, SameTextEnciphersDifferently)
{
    const QString a = Criptografia("E", "0123456789", "", fixed(1));
    const QString b = Criptografia("E", "0123456789", "", fixed(2));
    EXPECT_NE(a, b);
    EXPECT_EQ(Criptografia("D", a, ""), Criptografia("D", b, ""));
}

TEST_F(CipherTest, OtherKeyGivesOtherText)
{
    const QString a = Criptografia("E", "segredo", "", fixed(7));
    EXPECT_NE(Criptografia("D", a, "outra"), QString("segredo"));
}

TEST_F(CipherTest, EmptyText)
{
    EXPECT_EQ(Criptografia("E", "", "", fixed(171)), QString("AB"));
    EXPECT_EQ(Criptografia("D", "AB", ""), QString(""));
}

TEST_F(CipherTest, OnlyUpperCaseModes)
{
    for (const char* m : {"e", "d", "", "X", "ED"}) {
        EXPECT_EQ(Criptografia(m, "abc", ""), QString()) << m;
        EXPECT_EQ(Criptografia(m, "1029F22E", ""), QString()) << m;
    }
}

TEST_F(CipherTest, MalformedInputToDecipher)
{
    for (const char* bad : {"", "1", "ZZ", "10G1", "1029 2", "10-1"})
        EXPECT_THROW(Criptografia("D", bad, ""), CipherError) << bad;
    // A lone digit right after the offset is read as a one-digit value:
    // 0x02 xor 'x' = 122, 122 - 16 = 106 = 'j'.
    EXPECT_EQ(Criptografia("D", "102", ""), QString("j"));
    // A lone last digit after the first pair is not read.
    EXPECT_EQ(Criptografia("D", "1029F", ""), QString("A"));
    EXPECT_EQ(Criptografia("D", "1029F22", ""), QString("Ab"));
}

TEST_F(CipherTest, CharactersOutsideOneTo255AreRefused)
{
    EXPECT_THROW(Criptografia("E", QStringLiteral("preço €"), "", fixed(0)), CipherError);
    EXPECT_THROW(Criptografia("E", QString(QChar(0)), "", fixed(0)), CipherError);
    try {
        Criptografia("E", QStringLiteral("ab\u0101"), "", fixed(0));
        FAIL() << "no error";
    } catch (const CipherError& e) {
        EXPECT_TRUE(e.message().contains("257")) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("posição 3"))) << e.what();
    }
    EXPECT_THROW(Criptografia("E", "a", QStringLiteral("\u0101"), fixed(0)), CipherError);
}

TEST_F(CipherTest, MissingKeySettingIsAClearError)
{
    qunsetenv("KELMORAN_CIPHER_KEY");
    for (const char* mode : {"E", "D"}) {
        try {
            Criptografia(mode, "1029F22E", "");
            FAIL() << "no error";
        } catch (const CipherError& e) {
            EXPECT_TRUE(e.message().contains("KELMORAN_CIPHER_KEY")) << e.what();
            EXPECT_TRUE(e.message().contains("chave de criptografia")) << e.what();
        }
    }
}

TEST_F(CipherTest, KeyFromTheSettingsFile)
{
    qunsetenv("KELMORAN_CIPHER_KEY");
    QTemporaryDir dir;
    ASSERT_TRUE(coretest::writePrivateFile(dir.filePath("kelmoran.ini"), "[cipher]\nkey=xy\n"));
    setSettingsDir(dir.path());
    EXPECT_EQ(Criptografia("E", "Abc", "", fixed(16)), QString("1029F22E"));
}

// A key with blanks at its ends is the same key in the settings file as in
// the environment: the file's value is not trimmed.
TEST_F(CipherTest, KeyFromTheFileKeepsItsOuterBlanks)
{
    const QByteArray key = " x y ";
    qputenv("KELMORAN_CIPHER_KEY", key);
    const QString fromEnvironment = Criptografia("E", "Abcdef", "", fixed(16));
    qunsetenv("KELMORAN_CIPHER_KEY");
    QTemporaryDir dir;
    ASSERT_TRUE(coretest::writePrivateFile(dir.filePath("kelmoran.ini"), "[cipher]\r\nkey=" + key + "\r\n"));
    setSettingsDir(dir.path());
    EXPECT_EQ(Criptografia("E", "Abcdef", "", fixed(16)), fromEnvironment);
    EXPECT_EQ(Criptografia("D", fromEnvironment, ""), QString("Abcdef"));
    setSettingsDir(QString());
}

} // namespace
