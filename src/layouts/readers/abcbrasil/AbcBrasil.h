#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// The ABC Brasil family of CNAB 400 returns: ABC Brasil (bank 246), the
// correspondent layout of whatever bank the return belongs to, and Indusval (653).
namespace kel::retorno::leitor {
const TabelaMotivos& motivosAbcBrasil();   // by occurrence: 3, 15, 16
const TabelaMotivos& motivosIndusval();    // any occurrence
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaAbcBrasil {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaCorrespondenteAutBank {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaIndusval {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
