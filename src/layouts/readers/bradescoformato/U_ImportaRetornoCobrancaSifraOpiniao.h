#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Sifra/Opinião's returns in the Bradesco layout (bank 348).
namespace U_ImportaRetornoCobrancaSifraOpiniao {

const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);

} // namespace U_ImportaRetornoCobrancaSifraOpiniao
