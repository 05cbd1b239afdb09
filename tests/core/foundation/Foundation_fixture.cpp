#include "FoundationFixture.h"
#include "hostdb/HostDb.h"
#include <QFile>

namespace foundationtest {

QString demoDatabaseCopy(const QTemporaryDir& dir)
{
    static QTemporaryDir templateDir;
    static const QString templatePath = [] {
        const QString path = templateDir.filePath(QStringLiteral("demo.db"));
        hostdb::createDemoDatabase(path);
        return path;
    }();
    const QString path = dir.filePath(QStringLiteral("kelmoran_demo.db"));
    if (!QFile::copy(templatePath, path))
        ADD_FAILURE() << "cannot copy the demo database";
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString demoConnectionText(const QString& database, const QString& company)
{
    return QStringLiteral("SERVER NAME=") + database
         + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=") + company;
}

EnvGuard::EnvGuard(const char* name, const QByteArray& value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

EnvGuard::~EnvGuard()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

LibraryTest::LibraryTest()
    : rolePassword("KELMORAN_ROLE_PASSWORD", QByteArray(hostdb::kDemoRolePassword))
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
