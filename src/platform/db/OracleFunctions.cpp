// Oracle's functions registered in SQLite with Oracle's semantics (an empty
// text is null), the session pseudo columns and the host functions.
#include "platform/db/DbInternal.h"
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kel::db::detail {

namespace {

constexpr unsigned kDateSubtype = 'D';   // marks a Julian day that is a DATE within one expression

Connection& conn(sqlite3_context* ctx) { return *static_cast<Connection*>(sqlite3_user_data(ctx)); }

bool isNull(sqlite3_value* v)
{
    const int ty = sqlite3_value_type(v);
    return ty == SQLITE_NULL || (ty == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool isNumeric(sqlite3_value* v)
{
    const int ty = sqlite3_value_type(v);
    return ty == SQLITE_INTEGER || ty == SQLITE_FLOAT;
}

bool isDate(sqlite3_value* v) { return isNumeric(v) && sqlite3_value_subtype(v) == kDateSubtype; }

QString text(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        if (sqlite3_value_subtype(v) == kDateSubtype)
            return formatDateMask(fromJulian(sqlite3_value_double(v)), QStringLiteral("DD/MM/YYYY"));
        return oracleNumberText(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QString::fromLatin1(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return {};
    }
}

// Implicit conversion of a value to a number (Oracle's NLS decimal ","; a "." is
// taken too, as values stored by other programs may carry it).
bool number(sqlite3_value* v, double& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        QString s = text(v).trimmed();
        if (s.count(u',') + s.count(u'.') > 1)
            return false;
        s.replace(u',', u'.');
        bool ok = false;
        out = s.toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// The text of a value when every character is a single byte: an integer's
// digits (written into `buf`) or a text of plain ASCII. Such a text is the same
// bytes in UTF-8 and the same characters in UTF-16, so the text functions work
// on it in place, without the round trip through QString; any other value
// (a real number, a date, a text with accents) takes the general road.
bool asciiText(sqlite3_value* v, std::string_view& out, char (&buf)[24])
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(sqlite3_value_int64(v)));
        out = std::string_view(buf, size_t(r.ptr - buf));
        return true;
    }
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        // eight bytes at a time, then the rest one by one
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, sizeof w);
            if (w & 0x8080808080808080ULL)
                return false;
        }
        for (; i < n; ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80)
                return false;
        out = std::string_view(p, size_t(n));
        return true;
    }
    default:
        return false;
    }
}

// A text handed over with its closing NUL (length -1) is kept closed by the
// engine; handed over by length, every later reading of it as text (the next
// function, the row's column) makes the engine grow the copy to close it.
// Only a text without NUL bytes of its own can be handed over that way.
void resultClosed(sqlite3_context* ctx, const char* p, size_t n)
{
    if (std::memchr(p, 0, n) == nullptr)
        sqlite3_result_text(ctx, p, -1, SQLITE_TRANSIENT);
    else
        sqlite3_result_text(ctx, p, int(n), SQLITE_TRANSIENT);
}

void resultAscii(sqlite3_context* ctx, std::string_view s)
{
    if (s.empty()) {
        sqlite3_result_null(ctx);
    } else if (s.size() < 256) {
        char buf[256];
        std::memcpy(buf, s.data(), s.size());
        buf[s.size()] = '\0';
        resultClosed(ctx, buf, s.size());
    } else {
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    // A short text of plain ASCII is its own UTF-8: copied byte by byte.
    if (s.size() < 256) {
        char buf[256];
        const ushort* u = s.utf16();
        qsizetype i = 0;
        for (; i < s.size() && u[i] < 0x80; ++i)
            buf[i] = char(u[i]);
        if (i == s.size()) {
            buf[i] = '\0';
            resultClosed(ctx, buf, size_t(i));
            return;
        }
    }
    // Handed over as UTF-8, the engine's own encoding (it would convert UTF-16
    // character by character).
    const QByteArray utf8 = s.toUtf8();
    resultClosed(ctx, utf8.constData(), size_t(utf8.size()));
}

void resultError(sqlite3_context* ctx, const QString& msg);

// Oracle's numbers end below 1E126; beyond (or an infinity) the host stops.
constexpr double kNumberLimit = 1e126;

void resultNumber(sqlite3_context* ctx, double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= kNumberLimit) {
        resultError(ctx, QStringLiteral("ORA-01426: estouro numérico"));
        return;
    }
    if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, sqlite3_int64(v));
    else
        sqlite3_result_double(ctx, v);
}

void resultDate(sqlite3_context* ctx, const QDateTime& dt)
{
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, toJulian(dt));
    sqlite3_result_subtype(ctx, kDateSubtype);
}

void resultError(sqlite3_context* ctx, const QString& msg)
{
    const QByteArray m = msg.toUtf8();
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

bool numberArg(sqlite3_context* ctx, sqlite3_value* v, double& out)
{
    if (number(v, out))
        return true;
    resultError(ctx, QStringLiteral("ORA-01722: número inválido ('%1')").arg(text(v)));
    return false;
}

// An integer argument (positions, lengths, counts, digits), truncated as Oracle
// takes it; beyond the 32-bit range the host stops with a numeric overflow.
bool intArg(sqlite3_context* ctx, sqlite3_value* v, qint64& out)
{
    double d;
    if (!numberArg(ctx, v, d))
        return false;
    if (!std::isfinite(d) || std::fabs(d) >= 2147483648.0) {
        resultError(ctx, QStringLiteral("ORA-01426: estouro numérico"));
        return false;
    }
    out = qint64(std::trunc(d));
    return true;
}

QDateTime dateArg(sqlite3_value* v)
{
    if (isNumeric(v))
        return fromJulian(sqlite3_value_double(v));
    return {};
}

#define FN(name) void name(sqlite3_context* ctx, int argc, sqlite3_value** argv)

FN(fnNvl)
{
    (void)argc;
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

FN(fnNvl2)
{
    (void)argc;
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

bool oracleEqual(sqlite3_value* a, sqlite3_value* b)
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return na && nb;
    if (isNumeric(a) || isNumeric(b)) {
        double x, y;
        return number(a, x) && number(b, y) && x == y;
    }
    // The same bytes are the same text; plain ASCII texts of other bytes differ.
    char ba[24], bb[24];
    std::string_view ta, tb;
    if (asciiText(a, ta, ba) && asciiText(b, tb, bb))
        return ta == tb;
    return text(a) == text(b);
}

FN(fnDecode)
{
    if (argc < 3) {
        resultError(ctx, QStringLiteral("ORA-00938: argumentos insuficientes para a função DECODE"));
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (oracleEqual(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

using TextBuffer = QVarLengthArray<char, 256>;

// What a function reads of its argument i (a mask, a fill), worked out by
// `read` and kept by the engine with the call's place: for a literal the
// engine keeps it from row to row, so it is read on the first row alone (of
// any other argument it drops it after each call).
template <typename T, typename Read>
T keptReading(sqlite3_context* ctx, int i, Read read)
{
    if (const void* k = sqlite3_get_auxdata(ctx, i))
        return *static_cast<const T*>(k);
    const T r = read();
    sqlite3_set_auxdata(ctx, i, new T(r), [](void* p) { delete static_cast<T*>(p); });
    return r;
}

// The fill of a pad at argument i (not null) when it is one ASCII character,
// else -1 (read anew each time).
int fillChar(sqlite3_context* ctx, sqlite3_value** argv, int i)
{
    return keptReading<int>(ctx, i, [&] {
        char b[24];
        std::string_view f;
        return asciiText(argv[i], f, b) && f.size() == 1 ? int(static_cast<unsigned char>(f[0])) : -1;
    });
}

// `v` padded (or cut) to `n` characters with `fill` (a blank when null),
// neither null: its text as UTF-8 appended to `out`; false (nothing
// appended) when the answer is null. `um`: the fill's one ASCII character as
// fillChar read it, or -1.
bool padInto(sqlite3_value* v, qint64 n, sqlite3_value* fillWith, int um, bool left, TextBuffer& out)
{
    // A text of the host's SQL holds at most 4000 characters: a longer pad ends there.
    n = std::min<qint64>(n, 4000);
    if (n < 1)
        return false;
    char b0[24], b2[24];
    const char c = char(um);
    std::string_view as, ap(" ");
    if (fillWith && um >= 0)
        ap = std::string_view(&c, 1);
    if (asciiText(v, as, b0) && (!fillWith || um >= 0 || asciiText(fillWith, ap, b2))) {
        if (qint64(as.size()) >= n) {
            out.append(as.data(), qsizetype(n));
            return true;
        }
        if (ap.empty())
            return false;
        const qsizetype inicio = out.size();
        out.resize(inicio + qsizetype(n));
        char* o = out.data() + inicio;
        const size_t falta = size_t(n) - as.size();
        char* fill = left ? o : o + as.size();
        std::memcpy(left ? o + falta : o, as.data(), as.size());
        if (ap.size() == 1) {
            std::memset(fill, ap[0], falta);
        } else {
            for (size_t k = 0; k < falta; ++k)
                fill[k] = ap[k % ap.size()];
        }
        return true;
    }
    const QString s = text(v);
    QString r;
    if (s.size() >= n) {
        r = s.left(n);
    } else {
        const QString p = fillWith ? text(fillWith) : QStringLiteral(" ");
        if (p.isEmpty())
            return false;
        QString fill;
        while (fill.size() < n - s.size())
            fill += p;
        fill.truncate(n - s.size());
        r = left ? fill + s : s + fill;
    }
    if (r.isEmpty())
        return false;
    const QByteArray utf8 = r.toUtf8();
    out.append(utf8.constData(), utf8.size());
    return true;
}

// The text of `out` as the engine's value (an empty text is null), closed
// with a NUL for resultClosed.
void resultBuffer(sqlite3_context* ctx, TextBuffer& out)
{
    if (out.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    out.append('\0');
    resultClosed(ctx, out.data(), size_t(out.size() - 1));
}

void padTo(sqlite3_context* ctx, sqlite3_value* v, qint64 n, sqlite3_value* fillWith, int um, bool left)
{
    TextBuffer out;
    if (padInto(v, n, fillWith, um, left, out))
        resultBuffer(ctx, out);
    else
        sqlite3_result_null(ctx);
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 n;
    if (!intArg(ctx, argv[1], n))
        return;
    padTo(ctx, argv[0], n, argc > 2 ? argv[2] : nullptr, argc > 2 ? fillChar(ctx, argv, 2) : -1, left);
}

// KEL_LPAD_MIN(x, k, c) is LPAD(x, GREATEST(k, LENGTH(x)), c) (the translator
// fuses it): x padded on the left to at least k characters, x read once.
FN(fnLpadMin)
{
    (void)argc;
    // (LENGTH of a null is null, and so are GREATEST and LPAD of it)
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 k;
    if (!intArg(ctx, argv[1], k))
        return;
    char b[24];
    std::string_view a;
    const qint64 comprimento = asciiText(argv[0], a, b) ? qint64(a.size()) : qint64(text(argv[0]).size());
    padTo(ctx, argv[0], std::max(k, comprimento), argv[2], fillChar(ctx, argv, 2), true);
}

FN(fnLpad) { pad(ctx, argc, argv, true); }
FN(fnRpad) { pad(ctx, argc, argv, false); }

// KEL_LPADS(x1, n1, c1, x2, n2, c2, ...) is KEL_CONCAT(LPAD(x1, n1, c1),
// LPAD(x2, n2, c2), ...) (the translator fuses it; a key of account and title
// numbers): the pads written one after the other into one text, each as LPAD
// answers it (a null one adds nothing, a bad width stops as LPAD stops).
FN(fnLpads)
{
    TextBuffer out;
    for (int i = 0; i + 2 < argc; i += 3) {
        if (isNull(argv[i]) || isNull(argv[i + 1]) || isNull(argv[i + 2]))
            continue;
        qint64 n;
        if (!intArg(ctx, argv[i + 1], n))
            return;
        padInto(argv[i], n, argv[i + 2], fillChar(ctx, argv, i + 2), true, out);
    }
    resultBuffer(ctx, out);
}

FN(fnSubstr)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    qint64 pos, len = 0;
    if (!intArg(ctx, argv[1], pos) || (argc > 2 && !intArg(ctx, argv[2], len)))
        return;
    char b[24];
    std::string_view a;
    if (asciiText(argv[0], a, b)) {
        // one character a byte: the same positions as in the text's characters
        const qint64 tamanho = qint64(a.size());
        const qint64 inicio = pos == 0 ? 1 : pos < 0 ? tamanho + pos + 1 : pos;
        if (inicio < 1 || inicio > tamanho || (argc > 2 && len < 1)) {
            sqlite3_result_null(ctx);
            return;
        }
        const qint64 resto = tamanho - inicio + 1;
        resultAscii(ctx, a.substr(size_t(inicio - 1), size_t(argc > 2 ? std::min(len, resto) : resto)));
        return;
    }
    const QString s = text(argv[0]);
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = s.size() + pos + 1;
    if (pos < 1 || pos > s.size()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc > 2) {
        if (len < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, s.mid(pos - 1, len));
    } else {
        resultText(ctx, s.mid(pos - 1));
    }
}

FN(fnInstr)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    const QString s = text(argv[0]), sub = text(argv[1]);
    qint64 pos = 1, occ = 1;
    if ((argc > 2 && !intArg(ctx, argv[2], pos)) || (argc > 3 && !intArg(ctx, argv[3], occ)))
        return;
    if (occ < 1) {
        resultError(ctx, QStringLiteral("ORA-01428: argumento '%1' está fora da faixa").arg(occ));
        return;
    }
    if (pos == 0) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    qint64 found = 0;
    if (pos > 0) {
        qint64 from = pos - 1;
        for (qint64 k = 0; k < occ; ++k) {
            found = s.indexOf(sub, from);
            if (found < 0)
                break;
            from = found + 1;
        }
    } else {
        qint64 from = s.size() + pos;
        for (qint64 k = 0; k < occ; ++k) {
            found = from < 0 ? -1 : s.lastIndexOf(sub, from);
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    sqlite3_result_int64(ctx, found < 0 ? 0 : found + 1);
}

FN(fnLength)
{
    (void)argc;
    char b[24];
    std::string_view a;
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else if (asciiText(argv[0], a, b))
        sqlite3_result_int64(ctx, qint64(a.size()));   // one character a byte
    else
        sqlite3_result_int64(ctx, text(argv[0]).size());
}

// A function of one text: null gives null.
template <typename F>
void unaryText(sqlite3_context* ctx, sqlite3_value* v, F f)
{
    if (isNull(v))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, f(text(v)));
}

FN(fnUpper) { (void)argc; unaryText(ctx, argv[0], [](const QString& s) { return s.toUpper(); }); }
FN(fnLower) { (void)argc; unaryText(ctx, argv[0], [](const QString& s) { return s.toLower(); }); }

FN(fnInitcap)
{
    (void)argc;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = text(argv[0]).toLower();
    bool start = true;
    for (QChar& c : s) {
        if (c.isLetterOrNumber()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, s);
}

void trimSet(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left, bool right)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    char b0[24], b1[24];
    std::string_view as, aset(" ");
    if (asciiText(argv[0], as, b0) && (argc <= 1 || asciiText(argv[1], aset, b1))) {
        size_t a = 0, b = as.size();
        if (left)
            while (a < b && aset.find(as[a]) != std::string_view::npos)
                ++a;
        if (right)
            while (b > a && aset.find(as[b - 1]) != std::string_view::npos)
                --b;
        // The engine's text ends closed where it ends: a tail of it is handed
        // over as it stands (the copy is the engine's own).
        if (b == as.size() && b > a && as.data() != b0)
            resultClosed(ctx, as.data() + a, b - a);
        else
            resultAscii(ctx, as.substr(a, b - a));
        return;
    }
    const QString s = text(argv[0]);
    const QString set = argc > 1 ? text(argv[1]) : QStringLiteral(" ");
    qsizetype a = 0, b = s.size();
    if (left)
        while (a < b && set.contains(s[a]))
            ++a;
    if (right)
        while (b > a && set.contains(s[b - 1]))
            --b;
    resultText(ctx, s.mid(a, b - a));
}

FN(fnTrim) { trimSet(ctx, argc, argv, true, true); }
FN(fnLtrim) { trimSet(ctx, argc, argv, true, false); }
FN(fnRtrim) { trimSet(ctx, argc, argv, false, true); }

FN(fnReplace)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = text(argv[0]);
    if (isNull(argv[1])) {
        resultText(ctx, s);
        return;
    }
    const QString repl = argc > 2 && !isNull(argv[2]) ? text(argv[2]) : QString();
    resultText(ctx, s.replace(text(argv[1]), repl));
}

FN(fnTranslate)
{
    (void)argc;
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = text(argv[0]), from = text(argv[1]), to = text(argv[2]);
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const qsizetype i = from.indexOf(c);
        if (i < 0)
            out += c;
        else if (i < to.size())
            out += to[i];
    }
    resultText(ctx, out);
}

QString dateMaskArg(int argc, sqlite3_value** argv, int at)
{
    return argc > at && !isNull(argv[at]) ? text(argv[at]) : QStringLiteral("DD/MM/YYYY");
}

// The date masks of the layouts ("DDMMYY", "DDMMYYYY", "YYYYMMDD",
// "DD/MM/YYYY") written straight from the Julian day, as formatDateMask writes
// them; false for any other mask or a date outside the years 1 to 9999.
enum Forma { DDMMYY, DDMMYYYY, YYYYMMDD, DD_MM_YYYY, OutraForma };

// The form of a date mask at argument i (a text), kept as keptReading keeps it.
Forma dateForm(sqlite3_context* ctx, sqlite3_value** argv, int i)
{
    return keptReading<Forma>(ctx, i, [&] {
        char bm[24];
        std::string_view mask;
        if (!asciiText(argv[i], mask, bm))
            return OutraForma;
        return mask == "DDMMYY"       ? DDMMYY
               : mask == "DDMMYYYY"   ? DDMMYYYY
               : mask == "YYYYMMDD"   ? YYYYMMDD
               : mask == "DD/MM/YYYY" ? DD_MM_YYYY
                                      : OutraForma;
    });
}

bool toCharDateFast(sqlite3_context* ctx, double jd, Forma forma)
{
    if (forma == OutraForma)
        return false;
    if (!std::isfinite(jd))
        return false;
    // the day as fromJulian takes it: whole milliseconds, noon based
    const double ms = std::round((jd + 0.5) * 86400000.0);
    if (ms < 0 || ms > 1e17)
        return false;
    const QDate d = QDate::fromJulianDay(qint64(ms) / 86400000);
    if (!d.isValid())
        return false;
    int ano = 0, mes = 0, dia = 0;
    d.getDate(&ano, &mes, &dia);   // (one conversion of the day for the three)
    if (ano < 1 || ano > 9999)
        return false;
    char o[10];
    auto dois = [](char* p, int v) {
        p[0] = char('0' + v / 10);
        p[1] = char('0' + v % 10);
    };
    auto quatro = [&dois](char* p, int v) {
        dois(p, v / 100);
        dois(p + 2, v % 100);
    };
    size_t n = 0;
    switch (forma) {
    case DDMMYY:
        dois(o, dia);
        dois(o + 2, mes);
        dois(o + 4, ano % 100);
        n = 6;
        break;
    case DDMMYYYY:
        dois(o, dia);
        dois(o + 2, mes);
        quatro(o + 4, ano);
        n = 8;
        break;
    case YYYYMMDD:
        quatro(o, ano);
        dois(o + 4, mes);
        dois(o + 6, dia);
        n = 8;
        break;
    case DD_MM_YYYY:
        dois(o, dia);
        o[2] = '/';
        dois(o + 3, mes);
        o[5] = '/';
        quatro(o + 6, ano);
        n = 10;
        break;
    case OutraForma:
        return false;
    }
    resultAscii(ctx, std::string_view(o, n));
    return true;
}

// TO_CHAR of a number with a mask of zeros only ("0000000000000", amounts in
// cents), written as bytes exactly as formatNumberMask writes it; false when
// the general road must take it.
bool toCharZerosFast(sqlite3_context* ctx, double v, std::string_view mask)
{
    if (mask.empty() || mask.find_first_not_of('0') != std::string_view::npos || !std::isfinite(v))
        return false;
    const double r = v == std::trunc(v) ? v : decimalRound(v, 0);
    if (!(std::fabs(r) < 1e15))
        return false;
    char d[24];
    const auto fim = std::to_chars(d, d + sizeof d, static_cast<long long>(qint64(std::fabs(r))));
    const size_t nd = size_t(fim.ptr - d);
    const size_t largura = mask.size();
    QVarLengthArray<char, 64> out(qsizetype(largura + 1));
    if (nd > largura) {
        std::fill(out.begin(), out.end(), '#');
    } else {
        std::fill(out.begin(), out.end(), '0');
        out[0] = r < 0 ? '-' : ' ';
        std::copy(d, d + nd, out.begin() + qsizetype(largura + 1 - nd));
    }
    resultAscii(ctx, std::string_view(out.data(), size_t(out.size())));
    return true;
}

void toCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0])) {
        resultError(ctx, QStringLiteral("ORA-01722: número inválido ('%1')").arg(text(argv[0])));
        return;
    }
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT && toCharDateFast(ctx, sqlite3_value_double(argv[0]), dateForm(ctx, argv, 1)))
        return;
    try {
        resultText(ctx, formatDateMask(fromJulian(sqlite3_value_double(argv[0])), dateMaskArg(argc, argv, 1)));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

FN(fnToCharDate) { toCharDate(ctx, argc, argv); }

FN(fnToChar)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 2 && isNumeric(argv[0]) && !isDate(argv[0]) && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        char bm[24];
        std::string_view m;
        if (asciiText(argv[1], m, bm) && toCharZerosFast(ctx, sqlite3_value_double(argv[0]), m))
            return;
    }
    const bool dateMask = argc > 1 && looksLikeDateMask(text(argv[1]));
    if (isDate(argv[0]) || (dateMask && isNumeric(argv[0]))) {
        toCharDate(ctx, argc, argv);
        return;
    }
    if (argc == 1) {
        char b[24];
        std::string_view a;
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            sqlite3_result_value(ctx, argv[0]);
        else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && asciiText(argv[0], a, b))
            resultAscii(ctx, a);   // an integer's digits, as text() writes them
        else
            resultText(ctx, text(argv[0]));
        return;
    }
    double v;
    if (!numberArg(ctx, argv[0], v))
        return;
    try {
        resultText(ctx, formatNumberMask(v, text(argv[1])));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

// TRIM(TO_CHAR(v, mask)) of a whole number v with a mask of zeros, written at
// once; false (nothing answered) for another mask or a number beyond 15 digits.
// (the mask is argument i; its width is kept as keptReading keeps it, 0 for
// another mask)
bool zerosDigits(sqlite3_context* ctx, double v, sqlite3_value** argv, int i)
{
    const size_t largura = keptReading<size_t>(ctx, i, [&]() -> size_t {
        char bm[24];
        std::string_view m;
        if (sqlite3_value_type(argv[i]) != SQLITE_TEXT || !asciiText(argv[i], m, bm) || m.size() >= 60
            || m.find_first_not_of('0') != std::string_view::npos)
            return 0;
        return m.size();
    });
    if (largura == 0 || !std::isfinite(v) || !(std::fabs(v) < 1e15))
        return false;
    char d[24];
    const auto fim = std::to_chars(d, d + sizeof d, static_cast<long long>(std::fabs(v)));
    const size_t nd = size_t(fim.ptr - d);
    char out[64];
    size_t n = 0;
    if (nd > largura) {
        // too many digits for the mask: its width and the sign's place of "#"
        n = largura + 1;
        std::memset(out, '#', n);
    } else {
        // (the blank that stands for a plus sign is trimmed)
        if (v < 0)
            out[n++] = '-';
        std::memset(out + n, '0', largura - nd);
        n += largura - nd;
        std::memcpy(out + n, d, nd);
        n += nd;
    }
    out[n] = '\0';
    resultClosed(ctx, out, n);
    return true;
}

// The answer of `sql` (one SELECT of the functions a fused call stands for) on
// the call's arguments, run on the same connection: what the fused function
// does not write itself, it answers as those functions do.
//
// A failure there is the statement's own, told as the layer tells any other:
// a failure of the database itself (the disk, memory, a lock) as the layer's
// error for it, a function's refusal in the function's words.
void answerBySql(sqlite3_context* ctx, const char* sql, int argc, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    const auto falhou = [&] {
        try {
            throwEngineMessage(db);
        } catch (const EngineFailure& e) {
            conn(ctx).impl().engineFailureMet = std::current_exception();
            resultError(ctx, e.message());
        } catch (const DbError& e) {
            resultError(ctx, e.message());
        }
    };
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        falhou();
        sqlite3_finalize(st);
        return;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(st, i + 1, argv[i]);
    if (sqlite3_step(st) == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    else
        falhou();
    sqlite3_finalize(st);
}

// KEL_ZEROS(x, '000...') is TRIM(TO_CHAR(ROUND(x), '000...')) (the
// translator fuses the chain): a number of up to 15 digits is written here at
// once; any other value (a text, a date, a larger number) is left to the three
// functions themselves, run on the same connection, so it answers as they do.
FN(fnZeros)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int ty = sqlite3_value_type(argv[0]);
    // ROUND keeps an integer and rounds a real to whole units (as a number
    // the host holds: an integer below 9E15)
    if ((ty == SQLITE_INTEGER || ty == SQLITE_FLOAT) && !isDate(argv[0])
        && zerosDigits(ctx, ty == SQLITE_INTEGER ? double(sqlite3_value_int64(argv[0])) : decimalRound(sqlite3_value_double(argv[0]), 0),
                       argv, 1))
        return;
    answerBySql(ctx, isDate(argv[0]) ? "SELECT TRIM(TO_CHAR(ROUND(KEL_DATEARG(?1)), ?2))" : "SELECT TRIM(TO_CHAR(ROUND(?1), ?2))",
                argc, argv);
}

// ROUND(x * y) of two numbers (no dates), the product as KEL_CALC gives it: a
// whole number below 9E15 is an integer (ROUND keeps it), any other is rounded
// to whole units; false for anything else (an integer product beyond 64 bits,
// an overflow): the functions' road answers it.
bool roundedProduct(sqlite3_value* a, sqlite3_value* b, double& r)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (!((ta == SQLITE_INTEGER || ta == SQLITE_FLOAT) && (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT)) || isDate(a) || isDate(b))
        return false;
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        qint64 p = 0;
        if (__builtin_mul_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &p))
            return false;
        r = double(p);
        return true;
    }
    const double p = exactMul(sqlite3_value_double(a), sqlite3_value_double(b));
    if (!std::isfinite(p) || std::fabs(p) >= kNumberLimit)
        return false;
    r = p == std::trunc(p) && std::fabs(p) < 9e15 ? p : decimalRound(p, 0);
    return true;
}

// KEL_ZEROS_TIMES(x, y, '000...') is KEL_ZEROS(x * y, '000...') (an amount
// times 100 in whole cents, fused by the translator): two numbers multiplied
// as KEL_CALC multiplies them and written at once; anything else is left to
// KEL_CALC and KEL_ZEROS themselves.
FN(fnZerosTimes)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // (a null mask takes the functions' road: the product may still fail there)
    double r = 0;
    if (!isNull(argv[2]) && roundedProduct(argv[0], argv[1], r) && zerosDigits(ctx, r, argv, 2))
        return;
    answerBySql(ctx, "SELECT KEL_ZEROS(KEL_CALC('N*N', ?1, ?2), ?3)", argc, argv);
}

// KEL_ROUND_TEXT(x) is TO_CHAR(ROUND(x)) and KEL_ROUND_TEXT(x, y) is
// TO_CHAR(ROUND(x * y)) (the translator fuses them; a percentage in
// hundredths): a whole number below 9E15 is written here as its digits, as
// TO_CHAR writes an integer; any other value is left to the functions
// themselves, run on the same connection, so it answers as they do.
FN(fnRoundText)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    double r = 0;
    bool numero = false;
    if (argc == 2) {
        numero = roundedProduct(argv[0], argv[1], r);
    } else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 i = sqlite3_value_int64(argv[0]);
        numero = i > -9000000000000000LL && i < 9000000000000000LL;
        r = double(i);
    } else if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT && !isDate(argv[0])) {
        r = decimalRound(sqlite3_value_double(argv[0]), 0);
        numero = true;
    }
    if (numero && std::isfinite(r) && r == std::trunc(r) && std::fabs(r) < 9e15) {
        char d[24];
        const auto fim = std::to_chars(d, d + sizeof d - 1, static_cast<long long>(r));
        *fim.ptr = '\0';
        resultClosed(ctx, d, size_t(fim.ptr - d));
        return;
    }
    const bool da = isDate(argv[0]), db = argc == 2 && isDate(argv[1]);
    answerBySql(ctx,
                argc == 1 ? (da ? "SELECT TO_CHAR(ROUND(KEL_DATEARG(?1)))" : "SELECT TO_CHAR(ROUND(?1))")
                : da      ? (db ? "SELECT TO_CHAR(ROUND(KEL_CALC('N*N', KEL_DATEARG(?1), KEL_DATEARG(?2))))"
                                : "SELECT TO_CHAR(ROUND(KEL_CALC('N*N', KEL_DATEARG(?1), ?2)))")
                          : (db ? "SELECT TO_CHAR(ROUND(KEL_CALC('N*N', ?1, KEL_DATEARG(?2))))"
                                : "SELECT TO_CHAR(ROUND(KEL_CALC('N*N', ?1, ?2)))"),
                argc, argv);
}

FN(fnToDate)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0]) && argc == 1) {
        resultDate(ctx, fromJulian(sqlite3_value_double(argv[0])));
        return;
    }
    try {
        resultDate(ctx, parseDateMask(text(argv[0]), dateMaskArg(argc, argv, 1), conn(ctx).sysdate()));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

FN(fnToNumber)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    try {
        resultNumber(ctx, parseNumberMask(text(argv[0]), argc > 1 ? text(argv[1]) : QString()));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

QDateTime truncDate(const QDateTime& dt, const QString& fmtIn, bool round, bool* ok)
{
    const QString f = fmtIn.toUpper().trimmed();
    const QDate d = dt.date();
    const QTime t = dt.time();
    *ok = true;
    if (f == u"DD" || f == u"DDD" || f == u"J") {
        if (round && t.hour() >= 12)
            return kel::text::MakeDateTime(d.addDays(1), QTime(0, 0));
        return kel::text::MakeDateTime(d, QTime(0, 0));
    }
    if (f == u"MM" || f == u"MON" || f == u"MONTH" || f == u"RM") {
        QDate first(d.year(), d.month(), 1);
        if (round && d.day() >= 16)
            first = first.addMonths(1);
        return kel::text::MakeDateTime(first, QTime(0, 0));
    }
    if (f == u"YYYY" || f == u"YYY" || f == u"YY" || f == u"Y" || f == u"YEAR" || f == u"SYYYY" || f == u"RRRR" || f == u"RR") {
        QDate first(d.year(), 1, 1);
        if (round && d.month() >= 7)
            first = first.addYears(1);
        return kel::text::MakeDateTime(first, QTime(0, 0));
    }
    if (f == u"Q") {
        QDate first(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        return kel::text::MakeDateTime(first, QTime(0, 0));
    }
    if (f == u"HH" || f == u"HH24" || f == u"HH12") {
        QDateTime r = kel::text::MakeDateTime(d, QTime(t.hour(), 0));
        if (round && t.minute() >= 30)
            r = r.addSecs(3600);
        return r;
    }
    if (f == u"MI") {
        QDateTime r = kel::text::MakeDateTime(d, QTime(t.hour(), t.minute()));
        if (round && t.second() >= 30)
            r = r.addSecs(60);
        return r;
    }
    if (f == u"D" || f == u"DY" || f == u"DAY")
        return kel::text::MakeDateTime(d.addDays(-(d.dayOfWeek() % 7)), QTime(0, 0));
    *ok = false;
    return {};
}

void dateTruncOrRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumeric(argv[0])) {
        resultError(ctx, QStringLiteral("ORA-01722: número inválido ('%1')").arg(text(argv[0])));
        return;
    }
    const QString fmt = argc > 1 && !isNull(argv[1]) ? text(argv[1]) : QStringLiteral("DD");
    bool ok = false;
    QDateTime r = truncDate(dateArg(argv[0]), fmt, round, &ok);
    if (!ok) {
        resultError(ctx, QStringLiteral("ORA-01898: precisão demais especificada ('%1')").arg(fmt));
        return;
    }
    resultDate(ctx, r);
}

FN(fnTruncDate) { dateTruncOrRound(ctx, argc, argv, false); }
FN(fnRoundDate) { dateTruncOrRound(ctx, argc, argv, true); }

void numTruncOrRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isDate(argv[0]) || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT && isNumeric(argv[0]))) {
        dateTruncOrRound(ctx, argc, argv, round);
        return;
    }
    double v;
    qint64 places = 0;
    if (!numberArg(ctx, argv[0], v) || (argc > 1 && !intArg(ctx, argv[1], places)))
        return;
    // Beyond the digits a number holds, rounding changes nothing (or gives 0).
    const int digits = int(std::clamp<qint64>(places, -400, 400));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && digits >= 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    double r;
    if (digits >= 0) {
        r = round ? decimalRound(v, digits) : decimalTrunc(v, digits);
    } else if (digits < -308) {
        r = 0;
    } else {
        const double p = std::pow(10.0, -digits);
        r = (round ? decimalRound(v / p, 0) : decimalTrunc(v / p, 0)) * p;
    }
    resultNumber(ctx, r);
}

FN(fnTrunc) { numTruncOrRound(ctx, argc, argv, false); }
FN(fnRound) { numTruncOrRound(ctx, argc, argv, true); }

FN(fnAddMonths)
{
    (void)argc;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 n;
    if (!intArg(ctx, argv[1], n))
        return;
    const QDateTime dt = dateArg(argv[0]);
    if (!dt.isValid()) {
        resultError(ctx, QStringLiteral("ORA-01722: número inválido ('%1')").arg(text(argv[0])));
        return;
    }
    const QDate d = dt.date();
    const qint64 months = qint64(d.year()) * 12 + (d.month() - 1) + n;
    if (months < -4712 * 12 || months >= 10000 * 12) {
        resultError(ctx, QStringLiteral("ORA-01841: o ano (completo) deve estar entre -4713 e +9999 e não ser 0"));
        return;
    }
    QDate r = d.addMonths(int(n));   // Qt keeps the day or takes the month's last
    if (d.day() == d.daysInMonth())
        r = QDate(r.year(), r.month(), r.daysInMonth());
    resultDate(ctx, kel::text::MakeDateTime(r, dt.time()));
}

FN(fnLastDay)
{
    (void)argc;
    const QDateTime dt = dateArg(argv[0]);
    if (isNull(argv[0]) || !dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt.date();
    resultDate(ctx, kel::text::MakeDateTime(QDate(d.year(), d.month(), d.daysInMonth()), dt.time()));
}

FN(fnNextDay)
{
    (void)argc;
    const QDateTime dt = dateArg(argv[0]);
    if (isNull(argv[0]) || isNull(argv[1]) || !dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    static const char* const pt[7] = {"SEG", "TER", "QUA", "QUI", "SEX", "SÁB", "DOM"};
    static const char* const en[7] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const QString name = text(argv[1]).toUpper().trimmed();
    int target = 0;
    for (int i = 0; i < 7; ++i)
        if (name.startsWith(QString::fromUtf8(pt[i])) || name.startsWith(QString::fromUtf8(en[i])) || (i == 5 && name.startsWith(u"SAB")))
            target = i + 1;
    if (target == 0) {
        resultError(ctx, QStringLiteral("ORA-01846: dia da semana inválido ('%1')").arg(name));
        return;
    }
    int diff = (target - dt.date().dayOfWeek() + 7) % 7;
    if (diff == 0)
        diff = 7;
    resultDate(ctx, dt.addDays(diff));
}

FN(fnMonthsBetween)
{
    (void)argc;
    const QDateTime a = dateArg(argv[0]), b = dateArg(argv[1]);
    if (isNull(argv[0]) || isNull(argv[1]) || !a.isValid() || !b.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate da = a.date(), db = b.date();
    double months = (da.year() - db.year()) * 12 + (da.month() - db.month());
    const bool bothLast = da.day() == da.daysInMonth() && db.day() == db.daysInMonth();
    if (da.day() != db.day() && !bothLast) {
        const double fa = da.day() + a.time().msecsSinceStartOfDay() / 86400000.0;
        const double fb = db.day() + b.time().msecsSinceStartOfDay() / 86400000.0;
        months += (fa - fb) / 31.0;
    }
    resultNumber(ctx, months);
}

FN(fnMod)
{
    (void)argc;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        // b = -1: the remainder is 0 (a % -1 traps on the smallest integer).
        sqlite3_result_int64(ctx, b == 0 ? a : b == -1 ? 0 : a % b);
        return;
    }
    double a, b;
    if (!numberArg(ctx, argv[0], a) || !numberArg(ctx, argv[1], b))
        return;
    resultNumber(ctx, b == 0 ? a : decimalRound(std::fmod(a, b), 12));
}

// The right operand of "/": as a floating-point number, so that two integers
// divide exactly as Oracle's numbers do; a zero divisor is Oracle's error.
FN(fnDivisor)
{
    (void)argc;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    double v;
    if (!numberArg(ctx, argv[0], v))
        return;
    if (v == 0) {
        resultError(ctx, QStringLiteral("ORA-01476: o divisor é igual a zero"));
        return;
    }
    sqlite3_result_double(ctx, v);
}

void extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    if (argc == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    const bool numeric = isNumeric(argv[0]);
    int best = 0;
    for (int i = 1; i < argc; ++i) {
        int cmp;
        if (numeric) {
            double x, y;
            if (!numberArg(ctx, argv[i], y))
                return;
            number(argv[best], x);
            cmp = y < x ? -1 : (y > x ? 1 : 0);
        } else {
            cmp = text(argv[i]).compare(text(argv[best]));
        }
        if ((greatest && cmp > 0) || (!greatest && cmp < 0))
            best = i;
    }
    sqlite3_result_value(ctx, argv[best]);
}

FN(fnGreatest) { extreme(ctx, argc, argv, true); }
FN(fnLeast) { extreme(ctx, argc, argv, false); }

template <typename F>
void unaryMath(sqlite3_context* ctx, sqlite3_value* v, F f)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    double x;
    if (!numberArg(ctx, v, x))
        return;
    resultNumber(ctx, f(x));
}

FN(fnAbs) { (void)argc; unaryMath(ctx, argv[0], [](double x) { return std::fabs(x); }); }
FN(fnCeil) { (void)argc; unaryMath(ctx, argv[0], [](double x) { return std::ceil(decimalRound(x, 12)); }); }
FN(fnFloor) { (void)argc; unaryMath(ctx, argv[0], [](double x) { return std::floor(decimalRound(x, 12)); }); }
FN(fnSign) { (void)argc; unaryMath(ctx, argv[0], [](double x) { return double((x > 0) - (x < 0)); }); }

FN(fnPower)
{
    (void)argc;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    double a, b;
    if (!numberArg(ctx, argv[0], a) || !numberArg(ctx, argv[1], b))
        return;
    resultNumber(ctx, std::pow(a, b));
}

FN(fnChr)
{
    (void)argc;
    double n = 0;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numberArg(ctx, argv[0], n))
        return;
    if (!std::isfinite(n) || n < 0 || n > 0xFFFF) {
        resultError(ctx, QStringLiteral("ORA-01428: argumento '%1' está fora da faixa").arg(QString::number(n, 'g', 15)));
        return;
    }
    resultText(ctx, QString(QChar(char16_t(qint64(n)))));
}

FN(fnAscii)
{
    (void)argc;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, text(argv[0]).at(0).unicode());
}

FN(fnConcat)
{
    {
        QVarLengthArray<char, 256> out;
        char buf[24];
        std::string_view a;
        int i = 0;
        for (; i < argc; ++i) {
            if (isNull(argv[i]))
                continue;
            if (!asciiText(argv[i], a, buf))
                break;
            out.append(a.data(), qsizetype(a.size()));
        }
        if (i == argc) {
            resultAscii(ctx, std::string_view(out.data(), size_t(out.size())));
            return;
        }
    }
    QString s;
    for (int i = 0; i < argc; ++i)
        if (!isNull(argv[i]))
            s += text(argv[i]);
    resultText(ctx, s);
}

FN(fnSysdate)
{
    (void)argc;
    (void)argv;
    resultDate(ctx, conn(ctx).sysdate());
}

FN(fnUser)
{
    (void)argc;
    (void)argv;
    Connection& c = conn(ctx);
    const QVariant u = c.sessionValue(QStringLiteral("USER"));
    resultText(ctx, u.isValid() && !u.isNull() ? u.toString() : c.UserName.toUpper());
}

FN(fnUid)
{
    (void)argc;
    (void)argv;
    const QVariant u = conn(ctx).sessionValue(QStringLiteral("UID"));
    sqlite3_result_int64(ctx, u.isValid() ? u.toLongLong() : 0);
}

FN(fnNextval)
{
    (void)argc;
    try {
        sqlite3_result_int64(ctx, conn(ctx).nextVal(text(argv[0])));
    } catch (const EngineFailure& e) {
        conn(ctx).impl().engineFailureMet = std::current_exception();
        resultError(ctx, e.message());
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

FN(fnCurrval)
{
    (void)argc;
    try {
        sqlite3_result_int64(ctx, conn(ctx).currVal(text(argv[0])));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

FN(fnDateArg)
{
    (void)argc;
    sqlite3_result_value(ctx, argv[0]);
    if (isNumeric(argv[0]))
        sqlite3_result_subtype(ctx, kDateSubtype);
}

FN(fnDateLiteral)
{
    (void)argc;
    const QDate d = QDate::fromString(text(argv[0]).trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        resultError(ctx, QStringLiteral("ORA-01861: literal de data inválido ('%1')").arg(text(argv[0])));
        return;
    }
    resultDate(ctx, kel::text::MakeDateTime(d, QTime(0, 0)));
}

// ---- arithmetic ---------------------------------------------------------------

// One operand of an arithmetic chain: a number (an integer when it came as one)
// or a DATE (its Julian day).
struct Operand {
    double v = 0;
    qint64 i = 0;
    bool integer = false;
    bool date = false;
};

constexpr double kMsPerDay = 86400000.0;

// KEL_CALC('N*N+D', a, b, c): a chain of +, -, * and / as the host computes it.
// The pattern gives each operand's kind (N number, D date, from the translator's
// inference) and the operators between them. Any null operand gives null (so
// NULL / 0 is null); a text operand is read with the session's decimal ",";
// decimal amounts give decimal results (exactAdd...), integers stay integers,
// date - date is the exact difference of their milliseconds in days.
FN(fnCalc)
{
    const QByteArrayView pattern(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    const int n = argc - 1;
    if (n < 1 || pattern.size() != 2 * n - 1) {
        resultError(ctx, QStringLiteral("KEL_CALC: padrão inválido"));
        return;
    }
    for (int k = 1; k < argc; ++k)
        if (isNull(argv[k])) {
            sqlite3_result_null(ctx);
            return;
        }
    // The common chain of two numbers added, subtracted or multiplied (an
    // amount times 100): the same results as the general road below.
    if (n == 2 && pattern[0] == 'N' && pattern[2] == 'N' && (pattern[1] == '+' || pattern[1] == '-' || pattern[1] == '*')
        && isNumeric(argv[1]) && isNumeric(argv[2]) && !isDate(argv[1]) && !isDate(argv[2])) {
        const char op = pattern[1];
        if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER && sqlite3_value_type(argv[2]) == SQLITE_INTEGER) {
            const qint64 a = sqlite3_value_int64(argv[1]), b = sqlite3_value_int64(argv[2]);
            qint64 r = 0;
            const bool overflow = op == '+'   ? __builtin_add_overflow(a, b, &r)
                                  : op == '-' ? __builtin_sub_overflow(a, b, &r)
                                              : __builtin_mul_overflow(a, b, &r);
            if (!overflow) {
                sqlite3_result_int64(ctx, r);
                return;
            }
        }
        const double a = sqlite3_value_double(argv[1]), b = sqlite3_value_double(argv[2]);
        const double r = op == '+' ? exactAdd(a, b) : op == '-' ? exactSub(a, b) : exactMul(a, b);
        if (r == std::trunc(r) && std::fabs(r) < 9e15)
            sqlite3_result_int64(ctx, qint64(r));
        else
            resultNumber(ctx, r);
        return;
    }
    QVarLengthArray<Operand, 8> vals;
    QVarLengthArray<char, 8> ops;
    for (int k = 0; k < n; ++k) {
        sqlite3_value* v = argv[k + 1];
        Operand o;
        o.date = pattern[2 * k] == 'D' || isDate(v);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            o.i = sqlite3_value_int64(v);
            o.v = double(o.i);
            o.integer = !o.date;
            break;
        case SQLITE_FLOAT:
            o.v = sqlite3_value_double(v);
            break;
        default: {
            const QString t = text(v);
            if (!nlsNumber(t, o.v)) {
                resultError(ctx, QStringLiteral("ORA-01722: número inválido ('%1')").arg(t.left(40)));
                return;
            }
            o.date = false;
            if (o.v == std::trunc(o.v) && std::fabs(o.v) < 9e15) {
                o.i = qint64(o.v);
                o.integer = true;
            }
        }
        }
        vals.append(o);
        if (k + 1 < n)
            ops.append(pattern[2 * k + 1]);
    }
    auto fail = [&](const QString& msg) {
        resultError(ctx, msg);
        return false;
    };
    auto combine = [&](Operand& a, char op, const Operand& b) -> bool {
        if (a.date || b.date) {
            if (op == '-' && a.date && b.date) {
                const double ms = std::round(a.v * kMsPerDay) - std::round(b.v * kMsPerDay);
                a = Operand{ms / kMsPerDay, 0, false, false};
                return true;
            }
            if ((op == '+' || op == '-') && a.date && !b.date) {
                a.v = op == '+' ? a.v + b.v : a.v - b.v;
                return true;
            }
            if (op == '+' && b.date && !a.date) {
                a = Operand{a.v + b.v, 0, false, true};
                return true;
            }
            return fail(op == '+' ? QStringLiteral("ORA-00975: data + data não permitido")
                                  : QStringLiteral("ORA-00932: tipos de dados inconsistentes: esperado NUMBER obtido DATE"));
        }
        if (a.integer && b.integer && op != '/') {
            qint64 r = 0;
            const bool overflow = op == '+'   ? __builtin_add_overflow(a.i, b.i, &r)
                                  : op == '-' ? __builtin_sub_overflow(a.i, b.i, &r)
                                              : __builtin_mul_overflow(a.i, b.i, &r);
            if (!overflow) {
                a.i = r;
                a.v = double(r);
                return true;
            }
        }
        switch (op) {
        case '+':
            a.v = exactAdd(a.v, b.v);
            break;
        case '-':
            a.v = exactSub(a.v, b.v);
            break;
        case '*':
            a.v = exactMul(a.v, b.v);
            break;
        default:
            if (b.v == 0)
                return fail(QStringLiteral("ORA-01476: o divisor é igual a zero"));
            // (the smallest integer by -1 traps in the remainder as in the quotient: it
            // takes the double's way, as any quotient beyond the integers does)
            if (a.integer && b.integer && b.i != 0 && !(b.i == -1 && a.i == std::numeric_limits<qint64>::min()) && a.i % b.i == 0) {
                a.i /= b.i;
                a.v = double(a.i);
                return true;
            }
            a.v = a.v / b.v;
        }
        a.integer = false;
        if (a.v == std::trunc(a.v) && std::fabs(a.v) < 9e15) {
            a.i = qint64(a.v);
            a.integer = true;
        }
        return true;
    };
    // Products and quotients first, then sums, each from the left.
    QVarLengthArray<Operand, 8> terms;
    QVarLengthArray<char, 8> termOps;
    terms.append(vals[0]);
    for (int k = 0; k < ops.size(); ++k) {
        if (ops[k] == '*' || ops[k] == '/') {
            if (!combine(terms.last(), ops[k], vals[k + 1]))
                return;
        } else {
            termOps.append(ops[k]);
            terms.append(vals[k + 1]);
        }
    }
    Operand r = terms[0];
    for (int k = 0; k < termOps.size(); ++k)
        if (!combine(r, termOps[k], terms[k + 1]))
            return;
    if (r.date) {
        resultDate(ctx, fromJulian(r.v));
        return;
    }
    if (r.integer) {
        sqlite3_result_int64(ctx, r.i);
        return;
    }
    resultNumber(ctx, r.v);
}

// SUM as the host adds: decimal amounts are added as integers scaled to their
// largest count of places, so no binary residue remains (0,1 + 0,2 - 0,3 is 0).
// Values with more places than a double holds are added in long double.
// The engine's aggregate context is only 8-byte aligned: the 128-bit sum and
// the long double are kept as bytes and copied in and out.
struct SumState {
    qint64 count = 0;        // non-null values
    int scale = 0;           // places of the scaled sum
    bool inexact = false;    // fell back to the long double sum
    unsigned char scaledBytes[sizeof(__int128)];
    unsigned char approxBytes[sizeof(long double)];
};

struct SumValues {
    __int128 scaled = 0;     // the sum times 10^scale
    long double approx = 0;
};

SumValues load(const SumState& st)
{
    SumValues v;
    std::memcpy(&v.scaled, st.scaledBytes, sizeof v.scaled);
    std::memcpy(&v.approx, st.approxBytes, sizeof v.approx);
    return v;
}

void store(SumState& st, const SumValues& v)
{
    std::memcpy(st.scaledBytes, &v.scaled, sizeof v.scaled);
    std::memcpy(st.approxBytes, &v.approx, sizeof v.approx);
}

const __int128 kPow10i[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                            10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
                            1000000000000000LL, 10000000000000000LL};
constexpr __int128 kScaledLimit = __int128(1) << 120;

// The decimal text of a scaled integer (the value times 10^scale) gives the
// nearest double.
double scaledToDouble(__int128 scaled, int scale)
{
    __int128 a = scaled < 0 ? -scaled : scaled;
    char buf[64];
    int len = 0;
    do {
        buf[len++] = char('0' + int(a % 10));
        a /= 10;
    } while (a > 0 || len <= scale);
    std::string digits;
    if (scaled < 0)
        digits.push_back('-');
    for (int k = len - 1; k >= 0; --k) {
        digits.push_back(buf[k]);
        if (k == scale && k > 0)
            digits.push_back('.');
    }
    return std::strtod(digits.c_str(), nullptr);
}

void sumStep(sqlite3_context* ctx, sqlite3_value* v, int sign)
{
    if (isNull(v))
        return;
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!st)
        return;
    double x;
    int places = 0;
    qint64 whole = 0;
    bool isInt = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        whole = sqlite3_value_int64(v);
        x = double(whole);
        isInt = true;
        break;
    case SQLITE_FLOAT:
        x = sqlite3_value_double(v);
        break;
    default: {
        const QString t = text(v);
        if (!nlsNumber(t, x)) {
            resultError(ctx, QStringLiteral("ORA-01722: número inválido ('%1')").arg(t.left(40)));
            return;
        }
    }
    }
    SumValues sv = load(*st);
    st->count += sign;
    sv.approx += sign * static_cast<long double>(x);
    auto done = [&] { store(*st, sv); };
    if (st->inexact)
        return done();
    if (!isInt) {
        places = decimalsOf(x);
        if (places > 16 || !std::isfinite(x) || std::fabs(x) >= 1e18) {
            st->inexact = true;
            return done();
        }
    }
    if (places > st->scale) {
        sv.scaled *= kPow10i[places - st->scale];
        st->scale = places;
    }
    __int128 term;
    if (isInt) {
        term = __int128(whole) * kPow10i[st->scale];
    } else {
        // The value's digits at its own places (x * 10^places is within noise of an integer).
        const double digits = roundDecimal(x, places) * std::pow(10.0, places);
        if (std::fabs(digits) >= 9e15) {
            st->inexact = true;
            return done();
        }
        term = __int128(std::llround(digits)) * kPow10i[st->scale - places];
    }
    sv.scaled += sign * term;
    if (sv.scaled > kScaledLimit || sv.scaled < -kScaledLimit)
        st->inexact = true;
    done();
}

void sumResult(sqlite3_context* ctx, bool final)
{
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, final ? 0 : sizeof(SumState)));
    if (!st || st->count <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const SumValues sv = load(*st);
    if (st->inexact) {
        resultNumber(ctx, double(sv.approx));
        return;
    }
    if (st->scale == 0 && sv.scaled >= std::numeric_limits<qint64>::min() && sv.scaled <= std::numeric_limits<qint64>::max()) {
        sqlite3_result_int64(ctx, qint64(sv.scaled));
        return;
    }
    resultNumber(ctx, scaledToDouble(sv.scaled, st->scale));
}

// AVG as the host divides: the exact decimal sum (as SUM adds it) divided by
// the count on the scaled integer, with 18 more places, so that the mean of
// 0,1, 0,2 and -0,3 is 0 and the mean of three 0,1 is 0,1.
void avgResult(sqlite3_context* ctx, bool final)
{
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, final ? 0 : sizeof(SumState)));
    if (!st || st->count <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const SumValues sv = load(*st);
    const __int128 limite = kPow10i[16] * 100;   // 10^18: times 10^18 stays within 128 bits
    if (st->inexact || sv.scaled >= limite || sv.scaled <= -limite) {
        resultNumber(ctx, double(sv.approx / static_cast<long double>(st->count)));
        return;
    }
    const __int128 ampliado = sv.scaled * (kPow10i[16] * 100);
    __int128 q = ampliado / st->count;
    const __int128 r = ampliado % st->count;
    // Half away from zero on the last of the extra places.
    if ((r < 0 ? -r : r) * 2 >= st->count)
        q += ampliado < 0 ? -1 : 1;
    resultNumber(ctx, scaledToDouble(q, st->scale + 18));
}

void fnSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { sumStep(ctx, argv[0], 1); }
void fnSumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { sumStep(ctx, argv[0], -1); }
void fnSumValue(sqlite3_context* ctx) { sumResult(ctx, false); }
void fnSumFinal(sqlite3_context* ctx) { sumResult(ctx, true); }
void fnAvgValue(sqlite3_context* ctx) { avgResult(ctx, false); }
void fnAvgFinal(sqlite3_context* ctx) { avgResult(ctx, true); }

// KEL_STORE(value, kind, precision, scale, length, column): the value as the
// column keeps it (see storeValue).
FN(fnStore)
{
    (void)argc;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    ColumnRule r;
    r.kind = ColumnRule::Kind(sqlite3_value_int(argv[1]));
    r.precision = sqlite3_value_int(argv[2]);
    r.scale = sqlite3_value_int(argv[3]);
    r.length = sqlite3_value_int(argv[4]);
    if (r.kind == ColumnRule::Date && isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    // Plain ASCII text that fits its column is kept as it is (each byte one
    // character), without the round trip through a QString; any other text
    // takes the general way (its length in characters, the empty text).
    if (r.kind == ColumnRule::Text && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto* p = sqlite3_value_text(argv[0]);
        const int n = sqlite3_value_bytes(argv[0]);
        bool ascii = n > 0 && (r.length < 0 || n <= r.length);
        for (int i = 0; ascii && i < n; ++i)
            ascii = p[i] < 0x80;
        if (ascii) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
    }
    QVariant v = isDate(argv[0]) ? QVariant(fromJulian(sqlite3_value_double(argv[0]))) : sqliteValue(argv[0]);
    try {
        try {
            v = storeValue(r, v);
        } catch (const DbError&) {
            r.column = text(argv[5]);
            v = storeValue(r, v);
        }
    } catch (const DbError& e) {
        resultError(ctx, e.message());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        return;
    case QMetaType::QDateTime:
        resultDate(ctx, v.toDateTime());
        return;
    case QMetaType::QString:
        resultText(ctx, v.toString());
        return;
    default:
        if (v.isNull())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_value(ctx, argv[0]);
    }
}

// KEL_AS_DATE(x): a text compared with a DATE, read with the session's date
// format (DD/MM/YYYY, with HH24:MI:SS when given), as the host converts it.
FN(fnAsDate)
{
    (void)argc;
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        sqlite3_result_subtype(ctx, kDateSubtype);
        return;
    }
    const QString s = text(argv[0]).trimmed();
    try {
        resultDate(ctx, parseDateMask(s, s.size() > 10 ? QStringLiteral("DD/MM/YYYY HH24:MI:SS") : QStringLiteral("DD/MM/YYYY"),
                                      conn(ctx).sysdate()));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

// KEL_AS_NUMBER(x): a text compared with a NUMBER, read with the decimal ",".
FN(fnAsNumber)
{
    (void)argc;
    if (isNull(argv[0]) || isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    double v;
    const QString s = text(argv[0]);
    if (!nlsNumber(s, v)) {
        resultError(ctx, QStringLiteral("ORA-01722: número inválido ('%1')").arg(s.left(40)));
        return;
    }
    resultNumber(ctx, v);
}

// KEL_TRIM('L'|'T'|'B', c, x): TRIM(LEADING c FROM x) and its kin.
FN(fnTrimFrom)
{
    (void)argc;
    const QString mode = text(argv[0]);
    sqlite3_value* args[2] = {argv[2], argv[1]};
    if (!isNull(argv[1]) && text(argv[1]).size() != 1) {
        resultError(ctx, QStringLiteral("ORA-30001: o conjunto de corte deve ter somente um caractere"));
        return;
    }
    trimSet(ctx, 2, args, mode != u"T", mode != u"L");
}

struct Def {
    const char* name;
    int nArgs;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Def kFunctions[] = {
    {"NVL", 2, fnNvl, true},
    {"NVL2", 3, fnNvl2, true},
    {"DECODE", -1, fnDecode, true},
    {"LPAD", 2, fnLpad, true},
    {"LPAD", 3, fnLpad, true},
    {"RPAD", 2, fnRpad, true},
    {"RPAD", 3, fnRpad, true},
    {"SUBSTR", 2, fnSubstr, true},
    {"SUBSTR", 3, fnSubstr, true},
    {"INSTR", 2, fnInstr, true},
    {"INSTR", 3, fnInstr, true},
    {"INSTR", 4, fnInstr, true},
    {"LENGTH", 1, fnLength, true},
    {"UPPER", 1, fnUpper, true},
    {"LOWER", 1, fnLower, true},
    {"INITCAP", 1, fnInitcap, true},
    {"TRIM", 1, fnTrim, true},
    {"TRIM", 2, fnTrim, true},
    {"LTRIM", 1, fnLtrim, true},
    {"LTRIM", 2, fnLtrim, true},
    {"RTRIM", 1, fnRtrim, true},
    {"RTRIM", 2, fnRtrim, true},
    {"REPLACE", 2, fnReplace, true},
    {"REPLACE", 3, fnReplace, true},
    {"TRANSLATE", 3, fnTranslate, true},
    {"TO_CHAR", 1, fnToChar, true},
    {"TO_CHAR", 2, fnToChar, true},
    {"KEL_TO_CHAR_DATE", 1, fnToCharDate, true},
    {"KEL_TO_CHAR_DATE", 2, fnToCharDate, true},
    {"TO_DATE", 1, fnToDate, true},
    {"TO_DATE", 2, fnToDate, true},
    {"TO_NUMBER", 1, fnToNumber, true},
    {"TO_NUMBER", 2, fnToNumber, true},
    {"TRUNC", 1, fnTrunc, true},
    {"TRUNC", 2, fnTrunc, true},
    {"ROUND", 1, fnRound, true},
    {"ROUND", 2, fnRound, true},
    {"KEL_TRUNC_DATE", 1, fnTruncDate, true},
    {"KEL_TRUNC_DATE", 2, fnTruncDate, true},
    {"KEL_ROUND_DATE", 1, fnRoundDate, true},
    {"KEL_ROUND_DATE", 2, fnRoundDate, true},
    {"ADD_MONTHS", 2, fnAddMonths, true},
    {"LAST_DAY", 1, fnLastDay, true},
    {"NEXT_DAY", 2, fnNextDay, true},
    {"MONTHS_BETWEEN", 2, fnMonthsBetween, true},
    {"MOD", 2, fnMod, true},
    {"KEL_DIVISOR", 1, fnDivisor, true},
    {"GREATEST", -1, fnGreatest, true},
    {"LEAST", -1, fnLeast, true},
    {"ABS", 1, fnAbs, true},
    {"CEIL", 1, fnCeil, true},
    {"FLOOR", 1, fnFloor, true},
    {"SIGN", 1, fnSign, true},
    {"POWER", 2, fnPower, true},
    {"CHR", 1, fnChr, true},
    {"ASCII", 1, fnAscii, true},
    {"CONCAT", 2, fnConcat, true},
    {"KEL_CONCAT", -1, fnConcat, true},
    // SYSDATE is one value per statement run, as in Oracle: a deterministic
    // function without arguments is evaluated once per run.
    {"KEL_SYSDATE", 0, fnSysdate, true},
    {"KEL_USER", 0, fnUser, true},
    {"KEL_UID", 0, fnUid, true},
    {"KEL_NEXTVAL", 1, fnNextval, false},
    {"KEL_CURRVAL", 1, fnCurrval, false},
    {"KEL_DATEARG", 1, fnDateArg, true},
    {"KEL_DATE_LITERAL", 1, fnDateLiteral, true},
    {"KEL_STORE", 6, fnStore, true},
    {"KEL_CALC", -1, fnCalc, true},
    {"KEL_AS_DATE", 1, fnAsDate, true},
    {"KEL_AS_NUMBER", 1, fnAsNumber, true},
    {"KEL_TRIM", 3, fnTrimFrom, true},
    {"KEL_ZEROS", 2, fnZeros, true},
    {"KEL_LPAD_MIN", 3, fnLpadMin, true},
    {"KEL_ZEROS_TIMES", 3, fnZerosTimes, true},
    {"KEL_LPADS", -1, fnLpads, true},
    {"KEL_ROUND_TEXT", 1, fnRoundText, true},
    {"KEL_ROUND_TEXT", 2, fnRoundText, true},
};

} // namespace

bool isOracleFunction(const QString& upperName)
{
    static const QSet<QString> names = [] {
        QSet<QString> n = {"COUNT", "SUM", "MIN", "MAX", "AVG", "COALESCE", "NULLIF", "CAST", "ROW_NUMBER", "RANK",
                           "DENSE_RANK", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE", "NTILE"};
        for (const Def& d : kFunctions)
            if (qstrncmp(d.name, "KEL_", 4) != 0)
                n.insert(QString::fromLatin1(d.name));
        return n;
    }();
    return names.contains(upperName);
}

void registerOracleFunctions(Connection& c, sqlite3* db)
{
    for (const Def& d : kFunctions) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, d.name, d.nArgs, flags, &c, d.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Falha ao registrar a função %1: %2").arg(QString::fromLatin1(d.name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
    // SUM adds decimals exactly (also as a window function).
    const int rcSum = sqlite3_create_window_function(db, "SUM", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &c, fnSumStep, fnSumFinal,
                                                     fnSumValue, fnSumInverse, nullptr);
    if (rcSum != SQLITE_OK)
        throw DbError(QStringLiteral("Falha ao registrar a função SUM: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // AVG divides that exact sum.
    const int rcAvg = sqlite3_create_window_function(db, "AVG", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &c, fnSumStep, fnAvgFinal,
                                                     fnAvgValue, fnSumInverse, nullptr);
    if (rcAvg != SQLITE_OK)
        throw DbError(QStringLiteral("Falha ao registrar a função AVG: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // Oracle's LIKE tells upper from lower case.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
}

// ---- host functions ------------------------------------------------------------

namespace {

// One argument of a pure function's call as the engine gave it: its kind and
// its bytes (a number's bits, a text's or blob's bytes), the date mark included.
struct ArgumentoGuardado {
    int tipo = SQLITE_NULL;
    bool data = false;
    sqlite3_int64 inteiro = 0;
    double real = 0;
    // a text's or blob's bytes; its storage is kept from call to call
    QByteArray bytes;

    bool igual(sqlite3_value* v) const
    {
        const int t = sqlite3_value_type(v);
        if (t != tipo)
            return false;
        // (only a number carries the date mark)
        switch (t) {
        case SQLITE_INTEGER:
            return (sqlite3_value_subtype(v) == kDateSubtype) == data && sqlite3_value_int64(v) == inteiro;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            return (sqlite3_value_subtype(v) == kDateSubtype) == data && std::memcmp(&real, &d, sizeof d) == 0;
        }
        case SQLITE_TEXT: {
            const void* p = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            return bytes.size() == n && (n == 0 || std::memcmp(bytes.constData(), p, size_t(n)) == 0);
        }
        case SQLITE_BLOB: {
            const int n = sqlite3_value_bytes(v);
            const void* p = sqlite3_value_blob(v);
            return bytes.size() == n && (n == 0 || std::memcmp(bytes.constData(), p, size_t(n)) == 0);
        }
        default:
            return true;
        }
    }

    void guardaBytes(const void* p, int n)
    {
        bytes.resize(n);
        if (n > 0)
            std::memcpy(bytes.data(), p, size_t(n));
    }

    void guarda(sqlite3_value* v)
    {
        tipo = sqlite3_value_type(v);
        data = isDate(v);
        switch (tipo) {
        case SQLITE_INTEGER:
            inteiro = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT: {
            const void* p = sqlite3_value_text(v);
            guardaBytes(p, sqlite3_value_bytes(v));
            break;
        }
        case SQLITE_BLOB: {
            const int n = sqlite3_value_bytes(v);
            guardaBytes(sqlite3_value_blob(v), n);
            break;
        }
        default:
            break;
        }
    }
};

// A text as UTF-8 into `out`, whose storage is kept from call to call.
void utf8Into(QByteArray& out, const QString& s)
{
    const qsizetype n = s.size();
    const ushort* u = s.utf16();
    qsizetype i = 0;
    while (i < n && u[i] < 0x80)
        ++i;
    if (i < n) {
        out = s.toUtf8();
        return;
    }
    out.resize(n);
    char* o = out.data();
    for (qsizetype k = 0; k < n; ++k)
        o[k] = char(u[k]);
}

// The last call of a pure function at one place of a statement (the engine
// keeps one context per place, for every row): its arguments and result.
struct ChamadaGuardada {
    const sqlite3_context* lugar = nullptr;
    std::vector<ArgumentoGuardado> argumentos;
    QVariant resultado;   // (a result other than a text)
    // A text result as the engine takes it (UTF-8), made once: a call found
    // again hands these bytes over without converting the text anew.
    QByteArray textoUtf8;
    bool texto = false;
};

struct HostFnData {
    Connection* conn;
    std::shared_ptr<Connection::Impl::Fn> fn;
    // Pure functions: a few places of the statements, the last call of each.
    std::array<ChamadaGuardada, 4> chamadas;
    size_t proximaChamada = 0;   // the place given up next for a new one
    std::string textoNativo;     // a native function's result, its storage kept
};

void resultHostValue(sqlite3_context* ctx, const QVariant& r)
{
    if (!r.isValid() || r.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (r.typeId()) {
    case QMetaType::QDateTime:
        resultDate(ctx, r.toDateTime());
        return;
    case QMetaType::QDate:
        resultDate(ctx, kel::text::MakeDateTime(r.toDate(), QTime(0, 0)));
        return;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_result_int64(ctx, r.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, r.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = r.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        resultText(ctx, r.toString());
    }
}

// Runs a host function's body; false (the statement's error set) when it threw.
template <typename Corpo>
bool runHostFunction(sqlite3_context* ctx, HostFnData& data, Corpo&& corpo)
{
    try {
        corpo();
        return true;
    } catch (const EngineFailure& e) {
        data.conn->impl().engineFailureMet = std::current_exception();
        resultError(ctx, e.message());
    } catch (const std::exception& e) {
        resultError(ctx, QStringLiteral("%1: %2").arg(data.fn->name, QString::fromUtf8(e.what())));
    }
    return false;
}

// A native host function: its text goes to the engine as it wrote it.
void nativeHostFunctionCall(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* data = static_cast<HostFnData*>(sqlite3_user_data(ctx));
    std::string& out = data->textoNativo;
    out.clear();
    if (!runHostFunction(ctx, *data, [&] { data->fn->native(*data->conn, argc, argv, out); }))
        return;
    if (out.empty())
        sqlite3_result_null(ctx);
    else
        resultClosed(ctx, out.data(), out.size());
}

// A native host function that gives a number.
void nativeNumberFunctionCall(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* data = static_cast<HostFnData*>(sqlite3_user_data(ctx));
    std::optional<double> r;
    if (!runHostFunction(ctx, *data, [&] { r = data->fn->nativeNumber(*data->conn, argc, argv); }))
        return;
    if (r)
        sqlite3_result_double(ctx, *r);
    else
        sqlite3_result_null(ctx);
}

void hostFunctionCall(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* data = static_cast<HostFnData*>(sqlite3_user_data(ctx));
    ChamadaGuardada* guardada = nullptr;
    if (data->fn->pure) {
        for (ChamadaGuardada& g : data->chamadas)
            if (g.lugar == ctx)
                guardada = &g;
        if (!guardada) {
            guardada = &data->chamadas[data->proximaChamada];
            data->proximaChamada = (data->proximaChamada + 1) % data->chamadas.size();
            guardada->lugar = nullptr;
        }
        bool mesma = guardada->lugar == ctx && int(guardada->argumentos.size()) == argc;
        for (int i = 0; mesma && i < argc; ++i)
            mesma = guardada->argumentos[size_t(i)].igual(argv[i]);
        if (mesma) {
            if (guardada->texto)
                resultClosed(ctx, guardada->textoUtf8.constData(), size_t(guardada->textoUtf8.size()));
            else
                resultHostValue(ctx, guardada->resultado);
            return;
        }
    }
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(hostArgument(argv[i]));
    QVariant r;
    if (!runHostFunction(ctx, *data, [&] { r = data->fn->fn(*data->conn, args); }))
        return;
    if (guardada) {
        guardada->lugar = ctx;
        guardada->argumentos.resize(size_t(argc));
        for (int i = 0; i < argc; ++i)
            guardada->argumentos[size_t(i)].guarda(argv[i]);
        // (an empty text is null, as resultHostValue gives it)
        guardada->texto = r.typeId() == QMetaType::QString && !static_cast<const QString*>(r.constData())->isEmpty();
        if (guardada->texto) {
            // a text found again answers with these bytes alone
            utf8Into(guardada->textoUtf8, *static_cast<const QString*>(r.constData()));
            resultClosed(ctx, guardada->textoUtf8.constData(), size_t(guardada->textoUtf8.size()));
            return;
        }
        guardada->resultado = r;
    }
    resultHostValue(ctx, r);
}

void destroyHostFn(void* p) { delete static_cast<HostFnData*>(p); }

} // namespace

} // namespace kel::db::detail

namespace kel::db {

QVariant hostArgument(sqlite3_value* v)
{
    return detail::isDate(v) ? QVariant(detail::fromJulian(sqlite3_value_double(v))) : detail::sqliteValue(v);
}

void Connection::Impl::registerHostFunction(const Fn& f)
{
    if (!db)
        return;
    auto it = functions.constFind(f.name.toUpper());
    auto* data = new detail::HostFnData{self, *it};
    const QByteArray name = detail::hostFunctionSqlName(f.name).toUtf8();
    const int rc = sqlite3_create_function_v2(db, name.constData(), f.nArgs, SQLITE_UTF8, data,
                                              f.native         ? detail::nativeHostFunctionCall
                                              : f.nativeNumber ? detail::nativeNumberFunctionCall
                                                               : detail::hostFunctionCall,
                                              nullptr, nullptr, detail::destroyHostFn);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Falha ao registrar a função %1: %2").arg(f.name, QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace kel::db
