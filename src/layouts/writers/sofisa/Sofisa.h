#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Sofisa writers (bank 637): CNAB 400, with the 44-digit access key at
// 401-444 of the detail of every row whose LAYOUT_REMESSA is 2 (items 1 and 2
// run the same code); numbered by the record counter, which the key does not
// move. Address fields and the guarantor are cleaned to letters and digits.
// sofisa is the base; sofisav2_sacador takes the correspondent's nosso número
// of 11 and the fine block at 90-107; sofisav3_sacador names the title's bank
// in the header; sofisav4_sacador takes TIPO_INSCRICAO_SACADOR4 at 2;
// sofisav2 writes the guarantor's document at 4 and its address record
// (type 5) after the detail.
namespace kel::remessa::sofisa {

const Gerador& sofisa();
const Gerador& sofisav2_sacador();
const Gerador& sofisav3_sacador();
const Gerador& sofisav4_sacador();
const Gerador& sofisav2();

// Every character other than 0-9, A-Z and a-z becomes a blank.
QString SomenteAlfanumerico(const QString& texto);

} // namespace kel::remessa::sofisa

namespace U_GeraRemessaCobrancaSofisa { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSofisaV2sacador { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSofisaV3sacador { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSofisaV4sacador { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaSofisaV2 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
