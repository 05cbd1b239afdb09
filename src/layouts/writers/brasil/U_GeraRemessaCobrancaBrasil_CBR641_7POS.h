#pragma once

class TF_ArquivoRemessaDetalhe;

namespace U_GeraRemessaCobrancaBrasil_CBR641_7POS {
// Writes the remittance file of the window (see FormatoBrasil.h).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form);
}
