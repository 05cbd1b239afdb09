#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// The Industrial do Brasil family of CNAB 400 returns: Industrial do Brasil
// (bank 604), Banestes (21), Banco Paulista (611) and Rendimento (633).
namespace kel::retorno::leitor {
const TabelaMotivos& motivosIndustrial();   // DescreveMotivoIndustrial, by occurrence: 3, 15, 16
const TabelaMotivos& motivosRendimento();   // DescreveMotivoRendimento
const TabelaMotivos& motivosPaulista();     // DescreveMotivoPaulista: pairs, any occurrence
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaIndustrialBrasil {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaBanestes {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaPaulista {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaRendimento {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
