#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaSicoob {
// Writes the Sicoob remittance of the window: CNAB 240 (item 0) or Sicoob's
// CNAB 400 (item 1).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
