/*
 * Turns numbers and dates into text and back, following a process-wide set of separators and
 * formats and Delphi-like masks. Float output goes through Decimal: the double becomes at most 15
 * decimal digits, rounding is done on those digits, and FloatToStr or the mask renderer lays them
 * out. Mask formatting picks a section by sign, analyses its placeholders, rounds to fit and then
 * renders. Parsers walk the text with an index, and the Try forms write their result only on
 * success, while their counterparts throw ConvertError. Date values are held as UTC so that their
 * clock reading never shifts.
 */
#include "platform/text/Format.h"

#include <QDate>
#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kel::text {

namespace {

// The single settings object, built on first use, so a call made during static initialisation
// elsewhere already finds it ready. settings() and mutableSettings() return references to this
// same object, so a change shows in the next conversion.
FormatSettings& theSettings()
{
    static FormatSettings s;
    return s;
}

// Decimal digits of a finite, non-negative value: the value equals
// 0.d1d2d3... * 10^exponent. `digits` has no leading zeros; an empty
// `digits` means the value is zero.
struct Decimal {
    std::string digits;
    // Place of the decimal point relative to the digits: 123.45 is "12345" with exponent 3, and
    // 0.00123 is "123" with exponent -2.
    int exponent = 0;
    bool negative = false;
};

// Digits count from the point's side, so dropping zeros at the end leaves the exponent right. When
// nothing is left, the exponent goes back to 0, giving zero one single form.
void stripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The value rounded to `precision` significant digits (correctly rounded from
// the binary value), trailing zeros removed.
Decimal toDecimal(double v, int precision)
{
    Decimal d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    // Negative zero loses its sign here, so it is later treated as plain zero and not as a
    // negative value.
    if (v == 0.0) {
        d.negative = false;
        return d;
    }
    char buf[64];
    // The precision given to to_chars counts digits after the point, hence the minus one. With 15
    // digits, 1234.5 comes out as "1.23450000000000e+03", which ends as digits "12345" and
    // exponent 4.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    std::string s(buf, res.ptr);
    // s looks like "d.ddddde+XX" or "de+XX" when precision is 1.
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp10 = std::stoi(s.substr(e + 1));
    for (char c : mant)
        if (c != '.')
            d.digits.push_back(c);
    // Scientific form has one digit before the point and Decimal has none, so the exponent grows
    // by one.
    d.exponent = exp10 + 1;
    stripTrailingZeros(d);
    return d;
}

// Rounds the decimal to `decimals` places after the point, half away from zero.
void roundDecimals(Decimal& d, int decimals)
{
    if (d.digits.empty())
        return;
    // Rounding 123.456 (exponent 3) to 2 places keeps 5 digits: "12345" stays, the next digit 6
    // rounds up, and the result is "12346", or 123.46.
    long keep = long(d.exponent) + decimals;   // digits kept
    if (keep >= long(d.digits.size()))
        return;
    // The first digit lies beyond the place that decides the rounding, as in 0.004 to 1 decimal
    // (keep is -1), so the value is zero. A keep of 0 goes on, because 0.6 to 0 decimals must
    // still round up to 1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        // Carries through the nines. 9.996 to 2 places keeps "999", which turns into "000"; the
        // carry runs off the front, so a 1 is inserted and the exponent rises from 1 to 2, giving
        // 10.
        long i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent += 1;
        } else {
            d.digits[size_t(i)] += 1;
        }
    }
    stripTrailingZeros(d);
}

// Rounds the decimal to `significant` significant digits, half away from zero.
void roundSignificant(Decimal& d, int significant)
{
    if (d.digits.empty())
        return;
    // Subtracting the exponent cancels the one roundDecimals adds, so exactly `significant` digits
    // are kept wherever the point is.
    roundDecimals(d, significant - d.exponent);
}

char digitAt(const Decimal& d, int i)   // i-th digit after 0., 0-based
{
    // Positions outside the stored digits read as zero on both sides. For 0.05 (digits "5",
    // exponent -1) the first decimal asks for index -1 and gets '0', the second asks for index 0
    // and gets '5'.
    if (i < 0 || i >= int(d.digits.size()))
        return '0';
    return d.digits[size_t(i)];
}

QString latin(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

} // namespace

const FormatSettings& settings() { return theSettings(); }
FormatSettings& mutableSettings() { return theSettings(); }

// ---------------------------------------------------------------------------
// Float to text

QString FloatToStr(double v) { return FloatToStr(v, settings()); }

QString FloatToStr(double v, const FormatSettings& fs)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Whole numbers of up to 15 digits (counts, codes, cents) are their digits.
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return QString::number(qint64(v));
    // Fifteen digits hide the binary noise of a double: 0.1 + 0.2 prints as 0.3 with the separator
    // in use, not as 0.30000000000000004.
    constexpr int precision = 15;
    Decimal d = toDecimal(v, precision);
    if (d.digits.empty())
        return QStringLiteral("0");
    const QChar dec = fs.decimalSeparator;
    QString out;
    if (d.negative)
        out += u'-';
    const int n = int(d.digits.size());
    // The fixed form reaches down to 0.0001, whose exponent is -3; 0.00001 has exponent -4 and
    // prints as 1E-5. At the top, 1e15 has exponent 16 and prints as 1E15.
    if (d.exponent > precision || d.exponent < -3) {
        // Exponent form: one digit before the separator, exponent without
        // leading zeros and with a sign only when negative.
        out += QChar(d.digits[0]);
        if (n > 1) {
            out += dec;
            out += latin(d.digits.substr(1));
        }
        out += u'E';
        out += QString::number(d.exponent - 1);
        return out;
    }
    // A value below 1 needs its own zero before the separator, then one zero for each step of the
    // negative exponent: 0.05 has exponent -1, so one zero goes before the 5.
    if (d.exponent <= 0) {
        out += u'0';
        out += dec;
        out += QString(-d.exponent, u'0');
        out += latin(d.digits);
    } else if (d.exponent >= n) {
        // True whole numbers below 1e15 have returned already, so this is for fractions lost in
        // the 15-digit rounding: 123456789012345.6 prints as 123456789012346. Zeros stripped from
        // the end are put back.
        out += latin(d.digits);
        out += QString(d.exponent - n, u'0');
    } else {
        out += latin(d.digits.substr(0, size_t(d.exponent)));
        out += dec;
        out += latin(d.digits.substr(size_t(d.exponent)));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Text to number

bool TryStrToFloat(const QString& s, double& out)
{
    // Grammar: blanks, optional sign, digits, optional (separator digits),
    // optional (E|e, optional sign, digits), blanks. Nothing else.
    const QChar dec = settings().decimalSeparator;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    // The number rewritten in the syntax from_chars reads, with '.' as its point whatever the
    // settings say. A leading plus is left out because from_chars does not accept one there; in
    // the exponent it does.
    std::string c;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-')
            c.push_back('-');
        ++i;
    }
    // Copies a run of ASCII digits and tells whether there was at least one. Each part of the
    // number needs one, so with a comma as separator both ",5" and "5," are refused.
    auto digits = [&]() {
        qsizetype start = i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            c.push_back(char(s[i].unicode()));
            ++i;
        }
        return i > start;
    };
    if (!digits())
        return false;
    if (i < n && s[i] == dec) {
        c.push_back('.');
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (s[i] == u'E' || s[i] == u'e')) {
        c.push_back('e');
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            c.push_back(char(s[i].unicode()));
            ++i;
        }
        if (!digits())
            return false;
    }
    while (i < n && s[i] == u' ')
        ++i;
    // Anything left over makes the text invalid, thousand separators included: with a decimal
    // comma, "1.234,5" stops at the point and fails.
    if (i != n)
        return false;
    double v = 0;
    auto res = std::from_chars(c.data(), c.data() + c.size(), v);
    // from_chars reports overflow and underflow with the same code and leaves v alone, so the
    // exponent's sign tells them apart: "1e-400" becomes 0, "1e400" is refused.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow gives zero; overflow is not a number we can hold.
        bool negExp = c.find("e-") != std::string::npos;
        if (!negExp)
            return false;
        v = 0.0;
    } else if (res.ec != std::errc() || res.ptr != c.data() + c.size()) {
        return false;
    }
    out = v;
    return true;
}

double StrToFloat(const QString& s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw ConvertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(s));
    return v;
}

bool TryStrToInt(const QString& s, qint64& out)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Blanks are skipped only in front: "12 " is refused here, though TryStrToFloat takes trailing
    // blanks.
    while (i < n && s[i] == u' ')
        ++i;
    bool neg = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        neg = s[i] == u'-';
        ++i;
    }
    // An empty text, blanks alone or a sign alone is not a number.
    if (i >= n)
        return false;
    quint64 acc = 0;
    // The negative side reaches one further, so 9223372036854775808 is accepted only with a minus
    // sign.
    const quint64 limit = neg ? quint64(std::numeric_limits<qint64>::max()) + 1
                              : quint64(std::numeric_limits<qint64>::max());
    for (; i < n; ++i) {
        const QChar ch = s[i];
        if (ch < u'0' || ch > u'9')
            return false;
        const quint64 dgt = ch.unicode() - u'0';
        // Tests before multiplying, so acc never passes the limit. With limit 9223372036854775807
        // and acc 922337203685477580, a 7 gives a bound equal to acc and passes, while an 8 gives
        // a bound one lower and is refused.
        if (acc > (limit - dgt) / 10)
            return false;
        acc = acc * 10 + dgt;
    }
    // The negation is done unsigned, because the magnitude of the lowest qint64 does not fit in a
    // positive qint64.
    out = neg ? qint64(0 - acc) : qint64(acc);
    return true;
}

qint64 StrToInt(const QString& s)
{
    qint64 v = 0;
    if (!TryStrToInt(s, v))
        throw ConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(s));
    return v;
}

// ---------------------------------------------------------------------------
// Dates

QDateTime MakeDateTime(const QDate& d, const QTime& t)
{
    if (!d.isValid() || !t.isValid())
        return {};
    // UTC has no daylight saving changes, so every date and time given exists and reads back as it
    // was entered.
    return QDateTime(d, t, Qt::UTC);
}

QDateTime WithoutZone(const QDateTime& dt)
{
    if (!dt.isValid() || dt.timeSpec() == Qt::UTC)
        return dt;
    // Keeps the clock reading and only relabels it: 10:00 local time becomes 10:00 UTC, with no
    // conversion by the offset.
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

QString DateToStr(const QDate& d)
{
    if (!d.isValid())
        return QString();
    return FormatDateTime(settings().shortDateFormat, MakeDateTime(d));
}

namespace {

// The date (and the time, when there is one) written straight, for the
// library's own settings: a grid shows a column of dates a row at a time,
// and the mask's interpreter costs twenty times this for the same text.
// False for any other settings, a year beyond four digits or before the
// first: the mask says how those look.
bool dataHoraDireta(const QDateTime& dt, QString& out)
{
    const FormatSettings& fs = settings();
    const QDate date = dt.date();
    if (fs.shortDateFormat != QLatin1String("dd/mm/yyyy") || fs.longTimeFormat != QLatin1String("hh:nn:ss")
        || date.year() < 1 || date.year() > 9999)
        return false;
    const QTime time = dt.time();
    // Midnight shows the date alone, the same test as the "c" mask makes, so both routes give the
    // same text. Milliseconds do not count: half a second past midnight still shows only the date.
    const bool comHora = time.hour() != 0 || time.minute() != 0 || time.second() != 0;
    char16_t texto[19];
    // Writes exactly two digits, so v must be from 0 to 99. The year is therefore written in
    // halves, 2024 as 20 and 24, which is why the check above limits it to four digits.
    auto doisDigitos = [&texto](int pos, int v) {
        texto[pos] = char16_t(u'0' + v / 10);
        texto[pos + 1] = char16_t(u'0' + v % 10);
    };
    const char16_t barra = fs.dateSeparator.unicode();
    doisDigitos(0, date.day());
    texto[2] = barra;
    doisDigitos(3, date.month());
    texto[5] = barra;
    doisDigitos(6, date.year() / 100);
    doisDigitos(8, date.year() % 100);
    if (comHora) {
        texto[10] = u' ';
        doisDigitos(11, time.hour());
        texto[13] = u':';
        doisDigitos(14, time.minute());
        texto[16] = u':';
        doisDigitos(17, time.second());
    }
    // The buffer has no terminator, so the length is given: 19 units with the time, or 10 without
    // it, when the rest of the buffer was never written.
    out = QString(reinterpret_cast<const QChar*>(texto), comHora ? 19 : 10);
    return true;
}

} // namespace

QString DateTimeToStr(const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    QString direta;
    if (dataHoraDireta(dt, direta))
        return direta;
    return FormatDateTime(QStringLiteral("c"), dt);
}

namespace {

// Parses "blanks digits" at i; returns the number and the count of digits.
bool scanNumber(const QString& s, qsizetype& i, int& value, int& ndigits)
{
    // Blanks before a number are allowed, so "1/ 2/2024" is read like "1/2/2024".
    while (i < s.size() && s[i] == u' ')
        ++i;
    value = 0;
    ndigits = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        // A tenth digit is refused, leading zeros included, which keeps the value at 999999999 or
        // less and so within an int.
        if (ndigits >= 9)
            return false;
        value = value * 10 + (s[i].unicode() - u'0');
        ++ndigits;
        ++i;
    }
    return ndigits > 0;
}

// The order of day, month and year in the short date format.
enum class DateOrder { DMY, MDY, YMD };
DateOrder dateOrder()
{
    const QString f = settings().shortDateFormat.toLower();
    // Only the first place of each letter matters. A letter that is absent gives -1, which the
    // tests below guard against for year and month; whatever matches neither test counts as day
    // first.
    const qsizetype pd = f.indexOf(u'd'), pm = f.indexOf(u'm'), py = f.indexOf(u'y');
    if (py >= 0 && py < pm && py < pd)
        return DateOrder::YMD;
    if (pm >= 0 && pm < pd)
        return DateOrder::MDY;
    return DateOrder::DMY;
}

bool scanDate(const QString& s, qsizetype& i, QDate& out)
{
    const QChar sep = settings().dateSeparator;
    int n[3] = {0, 0, 0}, len[3] = {0, 0, 0};
    int count = 0;
    for (; count < 3; ++count) {
        // A missing separator ends the scan without an error, leaving the rest to the caller. A
        // separator that is there must be followed by a number, so "01/02/" fails.
        if (count > 0) {
            if (i < s.size() && s[i] == sep)
                ++i;
            else
                break;
        }
        if (!scanNumber(s, i, n[count], len[count]))
            return false;
    }
    // Two numbers are enough and take the current year; one number alone is not a date.
    if (count < 2)
        return false;
    const QDate today = QDate::currentDate();
    int y = 0, m = 0, d = 0, ylen = 0;
    if (count == 2) {
        y = today.year();
        // Marks the year as complete, so that the two-digit window below leaves it alone.
        ylen = 4;
        if (dateOrder() == DateOrder::MDY) {
            m = n[0];
            d = n[1];
        } else if (dateOrder() == DateOrder::YMD) {
            // Without its year, the year-first order leaves month and then day, as in the
            // month-first order.
            m = n[0];
            d = n[1];
        } else {
            d = n[0];
            m = n[1];
        }
    } else {
        switch (dateOrder()) {
        case DateOrder::DMY: d = n[0]; m = n[1]; y = n[2]; ylen = len[2]; break;
        case DateOrder::MDY: m = n[0]; d = n[1]; y = n[2]; ylen = len[2]; break;
        case DateOrder::YMD: y = n[0]; ylen = len[0]; m = n[1]; d = n[2]; break;
        }
    }
    // The digits typed decide, not the value: "24" goes through the window, "024" is the year 24.
    // With a window of 50 in 2025 the base is 1975, so "80" stays at 1980, while "30" first gives
    // 1930, falls below the base and becomes 2030.
    if (ylen <= 2) {
        // Hundred-year window starting this many years before the current year.
        const int base = today.year() - settings().twoDigitYearCenturyWindow;
        y += (base / 100) * 100;
        if (y < base)
            y += 100;
    }
    // QDate::isValid refuses days the month does not have, such as 31/02 or 29/02 outside a leap
    // year.
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return false;
    out = QDate(y, m, d);
    return true;
}

bool scanTime(const QString& s, qsizetype& i, QTime& out)
{
    int field[4] = {0, 0, 0, 0}, len = 0;
    int count = 0;
    // The hour alone is enough, and minutes and seconds left out stay at zero: "14" is 14:00:00.
    for (; count < 3; ++count) {
        if (count > 0) {
            if (i < s.size() && s[i] == u':')
                ++i;
            else
                break;
        }
        if (!scanNumber(s, i, field[count], len))
            return false;
    }
    // Taken only after full seconds. The digits are a count of milliseconds, not a decimal
    // fraction: ".500" is 500 ms and ".5" is 5 ms. The point is fixed and does not follow the
    // decimal separator.
    if (count == 3 && i < s.size() && s[i] == u'.') {
        ++i;
        if (!scanNumber(s, i, field[3], len))
            return false;
    }
    while (i < s.size() && s[i] == u' ')
        ++i;
    // Optional AM/PM marker.
    const QString rest = s.mid(i).toUpper();
    int h = field[0];
    // With a marker the hour must be from 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
    // becomes 13. Other text is left at i, where the caller's end check refuses it.
    if (rest.startsWith(QLatin1String("AM")) || rest.startsWith(QLatin1String("PM"))) {
        if (h < 1 || h > 12)
            return false;
        if (rest.startsWith(u'A') && h == 12)
            h = 0;
        else if (rest.startsWith(u'P') && h != 12)
            h += 12;
        i += 2;
    }
    if (!QTime::isValid(h, field[1], field[2], field[3]))
        return false;
    out = QTime(h, field[1], field[2], field[3]);
    return true;
}

} // namespace

