// TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(title): the title's value less
// what already settled it (the gross amounts of its title and invoice
// receipts, and the abatements the return processing linked to its receipts:
// a liquidation whose discount became an abatement instruction), rounded to
// cents and never below zero; null for a null or unknown title.
//
// The return workbench asks it once per line in several queries, and the
// title's settlement (baixa_titulo.cpp) once per receipt, so a large return
// calls it hundreds of thousands of times. Its statement is prepared once per
// session on the engine's handle, in the engine's own dialect: the title's
// value, the two sums of receipts (the data layer's exact SUM, registered on
// the handle) and the linked abatement are read as they stand and subtracted
// here with the layer's decimal arithmetic, as its NVL and chained
// subtraction would. That spares, per call, the statement cache lookup, the
// binding of values, the layer's cursor and four of its SQL functions; the
// value and the gross amounts come from indexes alone (the title's below, the
// receipts' among the remittance indexes), and the abatements are looked for
// only in a database that links any. A value the layer would read another way
// (a text in the column, an abatement that is no number, more than one
// abatement) or an error goes through the layer's statement instead, so that
// the answer is always the layer's.
//
// In SQL the function reads the engine's values itself: the title's key as an
// integer goes straight to the statement, with no Qt value made either way;
// any other argument is read as the layer hands it to a host function. Its
// form on Qt values gives the same answers.
#include "hostdb/HostInternal.h"
#include "hostdb/Registry.h"
#include "platform/db/DbInternal.h"
#include <sqlite3.h>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace hostdb {
namespace {

using kel::db::Connection;
using kel::db::DbError;
using namespace detail;

// The open value as the host's package computes it, through the data layer.
// An abatement counts while the receipt it is linked to is one of the title's
// (a link names a title receipt by its key in ID_RECEBIMENTO_TITULO, an
// invoice receipt by its key in SEQUENCIAL_RECEBIMENTO_FATURA: a key both
// tables hold counts only for the receipt of the column that names it); its
// value is the instruction's complement.
const char* const kValorAbertoLayerSql =
    "SELECT NVL(T.VALOR, 0)"
    " - NVL((SELECT SUM(R.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0)"
    " - NVL((SELECT SUM(F.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_FATURA F WHERE F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0)"
    " - NVL((SELECT SUM(TO_NUMBER(I.COMPLEMENTO)) FROM TORVA_FIN.RELAC_ABATIMENTO_COBRANCA A"
    " JOIN TORVA_FIN.INSTRUCAO_TITULO I ON I.SEQUENCIAL_INSTRUCAO_RECEBER = A.SEQUENCIAL_INSTRUCAO_RECEBER"
    " WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
    " AND (EXISTS (SELECT 1 FROM TORVA_FIN.RECEBIMENTO_TITULO R WHERE R.ID_RECEBIMENTO_TITULO = A.ID_RECEBIMENTO_TITULO"
    " AND R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)"
    " OR EXISTS (SELECT 1 FROM TORVA_FIN.RECEBIMENTO_FATURA F WHERE F.SEQUENCIAL_RECEBIMENTO_FATURA = A.SEQUENCIAL_RECEBIMENTO_FATURA"
    " AND F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER))), 0)"
    " FROM TORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :1";

// The title's key with its value, so that the open value finds the value in
// the index alone instead of looking the row up as well. The engine's planner
// takes the key's own unique index for an equality on the key, so the
// statement names this one.
const char* const kIndex = "IX_TITULO_RECEBER_VALOR";

// After the TORVA_FIN tables (orders 20 to 22). The links of abatements are
// found from their instruction (the title's instructions come from the
// remittance's index of instructions by title).
// A database made before the indexes were added gets them when it is
// brought up to date (the settlement's rule, order 93, reads through them).
void criaIndices(Connection& c)
{
    using kel::db::detail::mangleObject;
    const QString fin = QStringLiteral("TORVA_FIN");
    const QString indices[] = {
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (SEQUENCIAL_TITULO_RECEBER, VALOR)")
            .arg(mangleObject(fin, QLatin1String(kIndex)), mangleObject(fin, QStringLiteral("TITULO_RECEBER"))),
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (SEQUENCIAL_INSTRUCAO_RECEBER, ID_RECEBIMENTO_TITULO)")
            .arg(mangleObject(fin, QStringLiteral("IX_RELAC_ABATIMENTO_INSTRUCAO")),
                 mangleObject(fin, QStringLiteral("RELAC_ABATIMENTO_COBRANCA"))),
    };
    for (const QString& sql : indices) {
        const QByteArray texto = sql.toUtf8();
        const int rc = sqlite3_exec(c.handle(), texto.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            kel::db::throwEngineError(c.handle(), rc, QStringLiteral("Índice do valor em aberto"));
    }
}

SchemaRegistration indices(92, "TORVA_FIN open value index", criaIndices);
SchemaRevision indicesAntes(1, 92, "TORVA_FIN open value index", criaIndices);

// The same amounts in the engine's dialect, before NVL and the subtraction;
// with `indexed`, through the index above. The fourth column is the linked
// abatements' complement: null for none (or a null complement, which the
// layer's sum counts as none), the complement of the only one, or a blob when
// there are more (the layer sums them). A database that links no abatement
// at all is told by one look at the links, before any of the title's
// instructions is read.
QByteArray engineSql(bool indexed)
{
    using kel::db::detail::mangleObject;
    const QString fin = QStringLiteral("TORVA_FIN");
    return QStringLiteral(
               "SELECT T.VALOR,"
               " (SELECT SUM(R.VALOR_BRUTO) FROM %2 R WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER),"
               " (SELECT SUM(F.VALOR_BRUTO) FROM %3 F WHERE F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER),"
               " CASE WHEN EXISTS (SELECT 1 FROM %5) THEN"
               " (SELECT CASE WHEN COUNT(*) > 1 THEN X'00' ELSE MAX(I.COMPLEMENTO) END FROM %5 A"
               " JOIN %6 I ON I.SEQUENCIAL_INSTRUCAO_RECEBER = A.SEQUENCIAL_INSTRUCAO_RECEBER"
               " WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
               " AND (EXISTS (SELECT 1 FROM %2 R WHERE R.ID_RECEBIMENTO_TITULO = A.ID_RECEBIMENTO_TITULO"
               " AND R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)"
               " OR EXISTS (SELECT 1 FROM %3 F WHERE F.SEQUENCIAL_RECEBIMENTO_FATURA = A.SEQUENCIAL_RECEBIMENTO_FATURA"
               " AND F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER))) END"
               " FROM %1 T%4 WHERE T.SEQUENCIAL_TITULO_RECEBER = ?1")
        .arg(mangleObject(fin, QStringLiteral("TITULO_RECEBER")), mangleObject(fin, QStringLiteral("RECEBIMENTO_TITULO")),
             mangleObject(fin, QStringLiteral("RECEBIMENTO_FATURA")),
             indexed ? QStringLiteral(" INDEXED BY ") + mangleObject(fin, QLatin1String(kIndex)) : QString(),
             mangleObject(fin, QStringLiteral("RELAC_ABATIMENTO_COBRANCA")),
             mangleObject(fin, QStringLiteral("INSTRUCAO_TITULO")))
        .toUtf8();
}

// The statement on the handle: through the index when the database has it (a
// file made before it was added has not).
sqlite3_stmt* prepare(sqlite3* db)
{
    for (const bool indexed : {true, false}) {
        const QByteArray sql = engineSql(indexed);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK)
            return st;
        sqlite3_finalize(st);
    }
    return nullptr;
}

// The session's prepared statement. It belongs to the handle it was prepared
// on and is finalized when the connection closes (before the handle is); a
// handle of a later open prepares it again. The engine prepares it anew by
// itself after a change of the schema.
struct SessionStatement {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    bool busy = false;

