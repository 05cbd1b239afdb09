#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaCaixa {
// Writes the remittance file of the window (see FormatoCaixa.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
