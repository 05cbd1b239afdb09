#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace kel::db {

// Field types as the system sees them after the connection's mapping rules:
// NUMBER(p,s>0) -> Float; NUMBER(<=2,0) -> Int8; (3-4,0) -> Int16; (5-8,0) -> Int32;
// NUMBER(>=9,0) and plain NUMBER -> Float; DATE -> DateTime; VARCHAR2/CHAR -> String;
// CLOB -> Memo; BLOB -> Blob.
enum class FieldType { Unknown, Boolean, Int8, Int16, Int32, Int64, Float, String, Memo, DateTime, Blob };

// Provider flags of a field (which statements of an apply use it).
enum ProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };

struct FieldDef {
    QString name;          // as the result delivers it (unquoted aliases upper case)
    FieldType type = FieldType::Unknown;
    int size = 0;          // characters of a String
    int precision = 0;     // of a NUMBER
    int scale = 0;
    bool required = false;
    int providerFlags = pfInUpdate | pfInWhere;
    bool readOnly = false;
    QString origin;        // base column, where known (TABLE.COLUMN)
};

class DataSet;

// One column of a dataset, read (and for editable datasets written) at the
// dataset's current row. Conversion rules follow the library's format settings:
// null reads as "" / 0 / invalid date; a number as text gives its shortest decimal
// form with "," (12.5 -> "12,5", 3.0 -> "3"); a date as text "dd/mm/yyyy" plus
// " hh:nn:ss" when it has a time of day; a text read as a number that is not one
// raises ConversionError.
class Field {
public:
    Field(DataSet* owner, int index) : m_owner(owner), m_index(index) {}

    const FieldDef& def() const;
    QString FieldName() const { return def().name; }
    FieldType DataType() const { return def().type; }
    int Size() const { return def().size; }
    int Index() const { return m_index; }
    bool Required() const { return def().required; }
    int ProviderFlags() const { return def().providerFlags; }
    void setProviderFlags(int flags);
    void setRequired(bool required);

    bool IsNull() const;
    QVariant Value() const;            // null QVariant for NULL
    QString AsString() const;
    double AsFloat() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;

    // Old, new and current values of an editable dataset's change log
    // (Query fields give the current value for all three).
    QVariant OldValue() const;
    QVariant NewValue() const;         // invalid (unassigned) when unchanged
    QVariant CurValue() const;

    // Writing: only editable datasets in edit/insert state accept it.
    void setValue(const QVariant& v);
    void setAsString(const QString& v);
    void setAsFloat(double v);
    void setAsInteger(qint64 v);
    void setAsDateTime(const QDateTime& v);
    void Clear();

private:
    DataSet* m_owner;
    int m_index;
};

// Conversions shared by fields and parameters.
QString variantAsString(const QVariant& v);
double variantAsFloat(const QVariant& v, const QString& what);
qint64 variantAsLargeInt(const QVariant& v, const QString& what);
QDateTime variantAsDateTime(const QVariant& v, const QString& what);

// What a query and a client dataset have in common: a cursor over rows and
// named fields. Writers and windows read through it.
class DataSet {
public:
    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    QString Name;  // component name, for messages

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Last() = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual int RecNo() const = 0;         // 1-based; 0 when empty
    virtual int RecordCount() const = 0;
    bool IsEmpty() const { return RecordCount() == 0; }

    int FieldCount() const { return int(m_fields.size()); }
    Field& Fields(int i);
    Field& FieldByName(const QString& name);   // case-insensitive; DbError when missing
    Field* FindField(const QString& name);     // nullptr when missing
    const QList<FieldDef>& fieldDefs() const { return m_defs; }

    // Value access used by Field; editable datasets override the setters.
    virtual QVariant fieldValue(int index) const = 0;
    // The same value without a copy, where the dataset keeps its rows (a
    // query); nullptr where it has none to point at. Valid until the cursor
    // moves or the dataset closes.
    virtual const QVariant* fieldValueRef(int index) const
    {
        (void)index;
        return nullptr;
    }
    virtual QVariant fieldOldValue(int index) const { return fieldValue(index); }
    virtual QVariant fieldNewValue(int index) const { return fieldValue(index); }
    // The server's value of a record whose update failed (client datasets);
    // Field::CurValue reads it.
    virtual QVariant fieldCurValue(int index) const { return fieldValue(index); }
    virtual void setFieldValue(int index, const QVariant& v);

protected:
    void setFieldDefs(const QList<FieldDef>& defs);  // rebuilds m_fields
    QList<FieldDef>& mutableFieldDefs() { return m_defs; }
    friend class Field;

private:
    QList<FieldDef> m_defs;
    std::vector<std::unique_ptr<Field>> m_fields;
    // Field lookup by name: the exact spelling first, then upper case.
    QHash<QString, int> m_byName;
    QHash<QString, int> m_byUpperName;
};

} // namespace kel::db
