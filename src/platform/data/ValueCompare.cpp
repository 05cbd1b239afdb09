/*
 * Orders two field values by the first rule that fits: nulls, numbers, dates, byte arrays, then
 * text. Equality is defined as a comparison result of 0, so both answers agree.
 */
#include "platform/data/ValueCompare.h"
#include <QDateTime>

namespace kel::data {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant& v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

bool isNullish(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = isNullish(a), bn = isNullish(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        // Integers are compared in 64 bits because a double cannot tell 9007199254740993 from
        // 9007199254740992.
        if (isInteger(a) && isInteger(b))
            return threeWay(a.toLongLong(), b.toLongLong());
        return threeWay(a.toDouble(), b.toDouble());
    }
    // One date is enough to choose this branch; a plain date converts to its midnight.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime
        || a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return threeWay(a.toDateTime(), b.toDateTime());
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return threeWay(a.toByteArray(), b.toByteArray());
    // A number against a text also ends here and compares as text: 10 comes before "9".
    int c = a.toString().compare(b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool valuesEqual(const QVariant& a, const QVariant& b)
{
    return compareValues(a, b) == 0;
}

} // namespace kel::data
