#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

// Routines that shape values for the fixed-width bank files. They keep no state
// and never fail on any text. Positions are 1-based. They live in namespace
// kel::core under the names the layout code uses.
namespace kel::core {

// The characters "0" to "9" of the text, in order.
QString SomenteNumeros(const QString& text);
// n blanks; empty when n is 0 or less.
QString Espacos(int n);
// Replaces each character of the accent table by its plain character (same
// length; everything else is copied).
QString RemoveAcentos(const QString& text);
// The same on the end of the text from position `desde`, in place.
void RemoveAcentos(QString& texto, qsizetype desde);
// The number the text denotes with "." as thousands and "," as decimal
// separator (the library's fixed settings, never the machine's locale), or
// the default when the text is not a number.
double TextoParaValor(const QString& text, double padrao);
// The value rounded to `decimals` places, ties to the even neighbour, computed
// in extended precision.
double ArredondaValor(std::uint8_t decimals, double value);
// The text without `count` characters from 1-based position `index`.
QString ApagaTexto(const QString& text, int index, int count);
// Splits the text at `separator` into `lista` (cleared first): see the .cpp.
void QuebraTexto(QChar separator, const QString& text, QStringList& lista);

} // namespace kel::core
