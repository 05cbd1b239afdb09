#pragma once
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <algorithm>
#include <optional>

// The conversions of the fields of a return file. A line is the file's bytes
// (Windows-1252, one byte per character), so positions are byte positions and
// only the fields a reader keeps are decoded.
namespace kel::retorno::leitor {

// Characters (p, n) of a line, 1-based; the characters that exist when the line
// is shorter, none when p lies beyond its end.
inline QByteArrayView fatia(QByteArrayView linha, int p, int n)
{
    if (p < 1 || n <= 0 || p > linha.size())
        return {};
    const qsizetype inicio = p - 1;
    return QByteArrayView(linha.data() + inicio, std::min<qsizetype>(n, linha.size() - inicio));
}
// Without every leading and trailing character of code 32 or below.
inline QByteArrayView apara(QByteArrayView texto)
{
    const char* b = texto.data();
    const char* e = b + texto.size();
    while (b < e && static_cast<unsigned char>(*b) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(e[-1]) <= 32)
        --e;
    return QByteArrayView(b, e - b);
}
// Windows-1252 bytes as text.
QString decodifica(QByteArrayView bytes);

// s := decodifica(bytes), written into s's own buffer when it has one (a line's
// texts then cost no allocation line after line).
void decodificaEm(QString& s, QByteArrayView bytes);

// text (p, n): the characters, trimmed.
QString texto(QByteArrayView linha, int p, int n);
// A trimmed text read as a decimal number: an optional sign, digits, optionally
// "," and digits, optionally "E"/"e", an optional sign and digits, and nothing
// else; anything else (empty, letters, inner blanks, "." as separator) is 0.
double numero(QByteArrayView textoAparado);
// The same divided by 100 (amounts travel as whole cents); whole cents are
// converted exactly.
double valor(QByteArrayView textoAparado);
// An amount field as the file carries it (untrimmed) holds digits, optionally
// with blanks before them; all blanks is 0. Anything else in it (a NUL, a
// letter, a comma, a blank between or after digits) means the transfer
// damaged it. The 0-based index of the first character that breaks that form,
// or -1 when the field has it.
qsizetype foraDeValor(QByteArrayView campo);

// First year of the hundred-year window of two-digit years: 50 years before
// the current year.
inline int anoBase(const QDate& hoje) { return hoje.year() - 50; }
// A year of one or two digits placed in the window that begins at base.
int anoNaJanela(int aa, int base);

// date (DDMMYY) of a trimmed text: none for "000000", an empty or short text,
// non-digits or a day or month out of range. Blanks before a number are ignored.
std::optional<QDate> dataDDMMAA(QByteArrayView textoAparado, int base);
// date (DDMMYYYY): none for "00000000" and the same failures; the year as written.
std::optional<QDate> dataDDMMAAAA(QByteArrayView textoAparado, int base);
// A date written year first (YYYYMMDD): none for an empty text, "000000",
// "00000000" and the same failures.
std::optional<QDate> dataAAAAMMDD(QByteArrayView textoAparado);

} // namespace kel::retorno::leitor
