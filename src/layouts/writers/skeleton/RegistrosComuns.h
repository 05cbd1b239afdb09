#pragma once
#include "layouts/writers/skeleton/Esqueleto.h"
#include <utility>
#include <vector>

// Records shared by several bank families, beyond the builders of Esqueleto.h.
namespace kel::remessa::esqueleto {

// The drawer-guarantor address record (type 5): the company as drawer, its
// inscription (TIPO_INSCRICAO_EMPRESA CZ2, INSCRICAO_EMPRESA CZ14 at 122-137)
// and its address (LOGRADOURO_SACADOR A40, BAIRRO_SACADOR A12, CEP_SACADOR
// first 8 cleaned then zeros to 8, CIDADE_SACADOR A15, ESTADO_SACADOR A2 at
// 138-214), blanks, and the record's number at 395 (the writer's counter).
Registro enderecoSacador5();

// The header of the receivables layouts ("FATURIZACAO"): agency "0001" and
// "00", CODIGO_EMPRESA_BANCO CZ6 at 33, blanks, `nome30` at 47, "999" and
// `banco15` at 77-94, DATA_REMESSA Z6, blanks, the layout's version at 381-385,
// `remessa9` at 386 and `numero6` at 395.
Registro headerFaturizacao(Valor nome30, Valor banco15, const QString& versao, Valor remessa9, Valor numero6);

// The header of the layouts that leave 2-26 blank: "0", 25 blanks,
// CODIGO_EMPRESA_BANCO Z12 at 27, blanks, NOME_EMPRESA A30 at 47, 18 blanks,
// DATA_REMESSA Z6 at 95, 8 blanks, then `de109` (the writer's fields from 109
// to 400).
Registro headerEmpresa12(std::vector<Campo> de109);

// One line of a message block: its 69-character text and the one-character
// mark that follows it.
struct LinhaMensagem69 {
    Valor texto;
    QString marca;
};

// The message block of the message records: the lines one after another from
// `inicio`, each 69 characters followed by its mark (70 positions per line).
std::vector<Campo> blocoMensagens69(int inicio, std::vector<LinhaMensagem69> linhas);

// A message line as the message records write it: its first 69 characters,
// blanks to 69, accents removed; the letter case stays as typed.
Valor linhaMensagem69(Valor texto);

// Both conditions hold / the condition does not hold.
Condicao ambas(Condicao a, Condicao b);
Condicao nao(Condicao a);

// The value without its first character, then `n` characters of it (the
// layouts that drop the leading digit of a wider amount: "0" + characters 2
// to 13). A dropped character other than "0" would change the amount: the
// run is refused naming the value.
Valor semPrimeiro(Valor v, int n);

} // namespace kel::remessa::esqueleto
