#include "platform/db/Query.h"
#include <QVarLengthArray>
#include <cstring>
#include <new>
#include <utility>
#include "platform/db/DbInternal.h"
#include <QRegularExpression>
#include <cmath>

namespace kel::db {

using detail::SqlType;
using detail::Translation;

// ---- Param ---------------------------------------------------------------------

namespace {

// The same value: the same type and the same content, compared strictly (a
// double by its bits, a text by its characters); values of other types never
// count as the same.
bool mesmoValor(const QVariant& a, const QVariant& b)
{
    namespace qi = kel::qtinterno;
    if (qi::tipo(a) != qi::tipo(b) || qi::marcadoNulo(a) != qi::marcadoNulo(b))
        return false;
    if (!qi::tipo(a))
        return true;   // both without a value
    switch (detail::typeOf(a)) {
    case QMetaType::Bool:
        return detail::valueAs<bool>(a) == detail::valueAs<bool>(b);
    case QMetaType::Int:
        return detail::valueAs<int>(a) == detail::valueAs<int>(b);
    case QMetaType::UInt:
        return detail::valueAs<uint>(a) == detail::valueAs<uint>(b);
    case QMetaType::LongLong:
        return detail::valueAs<qlonglong>(a) == detail::valueAs<qlonglong>(b);
    case QMetaType::ULongLong:
        return detail::valueAs<qulonglong>(a) == detail::valueAs<qulonglong>(b);
    case QMetaType::Double: {
        const double x = detail::valueAs<double>(a);
        const double y = detail::valueAs<double>(b);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QString:
        return detail::valueAs<QString>(a) == detail::valueAs<QString>(b);
    default:
        return false;
    }
}

// Whether b binds as a, bound before, did (a statement run for every line of
// a file compares each of its values with the one bound before): mesmoValor
// without a call for the common kinds, and a date by what its binding reads
// of it (the day and the time of day).
inline bool mesmaLigacao(const QVariant& a, const QVariant& b)
{
    namespace qi = kel::qtinterno;
    if (qi::marcas(a) != qi::marcas(b)) {
        if (qi::tipo(a) != qi::tipo(b) || qi::marcadoNulo(a) != qi::marcadoNulo(b))
            return false;
        return mesmoValor(a, b);
    }
    const qi::TipoInterno t = qi::tipo(a);
    if (!t)
        return true;   // both without a value
    if (!qi::compartilhado(a)) {
        if (t == qi::tipoDe<double>() || t == qi::tipoDe<qlonglong>())
            return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;   // (a double by its bits)
        if (t == qi::tipoDe<QString>()) {
            const QString& x = detail::valueAs<QString>(a);
            const QString& y = detail::valueAs<QString>(b);
            return x.size() == y.size() && (x.constData() == y.constData() || x == y);
        }
        if (t == qi::tipoDe<QDateTime>()) {
            // the same representation is the same date and time
            if (std::memcmp(a.constData(), b.constData(), sizeof(QDateTime)) == 0)
                return true;
            const QDateTime& x = detail::valueAs<QDateTime>(a);
            const QDateTime& y = detail::valueAs<QDateTime>(b);
            if (!x.isValid() || !y.isValid())
                return x.isValid() == y.isValid();
            return x.date() == y.date() && x.time() == y.time();
        }
    }
    return mesmoValor(a, b);
}

// destino = origem, inline where neither holds anything of its own.
inline void copiaValor(QVariant& destino, const QVariant& origem)
{
    if (!kel::qtinterno::copiaSemDono(destino, origem))
        destino = origem;
}

} // namespace

void Param::assign(const QVariant& v)
{
    if (!m_bound || !mesmoValor(m_value, v)) {
        m_value = v;
        ++m_version;
    }
    m_bound = true;
}

QString Param::AsString() const { return variantAsString(m_value); }
double Param::AsFloat() const { return variantAsFloat(m_value, m_name); }
int Param::AsInteger() const { return int(variantAsLargeInt(m_value, m_name)); }
QDateTime Param::AsDateTime() const { return variantAsDateTime(m_value, m_name); }

void Param::setValue(const QVariant& v)
{
    assign(v);
    if (DataType == FieldType::Unknown) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
            DataType = FieldType::Int32;
            break;
        case QMetaType::LongLong:
            DataType = FieldType::Int64;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            DataType = FieldType::Float;
            break;
        case QMetaType::QString:
            DataType = FieldType::String;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            DataType = FieldType::DateTime;
            break;
        case QMetaType::QByteArray:
            DataType = FieldType::Blob;
            break;
        case QMetaType::Bool:
            DataType = FieldType::Boolean;
            break;
        default:
            break;
        }
    }
}

void Param::setAsString(const QString& v)
{
    DataType = FieldType::String;
    assign(QVariant(v));
}

void Param::setAsFloat(double v)
{
    DataType = FieldType::Float;
    assign(QVariant(v));
}

void Param::setAsInteger(qint64 v)
{
    DataType = FieldType::Int32;
    assign(QVariant(v));
}

void Param::setAsDateTime(const QDateTime& v)
{
    DataType = FieldType::DateTime;
    assign(v.isValid() ? QVariant(v) : QVariant());
}

void Param::setAsDate(const QDate& v)
{
    DataType = FieldType::DateTime;
    assign(v.isValid() ? QVariant(kel::text::MakeDateTime(v)) : QVariant());
}

void Param::Clear()
{
    assign(QVariant());
}

// ---- Query ---------------------------------------------------------------------

struct Query::Impl {
    Query* self = nullptr;
    Connection* conn = nullptr;
    QStringList lines;
    std::vector<std::unique_ptr<Param>> params;
    QHash<QString, int> paramIndex;   // upper-case name
    std::vector<QString> paramKeys;   // the same names, by parameter

    bool prepared = false;
    Translation tr;
    std::vector<const detail::ColumnRule*> ruleOf;   // by parameter: the column its value is written to
    sqlite3_stmt* stmt = nullptr;
    // The version of each parameter's value bound last to stmt (the engine
    // keeps a binding from one run to the next): a value that did not change
    // is not bound again. 0: none known. Forgotten at every prepare.
    std::vector<quint64> boundVersion;
    // The texts bound to stmt, by parameter: the engine reads them in place
    // (no copy per bind) until the parameter is bound again or stmt ends.
    std::vector<QByteArray> boundText;
    // The values a run with values of its own (ExecSQL(valores, n)) bound
    // last to stmt, by parameter; valid where direto is 1 (see bind).
    const QVariant* const* valores = nullptr;
    std::vector<QVariant> boundDireto;
    std::vector<char> direto;
    std::vector<sqlite3_stmt*> stepStmts;   // argument SELECTs of a block's steps
    // A run's previous row's texts (see runSql), kept from run to run so that
    // a statement run once per line of a file allocates none: a column's
    // entry belongs to the current run only when its mark is the run's.
    std::vector<QByteArray> textoAnterior;
    std::vector<QString> valorAnterior;
    std::vector<quint64> marcaAnterior;
    quint64 execucao = 0;
    // Static column information, once per prepare.
    struct Column {
        QString name;
        FieldType declared = FieldType::Unknown;
        int size = 0, precision = 0, scale = 0;
        SqlType hint = SqlType::Unknown;
        QString origin;
        bool required = false;
    };
    QList<Column> columns;
    // The result's field definitions as the columns give them (before a type
    // is taken from the values), built once per prepare.
    QList<FieldDef> columnDefs;

    bool active = false;
    QList<QVariantList> rows;
    int cur = 0;
    bool eof = true, bof = true;
    int rowsAffected = 0;

    QString text() const { return lines.join(u'\n'); }
    void rebuildParams();
    void prepare();
    void unprepare();
    void bind(sqlite3_stmt* st, const QList<int>& used);
    [[noreturn]] void fail(const QString& what) const;
    void describeColumns();
    void runSql(bool fetch);
    void runSqlComValores(const QVariant* const* proprios, int n, bool fetch);
    void runSqlStatement(bool fetch);
    void runBlock();
    void runBlockAtomically();
    QVariant procArg(int paramIdx, bool* bound) const;
};

namespace {

FieldType mapDeclared(const QString& declIn, int& size, int& precision, int& scale)
{
    const QString decl = declIn.toUpper().simplified();
    size = precision = scale = 0;
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\)"));
    const auto m = args.match(decl);
    const bool hasP = m.hasMatch();
    const int p = hasP ? m.captured(1).toInt() : 0;
    const int s = hasP && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    if (decl.startsWith(u"NUMBER") || decl.startsWith(u"NUMERIC") || decl.startsWith(u"DECIMAL")) {
        precision = p;
        scale = s;
        if (!hasP || s > 0)
            return FieldType::Float;
        if (p <= 2)
            return FieldType::Int8;
        if (p <= 4)
            return FieldType::Int16;
        if (p <= 8)
            return FieldType::Int32;
        return FieldType::Float;   // NUMBER(>=9,0): a double holds every such key exactly up to 15 digits
    }
    if (decl.startsWith(u"DATE") || decl.startsWith(u"TIMESTAMP"))
        return FieldType::DateTime;
    if (decl.contains(u"CLOB") || decl == u"LONG" || decl.startsWith(u"TEXT"))
        return FieldType::Memo;
    if (decl.contains(u"CHAR")) {
        size = p;
        return FieldType::String;
    }
    if (decl.contains(u"BLOB") || decl.contains(u"RAW"))
        return FieldType::Blob;
    if (decl.contains(u"INT"))
        return FieldType::Int64;
    if (decl.startsWith(u"FLOAT") || decl.startsWith(u"REAL") || decl.startsWith(u"DOUBLE") || decl.startsWith(u"BINARY_"))
        return FieldType::Float;
    return FieldType::Unknown;
}

QVariant convertCell(const QVariant& v, FieldType type)
{
    if (v.isNull())
        return v;
    const int id = v.typeId();
    switch (type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
        if (id == QMetaType::LongLong)
            return QVariant(int(v.toLongLong()));
        if (id == QMetaType::Double)
            return QVariant(int(std::nearbyint(v.toDouble())));
        return v;
    case FieldType::Int64:
        if (id == QMetaType::Double)
            return QVariant(qint64(std::nearbyint(v.toDouble())));
        return v;
    case FieldType::Float:
        if (id == QMetaType::LongLong)
            return QVariant(double(v.toLongLong()));
        return v;
    case FieldType::DateTime:
        if (id == QMetaType::Double || id == QMetaType::LongLong) {
            // A day number outside the host's dates (before 4712 BC, after 9999) is no date.
            return detail::dateVariant(v.toDouble());
        }
        if (id == QMetaType::QString) {
            const QString s = v.toString();
            QDateTime dt = kel::text::WithoutZone(QDateTime::fromString(s, Qt::ISODate));
            if (!dt.isValid())
                dt = kel::text::WithoutZone(QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(s, Qt::ISODate);
                if (d.isValid())
                    dt = kel::text::MakeDateTime(d);
            }
            return dt.isValid() ? QVariant(dt) : v;
        }
        return v;
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::Double)
            return QVariant(detail::oracleNumberText(v.toDouble()));
        if (id == QMetaType::LongLong)
            return QVariant(QString::number(v.toLongLong()));
        return v;
    default:
        return v;
    }
}

} // namespace

void Query::Impl::rebuildParams()
{
    const QStringList names = detail::scanParams(text());
    std::vector<std::unique_ptr<Param>> fresh;
    QHash<QString, int> index;
    for (const QString& n : names) {
        auto p = std::make_unique<Param>(n);
        // Values of parameters that keep their name survive a change of the text.
        auto it = paramIndex.constFind(n.toUpper());
        if (it != paramIndex.constEnd()) {
            const Param& old = *params[*it];
            p->DataType = old.DataType;
            p->ParamKind = old.ParamKind;
            if (old.IsBound())
                p->setValue(old.Value());
        }
        index.insert(n.toUpper(), int(fresh.size()));
        fresh.push_back(std::move(p));
    }
    params = std::move(fresh);
    paramIndex = index;
    paramKeys.assign(params.size(), QString());
    for (auto it = paramIndex.cbegin(); it != paramIndex.cend(); ++it)
        paramKeys[size_t(it.value())] = it.key();
}

void Query::Impl::fail(const QString& what) const
{
    if (tr.hideSqlInErrors)
        throw DbError(what);
    throw DbError(QStringLiteral("%1\nSQL: %2").arg(what, text()));
}

void Query::Impl::prepare()
{
    if (prepared)
        return;
    if (!conn)
        throw DbError(QStringLiteral("Consulta %1 sem conexão").arg(self->Name));
    if (!conn->Connected())
        throw DbError(QStringLiteral("Conexão com o banco de dados fechada"));
    tr = detail::translate(*conn, text());
    ruleOf.assign(params.size(), nullptr);
    for (auto it = tr.paramRules.cbegin(); it != tr.paramRules.cend(); ++it)
        if (size_t(it.key()) < ruleOf.size())
            ruleOf[size_t(it.key())] = &it.value();
    sqlite3* db = conn->handle();
    auto prep = [&](const QString& sql, sqlite3_stmt** out) {
        const QByteArray u = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, out, &tail);
        if (rc != SQLITE_OK) {
            // Reading the schema waited for another's lock in vain, or met a
            // damaged file: no fault of the text.
            const int codigo = sqlite3_extended_errcode(db);
            sqlite3_finalize(*out);
            *out = nullptr;
            throwIfEngineFailure(db, codigo);
        }
        if (rc != SQLITE_OK) {
            QString msg = detail::engineMessage(db);
            if (msg.startsWith(u"no such function: "))
                msg = QStringLiteral("Função desconhecida: %1").arg(msg.mid(18));
            else if (msg.contains(u"parser stack overflow") || msg.contains(u"Expression tree is too large"))
                msg = QStringLiteral("expressão aninhada demais (parênteses, funções e CASE encaixados)");
            else if (msg.startsWith(u"near \""))
                // The engine's syntax error, as the construct it could not take.
                msg = QStringLiteral("Construção SQL não suportada perto de %1").arg(msg.mid(5).section(u':', 0, 0));
            sqlite3_finalize(*out);
            *out = nullptr;
            fail(QStringLiteral("Erro no texto SQL: %1").arg(msg));
        }
    };
    if (tr.kind == Translation::Sql) {
        prep(tr.sql, &stmt);
    } else if (tr.kind == Translation::Block) {
        for (const auto& step : tr.steps) {
            sqlite3_stmt* st = nullptr;
            if (!step.argSql.isEmpty()) {
                try {
                    prep(step.argSql, &st);
                } catch (...) {
                    for (auto* s : stepStmts)
                        sqlite3_finalize(s);
                    stepStmts.clear();
                    throw;
                }
            }
            stepStmts.push_back(st);
        }
    }
    prepared = true;
    conn->impl().queries.insert(self);
    describeColumns();
}

void Query::Impl::unprepare()
{
    if (stmt)
        sqlite3_finalize(stmt);
    stmt = nullptr;
    boundVersion.clear();
    boundText.clear();
    boundDireto.clear();
    direto.clear();
    for (auto* s : stepStmts)
        sqlite3_finalize(s);
    stepStmts.clear();
    columns.clear();
    columnDefs.clear();
    ruleOf.clear();
    if (prepared && conn)
        conn->impl().queries.remove(self);
    prepared = false;
}

void Query::Impl::describeColumns()
{
    columns.clear();
    if (!stmt)
        return;
    const int n = sqlite3_column_count(stmt);
    sqlite3* db = conn->handle();
    for (int i = 0; i < n; ++i) {
        Column c;
        const QString raw = QString::fromUtf8(sqlite3_column_name(stmt, i));
        c.name = tr.quotedNames.contains(raw) ? raw : raw.toUpper();
        if (const char* decl = sqlite3_column_decltype(stmt, i))
            c.declared = mapDeclared(QString::fromUtf8(decl), c.size, c.precision, c.scale);
        c.hint = tr.columnHints.value(c.name.toUpper(), SqlType::Unknown);
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        if (table && origin) {
            c.origin = QString::fromUtf8(table) + u'.' + QString::fromUtf8(origin);
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(stmt, i), table, origin, nullptr, nullptr, &notNull, &pk, &autoinc) == SQLITE_OK)
                c.required = notNull != 0;
        }
        columns.append(c);
    }
}

void Query::Impl::bind(sqlite3_stmt* st, const QList<int>& used)
{
    const bool lembra = st == stmt;
    if (lembra && boundVersion.size() != params.size()) {
        boundVersion.assign(params.size(), 0);
        boundText.assign(params.size(), QByteArray());
    }
    if (lembra && valores) {
        // The run's own values; what stmt holds then is no parameter's version.
        if (direto.size() != params.size()) {
            direto.assign(params.size(), 0);
            boundDireto.assign(params.size(), QVariant());
        }
        for (int idx : used) {
            const QVariant& v = *valores[idx];
            const size_t i = size_t(idx);
            if (direto[i] && mesmaLigacao(boundDireto[i], v))
                continue;
            // Unknown until bound (a refused value leaves it unknown).
            direto[i] = 0;
            boundVersion[i] = 0;
            detail::bindStored(st, idx + 1, i < ruleOf.size() ? ruleOf[i] : nullptr, v, &boundText[i]);
            copiaValor(boundDireto[i], v);
            direto[i] = 1;
        }
        return;
    }
    for (int idx : used) {
        const Param& p = *params[idx];
        if (!p.IsBound() && p.ParamKind == ParamType::Input)
            throw DbError(QStringLiteral("Parâmetro '%1' sem valor").arg(p.Name()));
        if (lembra && boundVersion[size_t(idx)] == p.version())
            continue;
        const detail::ColumnRule* rule = size_t(idx) < ruleOf.size() ? ruleOf[size_t(idx)] : nullptr;
        if (lembra && size_t(idx) < direto.size())
            direto[size_t(idx)] = 0;
        detail::bindStored(st, idx + 1, rule, p.valueRef(), lembra ? &boundText[size_t(idx)] : nullptr);
        if (lembra)
            boundVersion[size_t(idx)] = p.version();
    }
}

namespace {

// Reads a result cell straight into the field's type (the common case), or as
// it is when the type is not known yet. The cell is read through its value
// (sqlite3_column_value): the connection runs without the engine's mutex, so
// the value's own readers are the column readers without their checks.
QVariant readCell(sqlite3_value* v, FieldType type)
{
    const int ty = sqlite3_value_type(v);
    if (ty == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
        if (ty == SQLITE_INTEGER)
            return QVariant(int(sqlite3_value_int64(v)));
        break;
    case FieldType::Int64:
        if (ty == SQLITE_INTEGER)
            return QVariant(qint64(sqlite3_value_int64(v)));
        break;
    case FieldType::Float:
        if (ty == SQLITE_INTEGER || ty == SQLITE_FLOAT)
            return QVariant(sqlite3_value_double(v));
        break;
    case FieldType::DateTime:
        if (ty == SQLITE_INTEGER || ty == SQLITE_FLOAT)
            return detail::dateVariant(sqlite3_value_double(v));
        break;
    case FieldType::String:
    case FieldType::Memo:
        if (ty == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            if (n == 0)
                return QVariant();
            return QVariant(QString::fromUtf8(t, n));
        }
        break;
    default:
        return detail::sqliteValue(v);
    }
    return convertCell(detail::sqliteValue(v), type);
}

// Makes `celula`, a value just made empty (whose destruction does nothing),
// hold the text as QVariant(const QString&) would: the text in the value's
// own storage. Inline, where the library's constructor is a call and a copy
// of a value holding a text two.
inline void poeTexto(QVariant& celula, const QString& texto) { kel::qtinterno::constroiEmVazio<QString>(celula, texto); }
inline void poeTexto(QVariant& celula, QString&& texto)
{
    kel::qtinterno::constroiEmVazio<QString>(celula, std::move(texto));
}

// QString::fromUtf8 of a cell's text; a text of ASCII alone (nearly all of a
// remittance's) widened byte by byte.
QString textoDaCelula(const char* texto, int bytes)
{
    int i = 0;
    quint64 alto = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 w;
        std::memcpy(&w, texto + i, sizeof w);
        alto |= w;
    }
    for (; i < bytes; ++i)
        alto |= quint64(uchar(texto[i]));
    if (alto & 0x8080808080808080ull)
        return QString::fromUtf8(texto, bytes);
    QString s(bytes, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    for (int k = 0; k < bytes; ++k)
        d[k] = char16_t(uchar(texto[k]));
    return s;
}

} // namespace

void Query::Impl::runSql(bool fetch)
{
    sqlite3* db = conn->handle();
    auto& ci = conn->impl();
    // A query that takes a NEXTVAL outside a transaction writes while it
    // reads: it takes the write lock first, as a transaction does, since the
    // engine would not wait for another's lock in the middle of a read.
    const bool propria = tr.isSelect && tr.advancesSequence && !conn->InTransaction();
    if (propria)
        ci.check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), QStringLiteral("Início de transação"));
    try {
        runSqlStatement(fetch);
    } catch (...) {
        if (propria && conn->InTransaction()) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            ci.restoreSequences();
        }
        throw;
    }
    if (propria) {
        const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            rows.clear();
            ci.restoreSequences();
            throwEngineError(db, rc, QStringLiteral("Commit"));
        }
        ci.seqAdvancedInTx.clear();
    }
}

void Query::Impl::runSqlStatement(bool fetch)
{
    sqlite3* db = conn->handle();
    conn->impl().engineFailureMet = nullptr;
    sqlite3_reset(stmt);
    bind(stmt, tr.sqlParams);
    rows.clear();
    const int n = sqlite3_column_count(stmt);
    // Field types: declared type, else the translator's inference, else the first value.
    if (fetch && columnDefs.size() != n) {
        QList<FieldDef> defs;
        defs.reserve(n);
        for (int i = 0; i < n; ++i) {
            const Column& c = columns[i];
            FieldDef d;
            d.name = c.name;
            d.size = c.size;
            d.precision = c.precision;
            d.scale = c.scale;
            d.origin = c.origin;
            d.required = c.required;
            d.type = c.declared;
            if (d.type == FieldType::Unknown) {
                if (c.hint == SqlType::Date)
                    d.type = FieldType::DateTime;
                else if (c.hint == SqlType::Number)
                    d.type = FieldType::Float;
                else if (c.hint == SqlType::Text)
                    d.type = FieldType::String;
            }
            defs.append(d);
        }
        columnDefs = defs;
    }
    const QList<FieldDef>& cdefs = columnDefs;
    int rc;
    // A text equal to the previous row's text of the same column shares its
    // storage: values of the parent rows (company, account, remittance) repeat
    // on every row of a large result and need neither converting nor memory.
    if (fetch && textoAnterior.size() != size_t(n)) {
        textoAnterior.assign(size_t(n), QByteArray());
        valorAnterior.assign(size_t(n), QString());
        marcaAnterior.assign(size_t(n), 0);
    }
    // The columns whose text cells are read as texts: a column of no known
    // type yet reads a text as a String does, and a number's column keeps a
    // text it meets as that text (readCell: convertCell leaves it).
    QVarLengthArray<FieldType, 64> tipoDe(n);
    QVarLengthArray<char, 64> deTexto(n);
    for (int i = 0; i < n; ++i) {
        const FieldType t = tipoDe[i] = cdefs[i].type;
        deTexto[i] = t == FieldType::String || t == FieldType::Memo || t == FieldType::Unknown || t == FieldType::Int8
                     || t == FieldType::Int16 || t == FieldType::Int32 || t == FieldType::Int64 || t == FieldType::Float;
    }
    const quint64 marca = ++execucao;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!fetch)
            continue;
        // The row's cells are made in place (one allocation, no append's
        // checks), each over the empty value the list made there (whose
        // destruction does nothing).
        QVariantList row(n);
        QVariant* celulas = row.data();
        for (int i = 0; i < n; ++i) {
            sqlite3_value* celula = sqlite3_column_value(stmt, i);
            if (deTexto[i] && sqlite3_value_type(celula) == SQLITE_TEXT) {
                const char* texto = reinterpret_cast<const char*>(sqlite3_value_text(celula));
                const int bytes = sqlite3_value_bytes(celula);
                // (what readCell gives for a text: null when empty)
                if (bytes == 0)
                    continue;
                QByteArray& anterior = textoAnterior[size_t(i)];
                if (marcaAnterior[size_t(i)] == marca && anterior.size() == bytes
                    && std::memcmp(anterior.constData(), texto, size_t(bytes)) == 0) {
                    poeTexto(celulas[i], valorAnterior[size_t(i)]);
                    continue;
                }
                QString v = textoDaCelula(texto, bytes);
                anterior.resize(bytes);
                std::memcpy(anterior.data(), texto, size_t(bytes));
                valorAnterior[size_t(i)] = v;
                marcaAnterior[size_t(i)] = marca;
                poeTexto(celulas[i], std::move(v));
                continue;
            }
            new (&celulas[i]) QVariant(readCell(celula, tipoDe[i]));
        }
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        const QString msg = detail::engineMessage(db);
        const int codigo = sqlite3_extended_errcode(db);
        sqlite3_reset(stmt);
        rows.clear();
        // The failed statement's own writes are undone, the sequence values it
        // took included; those stay taken.
        conn->impl().restoreSequences();
        conn->impl().throwIfEngineFailure(codigo);
        throw DbError(msg);
    }
    rowsAffected = tr.isSelect ? int(rows.size()) : sqlite3_changes(db);
    sqlite3_reset(stmt);
    if (!fetch)
        return;
    // A column of no known type takes the type of its first value (text when
    // all are null); the definitions are copied only when a type changes.
    QVarLengthArray<FieldType, 32> tipos(n);
    for (int i = 0; i < n; ++i) {
        tipos[i] = cdefs[i].type;
        if (tipos[i] != FieldType::Unknown)
            continue;
        FieldType tipo = FieldType::String;
        for (const auto& r : std::as_const(rows)) {
            const QVariant& v = r[i];
            if (v.isNull())
                continue;
            const int id = v.typeId();
            tipo = id == QMetaType::LongLong || id == QMetaType::Double ? FieldType::Float
                   : id == QMetaType::QByteArray                       ? FieldType::Blob
                                                                       : FieldType::String;
            break;
        }
        tipos[i] = tipo;
        // Only a number read before the column's type was known changes
        // (a number as text, an integer as a real); the rest stay as read.
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const int id = std::as_const(rows)[k][i].typeId();
            if (id == QMetaType::LongLong || (id == QMetaType::Double && tipo != FieldType::Float)) {
                const QVariant v = std::as_const(rows)[k][i];
                rows[k][i] = convertCell(v, tipo);
            }
        }
    }
    // Keep the field objects when the columns stay the same (references survive a reopen).
    const QList<FieldDef>& atuais = self->fieldDefs();
    bool same = cdefs.size() == atuais.size();
    for (int i = 0; same && i < n; ++i)
        same = tipos[i] == atuais[i].type
               && (cdefs[i].name.constData() == atuais[i].name.constData() || cdefs[i].name == atuais[i].name);
    if (!same) {
        QList<FieldDef> defs = cdefs;
        for (int i = 0; i < n; ++i)
            if (defs[i].type != tipos[i])
                defs[i].type = tipos[i];
        self->setFieldDefs(defs);
    }
}

QVariant Query::Impl::procArg(int idx, bool* bound) const
{
    const Param& p = *params[idx];
    *bound = p.IsBound();
    QVariant v = p.Value();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Long:
        return QVariant(v.toLongLong());
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::QDate:
        return QVariant(kel::text::MakeDateTime(v.toDate()));
    case QMetaType::QString:
        return v.toString().isEmpty() ? QVariant() : v;
    default:
        return v;
    }
}

void Query::Impl::runBlock()
{
    for (int s = 0; s < tr.steps.size(); ++s) {
        const detail::BlockStep& step = tr.steps[s];
        QVariantList exprValues;
        if (sqlite3_stmt* st = stepStmts[s]) {
            sqlite3_reset(st);
            bind(st, step.argSqlParams);
            conn->impl().engineFailureMet = nullptr;
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW) {
                const QString msg = detail::engineMessage(conn->handle());
                const int codigo = sqlite3_extended_errcode(conn->handle());
                sqlite3_reset(st);
                conn->impl().throwIfEngineFailure(codigo);
                throw DbError(msg);
            }
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                exprValues.append(detail::columnValue(st, i));
            sqlite3_reset(st);
        }
        QVariantList args;
        for (const auto& a : step.args) {
            if (a.isLiteral) {
                args.append(a.literal);
            } else if (a.param >= 0) {
                bool bound = false;
                QVariant v = procArg(a.param, &bound);
                if (!bound && params[a.param]->ParamKind == ParamType::Input)
                    throw DbError(QStringLiteral("Parâmetro '%1' sem valor").arg(params[a.param]->Name()));
                args.append(v);
            } else {
                QVariant v = exprValues.value(a.expr);
                if (a.isDate && !v.isNull())
                    v = detail::dateVariant(v.toDouble());
                args.append(v);
            }
        }
        if (step.assignTarget >= 0) {
            params[step.assignTarget]->setValue(args.value(0));
            continue;
        }
        const QVariantList before = args;
        auto it = conn->impl().procedures.constFind(step.procedure);
        if (it == conn->impl().procedures.constEnd())
            throw DbError(QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(step.procedure));
        (*it)(*conn, args);
        // In-out and output parameters come back to the query's parameters.
        for (int i = 0; i < step.args.size() && i < args.size(); ++i) {
            const int pi = step.args[i].param;
            if (pi < 0)
                continue;
            Param& p = *params[pi];
            if (p.ParamKind != ParamType::Input || args[i] != before[i])
                p.setValue(args[i]);
        }
    }
    rowsAffected = 0;
}

// An anonymous block is one statement to the server: when it fails, what its
// procedures wrote before the failure is undone (and only that: an enclosing
// transaction keeps its earlier work).
void Query::Impl::runBlockAtomically()
{
    sqlite3* db = conn->handle();
    auto& ci = conn->impl();
    // Outside a transaction the block is one of its own. It begins deferred,
    // so that a block that only reads or keeps session values (the login's)
    // never waits for another's write lock. A block that read and then meets
    // another's lock at its first write cannot wait there (the engine refuses
    // at once an upgrade that might deadlock): it is undone and run once more
    // from its start, taking the write lock first and waiting for it.
    if (!conn->InTransaction()) {
        std::vector<std::pair<bool, QVariant>> valores;
        valores.reserve(params.size());
        for (const auto& p : params)
            valores.emplace_back(p->IsBound(), p->Value());
        for (int tentativa = 0;; ++tentativa) {
            const char* inicio = tentativa == 0 ? "BEGIN" : "BEGIN IMMEDIATE";
            ci.check(sqlite3_exec(db, inicio, nullptr, nullptr, nullptr), QStringLiteral("Bloco PL/SQL"));
            try {
                runBlock();
                ci.check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), QStringLiteral("Bloco PL/SQL"));
                ci.seqAdvancedInTx.clear();
                return;
            } catch (const LockError&) {
                if (conn->InTransaction())
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                ci.restoreSequences();
                ci.seqAdvancedInTx.clear();
                if (tentativa > 0)
                    throw;
                // The parameters as the caller bound them, for the second run.
                for (size_t k = 0; k < params.size() && k < valores.size(); ++k)
                    if (valores[k].first)
                        params[k]->setValue(valores[k].second);
            } catch (...) {
                if (conn->InTransaction())
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                ci.restoreSequences();
                ci.seqAdvancedInTx.clear();
                throw;
            }
        }
    }
    ci.check(sqlite3_exec(db, "SAVEPOINT KEL_BLOCK", nullptr, nullptr, nullptr), QStringLiteral("Bloco PL/SQL"));
    try {
        runBlock();
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO KEL_BLOCK", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE KEL_BLOCK", nullptr, nullptr, nullptr);
        ci.restoreSequences();
        throw;
    }
    ci.check(sqlite3_exec(db, "RELEASE KEL_BLOCK", nullptr, nullptr, nullptr), QStringLiteral("Bloco PL/SQL"));
}

Query::Query(Connection* connection) : d(std::make_unique<Impl>())
{
    d->self = this;
    d->conn = connection;
}

Query::~Query()
{
    d->unprepare();
}

void Query::setConnection(Connection* c)
{
    if (c == d->conn)
        return;
    Close();
    d->unprepare();
    d->conn = c;
}

Connection* Query::connection() const { return d->conn; }

QStringList Query::SQL() const { return d->lines; }

void Query::setSQL(const QString& text)
{
    setSQL(text.split(u'\n'));
}

void Query::setSQL(const QStringList& lines)
{
    Close();
    d->unprepare();
    QStringList clean;
    clean.reserve(lines.size());
    for (const QString& l : lines)
        clean.append(l.endsWith(u'\r') ? l.left(l.size() - 1) : l);
    // A text whose parameters cannot be read (an unmatched parenthesis) is not
    // taken: the query keeps its text and its parameters together.
    const QStringList old = d->lines;
    d->lines = clean;
    try {
        d->rebuildParams();
    } catch (...) {
        d->lines = old;
        throw;
    }
}

void Query::addLine(const QString& line)
{
    QStringList l = d->lines;
    l.append(line);
    setSQL(l);
}

void Query::clearSQL() { setSQL(QStringList()); }

QString Query::sqlText() const { return d->text(); }

int Query::ParamCount() const { return int(d->params.size()); }

Param& Query::Params(int i)
{
    if (i < 0 || i >= int(d->params.size()))
        throw DbError(QStringLiteral("Índice de parâmetro fora da faixa: %1").arg(i));
    return *d->params[i];
}

Param* Query::FindParam(const QString& name)
{
    // The name as written first (mostly as the index keeps it: upper case);
    // among a few parameters, compared one by one rather than hashed (a
    // statement run for every line of a file looks its parameters up each time).
    if (d->paramKeys.size() <= 8 && !name.isEmpty()) {
        for (size_t i = 0; i < d->paramKeys.size(); ++i)
            if (d->paramKeys[i] == name)
                return d->params[i].get();
    }
    auto it = d->paramIndex.constFind(name);
    if (it == d->paramIndex.constEnd()) {
        QString n = name.startsWith(u':') ? name.mid(1) : name;
        it = d->paramIndex.constFind(n.toUpper());
    }
    return it == d->paramIndex.constEnd() ? nullptr : d->params[*it].get();
}

Param& Query::ParamByName(const QString& name)
{
    if (Param* p = FindParam(name))
        return *p;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado%2").arg(name, Name.isEmpty() ? QString() : QStringLiteral(" em %1").arg(Name)));
}

void Query::Prepare() { d->prepare(); }

void Query::Unprepare()
{
    Close();
    d->unprepare();
}

bool Query::Prepared() const { return d->prepared; }

void Query::Open()
{
    if (d->active)
        Close();
    d->prepare();
    switch (d->tr.kind) {
    case Translation::Sql:
        d->runSql(true);
        break;
    case Translation::Block:
        d->runBlockAtomically();
        d->rows.clear();
        break;
    default:
        ExecSQL();
        d->rows.clear();
        break;
    }
    d->active = true;
    d->cur = 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
}

void Query::Close()
{
    d->active = false;
    d->rows.clear();
    d->cur = 0;
    d->eof = d->bof = true;
}

bool Query::Active() const { return d->active; }

// A run of a statement (no block) with values of its own (see ExecSQL).
void Query::Impl::runSqlComValores(const QVariant* const* proprios, int n, bool fetch)
{
    if (tr.kind != Translation::Sql || n != int(params.size()))
        throw DbError(QStringLiteral("Consulta %1: %2 valores para %3 parâmetros").arg(self->Name).arg(n).arg(params.size()));
    valores = proprios;
    struct Fim {
        Impl& d;
        ~Fim() { d.valores = nullptr; }
    } fim{*this};
    runSql(fetch);
}

void Query::ExecSQL(const QVariant* const* valores, int n)
{
    Close();
    d->prepare();
    d->runSqlComValores(valores, n, false);
}

void Query::Open(const QVariant* const* valores, int n)
{
    Close();
    d->prepare();
    d->runSqlComValores(valores, n, true);
    d->active = true;
    d->cur = 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
}

void Query::ExecSQL()
{
    Close();
    d->prepare();
    switch (d->tr.kind) {
    case Translation::Sql:
        d->runSql(false);
        break;
    case Translation::Block:
        d->runBlockAtomically();
        break;
    case Translation::CreateSequence:
        d->conn->createSequence(d->tr.sequence, d->tr.seqStart, d->tr.seqIncrement);
        d->rowsAffected = 0;
        break;
    case Translation::DropSequence: {
        if (!d->conn->impl().sequenceExists(d->tr.sequence))
            throw DbError(QStringLiteral("ORA-02289: a sequência não existe: %1").arg(d->tr.sequence));
        Query del(d->conn);
        del.setSQL(QStringLiteral("DELETE FROM \"SYS$SEQUENCES\" WHERE NAME = :N"));
        del.ParamByName(QStringLiteral("N")).setAsString(d->tr.sequence);
        del.ExecSQL();
        d->conn->impl().currVals.remove(d->tr.sequence);
        d->conn->impl().seqBlocks.remove(d->tr.sequence);
        d->rowsAffected = 0;
        break;
    }
    }
}

int Query::RowsAffected() const { return d->rowsAffected; }

void Query::First()
{
    d->cur = 0;
    d->bof = true;
    d->eof = d->rows.isEmpty();
}

namespace {

// Asks the processor to bring a row's values, and the texts they hold, into
// the cache ahead of their reads: a walk over a large result reads row after
// row, and each row's values and texts lie in their own blocks of memory.
void antecipaLinha(const QList<QVariantList>& rows, qsizetype r)
{
    if (r >= rows.size())
        return;
    const QVariantList& row = rows[r];
    const char* p = reinterpret_cast<const char*>(row.constData());
    const qsizetype bytes = row.size() * qsizetype(sizeof(QVariant));
    for (qsizetype o = 0; o < bytes; o += 64)
        __builtin_prefetch(p + o);
}

void antecipaTextos(const QList<QVariantList>& rows, qsizetype r)
{
    if (r >= rows.size())
        return;
    for (const QVariant& v : rows[r])
        if (kel::qtinterno::tipoE<QString>(v) && !kel::qtinterno::compartilhado(v))
            __builtin_prefetch(static_cast<const QString*>(v.constData())->constData());
}

} // namespace

void Query::Next()
{
    if (d->cur + 1 < d->rows.size()) {
        ++d->cur;
        d->bof = false;
        const QList<QVariantList>& rows = d->rows;
        antecipaLinha(rows, d->cur + 2);
        antecipaTextos(rows, d->cur + 1);
    } else {
        d->eof = true;
    }
}

void Query::Prior()
{
    if (d->cur > 0) {
        --d->cur;
        d->eof = false;
    } else {
        d->bof = true;
    }
}

void Query::Last()
{
    d->cur = d->rows.isEmpty() ? 0 : int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.isEmpty();
}

bool Query::Eof() const { return d->eof; }
bool Query::Bof() const { return d->bof; }
int Query::RecNo() const { return d->rows.isEmpty() ? 0 : d->cur + 1; }
int Query::RecordCount() const { return int(d->rows.size()); }

bool Query::Locate(const QString& fieldName, const QVariant& value)
{
    const int idx = FieldByName(fieldName).Index();
    for (int r = 0; r < d->rows.size(); ++r) {
        const QVariant& v = d->rows[r][idx];
        bool equal;
        if (v.isNull() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            equal = v.isNull() && (value.isNull() || value.toString().isEmpty());
        else if (value.typeId() == QMetaType::QString || v.typeId() == QMetaType::QString)
            equal = variantAsString(v) == variantAsString(value);
        else if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            equal = variantAsDateTime(v, fieldName) == variantAsDateTime(value, fieldName);
        else
            equal = variantAsFloat(v, fieldName) == variantAsFloat(value, fieldName);
        if (equal) {
            d->cur = r;
            d->eof = false;
            d->bof = false;
            return true;
        }
    }
    return false;
}

QVariant Query::fieldValue(int index) const
{
    return *fieldValueRef(index);
}

const QVariant* Query::fieldValueRef(int index) const
{
    static const QVariant nulo;
    if (!d->active)
        throw DbError(QStringLiteral("Consulta %1 fechada").arg(Name));
    // read without detaching: a shared row would be copied whole on every read
    const QList<QVariantList>& rows = d->rows;
    if (rows.isEmpty())
        return &nulo;
    return &rows[d->cur][index];
}

const QList<QVariantList>& Query::rows() const { return d->rows; }

void Query::preencheColuna(int indice, const std::function<QVariant(int linha, int linhas)>& valor)
{
    const int n = int(d->rows.size());
    for (int r = 0; r < n; ++r)
        d->rows[r][indice] = valor(r, n);
}

} // namespace kel::db
