#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

// Banco do Brasil's CNAB 400 return (bank 1): the bank's own, whose details are
// of type "7", and the one of titles collected through FIDCS EXODUS, type "1".
namespace kel::retorno::leitor {

enum class LeitorBrasil { Brasil, FidcsExodus };
Cartao cartaoFormatoBrasil(LeitorBrasil leitor);

} // namespace kel::retorno::leitor
