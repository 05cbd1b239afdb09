// Numbers as the host database keeps them: values written to a column take its
// declared type (NUMBER(p,s) rounds, VARCHAR2(n) has a length, DATE takes the
// session's date format), and arithmetic on decimal amounts gives decimal
// results.
//
// Exact arithmetic: a value is a binary double, but every amount the system
// handles came from a decimal with few places. The decimals of an operand are
// those of its shortest decimal form (15 significant digits); a sum or a
// difference is rounded to the larger count of its operands' decimals and a
// product to their sum, so binary noise never survives an operation
// (0.1 + 0.2 is 0.3, 4.35 * 100 is 435, 1.15 - 1.1 is 0.05). A quotient keeps
// the double's digits. SUM adds the values as scaled integers.
#include "platform/db/DbInternal.h"
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace kel::db::detail {

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

QString quotedColumn(const QString& sqliteTable, const QString& column)
{
    const qsizetype sep = sqliteTable.indexOf(QStringLiteral("__"));
    if (sep > 0 && isSchemaName(sqliteTable.left(sep)))
        return QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(sqliteTable.left(sep), sqliteTable.mid(sep + 2), column);
    return QStringLiteral("\"%1\".\"%2\"").arg(sqliteTable, column);
}

} // namespace

int decimalsOf(double v)
{
    if (!std::isfinite(v) || v == std::trunc(v))
        return 0;
    const double a = std::fabs(v);
    if (a < 1e15) {
        for (int s = 1; s <= 9; ++s) {
            const double x = a * kPow10[s];
            const double r = std::nearbyint(x);
            // Within a few units of the last binary place of an integer.
            if (std::fabs(x - r) <= std::max(x, 1.0) * 1e-15)
                return s;
        }
    }
    // More places: count those of the 15-digit form.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", a);
    int n = 0;
    char digits[16] = {};
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p;
    const int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    return std::max(0, n - 1 - exp);
}

double roundDecimal(double v, int places)
{
    if (!std::isfinite(v) || places > 15 || places < 0)
        return v;
    const double p = kPow10[places];
    const double x = v * p;
    if (std::fabs(x) >= 9e15)
        return v;   // beyond the digits a double holds: nothing to round
    if (std::fabs(x) < 1e15) {
        const double frac = std::fabs(x - std::trunc(x));
        // Away from a tie the binary product decides; at a tie the decimal digits do.
        if (std::fabs(frac - 0.5) > 1e-6)
            return std::round(x) / p;
    }
    return decimalRound(v, places);
}

double exactAdd(double a, double b)
{
    const int s = std::max(decimalsOf(a), decimalsOf(b));
    return roundDecimal(a + b, s);
}

double exactSub(double a, double b)
{
    const int s = std::max(decimalsOf(a), decimalsOf(b));
    return roundDecimal(a - b, s);
}

double exactMul(double a, double b)
{
    const int s = decimalsOf(a) + decimalsOf(b);
    return s <= 15 ? roundDecimal(a * b, s) : a * b;
}

