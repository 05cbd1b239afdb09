#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Credit Partners writer, a receivables layout of the "FATURIZACAO" kind
// (version "V.2.6"): CNAB 400 only, numbered by the record counter. Per title
// a detail, then an invoice record (type 4) when the title has an outgoing
// invoice, then a fine record (type 3) when it has a fine percentage.
namespace kel::remessa::creditpartners {

const Gerador& creditpartners();

} // namespace kel::remessa::creditpartners

namespace U_GeraRemessaCobrancaCreditPartners { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
