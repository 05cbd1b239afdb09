#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaCNAB240 {
// Writes the remittance file of the window in CNAB 240 (see FormatoCnab240.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
