#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaSicredi {
// Writes the remittance file of the window (see FormatoSicredi.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
