/*
 * Runs the drawer-guarantor layout with the address split into separate fields, followed by the
 * address record from comRegistro7. The layout, record 7 and the writer are static and built in
 * that order, each from the ones before.
 */
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaUY3.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaUY3 {

using namespace kel::remessa;
using namespace kel::remessa::campos;

// The Bradesco writer with record 7 for UY3: the drawee's address as street
// (25), city (13) and state (2).
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    // The three fields take 25 + 13 + 2 = 40 characters and so fill 275-314 exactly; a change to
    // one width must be made up in another.
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("457UY3")),
        substitui(bradesco::detalheSacador(), {
            {275, 25, nome("ENDERECO_CLIENTE", 25)},
            {300, 13, nome("CIDADE_CLIENTE", 13)},
            {313, 2, nome("UF_CLIENTE", 2)},
        }),
        bradesco::trailer());
    static const Registro registro7 = bradesco::registro7(formato.detalhe);
    static const Gerador gerador = bradesco::comRegistro7(
        bradesco::gerador(formato, QStringLiteral("o Banco UY3"), Numeracao::ContadorProprio), formato, registro7);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaUY3
