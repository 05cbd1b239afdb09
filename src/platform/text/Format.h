#pragma once
#include <QDateTime>
#include <QString>

namespace kel::text {

// The library's own format settings: fixed, never the machine's locale.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QChar dateSeparator = u'/';
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    // A one- or two-digit year falls in the hundred years that begin this many
    // years before the current year.
    int twoDigitYearCenturyWindow = 50;
};
const FormatSettings& settings();
FormatSettings& mutableSettings();   // the library's start sets the short date format

// Float to text as the original run time did it: general format, 15 significant
// digits, shortest form, decimal ","; exponent form ("1,5E20") only for very
// large or very small magnitudes.
QString FloatToStr(double v);
// Same with other settings (for example a "." decimal point for texts that
// other systems read).
QString FloatToStr(double v, const FormatSettings& fs);
// Text to float with the library's settings ("1.234,5" is refused: no thousands
// separator accepted; "12,5" -> 12.5). Throws std::invalid_argument-derived
// ConvertError on a text that is not a number.
double StrToFloat(const QString& s);
bool TryStrToFloat(const QString& s, double& out);
qint64 StrToInt(const QString& s);      // ConvertError when not an integer
bool TryStrToInt(const QString& s, qint64& out);

// A date and time of day without a time zone, as the host database's DATE holds
// it: the value is kept in UTC, so that no local rule (a daylight-saving start
// at midnight) can void or shift it. Every date the library makes is one of these;
// only its date() and time() are read.
QDateTime MakeDateTime(const QDate& d, const QTime& t = QTime(0, 0));
// The same wall-clock date and time without its zone (a local "now", a value
// built by the caller).
QDateTime WithoutZone(const QDateTime& dt);

// "dd/mm/yyyy", plus " hh:nn:ss" when the value has a time of day (hours,
// minutes or seconds not zero). A null (invalid) value gives "".
QString DateTimeToStr(const QDateTime& dt);
QString DateToStr(const QDate& d);
QDateTime StrToDateTime(const QString& s);   // ConvertError when not a date
bool TryStrToDateTime(const QString& s, QDateTime& out);
// Day, month and year in the short date format's order, separated by the date
// separator; blanks before a number ignored; one- or two-digit years placed in
// the century window. ConvertError when not a date.
QDate StrToDate(const QString& s);
bool TryStrToDate(const QString& s, QDate& out);

// Float masks of the original run time: "0" digit or zero, "#" optional digit,
// "." decimal point (written as the decimal separator), "," thousands grouping
// (written as the thousands separator), "E+"/"E-" exponent, literal text in quotes,
// up to three sections separated by ";" (positive;negative;zero). Rounds half away
// from zero, at the 15 significant digits the value is first reduced to (so
// 1,005 with "0.00" gives "1,01"). A value that rounds to zero takes the zero
// section and loses its sign.
QString FormatFloat(const QString& mask, double v);
QString FormatFloat(const QString& mask, double v, const FormatSettings& fs);
// Date masks: d, dd, ddd/dddd (Portuguese day names), ddddd (short date),
// m, mm, mmm/mmmm (month names; m or mm right after an hour is minutes), yy,
// yyyy, h, hh, n, nn, s, ss, z, zzz, c (date and time as DateTimeToStr), t, tt,
// am/pm, a/p, ampm, "/" (date separator), ":" and literal text in quotes.
QString FormatDateTime(const QString& mask, const QDateTime& dt);

// Banker's rounding to n decimals (ties to even) and truncation toward zero.
double RoundTo(double v, int decimals);
qint64 Trunc(double v);

class ConvertError : public std::exception {
public:
    explicit ConvertError(QString msg) : m_msg(std::move(msg)), m_std(m_msg.toStdString()) {}
    const QString& message() const { return m_msg; }
    const char* what() const noexcept override { return m_std.c_str(); }

private:
    QString m_msg;
    std::string m_std;
};

} // namespace kel::text
