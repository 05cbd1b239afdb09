#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Unibanco's CNAB 400 returns (bank 409): the credit date is the movement date; up to three rejection codes at 380-385.
namespace U_ImportaRetornoCobrancaUnibanco {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaUnibanco
