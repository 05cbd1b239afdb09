#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Sofisa's CNAB 400 returns (bank 637): detail records of types 1, 7
// and 8; V2 reads an eleven-character correspondent's nosso número.
namespace kel::retorno::leitor {
const TabelaMotivos& motivosSofisa();   // DescreveMotivoSofisa, by occurrence: 3, 15, 16
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaSofisa {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaSofisaV2 {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
