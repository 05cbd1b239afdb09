/*
 * Runs the factoring writer with SACADOR_AVALISTA as the column for the last text field of the
 * detail. Layout and writer are built on the first call and reused.
 */
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoFactoring.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaBradescoFactoring {

using namespace kel::remessa;

// The factoring writer that puts the drawer-guarantor's name at 335-394.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("237BRADESCO")), bradesco::detalheFactoring(QStringLiteral("SACADOR_AVALISTA")),
        bradesco::trailer());
    // Refers to formato, so it must be declared after it.
    static const Gerador gerador = bradesco::geradorFactoring(formato);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaBradescoFactoring
