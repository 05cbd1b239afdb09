#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Banco Industrial do Brasil writers (bank 604): CNAB 400 only, records
// numbered by the writer's counter. After each detail the company-address
// record (type 5) when the drawer-guarantor is printed (V2 and V3: not for
// portfolio "4") and, in V2 and V3, the invoice record (type 4; V2 with blank
// empty slots, V3 with zeroed ones). The first member's detail is the base;
// V2 replaces the party, the nosso número areas, the fine block and the
// title's bank; V3 is V2 without the inscription-type translation, with the
// title number on the left and the instruction to discount fields trimmed.
namespace kel::remessa::industrial {

// The header of the three members (and the company name by TIPO_CNPJ_REMESSA
// in V2 and V3).
Registro header(bool porTipoCnpj);
Registro detalhe();
Registro detalheV2();
Registro detalheV3();

const Gerador& industrialBrasil();
const Gerador& industrialBrasilV2();
const Gerador& industrialBrasilV3();

} // namespace kel::remessa::industrial

namespace U_GeraRemessaCobrancaIndustrialBrasil { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaIndustrialBrasilV2 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaIndustrialBrasilV3 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
