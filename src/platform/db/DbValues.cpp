// Value conversions of the database layer: Julian days, Oracle's number text,
// decimal rounding, binding and reading SQLite values.
#include "platform/db/DbInternal.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kel::db::detail {

namespace {
constexpr qint64 kMsPerDay = 86400000;
// Julian day number of the date that counts as day 0. Its midnight is Julian 2415018.5, hence the
// half day that both Delphi conversions add or take off.
constexpr qint64 kDelphiEpochJdn = 2415019;   // 30/12/1899
}

// A Julian day turns at noon, so the midnight that starts a date lies half a day before its
// number: 30/12/1899 gives 2415018.5.
double toJulian(const QDate& d)
{
    return double(d.toJulianDay()) - 0.5;
}

// Takes the date and time fields as they read, without converting any zone, so fromJulian gives
// the same wall clock back. Noon on 30/12/1899 gives 2415019.0.
double toJulian(const QDateTime& dt)
{
    return double(dt.date().toJulianDay()) - 0.5 + double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime fromJulian(double jd)
{
    // NaN would pass both range comparisons below and reach the integer cast, where its result is
    // undefined.
    if (!std::isfinite(jd))
        return {};
    // Whole milliseconds since the start of Julian day 0 (noon based, hence +0.5).
    const double ms = std::round((jd + 0.5) * double(kMsPerDay));
    // The upper bound keeps the cast to qint64 in range; the year test further down sets the real
    // limit.
    if (ms < 0 || ms > 1e17)
        return {};
    // Splitting whole milliseconds, after rounding, lets 23:59:59.9999 carry into the next day
    // instead of giving a time of 24:00.
    const qint64 total = qint64(ms);
    const qint64 day = total / kMsPerDay;
    const int msOfDay = int(total % kMsPerDay);
    // No time zone: the host's DATE has none, and a local midnight that a
    // daylight-saving start skips would not exist.
    const QDate date = QDate::fromJulianDay(day);
    if (date.year() > 9999)
        return {};   // beyond the host's dates
    // UTC serves only as a label without daylight-saving gaps; the fields are not shifted.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msOfDay), Qt::UTC);
}

QVariant dateVariant(double jd)
{
    const QDateTime dt = fromJulian(jd);
    // Yields an empty QVariant, not one that holds an invalid QDateTime, which would not count as
    // null by itself.
    return dt.isValid() ? QVariant(dt) : QVariant();
}

double toDelphiDateTime(const QDateTime& dt)
{
    // Midnight on 01/01/1900 gives 2, and six in the morning adds 0.25.
    return toJulian(dt) + 0.5 - double(kDelphiEpochJdn);
}

QDateTime fromDelphiDateTime(double v)
{
    return fromJulian(v - 0.5 + double(kDelphiEpochJdn));
}

namespace {

// The 15 significant digits of v: sign, digit string "d0d1..d14", decimal exponent
// of d0 (v = 0.d0d1... * 10^(exp+1)).
struct Digits15 {
    bool negative = false;
    char digits[16] = {};
    int exp = 0;
};

// Callers must turn away NaN and infinity first, as their text has no digits. printf does the
// rounding and adjusts the exponent on a carry: 0.05 gives "500000000000000" with exp -2.
Digits15 digits15(double v)
{
    Digits15 r;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const char* p = buf;
    if (*p == '-') {
        r.negative = true;
        ++p;
    }
    int n = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            r.digits[n++] = *p;
    r.digits[n] = 0;
    if (*p == 'e')
        r.exp = std::atoi(p + 1);
    return r;
}

double decimalCut(double v, int digits, bool round)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    if (digits > 20)
        return v;
    Digits15 d = digits15(v);
    const int keep = d.exp + 1 + digits;   // significant digits kept
    // Nothing to cut within the 15 digits, but the value still passes through its 15-digit form,
    // which drops binary noise.
    if (keep >= 15)
        return std::strtod(QByteArray::number(v, 'g', 15).constData(), nullptr);
    QByteArray s;
    bool up = false;
    // Even the first digit lies at least two places below the last one kept, so it cannot round
    // up; zero keeps the sign.
    if (keep < 0) {
        return 0.0 * (d.negative ? -1 : 1);
    }
    s = QByteArray(d.digits, keep);
    // With keep at 0 the first digit alone decides: 0.007 at 2 places goes up to 0.01, 0.003
    // becomes zero.
    up = round && d.digits[keep] >= '5';
    if (up) {
        int i = s.size() - 1;
        while (i >= 0 && s[i] == '9') {
            s[i] = '0';
            --i;
        }
        if (i >= 0)
            s[i] = char(s[i] + 1);
        else {
            // Every kept digit was 9, or none was kept: 9.996 at 2 places turns "999" into "1000"
            // and raises the exponent, giving 10.
            s.prepend('1');
            d.exp += 1;
        }
    }
    if (s.isEmpty())
        return 0.0;
    QByteArray text = (d.negative ? "-0." : "0.") + s + "e" + QByteArray::number(d.exp + 1);
    return std::strtod(text.constData(), nullptr);
}

} // namespace

