#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Daycoval writers (bank 707): header, for each row a detail followed by
// the invoice record (type 4, short form) when the title has an invoice, a
// trailer; numbered by the record counter, CNAB 400 only. daycoval is the
// base; daycovalv1 sums discount and abatement at 180; daycoval_102018 takes
// the drawer's inscription, its own nosso número area and the filled guarantor;
// daycovalv2 adds the due-date substitution and the sum of daycovalv1.
namespace kel::remessa::daycoval {

const Gerador& daycoval();
const Gerador& daycovalv1();
const Gerador& daycoval_102018();
const Gerador& daycovalv2();

} // namespace kel::remessa::daycoval

namespace U_GeraRemessaCobrancaDaycoval { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaDaycovalv1 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaDaycovalv102018 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaDaycovalV2 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
