#include "platform/db/Connection.h"
#include <QTimeZone>
#include <atomic>
#include "platform/db/DbInternal.h"
#include "platform/db/Query.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <fcntl.h>
#include <unistd.h>

namespace kel::db {

namespace {
std::function<void(Connection&)>& serverInstaller()
{
    static std::function<void(Connection&)> installer;
    return installer;
}

// Sequences live in this table of the database file.
const char* const kSequenceTable = "SYS$SEQUENCES";
} // namespace

void throwIfEngineFailure(sqlite3* db, int rc, const QString& file)
{
    const auto arquivo = [db, &file] {
        const char* nome = db ? sqlite3_db_filename(db, "main") : nullptr;
        return nome && *nome ? QString::fromUtf8(nome) : file;
    };
    // Extended codes of a disk error that tell another cause.
    if (rc == SQLITE_IOERR_NOMEM)
        throw OutOfMemoryError(arquivo());
    if (rc == SQLITE_IOERR_CORRUPTFS)
        throw DamagedDatabaseError(arquivo());
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw LockError();
    case SQLITE_READONLY:
        throw ReadOnlyDatabaseError(arquivo());
    case SQLITE_FULL:
        throw DiskFullError(arquivo());
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw DamagedDatabaseError(arquivo());
    case SQLITE_IOERR:
        throw DiskIoError(arquivo());
    case SQLITE_CANTOPEN:
        throw CannotOpenDatabaseError(arquivo());
    case SQLITE_NOMEM:
        throw OutOfMemoryError(arquivo());
    default:
        return;
    }
}

void throwEngineError(sqlite3* db, int rc, const QString& what)
{
    throwIfEngineFailure(db, rc);
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw DbError(QStringLiteral("%1: %2").arg(what, engine));
}

void Connection::Impl::throwIfEngineFailure(int rc) const
{
    if (engineFailureMet)
        std::rethrow_exception(engineFailureMet);
    kel::db::throwIfEngineFailure(db, rc);
}

void Connection::Impl::check(int rc, const QString& what) const
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throwEngineError(db, rc, what);
}

void Connection::Impl::refreshColumnTypes()
{
    if (!db)
        return;
    sqlite3_stmt* st = nullptr;
    // A read of the types that fails is the translated statement's failure:
    // the database's own (a read the disk failed, memory run out) as such,
    // any other as the layer's error naming what could not be read. A table
    // whose columns could not be read is never taken for one without
    // columns (its numbers would be bound as texts); the types stay unknown,
    // to be read whole at the next statement, never kept half read.
    const auto falhou = [this, &st](const QString& oQue) {
        const int codigo = sqlite3_extended_errcode(db);
        const QString motivo = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        st = nullptr;
        schemaVersionSeen = -1;
        kel::db::throwIfEngineFailure(db, codigo);
        throw DbError(QStringLiteral("Não foi possível ler %1: %2").arg(oQue, motivo));
    };
    const auto nomeDaTabela = [](const QString& tabela) {
        const qsizetype marca = tabela.indexOf(QLatin1String("__"));
        return marca > 0 && detail::isSchemaName(tabela.left(marca).toUpper())
                   ? tabela.left(marca) + QLatin1Char('.') + tabela.mid(marca + 2)
                   : tabela;
    };
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    else
        falhou(QStringLiteral("a versão do esquema do banco de dados"));
    sqlite3_finalize(st);
    if (version == schemaVersionSeen)
        return;
    schemaVersionSeen = version;
    auto semTipos = qScopeGuard([this] { schemaVersionSeen = -1; });
    tableColumns.clear();
    anyColumnType.clear();
    tableColumnOrder.clear();
    QStringList tables;
    QHash<QString, QString> views;   // name -> its SELECT
    int rc = sqlite3_prepare_v2(db, "SELECT name, type, sql FROM sqlite_master WHERE type IN ('table','view') ORDER BY type", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            tables << name;
            if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "view") == 0) {
                const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
                static const QRegularExpression as(QStringLiteral("\\bAS\\s+(SELECT|WITH)\\b"), QRegularExpression::CaseInsensitiveOption);
                const auto m = as.match(sql);
                if (m.hasMatch())
                    views.insert(name.toUpper(), sql.mid(m.capturedStart(1)));
            }
        }
    if (rc != SQLITE_DONE)
        falhou(QStringLiteral("as tabelas do banco de dados"));
    sqlite3_finalize(st);
    for (const QString& table : tables) {
        const QString colunas = QStringLiteral("as colunas da tabela %1").arg(nomeDaTabela(table));
        const QByteArray sql = "SELECT name, type FROM pragma_table_info(?1)";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            falhou(colunas);
        const QByteArray tn = table.toUtf8();
        sqlite3_bind_text(st, 1, tn.constData(), int(tn.size()), SQLITE_TRANSIENT);
        auto& cols = tableColumns[table.toUpper()];
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
            const QString ty = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
            cols.insert(col, ty);
            tableColumnOrder[table.toUpper()].append(col);
            if (ty.startsWith(u"DATE") || !anyColumnType.contains(col))
                anyColumnType.insert(col, ty);
        }
        if (rc != SQLITE_DONE)
            falhou(colunas);
        sqlite3_finalize(st);
        // A view's expression columns have no declared type: infer it from the view's text
        // (tables come first, so the columns the view reads are known).
        auto vit = views.constFind(table.toUpper());
        if (vit != views.constEnd()) {
            QHash<QString, detail::SqlType> hints;
            try {
                hints = detail::selectHints(*self, *vit);
            } catch (const EngineFailure&) {
                throw;
            } catch (const DbError&) {
            }
            for (auto h = hints.cbegin(); h != hints.cend(); ++h) {
                auto cit = cols.find(h.key());
                if (cit == cols.end() || !cit->isEmpty())
                    continue;
                *cit = h.value() == detail::SqlType::Date ? QStringLiteral("DATE") : h.value() == detail::SqlType::Number ? QStringLiteral("NUMBER") : QStringLiteral("VARCHAR2");
                if (h.value() == detail::SqlType::Date)
                    anyColumnType.insert(h.key(), *cit);
            }
        }
    }
    semTipos.dismiss();
}

bool Connection::Impl::tableExists(const QString& sqliteName)
{
    if (!db)
        return false;
    return existe("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND upper(name) = upper(?1)", sqliteName);
}

bool Connection::Impl::existe(const char* sql, const QString& nome)
{
    // Whether the query finds a row for the name. A failure of the database
    // itself (a read the disk failed) is that failure, never "not there".
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray n = nome.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    const int codigo = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(st);
    kel::db::throwIfEngineFailure(db, codigo);
    return rc == SQLITE_ROW;
}

bool Connection::Impl::sequenceExists(const QString& upperName)
{
    if (!db || !tableExists(QString::fromLatin1(kSequenceTable)))
        return false;
    return existe("SELECT 1 FROM \"SYS$SEQUENCES\" WHERE NAME = ?1", upperName.toUpper());
}

