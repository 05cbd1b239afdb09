#pragma once
#include "layouts/writers/engine/Contexto.h"
#include "layouts/writers/engine/Registro.h"
#include <QStringList>

// Building blocks of field values. Each returns a Valor (a function of the run's
// context); they compose: fcA(upper(col("NOME")), 40).
namespace kel::remessa::campos {

// Fixed text.
Valor lit(const QString& texto);
// n blanks / n characters "0".
Valor brancos(int n);
Valor zeros(int n);
// The column's text on the current row ("" for null).
Valor col(const QString& coluna);
// A value taken once from the first row (Contexto::valores).
Valor unico(const QString& nome);

// FormataCampo with cut: trims; "A" pads right with blanks, "N" left with "0";
// keeps the first n characters.
Valor fc(Valor v, QChar tipo, int n);
inline Valor fcA(Valor v, int n) { return fc(std::move(v), u'A', n); }
inline Valor fcN(Valor v, int n) { return fc(std::move(v), u'N', n); }
// An amount the database shaped as digits of a fixed width (cents, implied
// decimals): FormataCampo numeric of width n for every value that fits. A
// value that does not (more characters than the field, as an amount too large
// or a negative one with its sign, or the database's overflow mark "#") is
// never cut: the run is refused naming the value, the field and the title.
Valor quantia(Valor v, int n);
// RetZero / RetSpace: pad to n, never trim, never cut (a longer value stays
// longer and the record check stops the run).
Valor retZero(Valor v, int n);
Valor retSpace(Valor v, int n);
// The first n characters.
Valor primeiros(Valor v, int n);

// Upper-casing of the letters a to z only (accented letters keep their case).
Valor upper(Valor v);
QString upperAZ(const QString& s);
// RemoveAcentos: accented letters by plain ones, some symbols by a blank;
// keeps the length.
Valor limpa(Valor v);

// Trim of leading and trailing blanks and control characters.
QString apara(const QString& s);
Valor apara(Valor v);

// Concatenation of values.
Valor junta(std::vector<Valor> partes);
// Choice on the current row.
Valor se(std::function<bool(Contexto&)> condicao, Valor sim, Valor nao);

// The net amount of a title in cents: the column valor less desconto and
// abatimento, all read as numbers. A net below zero is never written without
// its sign: the run is refused with a message naming the title. The text is
// the digits of the net amount.
Valor valorLiquido(const QString& valor, const QString& desconto, const QString& abatimento);

// The record's sequence number (6 digits) by the writer's numbering:
// Dataset: header "000001", detail FC(SEQUENCIAL_LINHA, N, 6), trailer
// FC(TOTAL_LINHAS, N, 6); otherwise the number of the line, FC(N, 6).
Valor sequencial();
// The number of the line as FC(N, n).
Valor numeroLinha(int n);

} // namespace kel::remessa::campos
