/*
 * Collects callbacks from the constructors of static registration objects and later runs them on a
 * connection. Packages stay in arrival order, while schema parts and revisions are sorted by key.
 * Creating a schema runs its parts and then stamps the newest revision. Upgrading compares that
 * stamp with the registered revisions and runs only the later ones.
 */
#include "hostdb/Registry.h"
#include "platform/db/DbError.h"
#include <QStringList>
#include <sqlite3.h>
#include <map>
#include <utility>
#include <vector>

namespace hostdb {
namespace {

// Function-local statics: the registrations run during the library's static
// initialisation, in whatever order the object files come.
std::vector<std::pair<QString, ServerPart>>& packages()
{
    static std::vector<std::pair<QString, ServerPart>> list;
    return list;
}

std::multimap<std::pair<int, QString>, ServerPart>& schemaParts()
{
    static std::multimap<std::pair<int, QString>, ServerPart> parts;
    return parts;
}

// Keyed by (revision, order): (1, 93) runs before (2, 10).
std::multimap<std::pair<int, int>, std::pair<QString, ServerPart>>& revisions()
{
    static std::multimap<std::pair<int, int>, std::pair<QString, ServerPart>> parts;
    return parts;
}

// The revision lives in the file's header (the engine's user version), so
// that reading it touches no table.
void recordRevision(kel::db::Connection& c, int revision)
{
    const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(revision);
    const int rc = sqlite3_exec(c.handle(), sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        kel::db::throwEngineError(c.handle(), rc, QStringLiteral("Revisão do banco de dados"));
}

} // namespace

SchemaRevision::SchemaRevision(int revision, int order, const char* name, ServerPart bringUpToDate)
{
    revisions().emplace(std::make_pair(revision, order), std::make_pair(QString::fromUtf8(name), std::move(bringUpToDate)));
}

int newestRevision()
{
    // The last key holds the highest revision. With none registered, 0 equals the stamp of a fresh
    // SQLite file, so no upgrade starts.
    return revisions().empty() ? 0 : revisions().rbegin()->first.first;
}

int databaseRevision(kel::db::Connection& c)
{
    sqlite3* db = c.handle();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    int revision = 0;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        revision = sqlite3_column_int(st, 0);
    // Taken before the finalize, since a later call on the handle may replace the error.
    const int codigo = rc == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(st);
    if (codigo != SQLITE_OK)
        kel::db::throwEngineError(db, codigo, QStringLiteral("Revisão do banco de dados"));
    return revision;
}

void upgradeRegisteredSchema(kel::db::Connection& c)
{
    const int newest = newestRevision();
    if (databaseRevision(c) >= newest)
        return;
    c.StartTransaction();
    try {
        const int found = databaseRevision(c);
        // With 1 found and 3 newest, parts of 2 and 3 run. If another session upgraded first, none
        // do.
        for (auto& [key, part] : revisions())
            if (key.first > found)
                part.second(c);
        // Stamped inside the transaction, so a failing part rolls back the stamp too.
        if (found < newest)
            recordRevision(c, newest);
        c.Commit();
    } catch (...) {
        // Some engine errors end the transaction by themselves, leaving nothing to roll back.
        if (c.InTransaction())
            c.Rollback();
        throw;
    }
}

PackageRegistration::PackageRegistration(const char* name, ServerPart install)
{
    packages().emplace_back(QString::fromUtf8(name), std::move(install));
}

SchemaRegistration::SchemaRegistration(int order, const char* name, ServerPart create)
{
    // The name is in the key, so equal orders run by name and duplicates are kept.
    schemaParts().emplace(std::make_pair(order, QString::fromUtf8(name)), std::move(create));
}

void installPackages(kel::db::Connection& c)
{
    for (auto& [name, install] : packages())
        install(c);
}

void createRegisteredSchema(kel::db::Connection& c)
{
    for (auto& [key, create] : schemaParts())
        create(c);
    // Reached only if no part threw.
    recordRevision(c, newestRevision());
}

void execScript(kel::db::Connection& c, const char* script)
{
    const QString text = QString::fromUtf8(script);
    QString statement;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw;
        // Quotes are not considered, so a literal in the script must not contain "--".
        const int comment = line.indexOf(QLatin1String("--"));
        if (comment >= 0)
            line.truncate(comment);
        if (line.trimmed().isEmpty())
            continue;
        statement += line + QLatin1Char('\n');
        // A ";" inside a line does not split it: "A; B;" goes out as one statement, "A; B".
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            statement = statement.trimmed();
            statement.chop(1);
            c.ExecSQL(statement);
            statement.clear();
        }
    }
    // A last statement without ";" still runs.
    if (!statement.trimmed().isEmpty())
        c.ExecSQL(statement.trimmed());
}

} // namespace hostdb
