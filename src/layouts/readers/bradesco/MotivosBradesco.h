#pragma once
#include "layouts/readers/frame/Motivos.h"

namespace kel::retorno::leitor {

// DescreveMotivoBradesco's tables: the reasons of the occurrences 2, 3, 9, 10,
// 24, 27, 28, 30, 32 and 35 of the Bradesco layout (125 codes). The readers of
// the Bradesco format share them; a member whose texts differ takes a copy
// with TabelaMotivos::substitui.
const TabelaMotivos& motivosBradesco();

} // namespace kel::retorno::leitor
