#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Rural's CNAB 400 returns (bank 453): errors as 61 one-character flags at 334-394.
namespace U_ImportaRetornoCobrancaRural {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaRural
