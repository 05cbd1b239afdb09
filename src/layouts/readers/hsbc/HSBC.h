#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// HSBC's CNAB 400 returns (bank 399).
namespace kel::retorno::leitor {
const TabelaMotivos& motivosHSBC();   // occurrence 6 only
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaHSBC {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
