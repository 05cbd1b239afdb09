#pragma once
#include "core/CoreTestSupport.h"
#include "host/Library.h"
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace foundationtest {

// A copy of the demo database in a temporary directory (the demo database is
// built once per process and copied for each test).
QString demoDatabaseCopy(const QTemporaryDir& dir);

// "SERVER NAME=...\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=<company>"
QString demoConnectionText(const QString& database, const QString& company = QStringLiteral("1"));

using coretest::EnvGuard;
using coretest::failureOf;

// The library started on a fresh copy of the demo database, with the demo
// role password in the environment; connect() opens the session.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest();
    void connect(const QString& company = QStringLiteral("1"));

    QTemporaryDir dir;
    QString database;
    EnvGuard rolePassword;
    std::unique_ptr<kel::host::Library> library;
};

} // namespace foundationtest
