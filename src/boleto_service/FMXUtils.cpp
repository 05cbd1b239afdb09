/*
 * Converts text to and from hexadecimal character codes, and strips escapes, quotes and accents.
 * ReplaceHexToString finds the escapes and relies on HexToString to decode them, which in turn
 * reads digit pairs through hexPair and hexDigit.
 */
#include "boleto_service/FMXUtils.h"
#include "platform/text/Format.h"

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Needs a character at both at and at + 1. "E9" gives 14 * 16 + 9 = 233.
int hexPair(const QString& text, qsizetype at)
{
    const int hi = hexDigit(text.at(at));
    const int lo = hexDigit(text.at(at + 1));
    if (hi < 0 || lo < 0)
        throw kel::text::ConvertError(
            QStringLiteral("'%1' não é um valor hexadecimal válido").arg(text.mid(at, 2)));
    return hi * 16 + lo;
}

} // namespace

QString TFMXUtils::StringToHex(const QString& S)
{
    QString out;
    out.reserve(S.size() * 2);
    for (QChar c : S)
        out += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    return out;
}

QString TFMXUtils::HexToString(const QString& H)
{
    QString built;
    for (qsizetype i = 0; i + 1 < H.size(); i += 2)
        built += QChar(char16_t(hexPair(H, i)));
    // Drops the first character made, which for a four-digit escape is the high byte: "00E9" makes
    // codes 0 and 233, and "é" remains.
    return built.mid(1, 100);
}

QString TFMXUtils::ReplaceHexToString(const QString& H)
{
    QString text = H;
    for (;;) {
        const qsizetype at = text.indexOf(QStringLiteral("\\u"));
        if (at < 0)
            return text;
        const QString escape = text.mid(at, 6);
        const QString digits = escape.mid(2);
        // An escape cut off by the end of the text is refused here, since HexToString would accept
        // fewer digits.
        if (digits.size() < 4)
            throw kel::text::ConvertError(QStringLiteral("'%1' não é um valor hexadecimal válido").arg(digits));
        text.replace(escape, HexToString(digits));
    }
}

QString TFMXUtils::ReplaceCommaText(const QString& ALista)
{
    QString out = ALista;
    out.remove(u'"');
    return out;
}

QString TFMXUtils::RemoveAcento(const QString& AInputString)
{
    QString out;
    out.reserve(AInputString.size());
    for (QChar c : AInputString) {
        if (c.unicode() < 128) {
            out += c;
            continue;
        }
        // The letter without its marks, when it is one.
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        // Decomposed, "ç" starts with "c", which is kept. "ß" has no decomposition and "≠" starts
        // with "=", not a letter, so both become "?".
        const QChar first = base.isEmpty() ? QChar() : base.at(0);
        out += (first.unicode() != 0 && first.unicode() < 128 && first.isLetter()) ? first : QChar(u'?');
    }
    return out;
}
