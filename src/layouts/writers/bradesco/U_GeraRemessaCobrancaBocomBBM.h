#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaBocomBBM {
// Writes the remittance file of the window (see FormatoBradesco.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
