#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Bradesco's CNAB 400 and CNAB 444 returns (bank 237): the reference card of
// the Bradesco format.
namespace U_ImportaRetornoCobrancaBradesco {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaBradesco
