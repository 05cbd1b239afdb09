// The database server's own side: logins, roles, and the registration of the
// host packages on every connection that opens.
#include "hostdb/HostDb.h"
#include "hostdb/HostInternal.h"
#include "hostdb/Registry.h"
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <sqlite3.h>
#include <mutex>

namespace hostdb {
namespace {

using kel::db::Connection;
using kel::db::DbError;

// The server's own tables live outside the TORVA schemas and are reached with
// plain SQLite statements, so that the login check can run while the
// connection is still opening.
const char* const kUsersTable = "SYS$USERS";
const char* const kRolesTable = "SYS$ROLES";

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : m_db(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            kel::db::throwIfEngineFailure(db, sqlite3_extended_errcode(db));
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Erro interno do servidor: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    void bind(int i, const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            kel::db::throwIfEngineFailure(m_db, sqlite3_extended_errcode(m_db));
        if (rc != SQLITE_DONE)
            throw DbError(QStringLiteral("Erro interno do servidor: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        return false;
    }
    QString text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? QString::fromUtf8(p) : QString();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

bool tableExists(sqlite3* db, const char* name)
{
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, QString::fromLatin1(name));
    return s.step();
}

void execRaw(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        kel::db::throwIfEngineFailure(db, rc);
        throw DbError(QStringLiteral("Erro interno do servidor: %1").arg(msg));
    }
}

QString newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    for (char& ch : salt)
        ch = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(salt.toHex());
}

// A secret is kept as PBKDF2-HMAC-SHA256 of its UTF-8 bytes with the row's
// salt, written "pbkdf2-sha256$<iterations>$<hex>" so that the cost can be
// raised for new secrets while the stored ones still check.
const char* const kHashScheme = "pbkdf2-sha256";
// The cost of a database file's secrets: a file can be copied and its
// hashes guessed at offline.
constexpr int kFileIterations = 100000;
// An in-memory database's secrets never leave this process, so no offline
// guessing can reach them: a small cost keeps its many short-lived copies cheap.
constexpr int kMemoryIterations = 1000;
constexpr int kHashBytes = 32;

int iterationsFor(const Connection& c)
{
    return c.Database == QLatin1String(":memory:") ? kMemoryIterations : kFileIterations;
}

QByteArray derive(const QString& salt, const QString& secret, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt.toLatin1(), iterations,
                                              kHashBytes);
}

QString saltedHash(const QString& salt, const QString& secret, int iterations)
{
    return QStringLiteral("%1$%2$%3")
        .arg(QLatin1String(kHashScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(derive(salt, secret, iterations).toHex()));
}

// The iterations of a stored hash; 0 when it is not of the scheme.
int storedIterations(const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 3 || parts[0] != QLatin1String(kHashScheme))
        return 0;
    bool ok = false;
    const int n = parts[1].toInt(&ok);
    return ok && n > 0 && n <= 10000000 ? n : 0;
}

// Compares in time independent of where the texts differ.
bool sameHash(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    ushort diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= a[i].unicode() ^ b[i].unicode();
    return diff == 0;
}

// Whether secret is name's. An unknown name (or a row not of the scheme)
// costs the same derivation as a known one, so that the time taken does not
// tell which names exist.
bool checkSecret(sqlite3* db, const char* table, const char* keyColumn, const QString& name, const QString& secret,
                 int iterations, bool* known)
{
    const QByteArray sql = QByteArray("SELECT SALT, HASH FROM \"") + table + "\" WHERE " + keyColumn + " = ?";
    Stmt s(db, sql.constData());
    s.bind(1, name);
    *known = s.step();
    const QString stored = *known ? s.text(1) : QString();
    const int storedCost = storedIterations(stored);
    if (storedCost == 0) {
        static const QString dummySalt = newSalt();
        derive(dummySalt, secret, iterations);
        return false;
    }
    return sameHash(saltedHash(s.text(0), secret, storedCost), stored);
}

void storeSecret(sqlite3* db, const char* table, const char* keyColumn, const QString& name, const QString& secret,
                 int iterations)
{
    const QString salt = newSalt();
    const QByteArray sql = QByteArray("INSERT OR REPLACE INTO \"") + table + "\" (" + keyColumn + ", SALT, HASH) VALUES (?, ?, ?)";
    Stmt s(db, sql.constData());
    s.bind(1, name);
    s.bind(2, salt);
    s.bind(3, saltedHash(salt, secret, iterations));
    s.step();
}

// Oracle folds an unquoted user or role name to upper case.
QString foldName(const QString& name)
{
    return name.trimmed().toUpper();
}

void checkLogin(Connection& c)
{
    sqlite3* db = c.handle();
    // A brand-new database has no users yet: it is being created.
    if (!tableExists(db, kUsersTable))
        return;
    bool known = false;
    if (c.UserName.trimmed().isEmpty() || !checkSecret(db, kUsersTable, "USERNAME", foldName(c.UserName), c.Password, iterationsFor(c), &known))
        throw DbError(QStringLiteral("ORA-01017: nome de usuário/senha inválido; logon negado"));
}

// SET ROLE name IDENTIFIED BY password, as the connection layer passes it on.
void setRole(Connection& c, QVariantList& args)
{
    if (args.size() != 2)
        throw DbError(QStringLiteral("PLS-00306: número ou tipos de argumentos errados na chamada para 'SET_ROLE'"));
    const QString role = foldName(detail::toText(args[0]));
    sqlite3* db = c.handle();
    bool known = false;
    bool ok = tableExists(db, kRolesTable)
        && checkSecret(db, kRolesTable, "ROLE_NAME", role, detail::toText(args[1]), iterationsFor(c), &known);
    if (!known)
        throw DbError(QStringLiteral("ORA-01924: função '%1' não concedida ou não existe").arg(role));
    if (!ok)
        throw DbError(QStringLiteral("ORA-01979: senha inválida para a função '%1'").arg(role));
    c.setSessionValue(QStringLiteral("ROLE:") + role, true);
}

PackageRegistration sysPackage("SYS", [](Connection& c) {
    c.registerProcedure(QStringLiteral("SYS.SET_ROLE"), setRole);
});

} // namespace

void createServerTables(Connection& c)
{
    sqlite3* db = c.handle();
    execRaw(db, "CREATE TABLE IF NOT EXISTS \"SYS$USERS\" (USERNAME TEXT PRIMARY KEY, SALT TEXT NOT NULL, HASH TEXT NOT NULL)");
    execRaw(db, "CREATE TABLE IF NOT EXISTS \"SYS$ROLES\" (ROLE_NAME TEXT PRIMARY KEY, SALT TEXT NOT NULL, HASH TEXT NOT NULL)");
}

void setUserPassword(Connection& c, const QString& user, const QString& password)
{
    createServerTables(c);
    storeSecret(c.handle(), kUsersTable, "USERNAME", foldName(user), password, iterationsFor(c));
}

void setRolePassword(Connection& c, const QString& role, const QString& password)
{
    createServerTables(c);
    storeSecret(c.handle(), kRolesTable, "ROLE_NAME", foldName(role), password, iterationsFor(c));
}

bool roleEnabled(const Connection& c, const QString& role)
{
    return c.sessionValue(QStringLiteral("ROLE:") + foldName(role)).toBool();
}

void installServer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Connection::setServerInstaller([](Connection& c) {
            installPackages(c);
            checkLogin(c);
        });
    });
}

} // namespace hostdb
