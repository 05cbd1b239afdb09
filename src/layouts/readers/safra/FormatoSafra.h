#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

// Safra's CNAB 400 return (bank 422) and its revision v1, which also keeps the
// operation date.
namespace kel::retorno::leitor {

enum class LeitorSafra { Safra, Safrav1 };
Cartao cartaoFormatoSafra(LeitorSafra leitor);

} // namespace kel::retorno::leitor
