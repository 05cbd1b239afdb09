#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Finaxis's returns in the Bradesco layout (bank 94), with two reason texts of
// its own.
namespace U_ImportaRetornoCobrancaFinaxis {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaFinaxis
