#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Santander writers (bank 033; the messages say "Banco Santander
// Banespa"): header, one detail per row and a trailer with the total value of
// the titles, numbered from the dataset, CNAB 400 only. santander is the base;
// santanderV2_0 takes the company identification at 18-37; banespa changes the
// header's tail, a few detail fields and the trailer.
namespace kel::remessa::santander {

const Gerador& santander();
const Gerador& santanderV2_0();
const Gerador& banespa();

} // namespace kel::remessa::santander

namespace U_GeraRemessaCobrancaSantander { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSantanderV2_0 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaBanespa { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