    void finalize()
    {
        sqlite3_finalize(st);
        st = nullptr;
        db = nullptr;
    }
    ~SessionStatement() { finalize(); }
};

// The connection's closing step that finalizes the statement, then runs the
// step that was there before.
struct FinalizeOnClose {
    std::shared_ptr<SessionStatement> statement;
    std::function<void()> previous;
    void operator()() const
    {
        statement->finalize();
        if (previous)
            previous();
    }
};

// The connection's statement slot: the one its closing step already holds
// (a connection opened again keeps it), or a new one added to that step.
std::shared_ptr<SessionStatement> statementOf(Connection& c)
{
    std::function<void()>& hook = c.impl().closingHook;
    if (const auto* installed = hook.target<FinalizeOnClose>())
        return installed->statement;
    auto statement = std::make_shared<SessionStatement>();
    std::function<void()> previous = std::move(hook);
    hook = FinalizeOnClose{statement, std::move(previous)};
    return statement;
}

// An operand of the layer's arithmetic: a null is NVL's 0; an integer stays
// one; a number the engine keeps as REAL is a decimal.
struct Amount {
    qint64 i = 0;
    double v = 0;
    bool integer = true;
};

// False for a value the layer reads as text (or a blob): the caller lets the
// layer answer.
bool readAmount(sqlite3_stmt* st, int col, Amount& a)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        a = Amount{};
        return true;
    case SQLITE_INTEGER:
        a.i = sqlite3_column_int64(st, col);
        a.v = double(a.i);
        a.integer = true;
        return true;
    case SQLITE_FLOAT:
        a.v = sqlite3_column_double(st, col);
        a.integer = false;
        return true;
    default:
        return false;
    }
}

// The linked abatement as the layer's TO_NUMBER reads the complement and its
// SUM adds it up: a number as it stands, a text read with the session's
// decimal ","; false for anything the layer must answer itself (more than
// one abatement, a text that is no number: its error).
bool readAbatement(sqlite3_stmt* st, int col, Amount& a)
{
    if (sqlite3_column_type(st, col) != SQLITE_TEXT)
        return readAmount(st, col, a);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                           sqlite3_column_bytes(st, col));
    double v = 0;
    try {
        v = kel::db::detail::parseNumberMask(text, QString());
    } catch (const DbError&) {
        return false;
    }
    if (!std::isfinite(v))
        return false;
    a.v = v;
    a.integer = v == std::trunc(v) && std::fabs(v) < 9e15;
    a.i = a.integer ? qint64(v) : 0;
    return true;
}

// a - b as the layer's chained arithmetic subtracts: integers exactly while
// they fit, else the decimal difference (no binary residue), which is an
// integer again when it has no fraction.
void subtract(Amount& a, const Amount& b)
{
    if (a.integer && b.integer) {
        qint64 r = 0;
        if (!__builtin_sub_overflow(a.i, b.i, &r)) {
            a.i = r;
            a.v = double(r);
            return;
        }
    }
    a.v = kel::db::detail::exactSub(a.v, b.v);
    a.integer = a.v == std::trunc(a.v) && std::fabs(a.v) < 9e15;
    if (a.integer)
        a.i = qint64(a.v);
}

// The open value, to the cent, never below zero.
double roundedOpen(double value)
{
    const double open = std::round(value * 100.0) / 100.0;
    return open > 0 ? open : 0.0;
}

// None for an unknown title.
using Open = std::optional<double>;

Open valorAbertoByLayer(Connection& c, qint64 title)
{
    const QVariant value = scalar(c, QString::fromLatin1(kValorAbertoLayerSql), {title});
    if (value.isNull())
        return {};
    return roundedOpen(toNum(value));
}

// Resets the statement however the call ends.
class StatementUse {
public:
    explicit StatementUse(SessionStatement& s) : m_s(s) { m_s.busy = true; }
    ~StatementUse()
    {
        sqlite3_reset(m_s.st);
        m_s.busy = false;
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    SessionStatement& m_s;
};

Open valorAberto(Connection& c, qint64 title, SessionStatement& s)
{
    sqlite3* db = c.handle();
    if (!db || s.busy)
        return valorAbertoByLayer(c, title);
    if (s.db != db || !s.st) {
        s.finalize();
        s.st = prepare(db);
        if (!s.st)
            return valorAbertoByLayer(c, title);   // (no tables yet: the layer's own error)
        s.db = db;
    }
    Amount value, settled, invoiced, abated;
    bool found = false;
    bool asNumbers = true;
    {
        StatementUse use(s);
        sqlite3_bind_int64(s.st, 1, title);
        const int rc = sqlite3_step(s.st);
        if (rc == SQLITE_DONE)
            return {};
        if (rc != SQLITE_ROW) {
            // The layer runs it again and reports the error its way; the next
            // call prepares the statement anew (the index may have gone).
            asNumbers = false;
        } else {
            found = true;
            asNumbers = readAmount(s.st, 0, value) && readAmount(s.st, 1, settled) && readAmount(s.st, 2, invoiced)
                        && readAbatement(s.st, 3, abated);
        }
    }
    if (!found) {
        s.finalize();
        return valorAbertoByLayer(c, title);
    }
    if (!asNumbers)
        return valorAbertoByLayer(c, title);
    subtract(value, settled);
    subtract(value, invoiced);
    subtract(value, abated);
    // (beyond the host's numbers the layer's arithmetic fails: its error)
    if (!std::isfinite(value.v) || std::fabs(value.v) >= 1e126)
        return valorAbertoByLayer(c, title);
    return roundedOpen(value.v);
}

// The function as a host function gets its argument (null for a null or
// empty one).
Open valorAberto(Connection& c, const QVariant& arg, SessionStatement& s)
{
    if (isNull(arg))
        return {};
    return valorAberto(c, toInt(arg), s);
}

const char* const kName = "TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO";

PackageRegistration tituloReceber("TORVA_FIN titulo receber", [](Connection& c) {
    const std::shared_ptr<SessionStatement> statement = statementOf(c);
    c.registerNativeNumberFunction(
        QString::fromLatin1(kName), 1,
        [statement](Connection& conn, int, sqlite3_value** argv) {
            // (a value with a subtype, a date, is read as the layer reads it)
            sqlite3_value* arg = argv[0];
            return sqlite3_value_type(arg) == SQLITE_INTEGER && sqlite3_value_subtype(arg) == 0
                       ? valorAberto(conn, qint64(sqlite3_value_int64(arg)), *statement)
                       : valorAberto(conn, kel::db::hostArgument(arg), *statement);
        },
        [statement](Connection& conn, const QVariantList& args) -> QVariant {
            const Open open = valorAberto(conn, args.value(0), *statement);
            return open ? QVariant(*open) : QVariant();
        });
});

} // namespace
} // namespace hostdb
