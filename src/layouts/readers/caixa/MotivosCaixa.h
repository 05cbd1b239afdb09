#pragma once
#include "layouts/readers/frame/Motivos.h"

// Rejection texts of Caixa's return, by two-digit code, for every occurrence.
namespace kel::retorno::leitor {

const TabelaMotivos& motivosCaixa();

} // namespace kel::retorno::leitor
