/*
 * Gives each test a private copy of the demo database and a library connected to it. The
 * constructor sets two environment variables before starting the library; the destructor puts back
 * their earlier values after destroying it.
 */
#include "WorkbenchFixture.h"
#include "core/GlobalLibrary.h"
#include "hostdb/HostDb.h"
#include "workbench/ExibeJanela.h"
#include <QFile>

namespace workbenchtest {

namespace {

// The demo database is built once per process and copied for each test.
QString copiaDoBancoDemo(const QTemporaryDir& dir)
{
    // Static, so the directory holding the model lasts until the process ends and later tests can
    // still copy from it.
    static QTemporaryDir modelo;
    static const QString caminhoModelo = [] {
        const QString p = modelo.filePath(QStringLiteral("demo.db"));
        hostdb::createDemoDatabase(p);
        return p;
    }();
    const QString p = dir.filePath(QStringLiteral("kelmoran_demo.db"));
    // A failed copy is recorded without stopping, so the path is returned either way.
    if (!QFile::copy(caminhoModelo, p))
        ADD_FAILURE() << "cannot copy the demo database";
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
    return p;
}

} // namespace

WorkbenchTest::WorkbenchTest()
    : m_rolePassword(qgetenv("KELMORAN_ROLE_PASSWORD")), m_cipherKey(qgetenv("KELMORAN_CIPHER_KEY"))
{
    qputenv("KELMORAN_ROLE_PASSWORD", hostdb::demoRolePassword().toLatin1());
    qputenv("KELMORAN_CIPHER_KEY", "chave de teste da homologacao");
    database = copiaDoBancoDemo(dir);
    library = std::make_unique<kel::host::Library>();
    library->start("test");
    library->dbSync(QStringLiteral("SERVER NAME=") + database
                    + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
}

WorkbenchTest::~WorkbenchTest()
{
    // The local clock outlives the fixture: a time fixed by relogios would otherwise reach the
    // next test.
    kel::workbench::RelogioLocal() = [] { return QDateTime::currentDateTime(); };
    // Reset by hand, since members are destroyed only after this body, when the variables have
    // already changed.
    library.reset();
    qputenv("KELMORAN_ROLE_PASSWORD", m_rolePassword);
    qputenv("KELMORAN_CIPHER_KEY", m_cipherKey);
}

kel::db::Connection& WorkbenchTest::db()
{
    return Global_Library->DBXConnection;
}

void WorkbenchTest::relogios(const QDateTime& servidor, const QDateTime& local)
{
    db().ServerClock = [servidor] { return servidor; };
    kel::workbench::RelogioLocal() = [local] { return local; };
}

QVariant WorkbenchTest::valor(const QString& sql, const QVariantList& params)
{
    return db().ExecSQLScalar(sql, params);
}

} // namespace workbenchtest
