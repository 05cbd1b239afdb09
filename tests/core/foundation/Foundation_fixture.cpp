/*
 * Builds the demo database once, copies it for each test and starts a library with the demo role
 * password in place.
 */
#include "FoundationFixture.h"
#include "hostdb/HostDb.h"
#include <QFile>

namespace foundationtest {

QString demoDatabaseCopy(const QTemporaryDir& dir)
{
    // Declared before templatePath, whose initialiser uses it.
    static QTemporaryDir templateDir;
    static const QString templatePath = [] {
        const QString path = templateDir.filePath(QStringLiteral("demo.db"));
        hostdb::createDemoDatabase(path);
        return path;
    }();
    const QString path = dir.filePath(QStringLiteral("kelmoran_demo.db"));
    if (!QFile::copy(templatePath, path))
        ADD_FAILURE() << "cannot copy the demo database";
    // A copy takes over its source's permissions, so write access is set explicitly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString demoConnectionText(const QString& database, const QString& company)
{
    return QStringLiteral("SERVER NAME=") + database
         + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=") + company;
}

// Members are destroyed in reverse order: the library goes before the password variable is
// restored and the directory removed.
LibraryTest::LibraryTest()
    : rolePassword("KELMORAN_ROLE_PASSWORD", QByteArray(hostdb::demoRolePassword().toLatin1()))
    , library(std::make_unique<kel::host::Library>())
{
    database = demoDatabaseCopy(dir);
    library->start("test");
}

void LibraryTest::connect(const QString& company)
{
    library->dbSync(demoConnectionText(database, company));
}

} // namespace foundationtest
