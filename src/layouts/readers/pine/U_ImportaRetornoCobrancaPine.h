#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Pine's CNAB 400 returns (bank 643): up to 25 codes at 302-351 described with one table.
namespace U_ImportaRetornoCobrancaPine {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaPine
