#include "hostdb/HostDb.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The offscreen platform's screen is 800x600 unless told otherwise; the
// windows are meant for an operator's 1366x768 screen, so tests see that one.
QByteArray offscreenDoOperador()
{
    // One file per process: tests run in parallel.
    const QString path = QDir::temp().filePath(QStringLiteral("kelmoran_tela_1366x768_%1.json").arg(::getpid()));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(R"({"screens":[{"name":"tela","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    return "offscreen:configfile=" + path.toLocal8Bit();
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() || platform == "offscreen" ? offscreenDoOperador() : platform);
    QApplication app(argc, argv);
    if (platform.isEmpty() || platform == "offscreen") {
        // Read at the start only; programs the tests start get the plain platform.
        QFile::remove(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM").mid(int(sizeof("offscreen:configfile=")) - 1)));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    hostdb::installServer();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
