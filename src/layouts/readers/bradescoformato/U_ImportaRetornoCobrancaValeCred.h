#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// ValeCred's returns in the Bradesco layout (bank 237).
namespace U_ImportaRetornoCobrancaValeCred {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaValeCred
