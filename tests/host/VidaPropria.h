#pragma once
// The library lives once per process: after LibExit every export refuses to
// run. A test of a whole life of the library therefore runs in this process
// only while the library has not lived here yet; otherwise (the tests of the
// binary run one after another in one process) it runs again, alone, in a
// child process of its own, and the tests keep no order between them.
#include "host/Library.h"
#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace hosttest {

// True when the test ran in a child process (its body is then skipped here).
inline bool rodouEmProcessoProprio()
{
    if (kel::host::Library::process().state() == kel::host::Library::State::NotStarted)
        return false;
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString nome = QString::fromUtf8(t->test_suite_name()) + u'.' + QString::fromUtf8(t->name());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + nome});
    EXPECT_TRUE(p.waitForFinished(120000)) << nome.toStdString();
    const QByteArray saida = p.readAll();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << saida.right(3000).toStdString();
    EXPECT_EQ(p.exitCode(), 0) << saida.right(3000).toStdString();
    // A filter that matched nothing would pass without running the body.
    EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test.")) << saida.right(3000).toStdString();
    return true;
}

} // namespace hosttest
