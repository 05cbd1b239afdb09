/*
 * Writes the seven-digit-agreement remittance with the shared records unchanged, built once and
 * reused by later calls.
 */
#include "layouts/writers/brasil/U_GeraRemessaCobrancaBrasil.h"
#include "layouts/writers/brasil/FormatoBrasil.h"

namespace U_GeraRemessaCobrancaBrasil {

using namespace kel::remessa;

void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    // Declared before the writer, which refers to these records and so is destroyed first.
    static const brasil::Formato formato{brasil::header(), brasil::detalhe(), brasil::multa(), brasil::trailer()};
    static const Gerador gerador = brasil::gerador(formato, recusaCnab240Para(QStringLiteral("o Banco do Brasil")),
                                                   recusaLayoutPara(QStringLiteral("o Banco do Brasil")));
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaBrasil
