#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Citibank's CNAB 400 returns (bank 745): detail records of types 1, 7 and 8, the title key of the file taken as the title.
namespace U_ImportaRetornoCobrancaCitiBank {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaCitiBank
