#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco do Brasil's return of titles collected through FIDCS EXODUS (bank 1).
namespace U_ImportaRetornoCobrancaFIDCSEXODUS {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaFIDCSEXODUS
