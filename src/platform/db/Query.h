#pragma once
#include <functional>
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include <QStringList>

namespace kel::db {

enum class ParamType { Input, Output, InputOutput };

// A parameter of a query, bound by name (":name", ":1"); names are
// case-insensitive. An empty text binds as null (as Oracle treats '').
class Param {
public:
    explicit Param(const QString& name) : m_name(name) {}
    QString Name() const { return m_name; }
    FieldType DataType = FieldType::Unknown;
    ParamType ParamKind = ParamType::Input;

    bool IsNull() const { return m_value.isNull(); }
    bool IsBound() const { return m_bound; }  // set since the last Clear()
    QVariant Value() const { return m_value; }
    const QVariant& valueRef() const { return m_value; }
    // Changes whenever the value changes (a value set again as it was, the
    // same type and content, leaves it): a prepared statement binds again
    // only what changed.
    quint64 version() const { return m_version; }
    QString AsString() const;
    double AsFloat() const;
    int AsInteger() const;
    QDateTime AsDateTime() const;

    void setValue(const QVariant& v);
    void setAsString(const QString& v);
    void setAsFloat(double v);
    void setAsInteger(qint64 v);
    void setAsDateTime(const QDateTime& v);
    void setAsDate(const QDate& v);
    void Clear();   // null, still bound

private:
    void assign(const QVariant& v);

    QString m_name;
    QVariant m_value;
    bool m_bound = false;
    quint64 m_version = 1;
};

// A query on a connection: SQL text (a line list, as windows edit it line by
// line), parameters, prepare once and execute many, a cursor over the rows.
// Open fetches the whole result; RecordCount is exact.
// The Oracle SQL text is translated once per prepare; changing the text
// unprepares.
class Query : public DataSet {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query() override;

    void setConnection(Connection* c);
    Connection* connection() const;

    // SQL text as lines.
    QStringList SQL() const;
    void setSQL(const QString& text);
    void setSQL(const QStringList& lines);
    void addLine(const QString& line);
    void clearSQL();
    QString sqlText() const;      // lines joined with "\n"

    int ParamCount() const;
    Param& Params(int i);
    Param& ParamByName(const QString& name);  // DbError when the text has no such parameter
    Param* FindParam(const QString& name);

    void Prepare();
    void Unprepare();
    bool Prepared() const;

    void Open() override;          // runs a SELECT (or a block with output params) and fetches
    void Close() override;
    bool Active() const override;
    void ExecSQL();                // runs a statement or an anonymous block; output params are set
    // Runs a statement (no block) with parameter i taking *valores[i] (n of
    // them, one per parameter) instead of Params(i)'s value, each bound as
    // the parameter would bind it. A value the same as the one bound by the
    // last such run (same type and content) is not bound again: a statement
    // run for every line of a file binds only what changed. The parameters
    // keep their own values (an ExecSQL without values binds them again).
    void ExecSQL(const QVariant* const* valores, int n);
    // The same for a SELECT: runs and fetches it as Open does.
    void Open(const QVariant* const* valores, int n);
    int RowsAffected() const;

    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    bool Eof() const override;
    bool Bof() const override;
    int RecNo() const override;
    int RecordCount() const override;
    bool Locate(const QString& fieldName, const QVariant& value);

    QVariant fieldValue(int index) const override;
    const QVariant* fieldValueRef(int index) const override;

    // All fetched rows (for a provider filling a client dataset).
    const QList<QVariantList>& rows() const;
    // Fills column `indice` of every fetched row with valor(row, rows), the
    // row counted from 0: for a column that follows from the row's place in
    // the result alone (a line number, the number of lines), which the
    // statement then selects as a placeholder instead of numbering its rows.
    void preencheColuna(int indice, const std::function<QVariant(int linha, int linhas)>& valor);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace kel::db
