#pragma once
#include "layouts/writers/engine/Campos.h"
#include "platform/text/Format.h"

// The field notation of the layouts that pad without cutting (RetZero /
// RetSpace) and take "the first n characters" explicitly:
//   zeros n  -> z(v, n)      blanks n -> b(v, n)      first n -> primeiros(v, n)
//   "first n, upper, blanks n, plain" (names and addresses) -> texto(coluna, n)
// A value longer than its field is never cut here: the record check stops the run.
namespace kel::remessa::notacao {

using namespace kel::remessa::campos;

inline Valor z(Valor v, int n) { return retZero(std::move(v), n); }
inline Valor b(Valor v, int n) { return retSpace(std::move(v), n); }
// column, zeros n / blanks n
inline Valor zc(const QString& coluna, int n) { return retZero(col(coluna), n); }
inline Valor bc(const QString& coluna, int n) { return retSpace(col(coluna), n); }
// column, first n, zeros n / first n, blanks n
inline Valor zp(const QString& coluna, int n) { return retZero(primeiros(col(coluna), n), n); }
inline Valor bp(const QString& coluna, int n) { return retSpace(primeiros(col(coluna), n), n); }
// column, first n, upper, zeros n / blanks n
inline Valor zpu(const QString& coluna, int n) { return retZero(upper(primeiros(col(coluna), n)), n); }
inline Valor bpu(const QString& coluna, int n) { return retSpace(upper(primeiros(col(coluna), n)), n); }
// column, first n, upper, blanks n, plain
inline Valor texto(const QString& coluna, int n) { return limpa(bpu(coluna, n)); }

// The value's characters from position `de` (1-based), at most n of them.
inline Valor trecho(Valor v, int de, int n)
{
    return [v = std::move(v), de, n](Contexto& c) { return v(c).mid(de - 1, n); };
}
// The last n characters (the whole text when shorter).
inline Valor ultimos(Valor v, int n)
{
    return [v = std::move(v), n](Contexto& c) { return v(c).right(n); };
}

// A condition on the current row.
using Condicao = std::function<bool(Contexto&)>;
// The column read as a number is above zero / equals x.
inline Condicao positivo(const QString& coluna)
{
    return [coluna](Contexto& c) { return c.linha.numero(coluna) > 0; };
}
inline Condicao igual(const QString& coluna, double x)
{
    return [coluna, x](Contexto& c) { return c.linha.numero(coluna) == x; };
}
// The column's text is exactly t.
inline Condicao textoIgual(const QString& coluna, const QString& t)
{
    return [coluna, t](Contexto& c) { return c.linha.texto(coluna) == t; };
}

// The column's first character, upper-cased, is "S" (acceptance flags).
inline Condicao comecaComS(const QString& coluna)
{
    return [coluna](Contexto& c) { return upperAZ(c.linha.texto(coluna).left(1)) == u"S"; };
}

// The column read as a number, in its shortest decimal form ("02" gives "2").
inline Valor numeroCurto(const QString& coluna)
{
    return [coluna](Contexto& c) { return kel::text::FloatToStr(c.linha.numero(coluna)); };
}
// FormatFloat(mascara, the column read as a number times fator).
inline Valor formata(const QString& mascara, const QString& coluna, double fator)
{
    return [mascara, coluna, fator](Contexto& c) { return kel::text::FormatFloat(mascara, c.linha.numero(coluna) * fator); };
}

// A counter of the run as decimal digits (for zeros n).
inline Valor contador(int Contexto::*membro)
{
    return [membro](Contexto& c) { return QString::number(c.*membro); };
}

} // namespace kel::remessa::notacao
