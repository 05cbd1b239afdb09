#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Daycoval's CNAB 400 returns (bank 707): the first layout and that of
// October 2018, with the correspondent's nosso número.
namespace kel::retorno::leitor {
const TabelaMotivos& motivosDaycoval();   // by occurrence: 3, 15, 16
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaDaycoval {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaDaycovalv102018 {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
