#include "platform/text/Cp1252.h"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kel::text {

namespace {

// Characters of bytes 0x80 to 0x9F. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same
// number, as Windows converts them, so they come back unchanged.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte for a character, or -1 when the code page has none.
int byteFor(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return int(0x80 + i);
    return -1;
}

} // namespace

QString decodeCp1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

bool isCp1252(QChar c) { return byteFor(c.unicode()) >= 0; }

namespace {

// The position of the first surrogate at or after `from`, or the text's size.
qsizetype primeiroSubstituto(const QChar* t, qsizetype from, qsizetype len)
{
    for (qsizetype i = from; i < len; ++i)
        if (t[i].isSurrogate())
            return i;
    return len;
}

// A high surrogate followed by a low one: one character, two units.
bool parEm(const QChar* t, qsizetype i, qsizetype len)
{
    return t[i].isHighSurrogate() && i + 1 < len && t[i + 1].isLowSurrogate();
}

} // namespace

qsizetype cp1252Length(QStringView text)
{
    const QChar* t = text.constData();
    const qsizetype len = text.size();
    qsizetype n = len;
    for (qsizetype i = primeiroSubstituto(t, 0, len); i < len; i = primeiroSubstituto(t, i + 1, len))
        if (parEm(t, i, len)) {
            --n;
            ++i;
        }
    return n;
}

QString cp1252Chars(const QString& text)
{
    const QChar* t = text.constData();
    const qsizetype len = text.size();
    qsizetype i = primeiroSubstituto(t, 0, len);
    if (i == len)
        return text;
    QString r = text.left(i);
    r.reserve(len);
    while (i < len) {
        if (t[i].isSurrogate()) {
            r += u'?';
            i += parEm(t, i, len) ? 2 : 1;
        } else {
            r += t[i++];
        }
    }
    return r;
}

void appendCp1252(QByteArray& out, QStringView text, Unmappable mode)
{
    // One byte per character (a surrogate pair, two characters, gives one
    // replacement byte, so the result is cut to what was written at the end).
    const qsizetype len = text.size();
    const qsizetype antes = out.size();
    out.resize(antes + len);
    char* d = out.data() + antes;
    const QChar* t = text.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < len;) {
        // Plain ASCII, the bulk of a fixed-width file, sixteen characters at a
        // time where the processor has the instructions for it, else four.
#if defined(__SSE2__)
        if (i + 16 <= len) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 8));
            const __m128i altos = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(altos, _mm_setzero_si128())) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n), _mm_packus_epi16(a, b));
                i += 16;
                n += 16;
                continue;
            }
        }
#endif
        if (i + 4 <= len) {
            quint64 w;
            std::memcpy(&w, t + i, sizeof w);
            if (!(w & 0xFF80FF80FF80FF80ull)) {
                const quint32 b = quint32((w & 0xFF) | ((w >> 8) & 0xFF00) | ((w >> 16) & 0xFF0000) |
                                          ((w >> 24) & 0xFF000000));
                std::memcpy(d + n, &b, sizeof b);
                i += 4;
                n += 4;
                continue;
            }
        }
        const char16_t u = t[i].unicode();
        const int b = byteFor(u);
        if (b >= 0) {
            d[n++] = char(b);
            ++i;
            continue;
        }
        // A character outside the basic plane is a surrogate pair: one
        // character, one replacement.
        char32_t cp = u;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < len && QChar::isLowSurrogate(t[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(u, t[i + 1].unicode());
            units = 2;
        }
        if (mode == Unmappable::Replace) {
            d[n++] = '?';
            i += units;
            continue;
        }
        out.truncate(antes);
        // A lone surrogate cannot be shown; its code says enough.
        const bool showable = !(QChar::isSurrogate(u) && units == 1) && u >= 0x20 && !(u >= 0x7F && u < 0xA0);
        const QString shown = showable ? QStringLiteral("\"%1\" ").arg(text.mid(i, units)) : QString();
        const QString code = QStringLiteral("%1").arg(uint(cp), 4, 16, QChar(u'0')).toUpper();
        throw EncodeError(
            QStringLiteral("O caractere %1(U+%2) na posição %3 não existe na página de código Windows-1252.")
                .arg(shown, code)
                .arg(i + 1));
    }
    out.truncate(antes + n);
}

QByteArray encodeCp1252(QStringView text, Unmappable mode)
{
    QByteArray out;
    appendCp1252(out, text, mode);
    return out;
}

} // namespace kel::text