double decimalRound(double v, int digits) { return decimalCut(v, digits, true); }
// Cuts toward zero after the reduction to 15 digits, so 434.99999999999994 truncated to 0 places
// is 435, not 434.
double decimalTrunc(double v, int digits) { return decimalCut(v, digits, false); }

QString oracleNumberText(qint64 v)
{
    return QString::number(v);
}

QString oracleNumberText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("Nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    if (v == 0)
        return QStringLiteral("0");
    // Below 1e15 a whole number is exact as qint64 and needs no digit work.
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return QString::number(qint64(v));
    Digits15 d = digits15(v);
    // Strip trailing zeros of the 15 digits.
    int n = 15;
    while (n > 1 && d.digits[n - 1] == '0')
        --n;
    QString digits = QString::fromLatin1(d.digits, n);
    QString out;
    const int pointPos = d.exp + 1;   // digits before the decimal separator
    // 0.05 has pointPos -1: one zero goes between the separator and the digit, giving ",05".
    if (pointPos <= 0) {
        out = QStringLiteral(",") + QString(-pointPos, u'0') + digits;
    } else if (pointPos >= n) {
        // Large values are written out in full, never with an exponent; places past the 15 digits
        // become zeros.
        out = digits + QString(pointPos - n, u'0');
    } else {
        out = digits.left(pointPos) + u',' + digits.mid(pointPos);
    }
    return d.negative ? u'-' + out : out;
}

namespace {

// Without a buffer the engine copies the text. With one it keeps a pointer into it, so parameters
// bound at the same time each need their own buffer.
void bindText(sqlite3_stmt* st, int index, const QString& s, QByteArray* buffer)
{
    if (s.isEmpty()) {
        sqlite3_bind_null(st, index);   // Oracle: '' is null
        return;
    }
    // In the database's own encoding (the engine would convert a UTF-16 text on every bind).
    if (!buffer) {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    // Into the kept buffer (its memory reused from bind to bind): ASCII byte by byte.
    const qsizetype n = s.size();
    const char16_t* src = reinterpret_cast<const char16_t*>(s.constData());
    // The OR of all code units stays below 0x80 only if each one does, so a single test settles
    // whether the text is ASCII.
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= src[i];
    if (any < 0x80) {
        // Detaches first if the buffer still shares a blob from an earlier bind, so the caller's
        // bytes are not overwritten.
        buffer->resize(n);
        char* out = buffer->data();
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(src[i]);
    } else {
        *buffer = s.toUtf8();
    }
    sqlite3_bind_text(st, index, buffer->constData(), int(buffer->size()), SQLITE_STATIC);
}

} // namespace

void bindValue(sqlite3_stmt* st, int index, const QVariant& v, QByteArray* text)
{
    if (isNullValue(v)) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (typeOf(v)) {
    case QMetaType::Double:
        sqlite3_bind_double(st, index, valueAs<double>(v));
        return;
    case QMetaType::LongLong:
        sqlite3_bind_int64(st, index, valueAs<qlonglong>(v));
        return;
    case QMetaType::Int:
        sqlite3_bind_int64(st, index, valueAs<int>(v));
        return;
    case QMetaType::QString:
        bindText(st, index, valueAs<QString>(v), text);
        return;
    case QMetaType::Bool:
        sqlite3_bind_int64(st, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::ULongLong:
        // May exceed the engine's signed 64-bit integers, so it goes as REAL; above 2^53 not every
        // integer is kept exactly.
        sqlite3_bind_double(st, index, double(v.toULongLong()));
        return;
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    case QMetaType::QDate:
        sqlite3_bind_double(st, index, toJulian(valueAs<QDate>(v)));
        return;
    case QMetaType::QDateTime: {
        const QDateTime& dt = valueAs<QDateTime>(v);
        // A variant can hold an invalid date without being null itself.
        if (!dt.isValid())
            sqlite3_bind_null(st, index);
        else
            sqlite3_bind_double(st, index, toJulian(dt));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = valueAs<QByteArray>(v);
        if (text) {
            // Kept (shared, not copied) until the parameter is bound again: a
            // return's file of many megabytes is not copied to be stored.
            *text = b;
            // Points into the buffer's reference, not into `v`, so the bytes outlive the caller's
            // variant.
            sqlite3_bind_blob(st, index, text->constData(), int(text->size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        return;
    }
    // Other types go as their text form. The length is in bytes, two per UTF-16 unit, and the
    // engine must copy because `s` ends here.
    default: {
        const QString s = v.toString();
        if (s.isEmpty())
            sqlite3_bind_null(st, index);
        else
            sqlite3_bind_text16(st, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

QVariant sqliteValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        // The text is fetched before its size: the call may convert the encoding, and the byte
        // count must be that of the UTF-8 form.
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        // Empty text reads as null, matching what bindText writes.
        if (n == 0)
            return QVariant();
        return QVariant(QString::fromUtf8(t, n));
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant();
    }
}

// Dates come back as plain doubles, since they are stored as REAL; the caller must know the column
// is a date and use dateVariant. Text and blobs are copied out, as the engine's pointers do not
// survive the next step.
QVariant columnValue(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const int n = sqlite3_column_bytes(st, col);
        if (n == 0)
            return QVariant();
        return QVariant(QString::fromUtf8(t, n));
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col)));
    default:
        return QVariant();
    }
}

} // namespace kel::db::detail
