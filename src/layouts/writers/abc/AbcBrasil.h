#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Banco ABC Brasil writers (bank 246): CNAB 400 only. The first member
// numbers from the dataset; V2 counts its records and writes after the
// detail the company-address record (type 5) and the invoice record (type 4,
// zeroed empty slots) of the Industrial do Brasil writers. Both read the
// remittance's bank from the dataset's parameter CODIGO_BANCO: a remittance of
// bank 341 changes the nosso número area, the portfolio, the bank and the
// currency code.
namespace kel::remessa::abc {

const Gerador& abcBrasil();
const Gerador& abcBrasilV2();

} // namespace kel::remessa::abc

namespace U_GeraRemessaCobrancaAbcBrasil { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaAbcBrasilV2 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
