#pragma once
#include "layouts/readers/frame/LeitorRetorno.h"

// Santander's CNAB 400 return (bank 33), read under the names Santander and
// Santander Banespa.
namespace kel::retorno::leitor {

enum class LeitorSantander { Santander, Banespa };
Cartao cartaoFormatoSantander(LeitorSantander leitor);

} // namespace kel::retorno::leitor
