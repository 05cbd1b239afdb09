#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Safra writers (bank 422): every record carries the remittance number at
// 392-394 and the trailer the number and total of the titles; CNAB 400 only.
// safra is the base; safrav1 changes the interest, discount and abatement
// fields and writes the title's bank at 389; safrav2 numbers by a counter
// seeded from the first row and moves the abatement of an entry instruction
// into a type-6 record after the detail; safrav3 adds its instruction-code
// table and the fine block at 206.
namespace kel::remessa::safra {

const Gerador& safra();
const Gerador& safrav1();
const Gerador& safrav2();
const Gerador& safrav3();

} // namespace kel::remessa::safra

namespace U_GeraRemessaCobrancaSafra { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSafrav1 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSafrav2 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSafrav3 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
