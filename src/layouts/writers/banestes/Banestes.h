#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Banestes writer (bank 021): CNAB 400 only, records numbered by the
// writer's counter; after the detail of a title whose drawer-guarantor is
// printed and whose instruction is "24", a second type-1 record with the
// drawer-guarantor's name and address and the fine amount.
namespace kel::remessa::banestes {

const Gerador& banestes();

} // namespace kel::remessa::banestes

namespace U_GeraRemessaCobrancaBanestes { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
