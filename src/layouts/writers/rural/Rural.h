#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The Banco Rural writer: CNAB 400 only, numbered from the dataset. The one
// writer that takes the company's name from Q_Parametros (RAZAO_SOCIAL) and
// the bank's number from Q_Banco (CODIGO_BANCO) instead of the remittance
// dataset; its header carries "9" at 2, no remittance date and "CD0V01".
namespace kel::remessa::rural {

const Gerador& rural();

// The Rural nosso número (detail 63-70 before padding): NOSSO_NUMERO's first
// 8 characters while its trimmed text has at most 8, else the last 8 of the
// trimmed text; upper-cased.
QString NumeroRural(const QString& nossoNumero);

} // namespace kel::remessa::rural

namespace U_GeraRemessaCobrancaRural { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
