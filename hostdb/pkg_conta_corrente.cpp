// TORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO(account, title, bank
// portfolio): a table function giving, in one row, the account's return
// settings for the title: SEQUENCIAL_CONTA_LIQUIDACAO, CODIGO_TIPO_BAIXA,
// CODIGO_HISTORICO_BANCARIO and CODIGO_CARTEIRA (the portfolio of the title's
// collection species). No row for an unknown account.
//
// SQLite serves it as an eponymous virtual table under the name the connection
// layer gives host functions (TORVA_FIN__PKG_CONTA_CORRENTE__PPL_CONTA_CORRENTE_RETORNO),
// with the three arguments as hidden columns, so that
//   SELECT ... FROM TORVA_FIN__PKG_CONTA_CORRENTE__PPL_CONTA_CORRENTE_RETORNO(:1, :2, :3)
// gives the row.
#include "hostdb/HostInternal.h"
#include "platform/db/DbInternal.h"
#include "platform/db/Query.h"
#include "hostdb/Registry.h"
#include <sqlite3.h>
#include <cstring>

namespace hostdb {
namespace {

using kel::db::Connection;
using kel::db::DbError;
using namespace detail;

const char* const kOracleName = "TORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO";
const char* const kSqlName = "TORVA_FIN__PKG_CONTA_CORRENTE__PPL_CONTA_CORRENTE_RETORNO";
enum { kResultColumns = 4, kArgColumns = 3 };

QVariantList settingsRow(Connection& c, const QVariant& account, const QVariant& title, const QVariant& portfolio)
{
    if (isNull(account))
        return {};
    const qint64 conta = toInt(account);
    if (scalar(c, QStringLiteral("SELECT 1 FROM TORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :1"), {conta}).isNull())
        return {};
    QVariantList row{QVariant(), QVariant(), QVariant(), QVariant()};
    // The portfolio's own row first, then the account's default (null portfolio).
    const QVariantList settings = c.ExecSQLFirstRow(QStringLiteral(
        "SELECT SEQUENCIAL_CONTA_LIQUIDACAO, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO_BANCARIO FROM TORVA_FIN.CONTA_CORRENTE_RETORNO "
        "WHERE SEQUENCIAL_CONTA_CORRENTE = :1 AND (CARTEIRA_BANCO = :2 OR CARTEIRA_BANCO IS NULL) "
        "ORDER BY CASE WHEN CARTEIRA_BANCO IS NULL THEN 1 ELSE 0 END"),
        {conta, isNull(portfolio) ? QVariant() : QVariant(toInt(portfolio))});
    for (int i = 0; i < settings.size() && i < 3; ++i)
        row[i] = settings[i];
    if (!isNull(title))
        row[3] = scalar(c, QStringLiteral(
            "SELECT EC.CODIGO_CARTEIRA FROM TORVA_FIN.TITULO_RECEBER T "
            "JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA "
            "WHERE T.SEQUENCIAL_TITULO_RECEBER = :1"), {toInt(title)});
    return row;
}

QVariant fromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return qint64(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    default: return QVariant();
    }
}

void toSqlite(sqlite3_context* ctx, const QVariant& v)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    default: {
        const QByteArray s = v.toString().toUtf8();
        sqlite3_result_text(ctx, s.constData(), s.size(), SQLITE_TRANSIENT);
    }
    }
}

struct Table {
    sqlite3_vtab base;
    Connection* conn;
};

struct Cursor {
    sqlite3_vtab_cursor base;
    QVariantList row;
    bool eof = true;
};

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    const int rc = sqlite3_declare_vtab(db,
        "CREATE TABLE x(SEQUENCIAL_CONTA_LIQUIDACAO, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO_BANCARIO, CODIGO_CARTEIRA, "
        "CONTA HIDDEN, TITULO HIDDEN, CARTEIRA HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    auto* t = new Table{};
    t->conn = static_cast<Connection*>(aux);
    *out = &t->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vt)
{
    delete reinterpret_cast<Table*>(vt);
    return SQLITE_OK;
}

// The arguments arrive as equality constraints on the hidden columns; idxNum
// records which of them are given, in column order.
int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int mask = 0;
    int next = 1;
    for (int col = kResultColumns; col < kResultColumns + kArgColumns; ++col)
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& k = info->aConstraint[i];
            if (k.iColumn == col && k.op == SQLITE_INDEX_CONSTRAINT_EQ) {
                if (!k.usable)
                    return SQLITE_CONSTRAINT;
                info->aConstraintUsage[i].argvIndex = next++;
                info->aConstraintUsage[i].omit = 1;
                mask |= 1 << (col - kResultColumns);
                break;
            }
        }
    info->idxNum = mask;
    info->estimatedCost = 1;
    info->estimatedRows = 1;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* cur = new Cursor{};
    *out = &cur->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* c)
{
    delete reinterpret_cast<Cursor*>(c);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* c, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cur = reinterpret_cast<Cursor*>(c);
    auto* table = reinterpret_cast<Table*>(c->pVtab);
    QVariant args[kArgColumns];
    int given = 0;
    for (int i = 0; i < kArgColumns; ++i)
        if ((idxNum & (1 << i)) && given < argc)
            args[i] = fromSqlite(argv[given++]);
    try {
        cur->row = settingsRow(*table->conn, args[0], args[1], args[2]);
    } catch (const DbError& e) {
        // A failure of the database itself stays what it is for the statement.
        if (dynamic_cast<const kel::db::EngineFailure*>(&e))
            table->conn->impl().engineFailureMet = std::current_exception();
        sqlite3_free(c->pVtab->zErrMsg);
        c->pVtab->zErrMsg = sqlite3_mprintf("%s", e.message().toUtf8().constData());
        return SQLITE_ERROR;
    }
    cur->eof = cur->row.isEmpty();
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* c)
{
    reinterpret_cast<Cursor*>(c)->eof = true;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* c) { return reinterpret_cast<Cursor*>(c)->eof ? 1 : 0; }

int xColumn(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int col)
{
    auto* cur = reinterpret_cast<Cursor*>(c);
    toSqlite(ctx, col < kResultColumns ? cur->row.value(col) : QVariant());
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor*, sqlite_int64* rowid)
{
    *rowid = 1;
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m;
    std::memset(&m, 0, sizeof m);
    m.iVersion = 0;
    m.xCreate = nullptr;  // eponymous only
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    return m;
}

PackageRegistration contaCorrente("TORVA_FIN.PKG_CONTA_CORRENTE", [](Connection& c) {
    static const sqlite3_module module = makeModule();
    if (sqlite3_create_module_v2(c.handle(), kSqlName, &module, &c, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("Erro interno do servidor: %1").arg(QString::fromUtf8(sqlite3_errmsg(c.handle()))));
    // Known to the connection by its Oracle name, so that SQL may name it; as a
    // plain function it only answers inside TABLE(...).
    c.registerFunction(QString::fromLatin1(kOracleName), kArgColumns, [](Connection&, const QVariantList&) -> QVariant {
        throw DbError(QStringLiteral("PPL_CONTA_CORRENTE_RETORNO é uma função de tabela: use-a em FROM TABLE(...)"));
    });
});

} // namespace
} // namespace hostdb
