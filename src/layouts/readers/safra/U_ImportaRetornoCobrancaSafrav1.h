#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Safra's CNAB 400 return, revision v1 (bank 422).
namespace U_ImportaRetornoCobrancaSafrav1 {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaSafrav1
