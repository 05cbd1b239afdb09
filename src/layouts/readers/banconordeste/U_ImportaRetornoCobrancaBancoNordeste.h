#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco do Nordeste's CNAB 400 returns (bank 4): errors as 77 one-character flags at 280-356.
namespace U_ImportaRetornoCobrancaBancoNordeste {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaBancoNordeste
