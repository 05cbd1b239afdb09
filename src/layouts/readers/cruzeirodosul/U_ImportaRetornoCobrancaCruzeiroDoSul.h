#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Cruzeiro do Sul's CNAB 400 returns (bank 229): no reasons; the title's details by the key of 117-126.
namespace U_ImportaRetornoCobrancaCruzeiroDoSul {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaCruzeiroDoSul
