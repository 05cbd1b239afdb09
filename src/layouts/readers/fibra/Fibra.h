#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Fibra's CNAB 400 returns (bank 224): the first layout and the V3
// layout, which V4 reads with an eleven-character nosso número.
namespace kel::retorno::leitor {
const TabelaMotivos& motivosFibra();     // by occurrence: 3, 15, 16, 17
const TabelaMotivos& motivosFibraV3();   // by occurrence: 3, 15, 16 (letter codes)
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaFibra {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaFibraV3 {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaFibraV4 {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
