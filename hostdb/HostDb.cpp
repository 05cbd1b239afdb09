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
    QString password(1, QLatin1Char(letters[random->bounded(int(sizeof letters - 1))]));
    while (password.size() < 29)
        password += QLatin1Char(symbols[random->bounded(int(sizeof symbols - 1))]);
    return password;
}

QString demoRolePassword()
{
    static const QString password = newRolePassword();
    return password;
}

void createSchema(Connection& c, const QString& rolePassword)
{
    createServerTables(c);
    createRegisteredSchema(c);
    setUserPassword(c, QString::fromLatin1(kDemoUser), QString::fromLatin1(kDemoPassword));
    setRolePassword(c, QString::fromLatin1(kRoleName), rolePassword);
}

namespace {

// Builds the schema (and the demo rows) in one transaction.
void build(Connection& c, bool demo, const QString& rolePassword)
{
    c.StartTransaction();
    try {
        createSchema(c, rolePassword);
        if (demo)
            loadDemoData(c);
        c.Commit();
    } catch (...) {
        if (c.InTransaction())
            c.Rollback();
        throw;
    }
}

std::unique_ptr<Connection> openInMemory(bool demo)
{
    installServer();
    auto c = std::make_unique<Connection>();
    c->Database = QStringLiteral(":memory:");
    c->UserName = QString::fromLatin1(kDemoUser);
    c->Password = QString::fromLatin1(kDemoPassword);
    c->Open();
    build(*c, demo, demoRolePassword());
    if (demo)
        c->ExecSQL(QStringLiteral("BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;"), {1});
    return c;
}

} // namespace

std::unique_ptr<Connection> openDemoInMemory() { return openInMemory(true); }
std::unique_ptr<Connection> openEmptyInMemory() { return openInMemory(false); }

void createDemoDatabase(const QString& path)
{
    createDemoDatabase(path, demoRolePassword());
}

void createDemoDatabase(const QString& path, const QString& rolePassword)
{
    installServer();
    const QFileInfo target(path);
    // Built under a temporary name beside the target and renamed over it only
    // when complete, so a failure never leaves a half-built database there.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(true);
    if (!tmp.open())
        throw DbError(QStringLiteral("Não foi possível criar o arquivo temporário em %1: %2").arg(target.absolutePath(), tmp.errorString()));
    tmp.close();
    {
        Connection c;
        c.Database = tmp.fileName();
        c.UserName = QString::fromLatin1(kDemoUser);
        c.Password = QString::fromLatin1(kDemoPassword);
        c.Open();
        build(c, true, rolePassword);
        c.Close();
    }
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw DbError(QStringLiteral("Não foi possível gravar o banco de demonstração em %1").arg(target.absoluteFilePath()));
    tmp.setAutoRemove(false);  // the file now lives under the target's name
}

} // namespace hostdb
