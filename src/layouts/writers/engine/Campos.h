#pragma once
#include "layouts/writers/engine/Contexto.h"
#include "layouts/writers/engine/Registro.h"
#include <QStringList>
#include <optional>
#include <utility>

// Building blocks of field values. Each returns a Valor that knows the columns
// it reads and how it is formed; they compose: fcA(upper(col("NOME")), 40).
namespace kel::remessa::campos {

// Appends t (no part of linha) to linha as FormataCampoEm shapes a text
// appended as it stands: linha comes out the same as after
// linha += t; TF_ArquivoRemessaDetalhe::FormataCampoEm(linha, desde, tipo, n, cortar),
// without moving what was appended.
void anexaFormatado(QString& linha, QStringView t, QChar tipo, int n, bool cortar);

// ---- sources ----------------------------------------------------------------

// Fixed text.
Valor lit(const QString& texto);
// n blanks / n characters "0".
Valor brancos(int n);
Valor zeros(int n);
// The column's text on the current row ("" for null).
Valor col(const QString& coluna);
// A value taken once from the first row (Contexto::valores).
Valor unico(const QString& nome);
// A value computed by a function that reads the columns named (and no other).
// descricao says what it computes, for the record's table.
Valor calcula(QStringList colunas, Valor::Funcao f, const QString& descricao = QStringLiteral("função"));
// The decimal digits of the sum of the columns read as numbers (whole cents).
Valor soma(QStringList colunas);

// ---- shaping ----------------------------------------------------------------

// FormataCampo with cut: trims; "A" pads right with blanks, "N" left with "0";
// keeps the first n characters.
Valor fc(Valor v, QChar tipo, int n);
inline Valor fcA(Valor v, int n) { return fc(std::move(v), u'A', n); }
inline Valor fcN(Valor v, int n) { return fc(std::move(v), u'N', n); }
// An amount or other number the database shaped as digits (cents, implied
// decimals): FormataCampo numeric of width n for every value that fits. A
// value that does not (more characters than the field, as an amount too large
// or a negative one with its sign, or the database's overflow mark "#") is
// never cut, also where the layout cuts: the run is refused naming the value,
// the field and the title. Use it for every amount, percentage and count.
Valor quantia(Valor v, int n);
// RetZero / RetSpace: pad to n, never trim, never cut (a longer value stays
// longer and the record check stops the run).
Valor retZero(Valor v, int n);
Valor retSpace(Valor v, int n);
// The first n characters.
Valor primeiros(Valor v, int n);

// Upper-casing of every letter that has an upper-case form of one character
// in the file's code page: a to z and the accented letters (é -> É, ÿ -> Ÿ);
// never changes the number of characters.
Valor upper(Valor v);
QString maiusculas(const QString& s);
// Kept for the callers that name it: the same as maiusculas.
QString upperAZ(const QString& s);
// RemoveAcentos: accented letters by plain ones, some symbols by a blank;
// keeps the length. On an upper-cased value (upper somewhere inside it) it
// upper-cases again after cleaning, so "Indústria São José 1º" comes out
// INDUSTRIA SAO JOSE 1O.
Valor limpa(Valor v);

// Trim of leading and trailing blanks and control characters.
QString apara(const QString& s);
QStringView aparaVista(QStringView t);
// maiusculas of the end of s from `desde`, in place.
void maiusculasEm(QString& s, qsizetype desde);
Valor apara(Valor v);

// Concatenation of values.
Valor junta(std::vector<Valor> partes);
// Choice on the current row.
Valor se(Condicao condicao, Valor sim, Valor nao);
// Code by a text column, compared exactly (case-sensitive) with the table's
// keys; `outro` for anything else. The species of a title:
// tabela("ESPECIE_BOLETO", {{"DM", "01"}, {"NP", "02"}}, "99").
Valor tabela(const QString& coluna, std::vector<std::pair<QString, QString>> codigos, const QString& outro);

// ---- families' common rules -------------------------------------------------

// Names, addresses and free texts: upper-cased, FC(A, n), then cleaned (and
// upper-cased again, see limpa).
Valor nome(Valor v, int n);
inline Valor nome(const QString& coluna, int n) { return nome(col(coluna), n); }

// A flag of the dataset read as an integer is 1.
Condicao flag(const QString& coluna);
// The column read as a number is greater than 0 (the fine test on
// PORCENTAGEM_MULTA_CHAR, VALOR_MULTA ...). An empty text is a conversion error.
Condicao positivo(const QString& coluna);
inline Condicao temMulta(const QString& coluna) { return positivo(coluna); }
// The text column equals the text exactly.
Condicao igual(const QString& coluna, const QString& texto);
// The column read as an integer equals n.
Condicao inteiroIgual(const QString& coluna, qint64 n);

// The discount-sum rule: a title with not only abatement instructions
// (POSSUE_APENAS_INST_ABATIMENTO 0) in a discounted portfolio (TIPO_COBRANCA 2)
// carries discount plus abatement in the discount field and zeros in the
// abatement field.
Condicao somaDesconto();
// The discount field of width n by the rule: the sum (VALOR_DESCONTO and
// VALOR_ABATIMENTO read as numbers) or VALOR_DESCONTO; both as quantia.
Valor descontoPelaRegra(int n);
// The abatement field of width n by the rule: zeros or VALOR_ABATIMENTO.
Valor abatimentoPelaRegra(int n);

// The net amount of a title in cents: the column valor less desconto and
// abatimento, all read as numbers. A net below zero is never written without
// its sign: the run is refused with a message naming the title. The text is
// the digits of the net amount.
Valor valorLiquido(const QString& valor, const QString& desconto, const QString& abatimento);

// ---- record tables ------------------------------------------------------------

// Joins field lists (a record table from its blocks).
std::vector<Campo> juntaCampos(std::initializer_list<std::vector<Campo>> partes);

// The opening 1-26 of a CNAB 400 remittance header: "0", "1", "REMESSA",
// "01" and the service name at 12-26 (15 wide, as the writer shapes it).
std::vector<Campo> inicioHeader400(Valor servico15);

// How a block writes its amounts: as the dataset shaped them (padded with
// zeros; a longer value stops the run at the record check) or checked as
// amounts (quantia).
enum class Quantias { ComoVem, Conferidas };

// The CNAB 400 charges block 161-218: VALOR_MORA_DIARIA 13, DATA_DESCONTO Z6,
// VALOR_DESCONTO 13, the IOF as 13 zeros, VALOR_ABATIMENTO 13; the amounts as
// `quantias` says.
std::vector<Campo> blocoEncargos(Quantias quantias = Quantias::ComoVem);

// ---- numbering --------------------------------------------------------------

// The record's sequence number (6 digits) by the writer's numbering:
// Dataset: header "000001", detail FC(SEQUENCIAL_LINHA, N, 6), trailer
// FC(TOTAL_LINHAS, N, 6); otherwise the number of the line, FC(N, 6).
Valor sequencial();
// The number of the line as FC(N, n).
Valor numeroLinha(int n);

// The number a record takes from the dataset under Numeracao::Dataset: the
// header "000001", a detail its row's SEQUENCIAL_LINHA and the trailer
// TOTAL_LINHAS, both shaped to six by `forma`. Nothing for the other
// numberings and for further records, which the writer's own rule numbers.
std::optional<QString> numeroPeloDataset(Contexto& c, QString (*forma)(const QString& texto));

} // namespace kel::remessa::campos
