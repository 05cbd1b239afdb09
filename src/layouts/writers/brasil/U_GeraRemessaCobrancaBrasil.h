#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaBrasil {
// Writes the remittance file of the window (see FormatoBrasil.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
