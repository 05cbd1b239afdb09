#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaSicrediv1 {
// Writes the remittance file of the window (see FormatoSicredi.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
