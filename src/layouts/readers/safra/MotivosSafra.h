#pragma once
#include "layouts/readers/frame/Motivos.h"

// Rejection texts of Safra's return, by three-digit code, for every occurrence.
namespace kel::retorno::leitor {

const TabelaMotivos& motivosSafra();

} // namespace kel::retorno::leitor
