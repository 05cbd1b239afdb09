#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Sicoob's returns (bank 756): CNAB 240 (item 0) and its CNAB 400 (item 1).
namespace U_ImportaRetornoCobrancaSicoob {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaSicoob
