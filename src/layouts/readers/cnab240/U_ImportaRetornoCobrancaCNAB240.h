#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// The FEBRABAN CNAB 240 return of whatever bank the return belongs to (the
// window's codigo_banco).
namespace U_ImportaRetornoCobrancaCNAB240 {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaCNAB240
