/*
 * Sets up the plain Bradesco writer from the standard header, detail and trailer, and runs it on
 * the form.
 */
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradesco.h"
#include "layouts/writers/bradesco/FormatoBradesco.h"

namespace U_GeraRemessaCobrancaBradesco {

using namespace kel::remessa;

void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    // Static and declared before gerador, because the writer keeps using it on later calls.
    static const bradesco::Formato formato =
        bradesco::Formato::de(bradesco::header(QStringLiteral("237BRADESCO")), bradesco::detalhe(), bradesco::trailer());
    static const Gerador gerador = bradesco::gerador(formato, QStringLiteral("o Banco Bradesco"), Numeracao::Dataset);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaBradesco
