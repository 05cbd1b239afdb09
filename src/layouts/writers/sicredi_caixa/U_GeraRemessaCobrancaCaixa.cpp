/*
 * Runs the Caixa writer for a window; the format and the writer built from it are created on the
 * first call and reused afterwards.
 */
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaCaixa.h"
#include "layouts/writers/sicredi_caixa/FormatoCaixa.h"

namespace U_GeraRemessaCobrancaCaixa {

void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const kel::remessa::caixa::Formato formato = kel::remessa::caixa::Formato::de();
    static const kel::remessa::Gerador gerador = kel::remessa::caixa::gerador(formato);
    kel::remessa::gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaCaixa
