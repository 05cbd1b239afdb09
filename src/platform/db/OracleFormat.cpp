// Oracle's TO_CHAR / TO_DATE / TO_NUMBER format models, with the session's
// national settings as the host sets them for Brazil: decimal ",", group ".",
// currency "R$", dates "DD/MM/YYYY", Portuguese month and day names.
#include <QHash>
#include "platform/db/DbInternal.h"
#include <algorithm>
#include <cmath>

namespace kel::db::detail {

namespace {

// Converts dates and numbers to text and back by Oracle masks. On the date side, formatDateMask
// and the three-argument parseDateMask walk the same token list, which tokenizeDateMask splits
// once per mask and thread, so both agree on where each element begins. On the number side,
// formatNumberMask lays digits into the cells of its mask, while parseNumberMask takes from the
// mask only which signs to expect. A mask or text that cannot be read throws DbError; a number too
// wide for its mask gives a row of "#" instead.
const QChar kDecimal = u',';
const QChar kGroup = u'.';
const QString kCurrency = QStringLiteral("R$");

// Indexed by month() - 1. The text is UTF-8 ("MARÇO"), so it has to be read with fromUtf8.
const char* const kMonths[12] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                                 "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthsShort[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Used for reading only, after both Portuguese tables have failed to match; output is Portuguese.
const char* const kMonthsEn[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Indexed by dayOfWeek() % 7: Qt counts Monday as 1 and Sunday as 7, so Sunday lands on 0.
const char* const kDays[7] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDaysShort[7] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// Never returns, so callers go on after a failed check without an else or a return.
[[noreturn]] void badNumberMask(const QString& mask)
{
    throw DbError(QStringLiteral("ORA-01481: modelo de formato de número inválido: '%1'").arg(mask));
}

[[noreturn]] void badDateMask(const QString& mask)
{
    throw DbError(QStringLiteral("ORA-01821: formato de data não reconhecido: '%1'").arg(mask));
}

// Applies the case of the mask element ("MON", "Mon", "mon") to a name.
QString nameCase(const QString& name, const QString& element)
{
    // For MARÇO, "Mon" style gives "Março" and "mon" style "março". An element such as "A.M." has
    // no lower-case second character, so its first letter alone decides. The element must not be
    // empty.
    if (element.size() >= 2 && element[0].isUpper() && element[1].isLower())
        return name.left(1) + name.mid(1).toLower();
    if (element[0].isLower())
        return name.toLower();
    return name;
}

// Date mask elements, longest first.
const char* const kDateElements[] = {"SSSSS", "MONTH", "HH24", "HH12", "YYYY", "RRRR", "A.M.", "P.M.", "YYY",
                                     "MON", "DDD", "DAY", "FM", "FX", "YY", "RR", "MM", "DD", "DY", "HH",
                                     "MI", "SS", "AM", "PM", "WW", "Y", "D", "J", "Q", "W"};

struct DateToken {
    QString element;   // upper-case element, or empty for literal text
    QString original;  // as written
};

// Splits a mask into elements and literals. "DD/MM/YYYY" becomes DD, "/", MM, "/", YYYY. Letters
// outside quotes must form a known element, or the whole mask is refused.
QList<DateToken> parseDateMask(const QString& mask)
{
    QList<DateToken> out;
    int i = 0;
    const QString upper = mask.toUpper();
    while (i < mask.size()) {
        const QChar c = mask[i];
        // Quoted text is kept without its quotes, and its empty element marks it as literal, so
        // letters inside are not taken for mask elements. A quote left open refuses the mask.
        if (c == u'"') {
            int j = mask.indexOf(u'"', i + 1);
            if (j < 0)
                badDateMask(mask);
            out.append({QString(), mask.mid(i + 1, j - i - 1)});
            i = j + 1;
            continue;
        }
        if (!c.isLetter()) {
            out.append({QString(), QString(c)});
            ++i;
            continue;
        }
        bool found = false;
        // The first match wins, which is why the table's order matters: with "MON" ahead of
        // "MONTH", the rest "TH" would be refused as unknown.
        for (const char* e : kDateElements) {
            const QString el = QString::fromLatin1(e);
            if (upper.mid(i, el.size()) == el) {
                out.append({el, mask.mid(i, el.size())});
                i += int(el.size());
                found = true;
                break;
            }
        }
        if (!found)
            badDateMask(mask);
    }
    return out;
}

// The same few masks are formatted once per row of large queries: keep each
// parsed mask (the set of masks in the system's SQL is small and fixed).
const QList<DateToken>& tokenizeDateMask(const QString& mask)
{
    // One cache per thread needs no lock. The returned reference lasts only until this thread adds
    // another mask, as an insert may move the entries and the clear below drops them; callers must
    // not tokenize a second mask while walking the first.
    thread_local QHash<QString, QList<DateToken>> cache;
    auto it = cache.constFind(mask);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 512)
        cache.clear();
    // A mask that throws in parseDateMask is not stored, so it is parsed and refused again on each
    // use.
    return *cache.insert(mask, parseDateMask(mask));
}

QString pad(qint64 v, int width, bool fm)
{
    QString s = QString::number(v);
    // The width is a minimum: 7 at width 2 gives "07", or "7" in fill mode, and a longer number is
    // not cut.
    if (!fm && s.size() < width)
        s = QString(width - s.size(), u'0') + s;
    return s;
}

} // namespace

bool looksLikeDateMask(const QString& mask)
{
    // A number mask is recognised by its digit cells: "999D99" is a number mask, "DD/MM/YYYY" a
    // date mask. A mask without "0" or "9", even an empty one, counts as a date mask, and TO_CHAR
    // picks its road by this answer.
    return !mask.contains(u'0') && !mask.contains(u'9');
}

// Writes the tokens from left to right into one text. The date must be valid, since its month and
// weekday index the name tables.
QString formatDateMask(const QDateTime& dt, const QString& mask)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool fm = false;
    QString out;
    for (const DateToken& tk : tokenizeDateMask(mask)) {
        const QString& e = tk.element;
        if (e.isEmpty()) {
            out += tk.original;
        } else if (e == u"FM") {
            // FM is a switch for the elements after it, and a second FM turns padding on again. 5
            // March 2024 under "FMDD/MM/YYYY" gives "5/3/2024".
            fm = !fm;
        } else if (e == u"FX") {
        } else if (e == u"YYYY" || e == u"RRRR") {
            out += pad(d.year(), 4, fm);
        } else if (e == u"YYY") {
            out += pad(d.year() % 1000, 3, fm);
        } else if (e == u"YY" || e == u"RR") {
            out += pad(d.year() % 100, 2, fm);
        } else if (e == u"Y") {
            out += QString::number(d.year() % 10);
        } else if (e == u"MM") {
            out += pad(d.month(), 2, fm);
        } else if (e == u"MONTH") {
            // Padded to 9 characters, the length of FEVEREIRO, the longest name, so that columns
            // line up; fill mode leaves the blanks out.
            QString n = QString::fromUtf8(kMonths[d.month() - 1]);
            if (!fm)
                n = n.leftJustified(9);
            out += nameCase(n, tk.original);
        } else if (e == u"MON") {
            out += nameCase(QString::fromUtf8(kMonthsShort[d.month() - 1]), tk.original);
        } else if (e == u"DD") {
            out += pad(d.day(), 2, fm);
        } else if (e == u"DDD") {
            out += pad(d.dayOfYear(), 3, fm);
        } else if (e == u"D") {
            out += QString::number(d.dayOfWeek() % 7 + 1);   // Sunday = 1
        } else if (e == u"DAY") {
            // Padded to 13 characters, the length of SEGUNDA-FEIRA, the longest name.
            QString n = QString::fromUtf8(kDays[d.dayOfWeek() % 7]);
            if (!fm)
                n = n.leftJustified(13);
            out += nameCase(n, tk.original);
        } else if (e == u"DY") {
            out += nameCase(QString::fromUtf8(kDaysShort[d.dayOfWeek() % 7]), tk.original);
        } else if (e == u"HH24") {
            out += pad(t.hour(), 2, fm);
        } else if (e == u"HH" || e == u"HH12") {
            // The 12-hour clock has no hour 0: midnight and noon both give 12, and 13h gives "01".
            int h = t.hour() % 12;
            out += pad(h == 0 ? 12 : h, 2, fm);
        } else if (e == u"MI") {
            out += pad(t.minute(), 2, fm);
        } else if (e == u"SS") {
            out += pad(t.second(), 2, fm);
        } else if (e == u"SSSSS") {
            // Whole seconds since midnight: 01:00:05 gives "03605".
            out += pad(t.msecsSinceStartOfDay() / 1000, 5, fm);
        } else if (e == u"AM" || e == u"PM") {
            // The hour picks the marker and the mask only asks for one: "AM" at 15h writes "PM".
            out += nameCase(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), tk.original);
        } else if (e == u"A.M." || e == u"P.M.") {
            out += nameCase(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), tk.original);
        } else if (e == u"J") {
            out += QString::number(d.toJulianDay());
        } else if (e == u"Q") {
            // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
            out += QString::number((d.month() - 1) / 3 + 1);
        } else if (e == u"WW") {
            // Weeks run in sevens from 1 January, whatever its weekday: day 7 is in week 1, day 8
            // in week 2. W below counts the same way from the first of the month.
            out += pad((d.dayOfYear() - 1) / 7 + 1, 2, fm);
        } else if (e == u"W") {
            out += QString::number((d.day() - 1) / 7 + 1);
        } else {
            // Each entry of kDateElements has a branch above, so this is reached only if one is
            // added to the table without a branch here.
            badDateMask(mask);
        }
    }
    return out;
}

// Reads the text along the mask's tokens, with `pos` as the shared cursor, and checks the ranges
// only once all parts are in, because a later element may change an earlier one's meaning. `now`
// supplies a missing year or month and the century for YY.
QDateTime parseDateMask(const QString& text, const QString& mask, const QDateTime& now)
{
    const QString in = text.trimmed();
    // -1 marks a date part the mask did not give; time parts that are not given stay 0.
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    bool pm = false, ampm = false;
    int pos = 0;
    auto fail = [&](const char* msg) -> void { throw DbError(QString::fromUtf8(msg) + QStringLiteral(" ('%1')").arg(text)); };
    auto skipBlanks = [&] {
        while (pos < in.size() && in[pos].isSpace())
            ++pos;
    };
    // The digit limit is what splits texts without separators: "05032024" under "DDMMYYYY" reads
    // 05, 03 and 2024. Fewer digits will do, as in "5/3/2024", but at least one is required.
    auto readNumber = [&](int maxDigits) -> int {
        skipBlanks();
        int start = pos;
        while (pos < in.size() && pos - start < maxDigits && in[pos].isDigit())
            ++pos;
        if (pos == start)
            fail("ORA-01858: foi encontrado um caractere não numérico onde um numérico era esperado");
        return in.mid(start, pos - start).toInt();
    };
    // Takes the longest name that starts here, in any case. The cursor moves past a name only on a
    // match, so a caller can try the next table from the same place.
    auto readName = [&](const char* const* names, int count) -> int {
        skipBlanks();
        const QString rest = in.mid(pos).toUpper();
        int best = -1, bestLen = 0;
        for (int i = 0; i < count; ++i) {
            const QString n = QString::fromUtf8(names[i]);
            if (rest.startsWith(n) && n.size() > bestLen) {
                best = i;
                bestLen = int(n.size());
            }
        }
        if (best >= 0)
            pos += bestLen;
        return best;
    };
    for (const DateToken& tk : tokenizeDateMask(mask)) {
        const QString& e = tk.element;
        if (e.isEmpty()) {
            // Oracle accepts any punctuation for a separator of the mask.
            skipBlanks();
            if (tk.original.trimmed().isEmpty())
                continue;
            // Skips at most as many punctuation characters as the literal has, and stops at a
            // letter or digit. A separator may thus differ or be absent: "05-03-2024" and
            // "05032024" both fit "DD/MM/YYYY".
            for (int k = 0; k < tk.original.size() && pos < in.size(); ++k) {
                if (in[pos].isLetterOrNumber())
                    break;
                ++pos;
            }
            continue;
        }
        if (e == u"FM" || e == u"FX")
            continue;
        if (e == u"YYYY" || e == u"RRRR") {
            // The start is kept to tell a short year from a full one. Under RRRR, "24" gives 2024
            // and "75" gives 1975, while "1924" stays as it is; under YYYY, "24" is the year 24.
            int start = pos;
            year = readNumber(4);
            if (e == u"RRRR" && pos - start <= 2)
                year = year < 50 ? 2000 + year : 1900 + year;
        } else if (e == u"YY") {
            // YY takes the century of `now`: in 2024, "75" gives 2075, where RR gives 1975.
            year = now.date().year() / 100 * 100 + readNumber(2);
        } else if (e == u"RR") {
            int y = readNumber(2);
            year = y < 50 ? 2000 + y : 1900 + y;
        } else if (e == u"MM") {
            month = readNumber(2);
        } else if (e == u"MON" || e == u"MONTH") {
            // Full names go first: the short table would take "MAI" out of "MAIO" and leave an "O"
            // that nothing reads.
            int m = readName(kMonths, 12);
            if (m < 0)
                m = readName(kMonthsShort, 12);
            if (m < 0)
                m = readName(kMonthsEn, 12);
            if (m < 0)
                fail("ORA-01843: mês inválido");
            month = m + 1;
        } else if (e == u"DD") {
            day = readNumber(2);
        } else if (e == u"HH24") {
            hour = readNumber(2);
        } else if (e == u"HH" || e == u"HH12") {
            hour = readNumber(2);
            // The range 1 to 12 and the shift to 24 hours wait until after the loop, since the AM
            // or PM marker may come later in the text.
            ampm = true;
        } else if (e == u"MI") {
            minute = readNumber(2);
        } else if (e == u"SS") {
            second = readNumber(2);
        } else if (e == u"AM" || e == u"PM" || e == u"A.M." || e == u"P.M.") {
            skipBlanks();
            // The text decides, with or without dots, whichever marker the mask names: "P.M." is
            // read as afternoon under "AM" too.
            const QString r = in.mid(pos, 4).toUpper();
            if (r.startsWith(u"PM") || r.startsWith(u"P.M."))
                pm = true;
            pos += r.startsWith(u"A.M.") || r.startsWith(u"P.M.") ? 4 : 2;
        } else if (e == u"J") {
            // A Julian day number sets year, month and day together.
            QDate jd = QDate::fromJulianDay(readNumber(7));
            year = jd.year();
            month = jd.month();
            day = jd.day();
        } else if (e == u"DDD") {
            // The day of the year depends on leap years, so the year must come earlier in the
            // mask; otherwise that of `now` is used. Day 60 is 29 February in 2024 but 1 March in
            // 2023.
            int doy = readNumber(3);
            QDate d0(year > 0 ? year : now.date().year(), 1, 1);
            QDate d = d0.addDays(doy - 1);
            month = d.month();
            day = d.day();
        } else if (e == u"DY" || e == u"DAY") {
            // The weekday's name must be a known one but is only passed over, not compared with
            // the date.
            if (readName(kDays, 7) < 0 && readName(kDaysShort, 7) < 0)
                fail("ORA-01846: dia da semana inválido");
        } else {
            // Elements that can be written but not read end here: SSSSS, YYY, Y, D, Q, WW and W.
            badDateMask(mask);
        }
    }
    skipBlanks();
    if (pos < in.size())
        fail("ORA-01830: a máscara do formato de data termina antes de converter toda a string de entrada");
    if (ampm) {
        if (hour < 1 || hour > 12)
            fail("ORA-01849: a hora deve estar entre 1 e 12");
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM is 0, 12 PM is
        // 12, 3 PM is 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (year < 0)
        year = now.date().year();
    if (month < 0)
        month = now.date().month();
    if (day < 0)
        day = 1;
    // Year and month are checked before the day, because the day's limit comes from a QDate built
    // of both. No check for negative time parts is needed, as readNumber takes no sign.
    if (year < 1 || year > 9999)
        fail("ORA-01841: o ano (completo) deve estar entre -4713 e +9999, diferente de 0");
    if (month < 1 || month > 12)
        fail("ORA-01843: mês inválido");
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        fail("ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês");
    if (hour > 23)
        fail("ORA-01850: a hora deve estar entre 0 e 23");
    if (minute > 59)
        fail("ORA-01851: os minutos devem estar entre 0 e 59");
    if (second > 59)
        fail("ORA-01852: os segundos devem estar entre 0 e 59");
    return kel::text::MakeDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// ---- Numbers ---------------------------------------------------------------

QString formatNumberMask(double v, const QString& maskIn)
{
    // The most frequent mask, zeros only ("0000000000000", amounts in cents):
    // the sign position (a blank or "-") and the integer zero-padded to the
    // mask's width; "#"s when it does not fit. Taken without parsing the mask.
    if (!maskIn.isEmpty() && std::all_of(maskIn.begin(), maskIn.end(), [](QChar c) { return c == u'0'; })) {
        const qsizetype largura = maskIn.size();
        if (!std::isfinite(v))
            return QString(largura + 1, u'#');
        // a whole number (the usual ROUND(x * 100)) needs no rounding
        const double r = v == std::trunc(v) ? v : decimalRound(v, 0);
        // The digits are taken without the sign, which has its own place in front. Below 1e15 the
        // value fits a 64-bit integer exactly.
        const QString digitos = std::fabs(r) < 1e15 ? QString::number(qint64(std::fabs(r)))
                                                    : QString::number(std::fabs(r), 'f', 0);
        // 1234 under "000" gives "####": the mask's width plus the sign position.
        if (digitos.size() > largura)
            return QString(largura + 1, u'#');
        QString out(largura + 1, u'0');
        out[0] = r < 0 ? u'-' : u' ';
        // Copied flush right over the zeros: 42 under "00000" gives " 00042".
        std::copy(digitos.begin(), digitos.end(), out.begin() + (largura + 1 - digitos.size()));
        return out;
    }
    QString mask = maskIn.toUpper();
    bool fm = false;
    if (mask.startsWith(u"FM")) {
        fm = true;
        mask = mask.mid(2);
    }
    // The sign styles are cut off the mask here, so the check below sees only digit cells, group
    // and decimal signs and currency. With S at both ends the second one stays in the mask and is
    // refused there.
    bool leadS = false, trailS = false, mi = false, pr = false;
    if (mask.startsWith(u'S')) {
        leadS = true;
        mask = mask.mid(1);
    }
    if (mask.endsWith(u"MI")) {
        mi = true;
        mask.chop(2);
    } else if (mask.endsWith(u"PR")) {
        pr = true;
        mask.chop(2);
    } else if (mask.endsWith(u'S') && !leadS) {
        trailS = true;
        mask.chop(1);
    }
    if (mask.startsWith(u"FM")) {   // "SFM..." is not valid, but "FM" after a sign is harmless
        fm = true;
        mask = mask.mid(2);
    }
    // Length of the "#" row: the mask as written, without FM, plus one for the sign.
    const int widthForHash = int(maskIn.size()) - (fm ? 2 : 0) + 1;
    int decimalAt = -1;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'D' || c == u'.') {
            if (decimalAt >= 0)
                badNumberMask(maskIn);
            decimalAt = i;
        } else if (!(c == u'0' || c == u'9' || c == u'G' || c == u',' || c == u'L' || c == u'$')) {
            badNumberMask(maskIn);
        }
    }
    const QString intMask = decimalAt >= 0 ? mask.left(decimalAt) : mask;
    const QString fracMask = decimalAt >= 0 ? mask.mid(decimalAt + 1) : QString();
    int nInt = 0, nFrac = 0;
    for (QChar c : intMask)
        if (c == u'0' || c == u'9')
            ++nInt;
    // Only digit cells may follow the decimal sign; a group or currency sign there refuses the
    // mask.
    for (QChar c : fracMask) {
        if (c == u'0' || c == u'9')
            ++nFrac;
        else
            badNumberMask(maskIn);
    }
    if (!std::isfinite(v))
        return QString(widthForHash, u'#');
    // Rounding comes before the digits are counted and the sign is taken, as it can carry: 9.996
    // under "9D99" becomes 10.00, needs two integer cells and gives "#####". A small negative that
    // rounds to zero shows no minus.
    const double r = decimalRound(v, nFrac);
    const bool negative = r < 0;
    const QString digitsText = QString::number(std::fabs(r), 'f', nFrac);
    QString intDigits = nFrac > 0 ? digitsText.left(digitsText.indexOf(u'.')) : digitsText;
    QString fracDigits = nFrac > 0 ? digitsText.mid(digitsText.indexOf(u'.') + 1) : QString();
    // 0.5 gives "  ,50" under "9D99" but " 0,50" under "0D99", where the cell loop puts the zero
    // back. A mask without decimals keeps its single "0".
    if (intDigits == u"0" && (nFrac > 0 || nInt == 0))
        intDigits.clear();   // Oracle writes no leading zero unless the mask forces one
    if (intDigits.size() > nInt)
        return QString(widthForHash, u'#');

    // Integer part, digit cells right to left.
    const int zeroFrom = int(intMask.indexOf(u'0'));
    // A cell left null has no digit and becomes a blank.
    QList<QChar> cells(intMask.size(), QChar());
    int di = int(intDigits.size()) - 1;
    for (int i = int(intMask.size()) - 1; i >= 0; --i) {
        const QChar c = intMask[i];
        if (c != u'0' && c != u'9')
            continue;
        // Once the digits run out, each cell from the first "0" of the mask rightwards gets a
        // zero, even a "9": 5 under "0999" gives " 0005".
        if (di >= 0)
            cells[i] = intDigits[di--];
        else if (zeroFrom >= 0 && i >= zeroFrom)
            cells[i] = u'0';
    }
    // Blanks are counted rather than written in place, so that they end up ahead of the sign: -5
    // under "999" gives "  -5", not "-  5".
    int blanks = 0;
    QString body;
    bool digitSeen = false;
    for (int i = 0; i < intMask.size(); ++i) {
        const QChar c = intMask[i];
        if (c == u'0' || c == u'9') {
            if (cells[i].isNull()) {
                ++blanks;
            } else {
                digitSeen = true;
                body += cells[i];
            }
        } else if (c == u'G' || c == u',') {
            // A group sign ahead of the first digit becomes a blank: under "9G999", 1234 gives "
            // 1.234" and 12 gives "    12".
            if (digitSeen)
                body += c == u'G' ? kGroup : QChar(u',');
            else
                ++blanks;
        } else if (c == u'L') {
            body += kCurrency;
        } else if (c == u'$') {
            body += u'$';
        }
    }
    if (decimalAt >= 0) {
        body += mask[decimalAt] == u'D' ? kDecimal : QChar(u'.');
        QString frac = fracDigits;
        if (fm) {
            // Fill mode drops trailing zeros of "9" positions.
            int keep = int(frac.size());
            // Under "FM990D99", 1.5 gives "1,5" and 2 gives "2,", as the decimal sign stays. A "0"
            // cell stops the cut: "FM990D00" gives "1,50".
            while (keep > 0 && fracMask[keep - 1] == u'9' && frac[keep - 1] == u'0')
                --keep;
            frac.truncate(keep);
        }
        body += frac;
    }
    // At most one style applies. S shows a plus too, MI puts the minus last, PR writes -5 as
    // "<5>"; without a style, a positive number gets a blank in the minus sign's place. Fill mode
    // drops the blanks, not the signs.
    if (leadS)
        body = (negative ? u'-' : u'+') + body;
    else if (trailS)
        body += negative ? u'-' : u'+';
    else if (mi)
        body += negative ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" "));
    else if (pr)
        body = negative ? u'<' + body + u'>' : (fm ? body : u' ' + body + u' ');
    else if (negative)
        body = u'-' + body;
    else if (!fm)
        body = u' ' + body;
    if (!fm && blanks > 0)
        body = QString(blanks, u' ') + body;
    return body;
}

