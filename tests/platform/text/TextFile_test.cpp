/*
 * Checks how text files are split into lines, decoded from Windows-1252 and written back through
 * LineFileWriter, which must either replace its target completely or leave it alone. Each file
 * test works in its own temporary folder, and the writer tests compare raw bytes and often the
 * folder's listing, so a stray temporary file counts as a failure. A writer takes lines, then one
 * commit makes them visible under the target name; after an error or a commit it accepts nothing
 * more. Two tests change state of the whole process, a file-size limit and the sync hook, and undo
 * it before their final checks.
 */
#include "platform/text/TextFile.h"
#include "SyncProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using namespace kel::text;

namespace {

// The marker keeps a file that can't be opened apart from an empty one, which gives an empty
// array.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Returns void because the ASSERT macros need it; a failure in here ends only this helper, not the
// calling test. The file is flushed and closed when f goes out of scope.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QTemporaryDir& dir)
{
    // Hidden entries are included so that a leftover temporary file with a leading dot is seen,
    // and System is needed for Qt to list dangling links. Folders are left out.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(SplitLines, AtCrLfLfOrCr)
{
    // A line end closes a line rather than separating two, so "a\r\n" is one line and "\r\n" is
    // one empty line. CR followed by LF is a single end, but LF followed by CR is two: "a\n\rb"
    // has an empty line in the middle.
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
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it tells
    // the two decodings apart. The last line has no line end and must still be returned.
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
    // A folder exists but can't be read as a file, and has to fail the same way.
    EXPECT_THROW(readTextFileLines(dir.path()), TextFileError);
}

TEST(LineFileWriter, WritesCp1252WithCrLfOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CB010101.REM");
    {
        LineFileWriter w(path);
        w.writeLine(QStringLiteral("01REMESSA"));
        // The width counts the encoded bytes without CR LF: these six characters take six bytes in
        // Windows-1252 but would take eight in UTF-8.
        w.writeLine(QStringLiteral("João ç"), 6);
        // An empty string still makes a line, seen as the second CR LF at the end of the expected
        // bytes.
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
    // A commit without lines still creates the target, with zero bytes.
    w.commit();
    EXPECT_EQ(bytesOf(path), QByteArray());
}

TEST(LineFileWriter, ReplacesAnEarlierFileOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rem");
    // Longer than the new contents, so that overwriting in place without truncating would leave a
    // visible tail.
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
        // Receives an open writer and returns without committing; any exception it provokes has to
        // be caught inside it.
        std::function<void(LineFileWriter&)> run;
    } cases[] = {
        {"destroyed without commit", [](LineFileWriter& w) { w.writeLine(QStringLiteral("x")); }},
        {"discarded", [](LineFileWriter& w) { w.writeLine(QStringLiteral("x")); w.discard(); }},
        {"encoding error",
         [](LineFileWriter& w) {
             w.writeLine(QStringLiteral("ok"));
             // U+0101 has no place in Windows-1252, and by default the writer refuses such a
             // character instead of replacing it.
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
            // The inner scope makes the destructor run before the checks, since in the first case
            // only the destructor can clean up.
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
    // This line has the right width and is refused only because the one before it failed. Without
    // that lasting state, a commit could deliver a file with a record missing.
    EXPECT_THROW(w.writeLine(QStringLiteral("abcd"), 4), TextFileError);
    EXPECT_THROW(w.commit(), TextFileError);
    EXPECT_FALSE(QFile::exists(path));
    // The writer is still alive here, so the temporary file has to be gone as soon as the failure
    // happens, not just at destruction.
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
    // The replacement is one byte, so the line keeps the width 3.
    w.writeLine(QStringLiteral("a\u0101b"), 3);
    w.commit();
    EXPECT_EQ(bytesOf(path), QByteArray("a?b\r\n"));
}

// The width of a line is what the file holds: a character outside the basic
// plane (two UTF-16 units) is one "?", so a line of three characters and an
// emoji has the width 4, never 5.
TEST(LineFileWriter, WidthCountsACharacterOutsideTheBasicPlaneOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rem");
    // The emoji is a surrogate pair, so QString counts five units for four characters.
    const QString linha = QStringLiteral("ab\U0001F600c");
    ASSERT_EQ(linha.size(), 5);
    {
        LineFileWriter w(path, Unmappable::Replace);
        try {
            w.writeLine(linha, 5);
            FAIL() << "a line of 4 bytes passed for 5";
        } catch (const RecordWidthError& e) {
            EXPECT_EQ(e.actualWidth(), 4);
            EXPECT_EQ(e.expectedWidth(), 5);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // Needs a fresh writer, because the one that failed accepts no more lines.
    LineFileWriter w(path, Unmappable::Replace);
    w.writeLine(linha, 4);
    w.commit();
    EXPECT_EQ(bytesOf(path), QByteArray("ab?c\r\n"));
}

TEST(LineFileWriter, MissingDirectoryIsAClearError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nao/existe/t.rem");
    try {
        // The constructor itself must throw, so that a caller learns of a bad path before
        // producing any lines.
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
    // A refused second commit must not touch the file already delivered.
    EXPECT_THROW(w.commit(), TextFileError);
    EXPECT_THROW(w.writeLine(QStringLiteral("b")), TextFileError);
    EXPECT_EQ(bytesOf(path), QByteArray("a\r\n"));
}

// A link planted at the target's name, a read-only file or a folder there is
// refused with a message naming the file, whether it was there when the
// writer was made or appeared before the commit; nothing is written through
// the link and the protected file keeps its bytes and its mode.
TEST(LineFileWriter, RefusesALinkOrAProtectedFileAtTheTarget)
{
    const QByteArray old = "protected\r\n";
    // Says when the obstacle appears: before the constructor runs, or between the last line and
    // the commit. The second kind proves that commit checks the target again.
    enum When { BeforeOpening, BeforeCommit };
    const struct {
        const char* name;
        When when;
        // A fragment the error message must contain besides the path, so that each refusal gives
        // its own reason.
        const char* says;
        std::function<void(const QTemporaryDir&, const QString& target)> plant;
    } cases[] = {
        {"link to a file", BeforeOpening, "link simb",
         [&](const QTemporaryDir& d, const QString& t) {
             put(d.filePath("elsewhere"), old);
             ASSERT_TRUE(QFile::link(d.filePath("elsewhere"), t));
         }},
        {"dangling link", BeforeOpening, "link simb",
         [](const QTemporaryDir& d, const QString& t) { ASSERT_TRUE(QFile::link(d.filePath("elsewhere"), t)); }},
        {"link planted after opening", BeforeCommit, "link simb",
         [&](const QTemporaryDir& d, const QString& t) {
             put(d.filePath("elsewhere"), old);
             ASSERT_TRUE(QFile::link(d.filePath("elsewhere"), t));
         }},
        {"read-only file", BeforeOpening, "somente leitura",
         [&](const QTemporaryDir&, const QString& t) {
             put(t, old);
             // On Unix a rename depends on the folder's permissions, not on those of the file it
             // replaces. Without an explicit check by the writer, this file would be replaced
             // despite its mode.
             ASSERT_TRUE(QFile::setPermissions(t, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
         }},
        {"read-only file made after opening", BeforeCommit, "somente leitura",
         [&](const QTemporaryDir&, const QString& t) {
             put(t, old);
             ASSERT_TRUE(QFile::setPermissions(t, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
         }},
        {"folder", BeforeOpening, "pasta",
         [](const QTemporaryDir&, const QString& t) { ASSERT_TRUE(QDir().mkdir(t)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath("target.rem");
        // Plants the same obstacle in a separate folder to learn which entries it makes by itself,
        // such as "elsewhere" and "target.rem" for a link to a file. The real folder must end with
        // exactly those.
        const QStringList plantedEntries = [&] {
            QTemporaryDir probe;
            c.plant(probe, probe.filePath("target.rem"));
            return entries(probe);
        }();
        // Stays empty if nothing throws, and then the message checks below fail.
        QString message;
        try {
            if (c.when == BeforeOpening)
                c.plant(dir, target);
            LineFileWriter w(target);
            w.writeLine(QStringLiteral("new"));
            if (c.when == BeforeCommit)
                c.plant(dir, target);
            w.commit();
        } catch (const TextFileError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        const QFileInfo info(target);
        // Asked first because isFile follows links and would also be true for a link to a file.
        if (info.isSymLink()) {
            EXPECT_EQ(info.symLinkTarget(), dir.filePath("elsewhere"));
            // For the dangling link "elsewhere" must still not exist; a write through the link
            // would have created it with other bytes.
            EXPECT_EQ(bytesOf(dir.filePath("elsewhere")), QFile::exists(dir.filePath("elsewhere")) ? old : QByteArray("<missing>"));
        } else if (info.isFile()) {
            EXPECT_EQ(bytesOf(target), old);
            EXPECT_EQ(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        }
        EXPECT_EQ(entries(dir), plantedEntries) << "no temporary file is left";
    }
}

// A write the system refuses keeps the system's reason in the message (a
// file-size limit stands in for a full disk: both fail the same write).
TEST(LineFileWriter, AFailedWriteSaysTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.rem");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the limit again
    // afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        LineFileWriter w(path);
        // Each line is 398 characters plus CR LF, 400 bytes, so the loop asks for 400,000 bytes
        // against a limit of 4096. Buffering may delay the refusal, so it may come from any
        // writeLine or from commit.
        for (int i = 0; i < 1000; ++i)
            w.writeLine(QString(398, u'x'));
        w.commit();
    } catch (const TextFileError& e) {
        message = e.message();
    }
    // Put back before the checks, since the limit applies to every file the process writes,
    // including redirected test output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(message.contains(qt_error_string(EFBIG))) << message.toStdString();
    // QIODevice uses this text when no reason was recorded, which would mean the system's error
    // was lost on the way.
    EXPECT_FALSE(message.contains(QStringLiteral("Unknown error"))) << message.toStdString();
    EXPECT_TRUE(entries(dir).isEmpty());
}

// After the rename the folder is synced, so that the new name is on disk.
TEST(LineFileWriter, SyncsTheFolderAfterTheRename)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.rem");
    put(path, "old\r\n");
    QStringList folderSyncs;   // the target's bytes at each sync of the folder
    syncprobe::onSync() = [&](const QString& synced) {
        // Both sides are made canonical because the temporary folder may be reached through a
        // link, while the probe reports the resolved path. Syncs of the file itself are passed
        // over.
        if (QFileInfo(synced).canonicalFilePath() == QFileInfo(dir.path()).canonicalFilePath())
            folderSyncs << QString::fromLatin1(bytesOf(path));
    };
    {
        LineFileWriter w(path);
        w.writeLine(QStringLiteral("new"));
        w.commit();
    }
    // The hook outlives this test and holds references to its local variables, so it has to be
    // cleared before they go.
    syncprobe::onSync() = nullptr;
    // Exactly one sync of the folder, made when the target already held the new bytes; a sync
    // before the rename would have recorded "old".
    EXPECT_EQ(folderSyncs, QStringList{QStringLiteral("new\r\n")});
}

} // namespace
