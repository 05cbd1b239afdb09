#pragma once
#include "hostdb/HostDb.h"
#include "platform/ui/ScriptedDialogs.h"
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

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

} // namespace testsupport