// Rewrites the text as a plain ASCII number and converts that. The mask is not checked against the
// count of digits. Without a mask only the decimal "," is known, so "1.234" is refused.
double parseNumberMask(const QString& text, const QString& maskIn)
{
    auto invalid = [&]() -> double {
        throw DbError(QStringLiteral("ORA-01722: número inválido ('%1')").arg(text));
    };
    QString s = text.trimmed();
    QChar dec = kDecimal;
    QString groups;
    if (!maskIn.isEmpty()) {
        const QString m = maskIn.toUpper();
        if (m.contains(u'.'))
            dec = u'.';
        if (m.contains(u'G'))
            groups += kGroup;
        if (m.contains(u','))
            groups += u',';
        s.remove(kCurrency);
        s.remove(u'$');
        // Group signs are removed unless they serve as the decimal sign: "1.234,56" under
        // "9G999D99" becomes "1234,56", read as 1234.56.
        for (QChar g : groups)
            if (g != dec)
                s.remove(g);
        s = s.trimmed();
        // Trailing minus and angle brackets become a leading minus, the only form the scan below
        // knows: "12-" under MI and "<12>" under PR both give "-12".
        if (m.endsWith(u"MI") && s.endsWith(u'-')) {
            s.chop(1);
            s.prepend(u'-');
        } else if (m.endsWith(u"PR") && s.startsWith(u'<') && s.endsWith(u'>')) {
            s = u'-' + s.mid(1, s.size() - 2);
        }
    }
    if (s.isEmpty())
        return invalid();
    QByteArray plain;
    int i = 0;
    if (s[0] == u'+' || s[0] == u'-') {
        if (s[0] == u'-')
            plain += '-';
        i = 1;
    }
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // isDigit also accepts digits of other scripts; the limit keeps to ASCII, so that the cast
        // to char loses nothing.
        if (c.isDigit() && c.unicode() < 128) {
            plain += char(c.unicode());
            digits = true;
        } else if (c == dec && !point) {
            plain += '.';
            point = true;
        } else if ((c == u'E' || c == u'e') && digits) {
            // Scientific notation: the rest must be an integer exponent.
            QString rest = s.mid(i + 1);
            // The exponent must take up all the remaining text: "1E3" gives 1000, while "1E" is
            // refused.
            bool ok = false;
            int e = rest.toInt(&ok);
            if (!ok)
                return invalid();
            plain += 'e' + QByteArray::number(e);
            break;
        } else {
            return invalid();
        }
    }
    // A sign or a decimal sign alone is not a number.
    if (!digits)
        return invalid();
    return std::strtod(plain.constData(), nullptr);
}

} // namespace kel::db::detail
