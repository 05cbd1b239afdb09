#pragma once
// The library started and connected on a fresh copy of the demo database,
// with the scripted dialog service, for the workbench windows.
#include "host/Library.h"
#include "support/TestSupport.h"
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kel::db {
class Connection;
}

namespace workbenchtest {

class WorkbenchTest : public ::testing::Test {
protected:
    WorkbenchTest();
    ~WorkbenchTest() override;

    kel::db::Connection& db();
    // Both clocks fixed: the server's and the computer's.
    void relogios(const QDateTime& servidor, const QDateTime& local);
    QVariant valor(const QString& sql, const QVariantList& params = {});
    // A count (or any whole number) the statement answers.
    int conta(const QString& sql, const QVariantList& params = {}) { return valor(sql, params).toInt(); }

    QTemporaryDir dir;
    QString database;
    testsupport::ScriptedDialogsGuard dialogs;
    std::unique_ptr<kel::host::Library> library;

private:
    QByteArray m_rolePassword, m_cipherKey;
};

} // namespace workbenchtest
