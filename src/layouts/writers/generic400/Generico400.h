#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The plain CNAB 400 writers: a header, one detail per row, a trailer, all
// numbered from the dataset, CNAB 400 only. Fibra's detail is the base; the
// other members replace the fields they lay out otherwise (Votorantim's
// detail, shifted left from 78 on, is a table of its own).
namespace kel::remessa::generico400 {

// Fibra's header and detail, also the base of the Fibra writers with the
// invoice record.
Registro headerFibra();
Registro detalheFibra();

const Gerador& fibra();
const Gerador& fibraV3();
const Gerador& bancoNordeste();
const Gerador& hsbc();
const Gerador& citiBank();
const Gerador& prosper();
const Gerador& votorantim();
const Gerador& unibanco();
const Gerador& indusval();

} // namespace kel::remessa::generico400

namespace U_GeraRemessaCobrancaFibra { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaFibraV3 { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaBancoNordeste { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaHSBC { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaCitiBank { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaProsper { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaVotorantim { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaUnibanco { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
namespace U_GeraRemessaCobrancaIndusval { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
