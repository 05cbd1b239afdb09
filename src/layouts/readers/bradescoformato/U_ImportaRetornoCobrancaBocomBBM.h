#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Bocom BBM's returns in the Bradesco layout: names checked under 107, titles and
// accounts sought under 33.
namespace U_ImportaRetornoCobrancaBocomBBM {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaBocomBBM
