#pragma once
// Internal pieces of the database layer shared by its source files.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/DataSet.h"
#include "platform/text/Format.h"
#include "platform/QtInterno.h"
#include <QDateTime>
#include <QTimeZone>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <exception>
#include <sqlite3.h>

namespace kel::db::detail {

// The type id of a value without the library's out-of-line calls (0 for an
// invalid value; also 0 for a type the library has not registered yet, which
// none of the kinds the layer handles is).
inline int typeOf(const QVariant& v) { return qtinterno::idDoTipo(v); }

// QVariant::isNull() inline: no value, no type, or a null pointer.
inline bool isNullValue(const QVariant& v) { return qtinterno::nulo(v); }

// The value of a kind the caller has checked (typeOf), read in place.
template <typename T>
inline const T& valueAs(const QVariant& v)
{
    return *static_cast<const T*>(v.constData());
}

// Dates live in the database as Julian day numbers (REAL), so that Oracle's
// date arithmetic (date - date = days, date + n) works on plain numbers.
double toJulian(const QDateTime& dt);
double toJulian(const QDate& d);
QDateTime fromJulian(double jd);   // date and time without zone, rounded to the millisecond; invalid outside the host's dates
QVariant dateVariant(double jd);   // the same as a value: null outside the host's dates

// Delphi's date-time number (days since 30/12/1899) for AsFloat of a date.
double toDelphiDateTime(const QDateTime& dt);
QDateTime fromDelphiDateTime(double v);

// Oracle's implicit number-to-text conversion with the session's NLS settings
// (decimal ","): shortest form, no leading zero before the decimal separator.
QString oracleNumberText(double v);
QString oracleNumberText(qint64 v);

// Round / truncate a binary double as a decimal number would (values come from
// decimal inputs; 15 significant digits remove the binary noise first).
double decimalRound(double v, int digits);
double decimalTrunc(double v, int digits);

// Decimal arithmetic on doubles (see DbNumbers.cpp): the places of a value's
// shortest decimal form, rounding half away from zero at a number of places,
// and +, -, * whose results carry no binary noise.
int decimalsOf(double v);
double roundDecimal(double v, int places);
double exactAdd(double a, double b);
double exactSub(double a, double b);
double exactMul(double a, double b);
// Implicit text-to-number conversion of the session (decimal ","): "12,5", ",5", "-3".
bool nlsNumber(const QString& text, double& out);

// The declared type of a table column, applied when a value is written to it.
struct ColumnRule {
    enum Kind { None, Number, Text, Date } kind = None;
    int precision = -1;   // NUMBER(p[,s]): digits; -1 when not given
    int scale = -1;       // places kept; -1 when not fixed
    int length = -1;      // VARCHAR2(n) / CHAR(n)
    QString column;       // "SCHEMA"."TABLE"."COLUMN", for messages
};
ColumnRule columnRule(const QString& sqliteTable, const QString& column, const QString& declType);
// The value as the column keeps it (rounded, converted from text with the
// session's formats); DbError with the host's error (ORA-01438, ORA-01722,
// ORA-12899, ORA-01861...) when it does not fit.
QVariant storeValue(const ColumnRule& r, const QVariant& v);
// storeValue followed by bindValue (no rule: bindValue alone).
void bindStored(sqlite3_stmt* st, int index, const ColumnRule* r, const QVariant& v, QByteArray* text = nullptr);

// Oracle TO_CHAR / TO_DATE masks (NLS as set for Brazil: decimal ",", group ".",
// currency "R$", date format DD/MM/YYYY).
QString formatNumberMask(double v, const QString& mask);   // DbError on an invalid mask
QString formatDateMask(const QDateTime& dt, const QString& mask);
QDateTime parseDateMask(const QString& text, const QString& mask, const QDateTime& now);  // DbError
double parseNumberMask(const QString& text, const QString& mask);   // DbError ORA-01722
bool looksLikeDateMask(const QString& mask);

// Binding and reading of values. With `text`, a text is bound from that
// buffer and read by the engine in place: the buffer must stay as it is while
// the binding lasts (until the parameter is bound again or the statement ends).
void bindValue(sqlite3_stmt* st, int index, const QVariant& v, QByteArray* text = nullptr);
QVariant sqliteValue(sqlite3_value* v);           // null, qint64, double, QString, QByteArray
QVariant columnValue(sqlite3_stmt* st, int col);  // same, for a result column

enum class SqlType { Unknown, Number, Text, Date };

// One argument of a procedure call inside an anonymous block.
struct BlockArg {
    int param = -1;   // index into the statement's parameters when the argument is a bare parameter
    int expr = -1;    // otherwise the column of the call's argument SELECT
    bool isLiteral = false;   // or a constant value
    QVariant literal;
    bool isDate = false;      // the expression is a DATE (its Julian day reaches the procedure as a date)
};
struct BlockStep {
    // A procedure call, or an assignment ":p := expr" (procedure empty, target set).
    QString procedure;   // upper-case Oracle name
    QList<BlockArg> args;
    int assignTarget = -1;
    QString argSql;      // "SELECT e1, e2 ..." for the non-parameter arguments (empty when none)
    QList<int> argSqlParams;
};

struct Translation {
    enum Kind { Sql, Block, CreateSequence, DropSequence };
    Kind kind = Sql;
    QString sql;                       // SQLite text (for Sql)
    QStringList params;                // parameter names in order of first appearance (as written)
    QList<int> sqlParams;              // parameters used by sql (indices; bound as ?index+1)
    bool isSelect = false;
    QHash<QString, SqlType> columnHints;  // upper-case output name -> inferred type of an expression column
    QHash<int, ColumnRule> paramRules;    // parameters written straight into a column: converted when bound
    QSet<QString> quotedNames;         // output names written as quoted identifiers (kept exactly)
    bool hideSqlInErrors = false;      // the text carries a secret (SET ROLE)
    bool advancesSequence = false;     // a NEXTVAL: running it writes the sequence
    QList<BlockStep> steps;            // Block
    QString sequence;                  // CreateSequence / DropSequence
    qint64 seqStart = 1, seqIncrement = 1;
};

// Translates one Oracle statement (or anonymous block) for the connection;
// DbError names an unsupported construct.
Translation translate(Connection& c, const QString& oracleSql);
// Inferred types of the output columns of a SELECT (used for views).
QHash<QString, SqlType> selectHints(Connection& c, const QString& selectSql);
// The parameter names of a text (":name", ":1"), in order of first appearance.
QStringList scanParams(const QString& oracleSql);

// Name mangling of schema objects in the one database file.
bool isSchemaName(const QString& upperName);
QString mangleObject(const QString& schema, const QString& name);      // TORVA_FIN, REMESSA -> TORVA_FIN__REMESSA
QString hostFunctionSqlName(const QString& oracleName);                  // TORVA.PKG.F -> TORVA__PKG__F
// The engine's message with the schema objects under their Oracle names again
// ("no such table: TORVA_FIN__REMESSA" -> "no such table: TORVA_FIN.REMESSA").
QString engineMessage(sqlite3* db);
// The error of the engine call that just failed on db: its EngineFailure
// (throwIfEngineFailure on the extended result code), else DbError with the
// engine's message (engineMessage).
[[noreturn]] void throwEngineMessage(sqlite3* db);

// Registers the Oracle functions on an open handle.
void registerOracleFunctions(Connection& c, sqlite3* db);
// Whether a bare function name is one of Oracle's that the translation supports
// (those registered here and the aggregates and window functions both engines share).
bool isOracleFunction(const QString& upperName);
// Whether a name is a column type that takes a size in parentheses (DDL, CAST).
bool isTypeName(const QString& upperName);

} // namespace kel::db::detail

// Connection internals used by Query and the translator.
namespace kel::db {

struct Connection::Impl {
    Connection* self = nullptr;
    sqlite3* db = nullptr;
    qint64 opening = 0;   // which open of the process the handle is (contentMark)
    QHash<QString, QString> params;   // upper-case name -> value
    QHash<QString, QVariant> session;
    // SYSDATE from the machine's clock: the UTC second last worked out and
    // its wall-clock time in the database's zone, whole seconds.
    qint64 sysdateSegundo = 0;
    QDateTime sysdateValor;
    // The zone the database keeps its clock in (read at the open); invalid:
    // the machine's own (no database open, or one that cannot record it).
    QTimeZone zonaDoBanco;
    struct Fn {
        QString name;
        int nArgs;
        HostFunction fn;
        bool pure = false;
        NativeHostFunction native;
        NativeNumberFunction nativeNumber;
    };
    QHash<QString, std::shared_ptr<Fn>> functions;   // upper-case Oracle name
    QHash<QString, HostProcedure> procedures;        // upper-case Oracle name
    QHash<QString, qint64> currVals;                 // upper-case sequence name -> last NEXTVAL of the session
    QHash<QString, qint64> seqAdvancedInTx;          // values to restore after a rollback or a failed statement
    // Sequences handed out in blocks (setSequenceCache): the block size by
    // upper-case name, and the values of the block reserved last that this
    // connection has not handed out yet.
    QHash<QString, int> seqCacheSize;
    struct SeqBlock { qint64 next = 0; qint64 increment = 1; int left = 0; };
    QHash<QString, SeqBlock> seqBlocks;
    QSet<void*> queries;                             // live prepared queries (finalised on close)
    std::function<void()> closingHook;
    // Column declared types, for the translator's date inference.
    int schemaVersionSeen = -1;
    QHash<QString, QHash<QString, QString>> tableColumns;  // upper table -> upper column -> upper decl type
    QHash<QString, QString> anyColumnType;                 // upper column -> DATE when some table declares it so
    QHash<QString, QStringList> tableColumnOrder;          // upper table -> its columns in order (INSERT without a list)
    // Prepared queries of ExecSQL/ExecSQLScalar, reused by SQL text: host
    // functions run the same few statements once per row of a large query.
    struct CachedQuery { std::unique_ptr<Query> query; bool busy = false; };
    QHash<QString, std::shared_ptr<CachedQuery>> statementCache;
    sqlite3_stmt* seqNext = nullptr;
    sqlite3_stmt* seqRestore = nullptr;
    int busyTimeout = Connection::kDefaultBusyTimeout;
    // Set when a host function called by a statement met a failure of the
    // database itself (another's lock, a full disk, a damaged file): the
    // statement fails with the function's text, and then throws that failure.
    std::exception_ptr engineFailureMet;
    // Throws the failure a host function met, or the engine failure of rc (the
    // failed statement's extended result code); returns for any other code.
    void throwIfEngineFailure(int rc) const;

    void check(int rc, const QString& what) const;
    void registerHostFunction(const Fn& f);
    void refreshColumnTypes();
    bool sequenceExists(const QString& upperName);
    bool tableExists(const QString& sqliteName);
    // Whether `sql` (one parameter, the name) finds a row; a failure of the
    // database itself throws it.
    bool existe(const char* sql, const QString& nome);
    qint64 nextVal(const QString& upperName);
    // After a rollback (or a rollback to a savepoint): writes back the values the
    // sequences handed out since the transaction began, as a sequence never goes back.
    void restoreSequences();
    void finalizeSequenceStatements();
};

} // namespace kel::db