qint64 Connection::Impl::nextVal(const QString& nameIn)
{
    // A value of the block this connection reserved last (the name as given
    // first: callers mostly write it as it is kept).
    auto block = seqBlocks.find(nameIn);
    const QString name = block != seqBlocks.end() ? block.key() : nameIn.trimmed().toUpper();
    if (block == seqBlocks.end())
        block = seqBlocks.find(name);
    if (block != seqBlocks.end() && block->left > 0) {
        const qint64 v = block->next;
        block->next += block->increment;
        --block->left;
        currVals.insert(name, v);
        return v;
    }
    auto missing = [&]() { return DbError(QStringLiteral("ORA-02289: a sequência não existe: %1").arg(name)); };
    if (!db)
        throw DbError(QStringLiteral("Conexão fechada"));
    if (!seqNext) {
        if (!tableExists(QString::fromLatin1(kSequenceTable)))
            throw missing();
        check(sqlite3_prepare_v2(db, "UPDATE \"SYS$SEQUENCES\" SET LAST_VALUE = LAST_VALUE + INCREMENT_BY * ?2 WHERE NAME = ?1 "
                                     "RETURNING LAST_VALUE, INCREMENT_BY", -1, &seqNext, nullptr),
              QStringLiteral("Sequência %1").arg(name));
    }
    const int cache = std::max(1, seqCacheSize.value(name, 1));
    const QByteArray n = name.toUtf8();
    sqlite3_reset(seqNext);
    sqlite3_bind_text(seqNext, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(seqNext, 2, cache);
    int rc = sqlite3_step(seqNext);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(seqNext);
        if (rc == SQLITE_DONE)
            throw missing();
        check(rc, QStringLiteral("Sequência %1").arg(name));
    }
    const qint64 last = sqlite3_column_int64(seqNext, 0);
    const qint64 increment = sqlite3_column_int64(seqNext, 1);
    while (sqlite3_step(seqNext) == SQLITE_ROW) {
    }
    sqlite3_reset(seqNext);
    // The block is the values up to the one written; the first is handed out now.
    const qint64 v = last - increment * (cache - 1);
    if (cache > 1)
        seqBlocks.insert(name, SeqBlock{v + increment, increment, cache - 1});
    currVals.insert(name, v);
    // Also outside a transaction: a statement that fails after taking the value
    // undoes the sequence's row with its own writes; the whole block is written
    // back, so none of its values is handed out again by anyone.
    seqAdvancedInTx.insert(name, last);
    return v;
}

void Connection::Impl::finalizeSequenceStatements()
{
    sqlite3_finalize(seqNext);
    seqNext = nullptr;
    sqlite3_finalize(seqRestore);
    seqRestore = nullptr;
}

// ---------------------------------------------------------------------------------

namespace {
// The machine's clock, the server's clock unless a test sets another.
QDateTime relogioDaMaquina()
{
    return QDateTime::currentDateTime();
}

// The machine's zone as the database records it: its name when the system
// gives one every machine reads alike, else its offset now.
QByteArray zonaDaMaquina()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!id.isEmpty() && QTimeZone(id).isValid() && id != "localtime")
        return id;
    return QTimeZone(QDateTime::currentDateTime().offsetFromUtc()).id();
}

// The zone of the database's clock. Every workstation reads the clock of one
// database in the zone recorded in it (by the first that opened it), so
// that SYSDATE written by one and compared by another is one clock, whatever
// zone each machine is set to. Invalid when it can be neither read nor recorded.
QByteArray leZona(sqlite3* db)
{
    QByteArray zona;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ZONA FROM \"SYS$RELOGIO\"", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        zona = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return zona;
}
} // namespace

Connection::Connection() : d(std::make_unique<Impl>())
{
    d->self = this;
    ServerClock = relogioDaMaquina;
}

Connection::~Connection()
{
    Close();
    d->statementCache.clear();
}

void Connection::setParam(const QString& name, const QString& value)
{
    d->params.insert(name.toUpper(), value);
}

QString Connection::param(const QString& name) const
{
    return d->params.value(name.toUpper());
}

void Connection::setServerInstaller(std::function<void(Connection&)> installer)
{
    serverInstaller() = std::move(installer);
}

