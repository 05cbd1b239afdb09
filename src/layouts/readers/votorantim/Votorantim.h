#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// Banco Votorantim's CNAB 400 returns (bank 655): the occurrence at 101/2 and
// one reason field read twice, in codes of two and of four characters.
namespace kel::retorno::leitor {
const TabelaMotivos& motivosVotorantim2();   // two-character codes: occurrences 3, 15, 16, 17, 18
const TabelaMotivos& motivosVotorantim4();   // four-character codes: occurrences 24, 25, 57
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaVotorantim {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
