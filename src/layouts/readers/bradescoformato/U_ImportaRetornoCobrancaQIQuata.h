#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// QI SCD's returns in the Bradesco layout: names, accounts and liquidations
// under 329, titles sought under 237.
namespace U_ImportaRetornoCobrancaQIQuata {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaQIQuata
