#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco BIC's CNAB 400 returns (bank 320): detail records of types 1, 7 and 8, one rejection code at 135.
namespace U_ImportaRetornoCobrancaBic {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaBic
