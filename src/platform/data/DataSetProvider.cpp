/*
 * Reads a query's rows into a client dataset and writes the dataset's logged changes back to one
 * table as generated SQL. getRecords runs the query and keeps the full result when only a first
 * packet is handed out; nextPacket then serves the rest from memory, so it depends on a getRecords
 * before it. ApplyUpdates walks the change log inside a transaction: buildStatement composes each
 * statement, execute binds and runs it, and a refused record goes through fetchServerRow and the
 * dataset's reconcile step. The prepared statements are shared by all records of one apply, and
 * the text of the last one serves error reports.
 */
#include "platform/data/DataSetProvider.h"
#include "platform/data/ValueCompare.h"
#include "platform/ui/DialogService.h"
#include <QRegularExpression>

namespace kel::data {

using db::DbError;
using db::FieldDef;
using db::FieldType;

namespace {

const QString kNotFound = QStringLiteral("Registro não encontrado ou alterado por outro usuário");

// Names are put into the SQL text unquoted, so they must have the form of an ordinary identifier.
// With allowSchema one dot is accepted: "S.ORDERS" passes and "A.B.C" does not.
bool isPlainName(const QString& s, bool allowSchema)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    static const QRegularExpression qualified(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return (allowSchema ? qualified : name).match(s).hasMatch();
}

// Memo and blob fields stay out of the WHERE comparison whatever their flags say; appendWhere
// skips them before it looks at the update mode.
bool comparable(const FieldDef& d)
{
    return d.type != FieldType::Memo && d.type != FieldType::Blob;
}

// The first table named after a top-level FROM (strings, quoted names and
// comments skipped); "" when there is none or it is a subquery.
QString firstFromTable(const QString& sql)
{
    const int n = sql.size();
    // Parenthesis depth: a FROM counts only at depth 0, so one inside a subquery of the select
    // list or inside a function such as EXTRACT(YEAR FROM D) is passed over.
    int depth = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            int j = sql.indexOf(c, i + 1);
            // A doubled quote inside a literal needs no special case: 'it''s' is skipped as two
            // adjacent literals. An unterminated one moves to the end of the text, and the result
            // is then empty.
            i = j < 0 ? n : j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = sql.indexOf(u'\n', i);
            i = j < 0 ? n : j + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (isWordChar(c)) {
            int j = i;
            // The whole word is consumed before it is compared, so a column such as DATE_FROM is
            // not taken for the keyword.
            while (j < n && isWordChar(sql[j]))
                ++j;
            if (depth == 0 && QStringView(sql).mid(i, j - i).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
                while (j < n && sql[j].isSpace())
                    ++j;
                int k = j;
                // Takes an optional schema with the name. For "SELECT (SELECT MAX(X) FROM B) FROM
                // S.A T" the result is "S.A": the first FROM sits at depth 1, and the alias ends
                // at the blank. An opening parenthesis or a quote right after FROM yields an empty
                // name.
                while (k < n && (isWordChar(sql[k]) || sql[k] == u'.'))
                    ++k;
                return sql.mid(j, k - j);
            }
            i = j;
        } else {
            ++i;
        }
    }
    return {};
}

// Rethrows the stored exception to find its type. DbError is caught ahead of std::exception so
// that its own message is used rather than what().
QString messageOf(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const DbError& err) {
        return err.message();
    } catch (const std::exception& err) {
        return QString::fromLocal8Bit(err.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

} // namespace

DataSetProvider::DataSetProvider(db::Query* query)
    : m_query(query)
{
}

DataSetProvider::~DataSetProvider() = default;

// An explicit UpdateTable wins; otherwise the table comes from the query's current text, which
// getRecords may have replaced with a command text. Throws when neither gives a plain name.
QString DataSetProvider::updateTableName() const
{
    QString table = UpdateTable.trimmed();
    if (table.isEmpty() && m_query)
        table = firstFromTable(m_query->sqlText());
    if (table.isEmpty())
        throw DbError(QStringLiteral("Não foi possível determinar a tabela de atualização"));
    if (!isPlainName(table, true))
        throw DbError(QStringLiteral("Nome de tabela de atualização inválido: %1").arg(table));
    return table;
}

QString DataSetProvider::columnName(const FieldDef& def) const
{
    // The origin may be qualified, and only its last part is a column name: "ORDERS.ID" becomes
    // "ID". A computed column whose name is not a plain identifier throws here, but only once its
    // flags bring it into a statement.
    QString name = def.origin.isEmpty() ? def.name : def.origin.section(u'.', -1);
    if (!isPlainName(name, false))
        throw DbError(QStringLiteral("O campo '%1' não corresponde a uma coluna da tabela de atualização").arg(def.name));
    return name;
}

void DataSetProvider::getRecords(const QString& commandText, QList<FieldDef>& defs, QList<QVariantList>& rows,
                                  int packet, bool* more)
{
    // Rows left from an earlier fetch are dropped before anything can throw, so a failed fetch
    // never leaves nextPacket serving old data.
    m_pendingRows.clear();
    m_nextRow = 0;
    if (more)
        *more = false;
    if (!m_query)
        throw DbError(QStringLiteral("O provedor não tem conjunto de dados"));
    if (!commandText.isEmpty() && commandText != m_query->sqlText()) {
        if (!AllowCommandText)
            throw DbError(QStringLiteral("O provedor não aceita texto de comando"));
        // The new text stays in the query after this call, so later fetches without a command text
        // run it too.
        m_query->setSQL(commandText);
    }
    // Closing and reopening forces a new execution even when the query was already open. Its
    // earlier state is then restored, which is why definitions and rows are copied out before the
    // second Close.
    const bool wasActive = m_query->Active();
    m_query->Close();
    m_query->Open();
    defs = m_query->fieldDefs();
    rows = m_query->rows();
    if (!wasActive)
        m_query->Close();
    // With 250 rows and a packet of 100, rows 0 to 99 go out, m_nextRow becomes 100 and more is
    // true. With exactly 100 rows nothing is held back and more stays false.
    if (packet > 0 && rows.size() > packet) {
        m_pendingRows = rows;
        m_nextRow = packet;
        rows = m_pendingRows.mid(0, packet);
        if (more)
            *more = true;
    }
}

QList<QVariantList> DataSetProvider::nextPacket(int packet, bool* more)
{
    // Continuing 250 rows by 100: the second packet is rows 100 to 199, the third is the 50 that
    // remain, after which the store is emptied and more turns false. A packet of 0 or less takes
    // everything left, and a call with nothing held returns an empty list.
    const qsizetype left = m_pendingRows.size() - m_nextRow;
    const qsizetype n = packet > 0 ? std::min<qsizetype>(packet, left) : left;
    QList<QVariantList> rows = m_pendingRows.mid(m_nextRow, n);
    m_nextRow += n;
    if (m_nextRow >= m_pendingRows.size()) {
        m_pendingRows.clear();
        m_nextRow = 0;
    }
    if (more)
        *more = !m_pendingRows.isEmpty();
    return rows;
}

db::Query& DataSetProvider::statementQuery(const QString& sql)
{
    db::Connection* connection = m_query ? m_query->connection() : nullptr;
    if (!connection)
        throw DbError(QStringLiteral("O provedor não tem conexão"));
    // Statements are keyed by their exact text, so records that change the same columns reuse one
    // prepared query and only bind new values. The returned reference is valid until ApplyUpdates
    // clears the map.
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto q = std::make_unique<db::Query>(connection);
        q->setSQL(sql);
        q->Prepare();
        it = m_statements.emplace(sql, std::move(q)).first;
    }
    return *it->second;
}

// Identifies the row by its old values, since those are what the server is expected to hold; a
// changed key is therefore still found under its former value.
void DataSetProvider::appendWhere(const ClientDataSet& cds, const Record& r, const QString& table, Statement& st) const
{
    const QVariantList& old = ClientDataSet::oldValues(r);
    const QVariantList& now = ClientDataSet::newValues(r);
    QStringList terms;
    for (int i = 0; i < cds.FieldCount(); ++i) {
        const FieldDef& d = cds.fieldDefs()[i];
        if (!comparable(d))
            continue;
        bool use = false;
        switch (updateMode) {
        case upWhereKeyOnly:
            use = d.providerFlags & db::pfInKey;
            break;
        case upWhereAll:
            use = d.providerFlags & db::pfInWhere;
            break;
        case upWhereChanged:
            // Key fields are always compared, and in-where fields only when this record changed
            // them, so another user's change to a different column does not cause a refusal.
            use = (d.providerFlags & db::pfInKey)
                  || ((d.providerFlags & db::pfInWhere) && !valuesEqual(old[i], now[i]));
            break;
        }
        if (!use)
            continue;
        // In SQL a comparison with "= NULL" is never true, so a null old value needs IS NULL and
        // takes no parameter.
        if (isNullish(old[i])) {
            terms << columnName(d) + QStringLiteral(" IS NULL");
        } else {
            // The value is appended first and the new list size becomes its number, which
            // continues after the SET parameters: one changed field and one key give "SET A = :P1
            // WHERE ID = :P2".
            st.values.append(old[i]);
            terms << columnName(d) + QStringLiteral(" = :P") + QString::number(st.values.size());
        }
    }
    // Without this stop the statement would run with no condition and touch every row of the
    // table.
    if (terms.isEmpty())
        throw DbError(QStringLiteral("Nenhum campo chave definido para atualizar a tabela %1").arg(table));
    st.sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// Builds the statement of one change; false when there is nothing to write
// (an update that changed no field the provider writes).
bool DataSetProvider::buildStatement(const ClientDataSet& cds, const Record& r, const QString& table, Statement& st) const
{
    const QVariantList& now = ClientDataSet::newValues(r);
    const QVariantList& old = ClientDataSet::oldValues(r);
    switch (ClientDataSet::kindOf(r)) {
    case ukInsert: {
        QStringList cols, params;
        for (int i = 0; i < cds.FieldCount(); ++i) {
            const FieldDef& d = cds.fieldDefs()[i];
            // Null fields are left out of the INSERT, so the column's default on the server can
            // apply. A record with no other value to write is refused below.
            if (!(d.providerFlags & db::pfInUpdate) || isNullish(now[i]))
                continue;
            cols << columnName(d);
            st.values.append(now[i]);
            params << QStringLiteral(":P") + QString::number(st.values.size());
        }
        if (cols.isEmpty())
            throw DbError(QStringLiteral("Nenhum campo a incluir na tabela %1").arg(table));
        st.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        return true;
    }
    case ukModify: {
        QStringList sets;
        for (int i = 0; i < cds.FieldCount(); ++i) {
            const FieldDef& d = cds.fieldDefs()[i];
            // Only fields whose value differs from the old one are written; a field changed to
            // null is among them and is bound as a null.
            if (!(d.providerFlags & db::pfInUpdate) || valuesEqual(old[i], now[i]))
                continue;
            st.values.append(now[i]);
            sets << columnName(d) + QStringLiteral(" = :P") + QString::number(st.values.size());
        }
        if (sets.isEmpty())
            return false;
        st.sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
        appendWhere(cds, r, table, st);
        return true;
    }
    case ukDelete:
        st.sql = QStringLiteral("DELETE FROM %1").arg(table);
        appendWhere(cds, r, table, st);
        return true;
    }
    return false;
}

int DataSetProvider::execute(const Statement& st)
{
    db::Query& q = statementQuery(st.sql);
    // Parameter names count from 1 while the list counts from 0, matching the numbers given when
    // the statement was built.
    for (int k = 0; k < st.values.size(); ++k)
        q.ParamByName(QStringLiteral("P") + QString::number(k + 1)).setValue(st.values[k]);
    q.ExecSQL();
    return q.RowsAffected();
}

void DataSetProvider::applyRecord(const ClientDataSet& cds, const Record& r, const QString& table)
{
    Statement st;
    // With nothing to write the method returns normally, so ApplyUpdates treats the record as
    // written and its change leaves the log.
    if (!buildStatement(cds, r, table, st))
        return;
    m_lastSql = st.sql;
    const int rows = execute(st);
    // An UPDATE or DELETE that matches no row raises no database error by itself. Zero affected
    // rows means the row is gone or a compared value differs, and this turns it into a failure
    // that can be reconciled.
    if (rows == 0 && ClientDataSet::kindOf(r) != ukInsert)
        throw DbError(kNotFound);
}

bool DataSetProvider::fetchServerRow(const ClientDataSet& cds, const Record& r, const QString& table, QVariantList& row)
{
    const bool insert = ClientDataSet::kindOf(r) == ukInsert;
    // An inserted record has no earlier server row, so its new key is used to find the row it may
    // have collided with; the other kinds look up the old key.
    const QVariantList& mine = insert ? ClientDataSet::newValues(r) : ClientDataSet::oldValues(r);
    Statement st;
    QStringList cols, keys;
    std::vector<int> selected;
    for (int i = 0; i < cds.FieldCount(); ++i) {
        const FieldDef& d = cds.fieldDefs()[i];
        if (!(d.providerFlags & (db::pfInUpdate | db::pfInWhere | db::pfInKey)))
            continue;
        cols << columnName(d);
        selected.push_back(i);
        if (d.providerFlags & db::pfInKey) {
            // A null key cannot identify a row, so no query is run and the caller is told there is
            // no server row.
            if (isNullish(mine[i]))
                return false;
            st.values.append(mine[i]);
            keys << columnName(d) + QStringLiteral(" = :P") + QString::number(st.values.size());
        }
    }
    if (keys.isEmpty())
        return false;
    st.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                 .arg(cols.join(QStringLiteral(", ")), table, keys.join(QStringLiteral(" AND ")));
    db::Query& q = statementQuery(st.sql);
    for (int k = 0; k < st.values.size(); ++k)
        q.ParamByName(QStringLiteral("P") + QString::number(k + 1)).setValue(st.values[k]);
    q.Open();
    const bool found = !q.IsEmpty();
    if (found) {
        // Starts from the record's own values so that fields left out of the SELECT keep them.
        // Selected columns are then placed by field index: if fields 0 and 3 were selected, result
        // column 1 goes to row[3].
        row = mine;
        for (size_t k = 0; k < selected.size(); ++k)
            row[selected[k]] = q.fieldValue(int(k));
    }
    q.Close();
    return found;
}

int DataSetProvider::ApplyUpdates(ClientDataSet& cds, int maxErrors)
{
    db::Connection* connection = m_query ? m_query->connection() : nullptr;
    if (!connection)
        throw DbError(QStringLiteral("O provedor não tem conexão"));
    // Taken before the table name is worked out, so an apply with no changes returns 0 even when
    // no update table can be determined.
    const std::vector<Record*> log = cds.changeLog();
    if (log.empty())
        return 0;
    const QString table = updateTableName();

    // Statements are prepared once per apply and freed with it, so none outlives
    // its connection.
    struct Statements {
        std::map<QString, std::unique_ptr<db::Query>>& map;
        Statements(std::map<QString, std::unique_ptr<db::Query>>& m) : map(m) { map.clear(); }
        ~Statements() { map.clear(); }
    } statements{m_statements};

    // A transaction that is already open belongs to the caller: this method then neither commits
    // nor rolls back, and an error simply passes on to whoever started it.
    const bool own = !connection->InTransaction();
    if (own)
        connection->StartTransaction();
    int errors = 0;
    std::vector<Record*> written;
    try {
        for (Record* r : log) {
            bool counted = false;
            // Each round tries the record once. The loop ends when the write succeeds, when the
            // chosen action asks for no retry, or when an exception leaves the apply.
            for (;;) {
                std::exception_ptr failure;
                // Cleared for each attempt, so a failure that occurs before a statement is built
                // does not report the SQL of an earlier one.
                m_lastSql.clear();
                try {
                    applyRecord(cds, *r, table);
                    written.push_back(r);
                    break;
                } catch (const db::EngineFailure&) {
                    // A failure of the database (another user's lock, a full disk, a
                    // damaged file) is no fault of the record: nothing to reconcile.
                    throw;
                } catch (...) {
                    failure = std::current_exception();
                }
                // A record counts once however often it is retried, and still counts if a later
                // attempt succeeds. With maxErrors 0 the first failure ends the apply before the
                // handler is asked; with 2 the third failing record does; a negative value sets no
                // limit.
                if (!counted) {
                    counted = true;
                    if (++errors > maxErrors && maxErrors >= 0)
                        std::rethrow_exception(failure);
                }
                ReconcileError error{messageOf(failure), m_lastSql, ClientDataSet::kindOf(*r)};
                QVariantList server;
                bool haveServer = false;
                try {
                    haveServer = fetchServerRow(cds, *r, table, server);
                } catch (const DbError&) {
                    // The server's values are a help to the handler, not a condition.
                    haveServer = false;
                }
                // The null pointer covers a row not found, a missing or null key and a failed read
                // alike.
                const ReconcileAction action = cds.reconcile(r, error, haveServer ? &server : nullptr);
                if (action == raAbort)
                    throw ui::SilentAbort();
                cds.applyReconcileAction(r, action, haveServer ? &server : nullptr);
                // A merge is retried only when server values were there to merge with and the
                // record is not an insert. Skip, cancel and refresh go on to the next record.
                const bool retry = action == raCorrect
                                   || (action == raMerge && haveServer && ClientDataSet::kindOf(*r) != ukInsert);
                if (!retry)
                    break;
            }
        }
        if (own)
            connection->Commit();
    } catch (...) {
        if (own) {
            try {
                connection->Rollback();
            } catch (...) {
                // The original failure is what the caller needs to see.
            }
        }
        throw;
    }
    // Changes leave the log only after the commit. Merging them inside the loop would lose track
    // of records whose writes a later failure rolls back.
    for (Record* r : written)
        cds.mergeRecord(r);
    return errors;
}

} // namespace kel::data