bool nlsNumber(const QString& text, double& out)
{
    QString s = text.trimmed();
    // ",5" and "-,5" are numbers to the host too.
    if (s.startsWith(u','))
        s.prepend(u'0');
    else if ((s.startsWith(QStringLiteral("-,")) || s.startsWith(QStringLiteral("+,"))))
        s.insert(1, u'0');
    if (s.endsWith(u','))
        s.chop(1);
    double v = 0;
    if (s.isEmpty() || !kel::text::TryStrToFloat(s, v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

ColumnRule columnRule(const QString& sqliteTable, const QString& column, const QString& declType)
{
    ColumnRule r;
    const QString decl = declType.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^([A-Z0-9_ ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:(?:,\\s*(-?\\d+))|\\s+(?:BYTE|CHAR))?\\s*\\))?$"));
    const auto m = sized.match(decl);
    if (!m.hasMatch())
        return r;
    const QString base = m.captured(1).trimmed();
    const int a = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    const int b = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
    if (base == u"NUMBER" || base == u"NUMERIC" || base == u"DECIMAL") {
        r.kind = ColumnRule::Number;
        r.precision = a;
        r.scale = a < 0 ? -1 : (b < 0 ? 0 : b);
    } else if (base == u"INTEGER" || base == u"INT" || base == u"SMALLINT") {
        r.kind = ColumnRule::Number;
        r.scale = 0;
    } else if (base == u"VARCHAR2" || base == u"VARCHAR" || base == u"NVARCHAR2" || base == u"CHAR" || base == u"NCHAR") {
        r.kind = ColumnRule::Text;
        r.length = a < 0 ? (base.contains(u"VARCHAR") ? -1 : 1) : a;
    } else if (base == u"DATE") {
        r.kind = ColumnRule::Date;
    } else {
        return r;
    }
    r.column = quotedColumn(sqliteTable, column);
    return r;
}

namespace {

// A number as a NUMBER column keeps it: rounded to the column's places (an
// integer is kept as it is), refused beyond its whole digits.
double numberForColumn(const ColumnRule& r, double x, bool integral)
{
    if (!std::isfinite(x))
        throw DbError(QStringLiteral("ORA-01426: estouro numérico (coluna %1)").arg(r.column));
    if (r.scale >= 0 && !integral)
        x = roundDecimal(x, std::min(r.scale, 15));
    const int whole = r.precision - std::max(r.scale, 0);   // digits before the decimal point
    if (r.precision > 0 && std::fabs(x) >= (whole >= 0 && whole <= 22 ? kPow10[whole] : std::pow(10.0, whole)))
        throw DbError(QStringLiteral("ORA-01438: valor maior que a precisão especificada para esta coluna (%1)").arg(r.column));
    return x;
}

// A text within a VARCHAR2 column's length (a CAST's or the column's error).
void checkTextLength(const ColumnRule& r, const QString& s)
{
    if (r.length >= 0 && s.size() > r.length && r.column == u"CAST")
        throw DbError(QStringLiteral("ORA-25137: valor de dados fora da faixa (CAST de '%1' para %2 caracteres)").arg(s.left(40)).arg(r.length));
    if (r.length >= 0 && s.size() > r.length)
        throw DbError(QStringLiteral("ORA-12899: valor muito grande para a coluna %1 (real: %2, máximo: %3)")
                          .arg(r.column)
                          .arg(s.size())
                          .arg(r.length));
}

} // namespace

QVariant storeValue(const ColumnRule& r, const QVariant& v)
{
    if (r.kind == ColumnRule::None || !v.isValid() || v.isNull())
        return v;
    const int id = v.typeId();
    switch (r.kind) {
    case ColumnRule::Number: {
        double x;
        bool integral = false;
        if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::Short
            || id == QMetaType::UShort || id == QMetaType::Bool) {
            if (r.precision < 0)
                return v;
            x = v.toDouble();
            integral = true;
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            x = v.toDouble();
        } else if (id == QMetaType::QString) {
            const QString s = v.toString();
            if (s.isEmpty())
                return QVariant();
            if (!nlsNumber(s, x))
                throw DbError(QStringLiteral("ORA-01722: número inválido ('%1' para a coluna %2)").arg(s.left(40), r.column));
        } else {
            return v;
        }
        const double given = x;
        x = numberForColumn(r, x, integral);
        if (integral)
            return v;   // fits: kept as it came
        if (x == std::trunc(x) && std::fabs(x) < 9e15)
            return QVariant(qint64(x));
        return x == given ? v : QVariant(x);
    }
    case ColumnRule::Text: {
        QString s;
        if (id == QMetaType::QString) {
            s = v.toString();
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            s = oracleNumberText(v.toDouble());
        } else if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::Short
                   || id == QMetaType::UShort) {
            s = QString::number(v.toLongLong());
        } else if (id == QMetaType::QDateTime || id == QMetaType::QDate) {
            const QDateTime dt = id == QMetaType::QDate ? kel::text::MakeDateTime(v.toDate()) : v.toDateTime();
            s = formatDateMask(dt, QStringLiteral("DD/MM/YYYY"));
        } else {
            return v;
        }
        checkTextLength(r, s);
        if (s.isEmpty())
            return QVariant();
        return id == QMetaType::QString ? v : QVariant(s);
    }
    case ColumnRule::Date: {
        if (id != QMetaType::QString)
            return v;
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        // The session's date format, with a time of day when the text has one.
        const QString mask = s.size() > 10 ? QStringLiteral("DD/MM/YYYY HH24:MI:SS") : QStringLiteral("DD/MM/YYYY");
        return parseDateMask(s, mask, QDateTime());
    }
    default:
        return v;
    }
}

void bindStored(sqlite3_stmt* st, int index, const ColumnRule* r, const QVariant& v, QByteArray* text)
{
    if (!r || r->kind == ColumnRule::None || isNullValue(v)) {
        bindValue(st, index, v, text);
        return;
    }
    // The common kinds without an intermediate value: the same as storeValue
    // followed by bindValue.
    const int id = typeOf(v);
    if (r->kind == ColumnRule::Number) {
        if (id == QMetaType::Double) {
            const double x = numberForColumn(*r, valueAs<double>(v), false);
            if (x == std::trunc(x) && std::fabs(x) < 9e15)
                sqlite3_bind_int64(st, index, qint64(x));
            else
                sqlite3_bind_double(st, index, x);
            return;
        }
        if (id == QMetaType::LongLong || id == QMetaType::Int) {
            const qint64 n = id == QMetaType::LongLong ? valueAs<qlonglong>(v) : valueAs<int>(v);
            if (r->precision >= 0)
                numberForColumn(*r, double(n), true);
            sqlite3_bind_int64(st, index, n);
            return;
        }
    } else if (r->kind == ColumnRule::Text && id == QMetaType::QString) {
        checkTextLength(*r, valueAs<QString>(v));
        bindValue(st, index, v, text);
        return;
    }
    bindValue(st, index, storeValue(*r, v), text);
}

} // namespace kel::db::detail
