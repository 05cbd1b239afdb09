#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Banco Voiter writer (bank 653): CNAB 400 only, with its own refusal of
// CNAB 444; numbered from the dataset. The daily interest is written from its
// numeric value, the title number from its right end, the address 52 wide
// with no district.
namespace kel::remessa::voiter {

const Gerador& voiter();

} // namespace kel::remessa::voiter

namespace U_GeraRemessaCobrancaVoiter { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