void Connection::Open()
{
    if (d->db)
        return;
    if (Database.isEmpty())
        throw DbError(QStringLiteral("Banco de dados não informado"));
    // The engine keeps no memory statistics (nothing reads them; they cost a
    // lock on every allocation). Set once, before the engine starts.
    static const bool semEstatisticas = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    (void)semEstatisticas;
    sqlite3* db = nullptr;
    int rc;
    // A connection is used by one thread at a time (each thread that works
    // opens its own): the engine takes no lock of its own on every call.
    if (Database == u":memory:") {
        rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    } else {
        if (!QFileInfo(Database).isFile()) {
            throw DbError(QStringLiteral("Banco de dados não encontrado: %1").arg(Database));
        }
        rc = sqlite3_open_v2(QFileInfo(Database).absoluteFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    }
    // The file as the engine names it once it is open (links resolved).
    QString arquivo = Database;
    if (Database != u":memory:") {
        arquivo = QFileInfo(Database).canonicalFilePath();
        if (arquivo.isEmpty())
            arquivo = QFileInfo(Database).absoluteFilePath();
    }
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int codigo = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throwIfEngineFailure(nullptr, codigo, arquivo);
        throw DbError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(Database, msg));
    }
    // Another connection's lock is waited for from the very first read (the
    // login's included), not only once a statement has run.
    sqlite3_busy_timeout(db, d->busyTimeout);
    // The engine opens a file it may not write read-only without a word; every
    // write would then fail half-way through an operator's step. The journal
    // beside the file needs its folder writable too.
    if (Database != u":memory:") {
        const QByteArray pasta = QFile::encodeName(QFileInfo(Database).absolutePath());
        QString recusa;
        if (sqlite3_db_readonly(db, "main") == 1)
            recusa = QStringLiteral("o arquivo é somente leitura para este usuário");
        else if (::faccessat(AT_FDCWD, pasta.constData(), W_OK, AT_EACCESS) != 0)
            recusa = QStringLiteral("a pasta %1 não permite gravar a este usuário").arg(QFileInfo(Database).absolutePath());
        if (!recusa.isEmpty()) {
            sqlite3_close_v2(db);
            throw DbError(QStringLiteral("O banco de dados %1 não pode ser gravado: %2. "
                                         "Peça permissão de gravação ao administrador do sistema.")
                              .arg(Database, recusa));
        }
    }
    // A file that is no database, or whose schema is damaged, shows itself on
    // the first read.
    char* err = nullptr;
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        const int codigo = sqlite3_extended_errcode(db);
        sqlite3_free(err);
        sqlite3_close_v2(db);
        throwIfEngineFailure(nullptr, codigo, arquivo);
        throw DbError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(Database, msg));
    }
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // Temporary storage in files, as the engine has it by default: a
    // statement journal (kept by every write that fires a trigger inside a
    // transaction, such as each receipt of a return) then stays in one
    // buffer of 64 KiB before it would need a file, where with the storage
    // in memory it grows by pieces of 1 KiB, each allocated and freed again
    // by every such statement. Sorts and temporary tables stay in memory
    // until they outgrow the page cache.
    sqlite3_exec(db, "PRAGMA temp_store = FILE", nullptr, nullptr, nullptr);
    // A page cache of up to 32 MB (the engine's default is 2 MB): the lookups
    // of an import of many thousand lines among as many titles find their
    // pages in memory instead of reading them from the file again.
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    d->zonaDoBanco = QTimeZone(leZona(db));
    d->sysdateValor = QDateTime();
    d->db = db;
    static std::atomic<qint64> aberturas{0};
    d->opening = ++aberturas;
    d->session.clear();
    d->currVals.clear();
    d->seqAdvancedInTx.clear();
    d->seqBlocks.clear();
    d->schemaVersionSeen = -1;
    try {
        detail::registerOracleFunctions(*this, db);
        for (const auto& f : std::as_const(d->functions))
            d->registerHostFunction(*f);
        if (serverInstaller())
            serverInstaller()(*this);
        if (AfterConnect)
            AfterConnect(*this);
    } catch (...) {
        Close();
        throw;
    }
}

void Connection::Close()
{
    if (!d->db)
        return;
    if (d->closingHook)
        d->closingHook();
    // Prepared queries lose their statements; they prepare again on the next use.
    const auto queries = d->queries;
    for (void* q : queries)
        static_cast<Query*>(q)->Unprepare();
    // An open transaction ends as a rollback (sequences keep their values).
    if (InTransaction()) {
        try {
            Rollback();
        } catch (const DbError&) {
        }
    }
    d->finalizeSequenceStatements();
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    d->session.clear();
    d->currVals.clear();
    d->seqAdvancedInTx.clear();
    d->seqBlocks.clear();
}

bool Connection::Connected() const { return d->db != nullptr; }

sqlite3* Connection::handle() const { return d->db; }

