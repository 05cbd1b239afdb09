#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// The returns of the factoring company NA, read at CNAB 400 positions (bank 237 for the name and the lookups).
namespace U_ImportaRetornoFactoringNa {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoFactoringNa
