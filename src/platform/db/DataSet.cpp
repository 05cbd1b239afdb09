/*
 * Turns the QVariant values of a dataset's current row into the type a caller asks for, and finds
 * columns by position or name. A Field holds no value: it keeps its owner and an index, so a read
 * goes Field, DataSet::fieldValueRef or fieldValue, then a variantAs... conversion, and a write
 * goes to the virtual setFieldValue. A derived dataset must call setFieldDefs before its fields
 * can be looked up, since that builds the Field objects and both name maps. Failed conversions
 * raise ConversionError, with the field named in the text.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DbInternal.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include <cmath>

namespace kel::db {

namespace {

[[noreturn]] void notConvertible(const QVariant& v, const QString& what, const char* kind)
{
    // The three-argument arg() fills the places in one pass, so a value that itself contains "%2"
    // is shown as it stands.
    throw ConversionError(QStringLiteral("'%1' não é %2 (%3)").arg(v.toString(), QString::fromUtf8(kind), what));
}

} // namespace

// ---- conversions -----------------------------------------------------------------

QString variantAsString(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString*>(v.constData());
    case QMetaType::Double:
    case QMetaType::Float:
        return kel::text::FloatToStr(v.toDouble());
    case QMetaType::QDateTime:
        return kel::text::DateTimeToStr(v.toDateTime());
    case QMetaType::QDate:
        return kel::text::DateTimeToStr(kel::text::MakeDateTime(v.toDate()));
    // These words read back through AsBoolean, which goes by the first letter.
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Each byte becomes the character of the same number, so no byte sequence is rejected.
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

// Null and blank text give 0; `what` serves only the message of a failed conversion.
double variantAsFloat(const QVariant& v, const QString& what)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    // The engine's own types are read straight from the value: the processing
    // reads a dozen fields of every line, and the general conversion costs
    // several times the read.
    case QMetaType::Double:
        // The cast is right only because the case label names exactly the stored type; a type
        // added to such a label without its own cast would be read from memory laid out otherwise.
        return *static_cast<const double*>(v.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        // Whole numbers beyond 2^53 lose their last digits here: 9007199254740993 becomes
        // 9007199254740992. variantAsLargeInt keeps them.
        return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return detail::toDelphiDateTime(v.toDateTime());
    case QMetaType::QDate:
        return detail::toDelphiDateTime(kel::text::MakeDateTime(v.toDate()));
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        double out = 0;
        if (!kel::text::TryStrToFloat(s, out))
            notConvertible(v, what, "um número válido");
        return out;
    }
    }
}

qint64 variantAsLargeInt(const QVariant& v, const QString& what)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(v.constData());
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return v.toLongLong();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    // Dates go through their date number, whose fraction is the time of day, so a time after noon
    // rounds up to the next day: 45000.75 gives 45001.
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // A float read as an integer rounds to the nearest, ties to even, as the
        // original run time's Round did.
        return qint64(std::nearbyint(variantAsFloat(v, what)));
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        // Tried as an integer first, so that long digit strings don't pass through a double and
        // lose digits. Text such as "12,5" fails here and is read as a float below, then rounded
        // to even: 12; "13,5" gives 14.
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        double f = 0;
        // Infinity and NaN have no integer value, so they count as not convertible.
        if (!kel::text::TryStrToFloat(s, f) || !std::isfinite(f))
            notConvertible(v, what, "um número inteiro válido");
        return qint64(std::nearbyint(f));
    }
    }
}

QDateTime variantAsDateTime(const QVariant& v, const QString& what)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return kel::text::MakeDateTime(v.toDate());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // A number read as a date is the original run time's date number.
        return detail::fromDelphiDateTime(v.toDouble());
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // The text library's own exception is replaced by ConversionError, so callers that catch
        // DbError also get this failure.
        try {
            return kel::text::StrToDateTime(s);
        } catch (const kel::text::ConvertError&) {
            notConvertible(v, what, "uma data válida");
        }
    }
    }
}

// ---- Field ---------------------------------------------------------------------------

const FieldDef& Field::def() const { return m_owner->m_defs[m_index]; }

// The flag lives in the dataset's definition list, so it lasts until the next setFieldDefs, which
// replaces the list even when the column names are unchanged.
void Field::setProviderFlags(int flags) { m_owner->m_defs[m_index].providerFlags = flags; }
void Field::setRequired(bool required) { m_owner->m_defs[m_index].required = required; }

// Gives "campo PEDIDO.TOTAL" for a dataset named PEDIDO, or "campo TOTAL" when it has no name.
static QString fieldWhat(const DataSet* ds, const FieldDef& d)
{
    return ds->Name.isEmpty() ? QStringLiteral("campo %1").arg(d.name) : QStringLiteral("campo %1.%2").arg(ds->Name, d.name);
}

namespace {

// The field's value at the current row, by reference where the dataset keeps
// it (no copy of the value per read), else a copy.
class ValorAtual {
public:
    // m_ref may point at this object's own m_copia, so a copy of the object would point into the
    // first one. Use it as a local or a temporary, and don't move the cursor while it lives.
    ValorAtual(const DataSet* ds, int index) : m_ref(ds->fieldValueRef(index))
    {
        if (!m_ref) {
            m_copia = ds->fieldValue(index);
            m_ref = &m_copia;
        }
    }
    const QVariant& operator*() const { return *m_ref; }

private:
    QVariant m_copia;
    const QVariant* m_ref;
};

// Values whose numeric reading never fails (so it needs no description of the
// field for a message).
bool numericoOuNulo(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    // Leaving a type out only costs building an unused description; adding one whose conversion
    // can fail would leave the field's name out of the error.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Field::IsNull() const
{
    const ValorAtual v(m_owner, m_index);
    return (*v).isNull() || !(*v).isValid();
}

// Returns a copy, which stays valid after the cursor moves.
QVariant Field::Value() const { return m_owner->fieldValue(m_index); }
QString Field::AsString() const { return variantAsString(*ValorAtual(m_owner, m_index)); }

double Field::AsFloat() const
{
    const ValorAtual v(m_owner, m_index);
    // The description is built only for values that might fail, which spares two string operations
    // on each numeric read.
    return variantAsFloat(*v, numericoOuNulo(*v) ? QString() : fieldWhat(m_owner, def()));
}

// Shares AsLargeInt's rounding and null handling, then narrows; only results within int's range
// keep their value.
int Field::AsInteger() const { return int(AsLargeInt()); }

qint64 Field::AsLargeInt() const
{
    const ValorAtual v(m_owner, m_index);
    return variantAsLargeInt(*v, numericoOuNulo(*v) ? QString() : fieldWhat(m_owner, def()));
}

QDateTime Field::AsDateTime() const
{
    const ValorAtual v(m_owner, m_index);
    // Only a value read as text can fail, and only its message names the field.
    bool semFalha = (*v).isNull() || !(*v).isValid();
    // These cases must match the ones variantAsDateTime handles without parsing text.
    switch ((*v).typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        semFalha = true;
        break;
    default:
        break;
    }
    return variantAsDateTime(*v, semFalha ? QString() : fieldWhat(m_owner, def()));
}

bool Field::AsBoolean() const
{
    const QVariant v = m_owner->fieldValue(m_index);
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        // Letters decide by prefix, digits by the whole text: "sim" and "True" are true, "não" is
        // false, while "10" or an empty text matches neither test and raises ConversionError.
        if (s.startsWith(u'T') || s.startsWith(u'Y') || s.startsWith(u'S') || s == u"1")
            return true;
        if (s.startsWith(u'F') || s.startsWith(u'N') || s == u"0")
            return false;
        notConvertible(v, fieldWhat(m_owner, def()), "um valor lógico válido");
    }
    // Non-text values are true when they differ from zero, so 0.5 is true.
    return variantAsFloat(v, fieldWhat(m_owner, def())) != 0;
}

QByteArray Field::AsBytes() const
{
    const QVariant v = m_owner->fieldValue(m_index);
    // Binary values leave untouched; others are first turned into text, so 12.5 gives the UTF-8
    // bytes of "12,5".
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    if (v.isNull() || !v.isValid())
        return {};
    return variantAsString(v).toUtf8();
}

QVariant Field::OldValue() const { return m_owner->fieldOldValue(m_index); }
QVariant Field::NewValue() const { return m_owner->fieldNewValue(m_index); }
QVariant Field::CurValue() const { return m_owner->fieldCurValue(m_index); }

void Field::setValue(const QVariant& v) { m_owner->setFieldValue(m_index, v); }
// Empty text is stored as null, as Oracle treats it; setValue passes an empty string on unchanged.
void Field::setAsString(const QString& v) { m_owner->setFieldValue(m_index, v.isEmpty() ? QVariant() : QVariant(v)); }
void Field::setAsFloat(double v) { m_owner->setFieldValue(m_index, v); }
void Field::setAsInteger(qint64 v) { m_owner->setFieldValue(m_index, v); }
// An invalid date is stored as null, the counterpart of AsDateTime reading null as an invalid
// date.
void Field::setAsDateTime(const QDateTime& v) { m_owner->setFieldValue(m_index, v.isValid() ? QVariant(v) : QVariant()); }
void Field::Clear() { m_owner->setFieldValue(m_index, QVariant()); }

// ---- DataSet ---------------------------------------------------------------------------

DataSet::DataSet() = default;

DataSet::~DataSet() = default;

Field& DataSet::Fields(int i)
{
    if (i < 0 || i >= int(m_fields.size()))
        throw DbError(QStringLiteral("Índice de campo fora da faixa: %1%2").arg(i).arg(Name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name)));
    return *m_fields[i];
}

Field* DataSet::FindField(const QString& name)
{
    // The exact spelling avoids an upper-case conversion per lookup and tells apart columns that
    // differ only in case: with "Total" and "TOTAL", each finds itself, while "total" finds
    // whichever comes first.
    auto it = m_byName.constFind(name);
    if (it != m_byName.constEnd())
        return m_fields[*it].get();
    it = m_byUpperName.constFind(name.toUpper());
    if (it != m_byUpperName.constEnd())
        return m_fields[*it].get();
    return nullptr;
}

Field& DataSet::FieldByName(const QString& name)
{
    if (Field* f = FindField(name))
        return *f;
    throw DbError(QStringLiteral("Campo '%1' não encontrado%2").arg(name, Name.isEmpty() ? QString() : QStringLiteral(" em %1").arg(Name)));
}

void DataSet::setFieldValue(int index, const QVariant& v)
{
    (void)index;
    (void)v;
    // The default for read-only datasets; an editable one overrides this method.
    throw DbError(QStringLiteral("O conjunto de dados %1 não está em modo de edição").arg(Name));
}

void DataSet::setFieldDefs(const QList<FieldDef>& defs)
{
    // A statement run again delivers the same columns: the lookup by name stays.
    bool mesmosNomes = m_defs.size() == defs.size() && m_fields.size() == size_t(defs.size());
    // The size tests above come first, so the index is within both lists; the loop ends at the
    // first differing name.
    for (int i = 0; mesmosNomes && i < defs.size(); ++i)
        mesmosNomes = m_defs[i].name == defs[i].name;
    // Assigned before the early return because types, sizes and flags may change while the names
    // stay.
    m_defs = defs;
    if (mesmosNomes)
        return;
    // Existing field objects stay (references held by callers remain valid).
    if (m_fields.size() > size_t(defs.size()))
        m_fields.resize(defs.size());
    // A Field is bound to its position, not its name: after a change of columns, a kept reference
    // to field 2 reads whatever column now has index 2. References to positions cut off by the
    // resize above are no longer valid.
    for (int i = int(m_fields.size()); i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, i));
    m_byName.clear();
    m_byUpperName.clear();
    for (int i = 0; i < defs.size(); ++i) {
        // A name that stands twice is found at its first occurrence.
        if (!m_byName.contains(defs[i].name))
            m_byName.insert(defs[i].name, i);
        const QString up = defs[i].name.toUpper();
        if (!m_byUpperName.contains(up))
            m_byUpperName.insert(up, i);
    }
}

} // namespace kel::db