bool Connection::TableExists(const QString& name)
{
    const QStringList parts = name.trimmed().split(u'.');
    if (parts.size() == 2 && detail::isSchemaName(parts[0].toUpper()))
        return d->tableExists(detail::mangleObject(parts[0], parts[1]));
    return d->tableExists(name.trimmed());
}

void Connection::setBusyTimeout(int milliseconds)
{
    d->busyTimeout = std::max(0, milliseconds);
    if (d->db)
        sqlite3_busy_timeout(d->db, d->busyTimeout);
}

int Connection::busyTimeout() const { return d->busyTimeout; }

static void requireOpen(const Connection& c)
{
    if (!c.Connected())
        throw DbError(QStringLiteral("Conexão com o banco de dados fechada"));
}

void Connection::StartTransaction()
{
    requireOpen(*this);
    if (InTransaction())
        throw DbError(QStringLiteral("Já existe uma transação ativa"));
    // The write lock is taken now, waiting for another's: a deferred transaction
    // that read first could not wait when it came to write (the engine refuses
    // at once an upgrade that might deadlock), and would fail half-way.
    d->check(sqlite3_exec(d->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), QStringLiteral("Início de transação"));
    d->seqAdvancedInTx.clear();
}

void Connection::Commit()
{
    requireOpen(*this);
    if (!InTransaction())
        return;
    d->check(sqlite3_exec(d->db, "COMMIT", nullptr, nullptr, nullptr), QStringLiteral("Commit"));
    d->seqAdvancedInTx.clear();
}

void Connection::Rollback()
{
    requireOpen(*this);
    if (!InTransaction())
        return;
    d->check(sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr), QStringLiteral("Rollback"));
    d->restoreSequences();
    d->seqAdvancedInTx.clear();
}

