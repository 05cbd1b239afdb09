#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Rendimento and INTERCAP writers: every field formatted to its width
// (trimmed, padded, texts cut; an amount wider than its field stops the run),
// CNAB 400 only. Rendimento is the base; INTERCAP replaces its bank, company
// code and a few detail fields; Rendimento v2 counts its records, writes the
// company-address record (type 5) and the invoice record (type 4, blank empty
// slots) after the detail, the fine block and the Bradesco nosso número.
namespace kel::remessa::rendimento {

const Gerador& rendimento();
const Gerador& intercap();
const Gerador& rendimentoV2();

} // namespace kel::remessa::rendimento

namespace U_GeraRemessaCobrancaRendimento { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaINTERCAP { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaRendimentoV2 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
