/*
 * Runs the factoring writer with FONE_CLIENTE in the field that can otherwise carry the
 * drawer-guarantor's name. IMPRIME_SACADOR_AVALISTA still decides whether it is printed.
 */
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSulInvest.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaSulInvest {

using namespace kel::remessa;

// The factoring writer that puts the drawee's telephone at 335-394.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("237BRADESCO")), bradesco::detalheFactoring(QStringLiteral("FONE_CLIENTE")),
        bradesco::trailer());
    static const Gerador gerador = bradesco::geradorFactoring(formato);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaSulInvest
