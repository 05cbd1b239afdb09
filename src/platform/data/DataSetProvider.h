#pragma once
#include "platform/data/ClientDataSet.h"
#include "platform/db/Query.h"
#include <map>
#include <memory>

namespace kel::data {

// Which old values the WHERE clause of an UPDATE or DELETE compares:
//  upWhereAll      every field with pfInWhere
//  upWhereChanged  the key fields (pfInKey) and the changed fields with pfInWhere
//  upWhereKeyOnly  the key fields only
enum UpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

// Feeds a ClientDataSet from a query and writes its change log back as
// INSERT / UPDATE / DELETE statements on the update table, with bound values.
//  - INSERT: the fields with pfInUpdate that have a value;
//  - UPDATE: the changed fields with pfInUpdate, WHERE the fields of the update
//    mode equal their old values (IS NULL for a null old value);
//  - DELETE: WHERE as for UPDATE.
// Memo and blob fields never enter a WHERE clause. An UPDATE or DELETE that
// touches no row is refused: "Registro não encontrado ou alterado por outro usuário".
class DataSetProvider {
public:
    explicit DataSetProvider(db::Query* query = nullptr);
    ~DataSetProvider();
    DataSetProvider(const DataSetProvider&) = delete;
    DataSetProvider& operator=(const DataSetProvider&) = delete;

    void setDataSet(db::Query* query) { m_query = query; }
    db::Query* dataSet() const { return m_query; }

    // Table the statements write; empty: the first table after FROM in the
    // query's SQL.
    QString UpdateTable;
    UpdateMode updateMode = upWhereAll;
    // Whether a client dataset's CommandText may replace the query's SQL.
    bool AllowCommandText = false;

    // The update table as the statements name it (DbError when none can be told).
    QString updateTableName() const;

    // Runs the query (with commandText as its SQL when given) and hands over
    // its fields and rows: all of them, or with packet > 0 the first packet
    // rows, the rest kept for nextPacket (*more tells whether any remain).
    void getRecords(const QString& commandText, QList<db::FieldDef>& defs, QList<QVariantList>& rows,
                    int packet = -1, bool* more = nullptr);
    // The next packet rows of the last getRecords (all that remain when
    // packet <= 0); *more tells whether any remain after them.
    QList<QVariantList> nextPacket(int packet, bool* more);

    // Applies the dataset's change log in the order the changes were made.
    // Without a transaction on the connection the provider runs its statements in
    // its own, so an apply is all-or-nothing on failure; inside the caller's
    // transaction it joins it and leaves commit and rollback to the caller.
    // A record the server refuses counts as an error:
    //  - while the count stays within maxErrors (-1: no limit) the record goes to
    //    the dataset's OnReconcileError (no handler: raSkip), with the server's
    //    current values available as CurValue; raCorrect and raMerge apply the
    //    record again at once (a new failure asks the handler again), raAbort
    //    undoes this apply's own transaction and ends with the silent abort;
    //  - the first error beyond maxErrors undoes this apply's own transaction and
    //    is raised, every change staying in the log.
    // Records that were written leave the change log. Returns the error count.
    int ApplyUpdates(ClientDataSet& cds, int maxErrors);

private:
    struct Statement {
        QString sql;
        QVariantList values;
    };
    using Record = ClientDataSet::Record;

    QString columnName(const db::FieldDef& def) const;
    bool buildStatement(const ClientDataSet& cds, const Record& r, const QString& table, Statement& st) const;
    void appendWhere(const ClientDataSet& cds, const Record& r, const QString& table, Statement& st) const;
    int execute(const Statement& st);
    void applyRecord(const ClientDataSet& cds, const Record& r, const QString& table);
    bool fetchServerRow(const ClientDataSet& cds, const Record& r, const QString& table, QVariantList& row);
    db::Query& statementQuery(const QString& sql);

    db::Query* m_query = nullptr;
    QList<QVariantList> m_pendingRows;   // of the last getRecords, not handed over yet
    qsizetype m_nextRow = 0;
    QString m_lastSql;   // statement of the record being applied
    std::map<QString, std::unique_ptr<db::Query>> m_statements;  // of the running apply, by text
};

} // namespace kel::data
