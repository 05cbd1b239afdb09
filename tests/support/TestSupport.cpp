#include "support/TestSupport.h"
#include "platform/text/Cp1252.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

ScriptedDialogsGuard::ScriptedDialogsGuard()
    : m_dialogs(std::make_shared<kel::ui::ScriptedDialogs>())
{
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
    return line.mid(position - 1, length);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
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

} // namespace testsupport
