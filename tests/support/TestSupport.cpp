/*
 * Helpers shared by the tests: a guard that puts scripted dialogs in place, readers for text
 * files, a picture saver, and functions that damage, limit or copy an SQLite database. The guard
 * reports through googletest, as do the damage and limit helpers when they cannot do their work,
 * while the others tell failure only by their return value.
 */
#include "support/TestSupport.h"
#include "platform/text/Cp1252.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

ScriptedDialogsGuard::ScriptedDialogsGuard()
    : m_dialogs(std::make_shared<kel::ui::ScriptedDialogs>())
{
    // ADD_FAILURE does not stop the test, so the code that asked still gets its cancelled answer
    // and goes on.
    m_dialogs->onUnexpected = [](const QString& what) { ADD_FAILURE() << "Unexpected dialog: " << what.toStdString(); };
    kel::ui::setDialogService(m_dialogs);
}

ScriptedDialogsGuard::~ScriptedDialogsGuard()
{
    if (m_dialogs->pending())
        ADD_FAILURE() << "The dialog script has answers that were never asked for";
    kel::ui::setDialogService(kel::ui::makeQtDialogService());
}

QString field(const QString& line, int position, int length)
{
    // With position 3 and length 2, "ABCDE" gives "CD". A field past the end of the line comes
    // back short or empty.
    return line.mid(position - 1, length);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList readLines(const QString& path)
{
    QByteArray bytes = readFile(path);
    QStringList lines;
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf("\r\n", start);
        // A last line without CR LF is kept, while a closing CR LF adds no empty line:
        // "A\r\nB\r\n" and "A\r\nB" both give A and B. A lone LF stays inside its line.
        if (end < 0) {
            lines << kel::text::decodeCp1252(bytes.mid(start));
            break;
        }
        lines << kel::text::decodeCp1252(bytes.mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

QString saveScreenshot(QWidget& widget, const QString& name)
{
    QString dir = qEnvironmentVariable("KELMORAN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    return widget.grab().save(path) ? path : QString();
}

bool damageTable(const QString& path, const QString& table)
{
    // The root page from the file's own schema, on a connection of its own.
    sqlite3* db = nullptr;
    int root = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                root = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    // Outside the test above because SQLite may hand out a connection even when the open fails. It
    // is closed before the file is written by hand.
    sqlite3_close_v2(db);
    QFile f(path);
    // 0 means the table was not found; page 1 holds the file header, which must survive.
    if (root <= 1 || !f.open(QIODevice::ReadWrite)) {
        ADD_FAILURE() << "no table " << table.toStdString() << " to damage in " << path.toStdString();
        return false;
    }
    const QByteArray header = f.read(100);
    const int pageSize = header.size() == 100 ? (quint8(header[16]) << 8 | quint8(header[17])) : 0;
    // The size is stored big-endian, with 1 standing for 65536. Pages count from 1, so root page 5
    // with pages of 4096 bytes starts at 16384.
    const qint64 size = pageSize == 1 ? 65536 : pageSize;
    // Page type 0xFF does not exist.
    f.seek((root - 1) * size);
    f.write(QByteArray(int(size), '\xFF'));
    // The change counter (bytes 24-27, big-endian).
    quint32 counter = (quint32(quint8(header[24])) << 24) | (quint32(quint8(header[25])) << 16)
                      | (quint32(quint8(header[26])) << 8) | quint32(quint8(header[27]));
    ++counter;
    // Written back big-endian: bytes 00 00 01 FF become 00 00 02 00.
    const char bytes[4] = {char(counter >> 24), char(counter >> 16), char(counter >> 8), char(counter)};
    f.seek(24);
    f.write(bytes, 4);
    return f.flush();
}

bool limitGrowth(sqlite3* db, int pages)
{
    sqlite3_stmt* st = nullptr;
    int now = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        now = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(now + pages);
    // A database with no pages yet also ends here as a failure.
    if (now <= 0 || sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "the database's growth could not be limited";
        return false;
    }
    return true;
}

void noGrowthLimit(sqlite3* db)
{
    // The limit belongs to the connection, so this must get the one given to limitGrowth.
    sqlite3_exec(db, "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
}

bool copyDatabase(sqlite3* to, sqlite3* from)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return false;
    // -1 copies all the pages in one step. A busy or locked database is not tried again and gives
    // false.
    const int rc = sqlite3_backup_step(b, -1);
    // Called whatever the step returned, since it releases the backup.
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE;
}

} // namespace testsupport
