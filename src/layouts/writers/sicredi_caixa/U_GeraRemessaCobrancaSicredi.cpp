/*
 * Runs the Sicredi writer with the v1 variant switched off; the format and its writer are created
 * on the first call and then reused.
 */
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaSicredi.h"
#include "layouts/writers/sicredi_caixa/FormatoSicredi.h"

namespace U_GeraRemessaCobrancaSicredi {

void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const kel::remessa::sicredi::Formato formato = kel::remessa::sicredi::Formato::de(false);
    static const kel::remessa::Gerador gerador = kel::remessa::sicredi::gerador(formato);
    kel::remessa::gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaSicredi
