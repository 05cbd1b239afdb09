/*
 * Creates demo databases, in memory or as files. Both routes install the server hook, open a
 * connection as the demo user and run build(), which makes the schema and rows in one transaction.
 * The in-memory connection is returned open, while a file is filled through a local connection,
 * closed and then renamed into place. The hook has to be installed before Open(), because it
 * registers the host packages that later calls rely on.
 */
#include "hostdb/HostDb.h"
#include "hostdb/Registry.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <cstdio>

namespace hostdb {

using kel::db::Connection;
using kel::db::DbError;

void createServerTables(Connection& c);  // HostServer.cpp

QString newRolePassword()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QRandomGenerator* random = QRandomGenerator::system();
    // sizeof counts the terminating NUL and bounded() excludes its limit, so the minus one gives
    // indexes 0 to 25 here.
    QString password(1, QLatin1Char(letters[random->bounded(int(sizeof letters - 1))]));
    while (password.size() < 29)
        password += QLatin1Char(symbols[random->bounded(int(sizeof symbols - 1))]);
    return password;
}

QString demoRolePassword()
{
    // A static local is initialised once even if threads race to it, so later calls return the
    // same password.
    static const QString password = newRolePassword();
    return password;
}

void createSchema(Connection& c, const QString& rolePassword)
{
    createServerTables(c);
    // The database's clock keeps the zone of the machine that created it,
    // for every workstation that opens it.
    c.registraZonaDoRelogio();
    createRegisteredSchema(c);
    // The building connection passed its login check while no users table existed; later opens of
    // the same file are checked against this row.
    setUserPassword(c, QString::fromLatin1(kDemoUser), QString::fromLatin1(kDemoPassword));
    setRolePassword(c, QString::fromLatin1(kRoleName), rolePassword);
}

namespace {

// What a database is built with.
struct Contents {
    bool demo = false;
    bool showcase = false;
    QString remessas;   // empty: the system's temporary folder
    // Read only when remessas is not empty; the showcase loader takes remessas alone.
    QString retornos;
};

// Builds the schema (and the demo rows) in one transaction.
void build(Connection& c, const Contents& what, const QString& rolePassword)
{
    c.StartTransaction();
    try {
        createSchema(c, rolePassword);
        if (what.demo && what.remessas.isEmpty())
            loadDemoData(c);
        else if (what.demo)
            loadDemoData(c, what.remessas, what.retornos);
        // Runs after the demo rows, since the showcase titles belong to the demo accounts.
        if (what.showcase)
            loadDemoShowcase(c, what.remessas);
        c.Commit();
    } catch (...) {
        // A failure may already have ended the transaction, so the rollback is conditional; the
        // bare throw passes on the original exception.
        if (c.InTransaction())
            c.Rollback();
        throw;
    }
}

std::unique_ptr<Connection> openInMemory(const Contents& what)
{
    installServer();
    auto c = std::make_unique<Connection>();
    c->Database = QStringLiteral(":memory:");
    c->UserName = QString::fromLatin1(kDemoUser);
    c->Password = QString::fromLatin1(kDemoPassword);
    c->Open();
    build(*c, what, demoRolePassword());
    if (what.demo)
        c->ExecSQL(QStringLiteral("BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;"), {1});
    return c;
}

// Builds a database file at path, under a temporary name beside it.
void createDatabaseFile(const QString& path, const Contents& what, const QString& rolePassword);

} // namespace

// The braces fill Contents in declaration order, so swapping its two flags would still compile but
// change what these calls build.
std::unique_ptr<Connection> openDemoInMemory() { return openInMemory({true, false, {}, {}}); }
std::unique_ptr<Connection> openEmptyInMemory() { return openInMemory({}); }

std::unique_ptr<Connection> openShowcaseInMemory(const QString& remessas, const QString& retornos)
{
    return openInMemory({true, true, QDir::toNativeSeparators(remessas), QDir::toNativeSeparators(retornos)});
}

void createDemoDatabase(const QString& path)
{
    createDemoDatabase(path, demoRolePassword());
}

void createDemoDatabase(const QString& path, const QString& rolePassword)
{
    createDatabaseFile(path, {true, false, {}, {}}, rolePassword);
}

void createShowcaseDatabase(const QString& path, const QString& rolePassword)
{
    // For /data/demo.db the folders are /data/remessas and /data/retornos. mkpath() also succeeds
    // when they exist and creates missing parents, so the database's own folder is there before
    // the temporary file is opened.
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString remessas = folder.absoluteFilePath(QStringLiteral("remessas"));
    const QString retornos = folder.absoluteFilePath(QStringLiteral("retornos"));
    for (const QString& d : {remessas, retornos})
        if (!QDir().mkpath(d))
            throw DbError(QStringLiteral("Não foi possível criar a pasta %1").arg(d));
    createDatabaseFile(path, {true, true, QDir::toNativeSeparators(remessas), QDir::toNativeSeparators(retornos)},
                       rolePassword);
}

namespace {

void createDatabaseFile(const QString& path, const Contents& what, const QString& rolePassword)
{
    installServer();
    // For demo.db the template is .demo.db.XXXXXX, and QTemporaryFile replaces the X run with
    // unique characters.
    const QFileInfo target(path);
    // Built under a temporary name beside the target and renamed over it only
    // when complete, so a failure never leaves a half-built database there.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // Covers each throw below, a failed rename included, until it is switched off at the end.
    tmp.setAutoRemove(true);
    if (!tmp.open())
        throw DbError(QStringLiteral("Não foi possível criar o arquivo temporário em %1: %2").arg(target.absolutePath(), tmp.errorString()));
    // Closing keeps the empty file and its name; SQLite accepts an empty file as a new database.
    tmp.close();
    {
        // Declared after tmp in an inner scope, so the connection is gone before the rename, or
        // before tmp deletes the file on an exception.
        Connection c;
        c.Database = tmp.fileName();
        c.UserName = QString::fromLatin1(kDemoUser);
        c.Password = QString::fromLatin1(kDemoPassword);
        c.Open();
        build(c, what, rolePassword);
        c.Close();
    }
    // Both names share a folder, so the rename stays within one file system; on POSIX it replaces
    // an existing target in one step.
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw DbError(QStringLiteral("Não foi possível gravar o banco de demonstração em %1").arg(target.absoluteFilePath()));
    tmp.setAutoRemove(false);  // the file now lives under the target's name
}

} // namespace

} // namespace hostdb
