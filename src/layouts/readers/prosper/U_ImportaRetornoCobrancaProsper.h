#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Prosper's CNAB 400 returns (bank 638): both dates from the movement date; rejection codes of occurrence 3.
namespace U_ImportaRetornoCobrancaProsper {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaProsper
