#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Itaú CNAB 400/444 writers on the generic dataset, numbered from it.
// jan00 writes item 1 (CNAB 400) and item 2 as its own record set of 444
// characters (the header with the parent company's name, "MX" and the
// remittance number; the detail with the invoice key before the number; the
// trailer); Evolut writes item 2 with a header and trailer of 400 and the key
// after the number. UBS Pactual writes item 1 only, the pledged-receivables
// file ("18", "CAUCAO RECEBIV").
namespace kel::remessa::itau {

const Gerador& itauJan00();
const Gerador& itauJan00Evolut();
const Gerador& ubsPactual();

} // namespace kel::remessa::itau

namespace U_GeraRemessaCobrancaItauVersaoJan00 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaItauVersaoJan00Evolut { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaUbsPactual { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
