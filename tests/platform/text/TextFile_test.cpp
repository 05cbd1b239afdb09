#include "platform/text/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kel::text;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(SplitLines, AtCrLfLfOrCr)
{
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\nb", {"a", "", "b"}},
        {" x \r\n y ", {" x ", " y "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(ReadTextFileLines, DecodesWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ret.txt");
    put(path, QByteArray("02RETORNO\r\nJo\xE3o \x80 1\r\n9"));
    EXPECT_EQ(readTextFileLines(path),
              (QStringList{QStringLiteral("02RETORNO"), QStringLiteral("João € 1"), QStringLiteral("9")}));
    put(path, QByteArray());
    EXPECT_TRUE(readTextFileLines(path).isEmpty());
}

TEST(ReadTextFileLines, MissingFileIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nao_existe.ret");
    try {
        readTextFileLines(path);
        FAIL() << "no error";
    } catch (const TextFileError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
    }
    EXPECT_THROW(readTextFileLines(dir.path()), TextFileError);
}

TEST(LineFileWriter, WritesCp1252WithCrLfOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CB010101.REM");
    {
        LineFileWriter w(path);
        w.writeLine(QStringLiteral("01REMESSA"));
        w.writeLine(QStringLiteral("João ç"), 6);
        w.writeLine(QString());
        EXPECT_FALSE(QFile::exists(path)) << "the target appears only on commit";
        EXPECT_EQ(w.lineCount(), 3);
        w.commit();
        EXPECT_TRUE(w.isCommitted());
    }
    EXPECT_EQ(bytesOf(path), QByteArray("01REMESSA\r\nJo\xE3o \xE7\r\n\r\n"));
    EXPECT_EQ(entries(dir), QStringList{"CB010101.REM"});
}

TEST(LineFileWriter, NoLinesGiveAnEmptyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vazio.txt");
    LineFileWriter w(path);
    w.commit();
    EXPECT_EQ(bytesOf(path), QByteArray());
}

TEST(LineFileWriter, ReplacesAnEarlierFileOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rem");
    put(path, "old contents that are longer\r\n");
    LineFileWriter w(path);
    w.writeLine(QStringLiteral("new"));
    w.commit();
    EXPECT_EQ(bytesOf(path), QByteArray("new\r\n"));
    EXPECT_EQ(entries(dir), QStringList{"a.rem"});
}

// Every way of failing leaves the earlier file whole and no other file behind.
TEST(LineFileWriter, FailureLeavesTheOldFileIntact)
{
    const QByteArray old = "old line 1\r\nold line 2\r\n";
    const struct {
        const char* name;
        std::function<void(LineFileWriter&)> run;
    } cases[] = {
        {"destroyed without commit", [](LineFileWriter& w) { w.writeLine(QStringLiteral("x")); }},
        {"discarded", [](LineFileWriter& w) { w.writeLine(QStringLiteral("x")); w.discard(); }},
        {"encoding error",
         [](LineFileWriter& w) {
             w.writeLine(QStringLiteral("ok"));
             EXPECT_THROW(w.writeLine(QStringLiteral("caractere \u0101")), EncodeError);
         }},
        {"width error",
         [](LineFileWriter& w) {
             w.writeLine(QStringLiteral("0123456789"), 10);
             try {
                 w.writeLine(QStringLiteral("012345678"), 10);
                 ADD_FAILURE() << "no width error";
             } catch (const RecordWidthError& e) {
                 EXPECT_EQ(e.lineNumber(), 2);
                 EXPECT_EQ(e.expectedWidth(), 10);
                 EXPECT_EQ(e.actualWidth(), 9);
             }
         }},
        {"exception while writing",
         [](LineFileWriter& w) {
             try {
                 w.writeLine(QStringLiteral("x"));
                 throw std::runtime_error("abort");
             } catch (const std::runtime_error&) {
             }
         }},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("target.rem");
        put(path, old);
        {
            LineFileWriter w(path);
            c.run(w);
        }
        EXPECT_EQ(bytesOf(path), old) << c.name;
        EXPECT_EQ(entries(dir), QStringList{"target.rem"}) << c.name;
    }
}

TEST(LineFileWriter, AfterAFailureNothingMoreIsAccepted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rem");
    LineFileWriter w(path);
    EXPECT_THROW(w.writeLine(QStringLiteral("abc"), 4), RecordWidthError);
    EXPECT_THROW(w.writeLine(QStringLiteral("abcd"), 4), TextFileError);
    EXPECT_THROW(w.commit(), TextFileError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(entries(dir).isEmpty());
}

TEST(LineFileWriter, EncodingErrorNamesTheLine)
{
    QTemporaryDir dir;
    LineFileWriter w(dir.filePath("t.rem"));
    w.writeLine(QStringLiteral("a"));
    try {
        w.writeLine(QStringLiteral("b\u0101"));
        FAIL() << "no error";
    } catch (const EncodeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Linha 2"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("U+0101"))) << e.what();
    }
}

TEST(LineFileWriter, ReplaceModeWritesQuestionMarks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rem");
    LineFileWriter w(path, Unmappable::Replace);
    w.writeLine(QStringLiteral("a\u0101b"), 3);
    w.commit();
    EXPECT_EQ(bytesOf(path), QByteArray("a?b\r\n"));
}

TEST(LineFileWriter, MissingDirectoryIsAClearError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nao/existe/t.rem");
    try {
        LineFileWriter w(path);
        FAIL() << "no error";
    } catch (const TextFileError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
    }
}

TEST(LineFileWriter, CommitTwiceIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rem");
    LineFileWriter w(path);
    w.writeLine(QStringLiteral("a"));
    w.commit();
    EXPECT_THROW(w.commit(), TextFileError);
    EXPECT_THROW(w.writeLine(QStringLiteral("b")), TextFileError);
    EXPECT_EQ(bytesOf(path), QByteArray("a\r\n"));
}

} // namespace
