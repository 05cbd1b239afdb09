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
inline Valor trecho(const Valor& v, int de, int n)
{
    auto f = v.funcao;
    return Valor([f, de, n](Contexto& c) { return f(c).mid(de - 1, n); }, v.colunas,
                 QStringLiteral("trecho(%1, %2, %3)").arg(v.descricao).arg(de).arg(n), v.maiusculo);
}
// The last n characters (the whole text when shorter).
inline Valor ultimos(const Valor& v, int n)
{
    auto f = v.funcao;
    return Valor([f, n](Contexto& c) { return f(c).right(n); }, v.colunas,
                 QStringLiteral("últimos(%1, %2)").arg(v.descricao).arg(n), v.maiusculo);
}

// The column read as a number equals x.
inline Condicao numeroIgual(const QString& coluna, double x)
{
    return Condicao([coluna, x](Contexto& c) { return c.linha.numero(coluna) == x; }, {coluna},
                    QStringLiteral("%1 = %2").arg(coluna, kel::text::FloatToStr(x)));
}
// The column's first character, upper-cased, is "S" (acceptance flags).
inline Condicao comecaComS(const QString& coluna)
{
    return Condicao([coluna](Contexto& c) { return maiusculas(c.linha.texto(coluna).left(1)) == u"S"; }, {coluna},
                    QStringLiteral("primeiro de %1 = \"S\"").arg(coluna));
}

// The column read as a number, in its shortest decimal form ("02" gives "2").
inline Valor numeroCurto(const QString& coluna)
{
    return calcula({coluna}, [coluna](Contexto& c) { return kel::text::FloatToStr(c.linha.numero(coluna)); },
                   QStringLiteral("número(%1)").arg(coluna));
}
// FormatFloat(mascara, the column read as a number times fator).
inline Valor formata(const QString& mascara, const QString& coluna, double fator)
{
    return calcula({coluna},
                   [mascara, coluna, fator](Contexto& c) {
                       return kel::text::FormatFloat(mascara, c.linha.numero(coluna) * fator);
                   },
                   QStringLiteral("FormatFloat(\"%1\", %2 × %3)").arg(mascara, coluna, kel::text::FloatToStr(fator)));
}

// A counter of the run as decimal digits (for zeros n).
inline Valor contador(int Contexto::*membro, const QString& descricao)
{
    return Valor([membro](Contexto& c) { return QString::number(c.*membro); }, {}, descricao);
}

} // namespace kel::remessa::notacao
