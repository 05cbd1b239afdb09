#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// The returns of the Credit Partners fund, read at CNAB 400 positions: titles found by the fund's identifier first.
namespace U_ImportaRetornoCobrancaCreditPartners {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaCreditPartners
