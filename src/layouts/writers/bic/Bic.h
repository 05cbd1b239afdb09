#pragma once
#include "layouts/writers/engine/GeradorRemessa.h"

class TF_ArquivoRemessaDetalhe;

// The BIC Banco writer (bank 320): CNAB 400 only. Every detail is followed by
// a type-2 record repeating the title's keys, so the records are numbered by
// the writer's counter. A title with a fine carries one thirtieth of the fine
// in the daily-interest field.
namespace kel::remessa::bic {

const Gerador& bic();

// The daily interest of 161-173 before padding: with a fine (valorMulta > 0,
// in currency units) the fine divided by 30, rounded to cents (ties to even),
// as its whole number of cents; otherwise the dataset's VALOR_MORA_DIARIA.
QString JurosDiariosBic(double valorMulta, const QString& moraDiaria);

} // namespace kel::remessa::bic

namespace U_GeraRemessaCobrancaBic { void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form); }