void Connection::Impl::restoreSequences()
{
    // A sequence never goes back, as in Oracle: the values handed out inside the
    // transaction are written again after the rollback.
    for (auto it = seqAdvancedInTx.cbegin(); it != seqAdvancedInTx.cend(); ++it) {
        if (!seqRestore)
            check(sqlite3_prepare_v2(db, "UPDATE \"SYS$SEQUENCES\" SET LAST_VALUE = ?2 WHERE NAME = ?1 AND "
                                         "((INCREMENT_BY > 0 AND LAST_VALUE < ?2) OR (INCREMENT_BY < 0 AND LAST_VALUE > ?2))",
                                  -1, &seqRestore, nullptr),
                  QStringLiteral("Sequência"));
        const QByteArray n = it.key().toUtf8();
        sqlite3_reset(seqRestore);
        sqlite3_bind_text(seqRestore, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(seqRestore, 2, it.value());
        sqlite3_step(seqRestore);
        sqlite3_reset(seqRestore);
    }
}

Connection::ContentMark Connection::contentMark()
{
    requireOpen(*this);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(d->db, "PRAGMA data_version", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    ContentMark m;
    if (rc == SQLITE_ROW)
        m.others = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        d->check(rc == SQLITE_DONE ? SQLITE_ERROR : rc, QStringLiteral("Versão dos dados"));
    m.own = sqlite3_total_changes64(d->db);
    m.opening = d->opening;
    return m;
}

bool Connection::InTransaction() const
{
    return d->db && !sqlite3_get_autocommit(d->db);
}

namespace {
void bindPositional(Query& q, const QVariantList& values)
{
    if (values.size() > q.ParamCount())
        throw DbError(QStringLiteral("Valores demais para os parâmetros do texto SQL (%1 para %2)").arg(values.size()).arg(q.ParamCount()));
    for (int i = 0; i < values.size(); ++i)
        q.Params(i).setValue(values[i]);
    // A reused statement must not run with the previous call's values.
    if (values.size() < q.ParamCount())
        throw DbError(QStringLiteral("Parâmetro '%1' sem valor").arg(q.Params(values.size()).Name()));
}
} // namespace

namespace {
// Takes a prepared query for the text from the connection's cache (a fresh one
// when the cached query is in use by an outer call of the same text).
class CachedStatement {
public:
    CachedStatement(Connection& c, const QString& sql)
    {
        auto& cache = c.impl().statementCache;
        auto it = cache.find(sql);
        if (it != cache.end() && !(*it)->busy) {
            m_entry = *it;
        } else if (it == cache.end()) {
            if (cache.size() >= 256)
                cache.clear();
            m_entry = std::make_shared<Connection::Impl::CachedQuery>();
            m_entry->query = std::make_unique<Query>(&c);
            m_entry->query->setSQL(sql);
            cache.insert(sql, m_entry);
        } else {
            m_own = std::make_unique<Query>(&c);
            m_own->setSQL(sql);
        }
        if (m_entry)
            m_entry->busy = true;
    }
    ~CachedStatement()
    {
        if (m_entry) {
            m_entry->query->Close();
            m_entry->busy = false;
        }
    }
    Query& query() { return m_entry ? *m_entry->query : *m_own; }

private:
    std::shared_ptr<Connection::Impl::CachedQuery> m_entry;
    std::unique_ptr<Query> m_own;
};
} // namespace

int Connection::ExecSQL(const QString& sql, const QVariantList& values)
{
    CachedStatement st(*this, sql);
    Query& q = st.query();
    bindPositional(q, values);
    q.ExecSQL();
    return q.RowsAffected();
}

QVariant Connection::ExecSQLScalar(const QString& sql, const QVariantList& values)
{
    CachedStatement st(*this, sql);
    Query& q = st.query();
    bindPositional(q, values);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0)
        return {};
    return q.Fields(0).Value();
}

QVariantList Connection::ExecSQLFirstRow(const QString& sql, const QVariantList& values)
{
    CachedStatement st(*this, sql);
    Query& q = st.query();
    bindPositional(q, values);
    q.Open();
    QVariantList row;
    if (q.IsEmpty())
        return row;
    for (int i = 0; i < q.FieldCount(); ++i)
        row.append(q.Fields(i).Value());
    return row;
}

namespace {
void addFunction(Connection::Impl& d, Connection::Impl::Fn fn)
{
    fn.name = fn.name.trimmed().toUpper();
    auto f = std::make_shared<Connection::Impl::Fn>(std::move(fn));
    d.functions.insert(f->name, f);
    d.registerHostFunction(*f);
}
} // namespace

void Connection::registerFunction(const QString& name, int nArgs, HostFunction fn)
{
    addFunction(*d, {name, nArgs, std::move(fn), false, {}, {}});
}

void Connection::registerPureFunction(const QString& name, int nArgs, HostFunction fn)
{
    addFunction(*d, {name, nArgs, std::move(fn), true, {}, {}});
}

void Connection::registerNativeFunction(const QString& name, int nArgs, NativeHostFunction fn)
{
    addFunction(*d, {name, nArgs, {}, false, std::move(fn), {}});
}

void Connection::registerNativeNumberFunction(const QString& name, int nArgs, NativeNumberFunction native, HostFunction asValues)
{
    addFunction(*d, {name, nArgs, std::move(asValues), false, {}, std::move(native)});
}

void Connection::registerProcedure(const QString& name, HostProcedure fn)
{
    d->procedures.insert(name.trimmed().toUpper(), std::move(fn));
}

bool Connection::hasFunction(const QString& name) const { return d->functions.contains(name.trimmed().toUpper()); }
bool Connection::hasProcedure(const QString& name) const { return d->procedures.contains(name.trimmed().toUpper()); }

void Connection::createSequence(const QString& nameIn, qint64 startWith, qint64 incrementBy)
{
    requireOpen(*this);
    const QString name = nameIn.trimmed().toUpper();
    if (name.isEmpty() || incrementBy == 0)
        throw DbError(QStringLiteral("Sequência inválida: '%1'").arg(nameIn));
    d->check(sqlite3_exec(d->db, "CREATE TABLE IF NOT EXISTS \"SYS$SEQUENCES\" (NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL)", nullptr, nullptr, nullptr),
             QStringLiteral("Tabela de sequências"));
    d->seqBlocks.remove(name);
    if (d->sequenceExists(name))
        throw DbError(QStringLiteral("ORA-00955: o nome já está sendo usado por um objeto existente: %1").arg(name));
    sqlite3_stmt* st = nullptr;
    d->check(sqlite3_prepare_v2(d->db, "INSERT INTO \"SYS$SEQUENCES\" (NAME, LAST_VALUE, INCREMENT_BY) VALUES (?1, ?2, ?3)", -1, &st, nullptr), QStringLiteral("Sequência %1").arg(name));
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, startWith - incrementBy);
    sqlite3_bind_int64(st, 3, incrementBy);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    d->check(rc, QStringLiteral("Sequência %1").arg(name));
}

qint64 Connection::nextVal(const QString& name)
{
    requireOpen(*this);
    return d->nextVal(name);
}

void Connection::setSequenceCache(const QString& name, int cache)
{
    const QString key = name.trimmed().toUpper();
    d->seqCacheSize.insert(key, std::max(1, cache));
    d->seqBlocks.remove(key);
}

qint64 Connection::currVal(const QString& nameIn)
{
    const QString name = nameIn.trimmed().toUpper();
    auto it = d->currVals.constFind(name);
    if (it == d->currVals.constEnd()) {
        if (!d->sequenceExists(name))
            throw DbError(QStringLiteral("ORA-02289: a sequência não existe: %1").arg(name));
        throw DbError(QStringLiteral("ORA-08002: a sequência %1.CURRVAL ainda não foi definida nesta sessão").arg(name));
    }
    return *it;
}

QVariant Connection::sessionValue(const QString& key) const { return d->session.value(key.toUpper()); }

void Connection::setSessionValue(const QString& key, const QVariant& value) { d->session.insert(key.toUpper(), value); }

void Connection::registraZonaDoRelogio()
{
    requireOpen(*this);
    // The first workstation to open the database records its zone; one that
    // recorded it first meanwhile holds.
    if (leZona(d->db).isEmpty()) {
        const QByteArray minha = zonaDaMaquina();
        const QString oQue = QStringLiteral("A zona do relógio do banco de dados");
        int rc = sqlite3_exec(d->db, "CREATE TABLE IF NOT EXISTS \"SYS$RELOGIO\" (ZONA TEXT NOT NULL)", nullptr, nullptr, nullptr);
        d->check(rc, oQue);
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(d->db, "INSERT INTO \"SYS$RELOGIO\" (ZONA) SELECT ?1 WHERE NOT EXISTS"
                                       " (SELECT 1 FROM \"SYS$RELOGIO\")", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, minha.constData(), int(minha.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        d->check(rc, oQue);
    }
    d->zonaDoBanco = QTimeZone(leZona(d->db));
    d->sysdateValor = QDateTime();
}

QDateTime Connection::sysdate() const
{
    // Oracle's DATE holds whole seconds.
    const auto segundos = [](const QDateTime& now) {
        const QTime t = now.time();
        return kel::text::MakeDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
    };
    const auto* relogio = ServerClock.target<QDateTime (*)()>();
    if (ServerClock && !(relogio && *relogio == &relogioDaMaquina))
        return segundos(ServerClock());
    // The time in a zone is worked out from the zone's rules (the machine's
    // asks the system on every reading, a look at the zone file each time),
    // and a run may read it once per statement. All readings within one UTC
    // second give that second's time, so it is worked out once per second.
    // An open database's clock is in the zone it records, not the machine's.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 segundo = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    if (!d->sysdateValor.isValid() || segundo != d->sysdateSegundo) {
        d->sysdateValor = segundos(d->db && d->zonaDoBanco.isValid()
                                       ? QDateTime::fromMSecsSinceEpoch(segundo * 1000, d->zonaDoBanco)
                                       : QDateTime::fromMSecsSinceEpoch(segundo * 1000, Qt::LocalTime));
        d->sysdateSegundo = segundo;
    }
    return d->sysdateValor;
}

} // namespace kel::db
