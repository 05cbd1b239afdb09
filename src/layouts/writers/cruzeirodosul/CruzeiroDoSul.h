#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Banco Cruzeiro do Sul writer: CNAB 400 only, numbered from the dataset.
// Its header is blank up to the company code; the detail carries the
// collecting bank "237", the title's key in place of its number, and the
// daily interest, discount and abatement written from their numeric values.
namespace kel::remessa::cruzeirodosul {

const Gerador& cruzeirodosul();

} // namespace kel::remessa::cruzeirodosul

namespace U_GeraRemessaCobrancaCruzeiroDoSul { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
