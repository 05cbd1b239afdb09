#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaValeCred {
// Writes the remittance file of the window (see FormatoBradesco.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
