#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Sicredi's CNAB 400 returns (bank 748): the trailer's account decides the
// account of the file, and the operator is asked when it is not the return's.
namespace kel::retorno::leitor {
const TabelaMotivos& motivosSicredi();   // tariffs of occurrence 28, then the general table
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaSicredi {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
