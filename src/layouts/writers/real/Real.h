#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Banco Real writer (bank 356) on its own dataset Q_ArquivoReal, whatever
// the account's layout item: after each detail the message record (type 8)
// with the daily interest and the protest text; numbered from the dataset,
// two lines per title; the trailer carries the count and the total of the titles.
namespace kel::remessa::real {

const Gerador& real();

} // namespace kel::remessa::real

namespace U_GeraRemessaCobrancaReal { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
