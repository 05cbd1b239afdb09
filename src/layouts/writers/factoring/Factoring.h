#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The factoring writers, CNAB 400 only. Kobold, ZFAC and TrendBank share one
// layout shifted against the banks' (the service word "COBRANCA " at 12-20,
// an 8-digit company code, the client's state at 394-395 and a 5-digit
// sequence at 396-400): Kobold is the base, ZFAC and TrendBank replace the
// fields they fill otherwise. Kobold's nosso número carries the check digit
// that the database function TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD gives.
// Factoring NA writes a layout of its own ("FATURIZACAO", "V.1.5").
namespace kel::remessa::factoring {

const Gerador& kobold();
const Gerador& zfac();
const Gerador& trendBank();
const Gerador& factoringNA();

} // namespace kel::remessa::factoring

namespace U_GeraRemessaCobrancaKobold { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaZFAC { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaTrendBank { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaFactoringNA { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
