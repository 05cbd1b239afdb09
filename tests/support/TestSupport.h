#pragma once
#include "hostdb/HostDb.h"
#include "platform/ui/ScriptedDialogs.h"
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;
struct sqlite3;

namespace testsupport {

// Installs a scripted dialog service for the current test; an unexpected
// dialog becomes a test failure. The previous service comes back when the
// guard goes out of scope.
class ScriptedDialogsGuard {
public:
    ScriptedDialogsGuard();
    ~ScriptedDialogsGuard();
    kel::ui::ScriptedDialogs& operator*() { return *m_dialogs; }
    kel::ui::ScriptedDialogs* operator->() { return m_dialogs.get(); }

private:
    std::shared_ptr<kel::ui::ScriptedDialogs> m_dialogs;
};

// Field of a fixed-width line by 1-based position and length.
QString field(const QString& line, int position, int length);

QByteArray readFile(const QString& path);
// Lines of a CR LF file, decoded from Windows-1252, without their CR LF.
QStringList readLines(const QString& path);

// Saves a picture of a widget for a reviewer (no comparison): under
// $KELMORAN_SCREENSHOT_DIR, else "screenshots" beside the test program.
// Returns the file written, or "" when it could not be written.
QString saveScreenshot(QWidget& widget, const QString& name);

// Damages the database file at `path` as a failing disk does: the root page
// of `table` (its name in the file, "TORVA_FIN__RETORNO", "SYS$SEQUENCES")
// is overwritten with bytes no page holds, and the file's change counter
// moves on, so that a connection already open on the file reads the page
// again at its next transaction. No connection may hold a lock meanwhile.
// Returns false (with a test failure) when the table or the file is missing.
bool damageTable(const QString& path, const QString& table);

// A disk that fills up, on the connection `db`: the main database file may
// grow by `pages` pages more (its free pages are used first); beyond them a
// write fails as on a full disk. noGrowthLimit lifts the limit again.
bool limitGrowth(sqlite3* db, int pages);

// Copies the whole database open on `from` into the one open on `to`,
// through the engine (a run started again from a saved state); false when
// the copy did not complete.
bool copyDatabase(sqlite3* to, sqlite3* from);
void noGrowthLimit(sqlite3* db);

} // namespace testsupport
