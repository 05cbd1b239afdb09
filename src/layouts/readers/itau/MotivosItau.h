#pragma once
#include "layouts/readers/frame/Motivos.h"

// Reason texts of the Itaú layout by occurrence (3 rejected entry, 17 rejected
// change, 16 rejected instruction), also read by UBS Pactual; Voiter's own
// table of rejected entries.
namespace kel::retorno::leitor {

const TabelaMotivos& motivosItau();
const TabelaMotivos& motivosVoiter();

} // namespace kel::retorno::leitor
