#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Fibra and Pine writers whose detail may be followed by the invoice
// record (type 4, three slots, the two empty ones blank): records numbered by
// the writer's counter, CNAB 400 only. fibra_v4 is the base: Fibra's header
// and detail with the nosso número of portfolio "6" at 63-73, the nosso
// número at 74-86, the fine block at 90-107 and the title's bank at 140.
namespace kel::remessa::fibranota {

const Gerador& fibraV4();
const Gerador& fibraV5();
const Gerador& pine();

} // namespace kel::remessa::fibranota

namespace U_GeraRemessaCobrancaFibraV4 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaFibraV5 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaPine { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
