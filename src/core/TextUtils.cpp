#include "core/TextUtils.h"

#include "platform/text/Format.h"

#include <array>

namespace kel::core {

namespace {

struct AccentEntry {
    char16_t from;
    char16_t to;
};

// Each entry replaces one UTF-16 code unit by exactly one character, so the
// cleaned text keeps its length. Characters not listed (Ü, ü, ×, ð, ¨, «, ®,
// the other typographic quotes, ...) are copied unchanged on purpose: the
// files written with this table must stay as they were.
constexpr std::array<AccentEntry, 93> kAccents = {{
    // to blank
    {0x0022, u' '}, {0x0027, u' '}, {0x00A3, u' '}, {0x00A4, u' '}, {0x00A9, u' '}, {0x00AC, u' '},
    {0x00B1, u' '}, {0x00B6, u' '}, {0x00BC, u' '}, {0x00BD, u' '}, {0x00BE, u' '}, {0x00BF, u' '},
    {0x00DE, u' '}, {0x00F7, u' '}, {0x00FE, u' '}, {0x201D, u' '}, {0x2020, u' '}, {0x2021, u' '},
    // digits
    {0x00B2, u'2'}, {0x00B3, u'3'},
    // upper case
    {0x00C0, u'A'}, {0x00C1, u'A'}, {0x00C2, u'A'}, {0x00C3, u'A'}, {0x00C4, u'A'}, {0x00C5, u'A'}, {0x00C6, u'A'},
    {0x00C7, u'C'},
    {0x00D0, u'D'},
    {0x00C8, u'E'}, {0x00C9, u'E'}, {0x00CA, u'E'}, {0x00CB, u'E'},
    {0x00A1, u'I'}, {0x00CC, u'I'}, {0x00CD, u'I'}, {0x00CE, u'I'}, {0x00CF, u'I'},
    {0x00D1, u'N'},
    {0x00D2, u'O'}, {0x00D3, u'O'}, {0x00D4, u'O'}, {0x00D5, u'O'}, {0x00D6, u'O'}, {0x00D8, u'O'},
    {0x0152, u'R'},
    {0x0153, u'S'}, {0x0160, u'S'},
    {0x00D9, u'U'}, {0x00DA, u'U'}, {0x00DB, u'U'},
    {0x00DD, u'Y'}, {0x0178, u'Y'},
    {0x017D, u'Z'},
    // lower case
    {0x00A6, u'a'}, {0x00AA, u'a'}, {0x00E0, u'a'}, {0x00E1, u'a'}, {0x00E2, u'a'}, {0x00E3, u'a'},
    {0x00E4, u'a'}, {0x00E5, u'a'}, {0x00E6, u'a'},
    {0x00DF, u'b'},
    {0x00A2, u'c'}, {0x00E7, u'c'},
    {0x00E8, u'e'}, {0x00E9, u'e'}, {0x00EA, u'e'}, {0x00EB, u'e'},
    {0x0192, u'f'},
    {0x00EC, u'i'}, {0x00ED, u'i'}, {0x00EE, u'i'}, {0x00EF, u'i'},
    {0x00F1, u'n'},
    {0x00A7, u'o'}, {0x00B0, u'o'}, {0x00BA, u'o'}, {0x00F2, u'o'}, {0x00F3, u'o'}, {0x00F4, u'o'},
    {0x00F5, u'o'}, {0x00F6, u'o'}, {0x00F8, u'o'},
    {0x00B5, u'u'}, {0x00F9, u'u'}, {0x00FA, u'u'}, {0x00FB, u'u'},
    {0x00A5, u'y'}, {0x00FD, u'y'}, {0x00FF, u'y'},
    {0x017E, u'z'},
}};

// Direct lookup for the code units the table can hold (all below 0x2022).
struct AccentMap {
    std::array<char16_t, 0x2022> to{};
    AccentMap()
    {
        for (const auto& e : kAccents)
            to[e.from] = e.to;
    }
};

const AccentMap& accentMap()
{
    static const AccentMap m;
    return m;
}

} // namespace

QString SomenteNumeros(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            out += c;
    return out;
}

QString Espacos(int n) { return n > 0 ? QString(n, u' ') : QString(); }

void RemoveAcentos(QString& texto, qsizetype desde)
{
    const AccentMap& m = accentMap();
    const auto troca = [&m](char16_t u) { return u < m.to.size() && m.to[u] != 0; };
    // A text with nothing to replace (most names and codes) is not touched
    // (nor copied, when it is shared).
    const QChar* p = texto.constData();
    const qsizetype n = texto.size();
    qsizetype i = desde;
    while (i < n && !troca(p[i].unicode()))
        ++i;
    if (i == n)
        return;
    QChar* d = texto.data();
    for (; i < n; ++i)
        if (troca(d[i].unicode()))
            d[i] = QChar(m.to[d[i].unicode()]);
}

QString RemoveAcentos(const QString& text)
{
    QString out = text;
    RemoveAcentos(out, 0);
    return out;
}

double TextoParaValor(const QString& text, double padrao)
{
    QString t = text;
    t.remove(u'.');
    double v = 0;
    return text::TryStrToFloat(t, v) ? v : padrao;
}

double ArredondaValor(std::uint8_t decimals, double value)
{
    return text::RoundTo(value, decimals);
}

QString ApagaTexto(const QString& text, int index, int count)
{
    if (index < 1 || index > text.size() || count <= 0)
        return text;
    QString out = text;
    out.remove(index - 1, count);
    return out;
}

// Splits at the separator. Each item taken while a separator remains runs
// up to and including that separator; it is trimmed of blanks and control
// characters at both ends, every "*" is removed from it, and it is added only
// when something is left. The remaining text after the last separator is added
// as it is (not trimmed) when not empty. A text without the separator is the
// single item, even when empty.
void QuebraTexto(QChar separator, const QString& text, QStringList& lista)
{
    lista.clear();
    qsizetype pos = text.indexOf(separator);
    if (pos < 0) {
        lista.append(text);
        return;
    }
    qsizetype start = 0;
    while (pos >= 0) {
        QString item = text.mid(start, pos - start + 1);
        // Trim characters of code 32 or below (blanks and control characters).
        qsizetype a = 0, b = item.size();
        while (a < b && item[a].unicode() <= 32)
            ++a;
        while (b > a && item[b - 1].unicode() <= 32)
            --b;
        item = item.mid(a, b - a);
        item.remove(u'*');
        if (!item.isEmpty())
            lista.append(item);
        start = pos + 1;
        pos = text.indexOf(separator, start);
    }
    if (start < text.size())
        lista.append(text.mid(start));
}

} // namespace kel::core