bool TryStrToDate(const QString& s, QDate& out)
{
    qsizetype i = 0;
    QDate d;
    if (!scanDate(s, i, d))
        return false;
    while (i < s.size() && s[i] == u' ')
        ++i;
    // A time after the date is refused here; TryStrToDateTime is the one that accepts it.
    if (i != s.size())
        return false;
    out = d;
    return true;
}

QDate StrToDate(const QString& s)
{
    QDate d;
    if (!TryStrToDate(s, d))
        throw ConvertError(QStringLiteral("'%1' não é uma data válida").arg(s));
    return d;
}

bool TryStrToDateTime(const QString& s, QDateTime& out)
{
    qsizetype i = 0;
    QDate d;
    if (!scanDate(s, i, d))
        return false;
    QTime t(0, 0);
    while (i < s.size() && s[i] == u' ')
        ++i;
    // The time is optional, and a date alone gives midnight. Once any text follows the date, it
    // must be a valid time.
    if (i < s.size() && !scanTime(s, i, t))
        return false;
    while (i < s.size() && s[i] == u' ')
        ++i;
    if (i != s.size())
        return false;
    out = MakeDateTime(d, t);
    return true;
}

QDateTime StrToDateTime(const QString& s)
{
    QDateTime dt;
    if (!TryStrToDateTime(s, dt))
        throw ConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(s));
    return dt;
}

