#pragma once
#include "layouts/readers/frame/Motivos.h"

// Motive texts of Banco do Brasil's return, by occurrence: 2 (how the entry
// was made), 3 (rejections), 5, 6, 7, 8, 15 (kinds of liquidation), 9, 10, 20
// (kinds of write-off), 72 (transfers).
namespace kel::retorno::leitor {

const TabelaMotivos& motivosBrasil();

} // namespace kel::retorno::leitor
