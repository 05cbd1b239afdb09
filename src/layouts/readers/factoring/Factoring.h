#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

class TF_ArquivoRetornoDetalhe;

// The factoring layout with one four-digit reason code: Kobold and TrendBank.
namespace kel::retorno::leitor {
const TabelaMotivos& motivosKobold();      // any occurrence
const TabelaMotivos& motivosTrendBank();   // for the occurrences "03", "27" and "32"
// DescricaoMotivoTrendBank: the occurrence compared as written (text 109/2).
QString DescricaoMotivoTrendBank(const QString& ocorrencia, const QString& codigo);
} // namespace kel::retorno::leitor

namespace U_ImportaRetornoCobrancaKobold {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
namespace U_ImportaRetornoCobrancaTrendBank {
const kel::retorno::leitor::Cartao& cartao();
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form);
}
