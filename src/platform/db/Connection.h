#pragma once
#include "platform/db/DbError.h"
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_value;

namespace kel::db {

class Connection;

// A stored function of the host database, callable from SQL as
// SCHEMA.PACKAGE.NAME(args) or SCHEMA.NAME(args). Arguments arrive as null,
// qint64, double, QString, QDateTime (DATE values) or QByteArray.
using HostFunction = std::function<QVariant(Connection&, const QVariantList& args)>;
// A stored procedure, called from an anonymous block BEGIN ...; END;.
// args holds the actual arguments; a procedure changes args[i] to return a
// value through an in-out parameter.
using HostProcedure = std::function<void(Connection&, QVariantList& args)>;
// The native form of a host function that gives a text, for one a large query
// calls on every row with new arguments: it reads the engine's values itself
// and writes its result's UTF-8 bytes into `out` (kept from call to call), with
// no Qt value either way. An empty `out` gives null. It throws as a
// HostFunction does; hostArgument reads an argument as a HostFunction gets it.
using NativeHostFunction = std::function<void(Connection&, int argc, sqlite3_value** argv, std::string& out)>;
// The native form of a host function that gives a number (none gives null).
using NativeNumberFunction = std::function<std::optional<double>(Connection&, int argc, sqlite3_value** argv)>;
QVariant hostArgument(sqlite3_value* v);

// The database connection (stands in for the host's Oracle connection).
// One SQLite database file holds every schema; a transaction covers all of them.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connection settings. database: the database file (":memory:" for a private
    // in-memory database).
    QString Database;
    QString UserName;
    QString Password;
    void setParam(const QString& name, const QString& value);  // extra named parameters ("DEFAULT COMPANY")
    QString param(const QString& name) const;                   // "" when not set

    // Runs after each successful open; an exception thrown here closes the
    // connection again and reaches the caller of Open().
    std::function<void(Connection&)> AfterConnect;

    // DbError on a missing/unreadable file, a file or folder this user cannot
    // write, or a refused login; LockError when the wait for another's lock runs out.
    void Open();
    void Close();
    bool Connected() const;

    // How long a statement waits for a lock another connection holds before
    // it gives up with LockError, in milliseconds (30 s by default). It applies
    // from the first statement of an open, the login's own reads included;
    // set on an open connection, it applies at once.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const;
    static constexpr int kDefaultBusyTimeout = 30000;

