#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// One writer for the banks that collect through a correspondent: CNAB 400
// only, its refusals naming "o Banco informado". Its fields depend on the
// remittance's bank (the dataset's parameter CODIGO_BANCO: 212 Banco
// Original, 623 and 341 have forms of their own) and on the title's bank (the
// row's CODIGO_BANCO; 237 has its own). For bank 212 every detail is followed
// by the assignment record (type 2). Numbered by a counter seeded from the
// first row's SEQUENCIAL_LINHA.
namespace kel::remessa::correspondente {

const Gerador& correspondente_autbank();

} // namespace kel::remessa::correspondente

namespace U_GeraRemessaCobrancaCorrespondenteAutBank { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
