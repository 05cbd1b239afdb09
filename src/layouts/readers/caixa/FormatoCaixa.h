#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

// Caixa's CNAB 400 return (bank 104) and its revision V2: the account number
// comes from the header line, read in a pass before the lines.
namespace kel::retorno::leitor {

enum class LeitorCaixa { Caixa, CaixaV2 };
Cartao cartaoFormatoCaixa(LeitorCaixa leitor);

} // namespace kel::retorno::leitor