// ---------------------------------------------------------------------------
// Float masks

namespace {

// Splits at semicolons outside quotes into at most three sections: positive, negative and zero.
// "0.00;;-" gives "0.00", an empty one and "-". The quotes stay in the text because analyse and
// render interpret them again. There is at least one section even when it is empty, so index 0 can
// be used without a check.
QList<QString> splitSections(const QString& mask)
{
    QList<QString> out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
            // A third semicolon closes the last section, and whatever follows it is ignored.
            if (out.size() == 3)
                break;
            continue;
        }
        cur += c;
    }
    if (out.size() < 3)
        out.append(cur);
    return out;
}

// What a mask section asks for. "#,##0.00" gives 4 integer placeholders with the first '0' at
// index 3, 2 fraction placeholders with the last '0' at index 1, and grouping on.
struct MaskInfo {
    int intPlaceholders = 0;     // '0' and '#' before the decimal point
    int firstIntZero = -1;       // index among them of the first '0'
    int fracPlaceholders = 0;    // '0' and '#' after the decimal point
    int lastFracZero = -1;       // index among them of the last '0'
    bool hasPoint = false;
    bool thousands = false;
    bool scientific = false;
    bool hasDigits() const { return intPlaceholders + fracPlaceholders > 0; }
};

// Scans a section for its digit placeholders; stops the digit scan at the
// exponent marker.
MaskInfo analyse(const QString& sec)
{
    MaskInfo m;
    QChar quote;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (m.hasPoint) {
                if (c == u'0')
                    m.lastFracZero = m.fracPlaceholders;
                ++m.fracPlaceholders;
            } else {
                if (c == u'0' && m.firstIntZero < 0)
                    m.firstIntZero = m.intPlaceholders;
                ++m.intPlaceholders;
            }
        } else if (c == u'.') {
            m.hasPoint = true;
        } else if (c == u',') {
            // A comma anywhere in the section turns grouping on; its position has no meaning.
            m.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < sec.size()
                   && (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
            // An E counts as the exponent marker only with a sign after it. The scan stops here
            // because the zeros that follow set the exponent's width and must not count as digits
            // of the value.
            m.scientific = true;
            break;
        }
    }
    return m;
}

