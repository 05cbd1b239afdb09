#pragma once
#include "layouts/readers/frame/Motivos.h"

namespace kel::retorno::leitor {

// The factoring reason table: one column for the rejected entries
// (occurrence 3), one for the rejected instructions (occurrence 39); any
// other occurrence has none.
const TabelaMotivos& motivosFactoring();

// The Credit Partners fund's table: the factoring table with further codes
// of occurrences 3 and 39 and the columns of occurrences 42, 75 and 5.
const TabelaMotivos& motivosCreditPartners();

} // namespace kel::retorno::leitor