    // Explicit transactions with read-committed behaviour. Statements outside a
    // transaction commit on their own. A transaction takes the write lock when
    // it begins (waiting up to the busy timeout for another's to end), so a
    // transaction that has begun never fails half-way for another's lock.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement or anonymous block; positional values bind :1, :2 ...
    // or named parameters in order of first appearance. Returns rows affected.
    int ExecSQL(const QString& sql, const QVariantList& values = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant ExecSQLScalar(const QString& sql, const QVariantList& values = {});
    // The first row's values of a query (empty when it has no row), with the
    // same statement cache.
    QVariantList ExecSQLFirstRow(const QString& sql, const QVariantList& values = {});

    // A mark of what the database holds as this connection sees it. Two marks
    // are equal only when nothing was written in between: no row changed by
    // this connection (a change undone again still counts) and no commit of
    // another connection on the file. What a read found after the first mark
    // still holds at the second when both are equal.
    struct ContentMark {
        qint64 others = -1;   // the engine's data version (other connections' commits)
        qint64 own = -1;      // rows this connection changed since it opened
        qint64 opening = -1;  // the open they count from (a counter starts again at each)
        bool operator==(const ContentMark& o) const { return others == o.others && own == o.own && opening == o.opening; }
        bool operator!=(const ContentMark& o) const { return !(*this == o); }
    };
    ContentMark contentMark();

    // --- The database server's side -------------------------------------
    // Host stored functions and procedures, by their Oracle names
    // ("TORVA.PKG_TORVA.GET_EMPRESA", "TORVA.SO_NUMERO"); names are
    // case-insensitive. nArgs -1 accepts any count.
    void registerFunction(const QString& name, int nArgs, HostFunction fn);
    // A function whose result follows from its arguments alone (it reads no
    // table and no session value): a call with the same arguments as the
    // previous call at the same place of a statement gives the kept result
    // without running the function again.
    void registerPureFunction(const QString& name, int nArgs, HostFunction fn);
    void registerNativeFunction(const QString& name, int nArgs, NativeHostFunction fn);
    // SQL calls `native`; `asValues` is the same function on Qt values, kept
    // beside it for callers that hold arguments as values.
    void registerNativeNumberFunction(const QString& name, int nArgs, NativeNumberFunction native, HostFunction asValues);
    void registerProcedure(const QString& name, HostProcedure fn);
    bool hasFunction(const QString& name) const;
    bool hasProcedure(const QString& name) const;

    // Oracle sequences (not undone by a rollback, as in Oracle).
    void createSequence(const QString& name, qint64 startWith = 1, qint64 incrementBy = 1);
    qint64 nextVal(const QString& name);   // DbError when the sequence does not exist
    qint64 currVal(const QString& name);   // DbError before the first nextVal of the session
    // Hands the sequence's values out in blocks of `cache` (as a sequence's
    // CACHE does): one write of the sequence reserves the block, the next
    // values come from memory. Values stay unique across connections and
    // increasing within one; the values of a block not handed out before the
    // connection closes are never used (gaps, as with a real sequence).
    // 1 (the default) writes the sequence for every value.
    void setSequenceCache(const QString& name, int cache);

    // Session state kept by the host packages (company, rights, roles, ...).
    QVariant sessionValue(const QString& key) const;
    void setSessionValue(const QString& key, const QVariant& value);

    // The server clock (SYSDATE); by default the machine's clock, read in the
    // zone the database records (registraZonaDoRelogio), so that every
    // workstation of one database reads one clock. Tests set it.
    std::function<QDateTime()> ServerClock;
    QDateTime sysdate() const;
    // Records the machine's zone as the database's clock zone unless one is
    // recorded already, and reads it (the host's database does it when it
    // creates a database; the open only reads it, and writes nothing).
    void registraZonaDoRelogio();

    // Runs at every open, before AfterConnect, once the file is open: the host
    // database registers its packages here and checks the login (throwing
    // DbError on a wrong user name or password). Set once by the host database.
    static void setServerInstaller(std::function<void(Connection&)> installer);

    sqlite3* handle() const;
    // Whether a table or view exists, by its Oracle name ("TORVA_FIN.REMESSA").
    bool TableExists(const QString& name);

    struct Impl;
    Impl& impl() const { return *d; }

private:
    std::unique_ptr<Impl> d;
};

// Throws the error of the failed engine call rc on db: the EngineFailure of
// its result code when it is one (throwIfEngineFailure), else DbError
// "what: engine's text".
[[noreturn]] void throwEngineError(sqlite3* db, int rc, const QString& what);
// The one place where an engine result code (primary or extended) becomes a
// failure of the database itself: LockError (another connection held the lock
// past the busy wait), ReadOnlyDatabaseError, DiskFullError,
// DamagedDatabaseError (a damaged page or schema, or no database at all),
// DiskIoError (a read, write, flush or lock the disk failed: SQLITE_IOERR and
// its extended codes), CannotOpenDatabaseError (the file or its journal could
// not be opened), OutOfMemoryError (SQLITE_NOMEM, SQLITE_IOERR_NOMEM). The
// texts name the database file (db's main file, else `file`) and never carry
// the engine's words. Returns for every other code, whose text stays the
// statement's own (a constraint naming itself, ...).
void throwIfEngineFailure(sqlite3* db, int rc, const QString& file = {});

} // namespace kel::db
