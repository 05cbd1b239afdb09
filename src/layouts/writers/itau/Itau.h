#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Itaú writer on its own dataset Q_ArquivoItau, whose query shapes most
// values. The generation opens that dataset for the remittance only when the
// account's layout item is 0, so the writer writes item 0 and refuses any
// other item: it never reads a Q_ArquivoItau left from another remittance.
namespace kel::remessa::itau {

const Gerador& itauProprio();

} // namespace kel::remessa::itau

namespace U_GeraRemessaCobrancaItau { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