// Writes the section for the (non-negative) decimal `d`, already rounded for
// the section. `exp10` is the exponent to print in scientific form.
QString render(const QString& sec, const MaskInfo& m, const Decimal& d, int exp10, const FormatSettings& fs)
{
    // Integer digits of the value (without leading zeros).
    std::string intDigits;
    // A value below 1 has no integer digits at this point: 0.5 starts empty, so "#.00" prints
    // nothing before the separator, while "0.00" gets its zero from the padding below.
    for (int k = 0; k < d.exponent; ++k)
        intDigits.push_back(digitAt(d, k));
    // Every integer place from the leftmost '0' on must be filled: "#,##0" asks for one digit,
    // "0###" for four.
    const int minInt = m.firstIntZero < 0 ? 0 : m.intPlaceholders - m.firstIntZero;
    if (int(intDigits.size()) < minInt)
        intDigits.insert(0, size_t(minInt - int(intDigits.size())), '0');
    const int nInt = int(intDigits.size());
    // Fraction digits to print.
    std::string frac;
    for (int k = 0; k < m.fracPlaceholders; ++k)
        frac.push_back(digitAt(d, d.exponent + k));
    // Zeros at the end go only as far back as the last '0' of the mask: under "0.0##" 1.5 has
    // fraction "500", cut to "5", and 2 keeps a single "0".
    const int minFrac = m.lastFracZero + 1;
    while (int(frac.size()) > minFrac && frac.back() == '0')
        frac.pop_back();

    QString out;
    int intSeen = 0;    // integer placeholders passed
    int fracSeen = 0;   // fraction placeholders passed
    bool afterPoint = false;
    bool pointWritten = false;
    // Grouping depends on how many integer digits are still to come, not on the mask: in 1234567 a
    // separator follows the 1 (six left) and the 4 (three left).
    auto emitInt = [&](int from, int to) {   // digit indices [from, to)
        for (int k = from; k < to; ++k) {
            out += QChar(intDigits[size_t(k)]);
            const int remaining = nInt - k - 1;
            if (m.thousands && remaining > 0 && remaining % 3 == 0)
                out += fs.thousandSeparator;
        }
    };
    // Runs once per section. A mask without integer placeholders, such as ".00", has its integer
    // digits written here, so 12.5 does not lose the 12. The separator is left out when no
    // fraction is left, so "0.##" prints 3 without a dangling separator.
    auto writePoint = [&]() {
        if (pointWritten)
            return;
        pointWritten = true;
        if (m.intPlaceholders == 0)
            emitInt(0, nInt);
        if (!frac.empty())
            out += fs.decimalSeparator;
    };
    QChar quote;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            // Placeholder k (from the left) stands for digit position
            // intPlaceholders - k counted from the point.
            if (intSeen >= m.intPlaceholders)
                continue;   // a placeholder after the exponent stands for no digit
            const int pos = m.intPlaceholders - intSeen;
            // Digits beyond the placeholders come out with the first one, so a short mask never
            // cuts a number: "00-00" with 12345 writes "12" at its first placeholder and ends as
            // "123-45".
            if (intSeen == 0 && nInt > m.intPlaceholders)
                emitInt(0, nInt - m.intPlaceholders);
            // A placeholder to the left of the first digit writes nothing, as the first two of
            // "###0" do for 42.
            if (pos <= nInt)
                emitInt(nInt - pos, nInt - pos + 1);
            ++intSeen;
        } else if ((c == u'0' || c == u'#') && afterPoint) {
            if (!pointWritten)
                writePoint();
            if (fracSeen < int(frac.size()))
                out += QChar(frac[size_t(fracSeen)]);
            ++fracSeen;
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                writePoint();
            }
        } else if (c == u',') {
            // grouping flag only
        } else if ((c == u'E' || c == u'e') && i + 1 < sec.size()
                   && (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
            // Without integer placeholders or a point so far, the leading digit has not been
            // written yet and must come before the E.
            if (!pointWritten && m.intPlaceholders == 0)
                writePoint();
            const bool alwaysSign = sec[i + 1] == u'+';
            out += c;
            ++i;
            int zeros = 0;
            // The zeros after the sign, four at most, give the least number of exponent digits: an
            // exponent of 4 under "E+00" prints as "E+04".
            while (i + 1 < sec.size() && sec[i + 1] == u'0' && zeros < 4) {
                ++zeros;
                ++i;
            }
            if (exp10 < 0)
                out += u'-';
            else if (alwaysSign)
                out += u'+';
            QString e = QString::number(std::abs(exp10));
            if (e.size() < zeros)
                e.prepend(QString(zeros - e.size(), u'0'));
            out += e;
        } else {
            // Other characters are copied as they are. A section with no placeholders and no point
            // prints only such text, so a zero section of "-" shows a dash instead of a number.
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& mask, double v) { return FormatFloat(mask, v, settings()); }

QString FormatFloat(const QString& mask, double v, const FormatSettings& fs)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (mask.isEmpty())
        return FloatToStr(v, fs);
    const QList<QString> sections = splitSections(mask);
    // An empty or missing negative or zero section falls back to the first.
    auto usable = [&](int i) { return i < sections.size() && !sections[i].isEmpty() ? i : 0; };
    constexpr int precision = 15;
    // Rounding starts from these 15 digits, not from the binary value: 1.005 is stored slightly
    // below 1.005, yet it is a tie here and "0.00" shows it as 1.01.
    const Decimal exact = toDecimal(v, precision);
    // Chosen by the value before rounding; a value that only rounds to zero is moved to the zero
    // section further down.
    int idx = 0;
    if (exact.digits.empty())
        idx = 2;
    else if (exact.negative)
        idx = 1;
    int used = usable(idx);
    QString sec = sections[used];
    MaskInfo m = analyse(sec);

    auto prepare = [&](const MaskInfo& mi, Decimal& d, int& exp10) {
        // Starts from the unrounded digits each time, so a second run for the zero section does
        // not round an already rounded value.
        d = exact;
        d.negative = false;
        exp10 = 0;
        if (mi.scientific) {
            const int sig = std::max(1, mi.intPlaceholders + mi.fracPlaceholders);
            roundSignificant(d, sig);
            if (!d.digits.empty()) {
                // The integer placeholders say how many digits stand before the point, and the
                // exponent makes up the rest. 12345 under "0.00E+00" keeps "123" and prints 1.23
                // with E+04; under "00.0E+0" it prints 12.3 with E+3.
                const int lead = std::max(1, mi.intPlaceholders);
                exp10 = d.exponent - lead;
                d.exponent = lead;
            }
        } else {
            roundDecimals(d, mi.fracPlaceholders);
        }
    };
    Decimal d;
    int exp10 = 0;
    prepare(m, d, exp10);
    // With "0.00;;-" the value 0.004 rounds to nothing and so prints "-", as an exact zero does.
    // Without a zero section the chosen section stays and shows its zeros.
    if (d.digits.empty() && idx != 2 && usable(2) == 2) {
        // The value rounds to zero: the zero section applies.
        idx = 2;
        used = 2;
        sec = sections[2];
        m = analyse(sec);
        prepare(m, d, exp10);
    }
    QString out;
    // A negative value formatted by the first section gets its minus sign; the
    // negative section writes its own signs. Zero after rounding has no sign.
    if (exact.negative && used == 0 && !d.digits.empty())
        out += u'-';
    out += render(sec, m, d, exp10, fs);
    return out;
}

