/*
 * Runs the drawer-guarantor layout under the 094FINAXIS header, with the address record added by
 * comRegistro7.
 */
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaFinaxis.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaFinaxis {

using namespace kel::remessa;

// The Bradesco writer with record 7, with the bank's own header literal.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("094FINAXIS")), bradesco::detalheSacador(), bradesco::trailer());
    // Built from formato.detalhe, so it comes after formato and repeats that detail's title
    // number; gerador then refers to both, hence the statics.
    static const Registro registro7 = bradesco::registro7(formato.detalhe);
    static const Gerador gerador = bradesco::comRegistro7(
        bradesco::gerador(formato, QStringLiteral("o Banco Finaxis"), Numeracao::ContadorProprio), formato, registro7);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaFinaxis
