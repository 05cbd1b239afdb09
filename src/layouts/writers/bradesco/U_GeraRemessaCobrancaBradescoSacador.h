#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaBradescoSacador {
// Writes the remittance file of the window (see FormatoBradesco.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
