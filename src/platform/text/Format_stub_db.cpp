// Temporary stand-in until the text helpers land on main (removed before merge).
#include "platform/text/Format.h"
#include <cmath>

namespace kel::text {

QString FloatToStr(double v)
{
    // Whole values take the integer path, so -0.0 gives "0"; the 1e15 bound also keeps the cast
    // within qint64.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0,3".
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', u',');
    return s;
}

bool TryStrToFloat(const QString& s, double& out)
{
    QString t = s.trimmed();
    // Must precede the comma swap, or "12.5" would pass as 12.5.
    if (t.contains(u'.'))
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    // A failed parse still overwrites out, with 0 for malformed text.
    out = t.toDouble(&ok);
    return ok;
}

double StrToFloat(const QString& s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

QString DateTimeToStr(const QDateTime& dt)
{
    // An invalid value's null time differs from midnight, so it reaches the last line, where
    // toString gives "".
    if (dt.time() == QTime(0, 0))
        return dt.toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDateTime StrToDateTime(const QString& s)
{
    // The whole text must match, so "05/03/2024" fails here and is retried as a date at midnight.
    QDateTime dt = QDateTime::fromString(s.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dt.isValid()) {
        QDate d = QDate::fromString(s.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid())
        throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return dt;
}

} // namespace kel::text