// ---------------------------------------------------------------------------
// Date masks

namespace {

const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
// The accented names are read with fromUtf8, so this source has to stay encoded in UTF-8.
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                   "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
// Sunday first (QDate::dayOfWeek() % 7 indexes them).
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira", "sábado"};

// Fills with zeros on the left up to the width; a longer number is not cut.
QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QChar(u'0')); }

void formatInto(QString& out, const QString& mask, const QDateTime& dt, int depth);

} // namespace

QString FormatDateTime(const QString& mask, const QDateTime& dt)
{
    // An invalid date (a null value) formats as nothing.
    if (!dt.isValid())
        return QString();
    QString out;
    formatInto(out, mask, dt, 0);
    return out;
}

namespace {

// Appends dt to `out` as the mask says. depth is 0 for the caller's mask and 1 for a format that a
// code such as "c", "t" or "ddddd" expands to. Those codes expand only at depth 0, so a settings
// format that contains one of them cannot recurse without end.
void formatInto(QString& out, const QString& mask, const QDateTime& dt, int depth)
{
    const FormatSettings& fs = settings();
    const QDate date = dt.date();
    const QTime time = dt.time().isValid() ? dt.time() : QTime(0, 0);
    // The presence of an am/pm marker turns hours to the 12-hour clock.
    const QString lower = mask.toLower();
    // Found before the walk starts, because the marker usually comes after the hour it affects.
    // Each expanded format is checked by itself.
    const bool twelve = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
                        || lower.contains(QLatin1String("ampm"));
    // Decides whether "m" means minutes or month. An hour sets it, and literals leave it alone, so
    // the colon in "hh:mm" does not end it; date, minute and second codes clear it.
    bool lastWasHour = false;
    const qsizetype n = mask.size();
    qsizetype i = 0;
    // Counts how often the letter repeats from i on, in either case, without moving i; each branch
    // advances by the count itself.
    auto run = [&](QChar lc) {
        qsizetype k = i;
        while (k < n && mask[k].toLower() == lc)
            ++k;
        return int(k - i);
    };
    while (i < n) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            qsizetype k = i + 1;
            while (k < n && mask[k] != c)
                out += mask[k++];
            // A quote that is never closed takes the rest of the mask as literal text.
            i = k < n ? k + 1 : k;
            continue;
        }
        if (lc == u'a') {
            const QString rest = mask.mid(i, 5).toLower();
            const int h = time.hour();
            if (rest.startsWith(QLatin1String("am/pm"))) {
                out += h < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                // The case of the marker's first letter in the mask is carried over to the two
                // letters just written; "ampm" below always gives capitals.
                if (mask[i].isUpper())
                    out = out.left(out.size() - 2) + out.right(2).toUpper();
                i += 5;
                continue;
            }
            if (rest.startsWith(QLatin1String("a/p"))) {
                QString m = h < 12 ? QStringLiteral("a") : QStringLiteral("p");
                out += mask[i].isUpper() ? m.toUpper() : m;
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("ampm"))) {
                out += h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                i += 4;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (lc == u'd') {
            const int cnt = run(lc);
            if (cnt == 1)
                out += QString::number(date.day());
            else if (cnt == 2)
                out += pad(date.day(), 2);
            else if (cnt == 3)
                out += QString::fromUtf8(kShortDays[date.dayOfWeek() % 7]);
            else if (cnt == 4)
                out += QString::fromUtf8(kLongDays[date.dayOfWeek() % 7]);
            else if (depth == 0)
                formatInto(out, fs.shortDateFormat, dt, depth + 1);
            i += cnt;
            lastWasHour = false;
            continue;
        }
        if (lc == u'm') {
            const int cnt = run(lc);
            // Only "m" and "mm" can be minutes; "mmm" right after an hour is still the month's
            // name.
            if (lastWasHour && cnt <= 2) {
                out += cnt == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            } else if (cnt == 1) {
                out += QString::number(date.month());
            } else if (cnt == 2) {
                out += pad(date.month(), 2);
            } else if (cnt == 3) {
                out += QString::fromUtf8(kShortMonths[date.month() - 1]);
            } else {
                out += QString::fromUtf8(kLongMonths[date.month() - 1]);
            }
            i += cnt;
            lastWasHour = false;
            continue;
        }
        if (lc == u'y') {
            const int cnt = run(lc);
            // One or two letters give the last two digits of the year, three or more give four:
            // 2024 is "24" or "2024".
            if (cnt <= 2)
                out += pad(date.year() % 100, 2);
            else
                out += pad(date.year(), 4);
            i += cnt;
            lastWasHour = false;
            continue;
        }
        if (lc == u'h') {
            const int cnt = run(lc);
            int h = time.hour();
            if (twelve) {
                // On the 12-hour clock hour 0 and hour 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += cnt == 1 ? QString::number(h) : pad(h, 2);
            i += cnt;
            lastWasHour = true;
            continue;
        }
        if (lc == u'n') {
            const int cnt = run(lc);
            out += cnt == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            i += cnt;
            lastWasHour = false;
            continue;
        }
        if (lc == u's') {
            const int cnt = run(lc);
            out += cnt == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            i += cnt;
            lastWasHour = false;
            continue;
        }
        if (lc == u'z') {
            const int cnt = run(lc);
            // Three letters pad to the full width, fewer write the bare count: 7 ms is "007" or
            // "7".
            out += cnt >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            i += cnt;
            continue;
        }
        if (lc == u't' && depth == 0) {
            const int cnt = run(lc);
            if (cnt == 1)
                formatInto(out, QStringLiteral("hh:nn"), dt, depth + 1);
            else
                formatInto(out, fs.longTimeFormat, dt, depth + 1);
            i += cnt;
            continue;
        }
        if (lc == u'c' && depth == 0) {
            formatInto(out, fs.shortDateFormat, dt, depth + 1);
            if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
                out += u' ';
                formatInto(out, fs.longTimeFormat, dt, depth + 1);
            }
            ++i;
            continue;
        }
        // The slash stands for the date separator in the settings. A colon has no such meaning and
        // is copied as it is.
        if (c == u'/') {
            out += fs.dateSeparator;
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Rounding

double RoundTo(double v, int decimals)
{
    // Ties go to the even neighbour here, while FormatFloat rounds them away from zero: 0.125 to 2
    // places is 0.12 from this function, but shows as 0.13 under "0.00".
    if (!std::isfinite(v))
        return v;
    // The product is taken in 80-bit extended precision, so amounts stored
    // before round the same way (0.125 * 100 is exactly 12.5, a tie);
    // nearbyint rounds ties to even. Negative decimals round to tens, hundreds...
    long double factor = 1.0L;
    for (int i = 0; i < std::abs(decimals); ++i)
        factor *= 10.0L;
    const long double x = static_cast<long double>(v);
    if (decimals >= 0)
        return double(std::nearbyint(x * factor) / factor);
    // Divides first and multiplies after: 1250 with -2 decimals is 12.5, a tie that goes to 12,
    // giving 1200.
    return double(std::nearbyint(x / factor) * factor);
}

qint64 Trunc(double v)
{
    // Casting a value outside qint64 is undefined, so it is refused first. The upper bound is 2^63
    // itself, which a double holds exactly while the largest qint64 does not, hence ">="; -2^63 is
    // a valid result and passes.
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        throw ConvertError(QStringLiteral("Valor fora do intervalo de inteiros: %1").arg(FloatToStr(v)));
    // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
    return qint64(v);
}

} // namespace kel::text
