/*
 * Converts between the loosely typed QVariants that host packages exchange and plain C++ values.
 * The converters ask isNull() first, so null or empty input yields the caller's default or an
 * empty value instead of an error. toInt() falls back on toNum() for what is not already an
 * integer, and bad or oversized numbers leave as DbError with an Oracle code.
 */
#pragma once
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include <QDateTime>
#include <cmath>
#include <QString>
#include <QVariant>

// Small helpers shared by the host packages: argument conversion with
// Oracle's rules ('' is null) and one-value queries.
namespace hostdb::detail {

inline bool isNull(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    // Blanks alone do not count as null: toNum() trims them to nothing and throws ORA-01722.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    return false;
}

inline double toNum(const QVariant& v, double def = 0)
{
    if (isNull(v))
        return def;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        QString s = v.toString().trimmed();
        // The dot form is tried first, then the comma: "1.5" and "1,5" both give 1.5, while
        // "1.234,56" turns into "1.234.56" and throws.
        double d = s.toDouble(&ok);
        if (!ok)
            d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw kel::db::DbError(QStringLiteral("ORA-01722: número inválido (%1)").arg(s.left(40)));
        return d;
    }
    return v.toDouble();
}

inline qint64 toInt(const QVariant& v, qint64 def = 0)
{
    if (isNull(v))
        return def;
    // Integers bypass double, which cannot hold every value above 2^53; numeric text still goes
    // through it.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const double d = toNum(v, double(def));
    // The limit sits just under the qint64 maximum of about 9.223e18, so qRound64 never gets a
    // value it cannot hold, nor NaN or infinity.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throw kel::db::DbError(QStringLiteral("ORA-01426: estouro numérico"));
    return qRound64(d);
}

inline QString toText(const QVariant& v)
{
    if (isNull(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: {
        double d = v.toDouble();
        // Whole values print without a fraction or exponent, 3.0 as "3"; others keep 15
        // significant digits, so 0.1 + 0.2 prints "0.3".
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime:
        // The time of day is dropped here, whereas toDate() keeps it.
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

inline QDateTime toDate(const QVariant& v)
{
    if (isNull(v))
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return kel::text::MakeDateTime(v.toDate());
    // Text is read day first: "01/02/2024" is 1 February.
    return kel::text::MakeDateTime(QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy")));
}

inline QString digitsOnly(const QString& s)
{
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && p[i] >= QLatin1Char('0') && p[i] <= QLatin1Char('9'))
        ++i;
    if (i == n)
        return s;   // digits already (the usual case): shared, not copied
    // The result cannot outgrow the input, so n characters suffice: "12.345-6" fills 6 of 8 and is
    // cut to "123456".
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    qsizetype k = 0;
    for (qsizetype j = 0; j < n; ++j)
        if (p[j] >= QLatin1Char('0') && p[j] <= QLatin1Char('9'))
            o[k++] = p[j];
    out.truncate(k);
    return out;
}

// A nullable result: Oracle gives null for an empty text.
inline QVariant textResult(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

inline QVariant scalar(kel::db::Connection& c, const QString& sql, const QVariantList& values = {})
{
    return c.ExecSQLScalar(sql, values);
}

} // namespace hostdb::detail
