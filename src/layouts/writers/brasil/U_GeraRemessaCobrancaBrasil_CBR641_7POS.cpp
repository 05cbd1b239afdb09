#include "layouts/writers/brasil/U_GeraRemessaCobrancaBrasil_CBR641_7POS.h"
#include "layouts/writers/brasil/FormatoBrasil.h"
#include "layouts/writers/engine/Notacao.h"

namespace U_GeraRemessaCobrancaBrasil_CBR641_7POS {

using namespace kel::remessa;
using namespace kel::remessa::notacao;

// The Banco do Brasil writer with no carteira prefix, a blank closing the
// 143-147 zeros, and the drawee's address 40 followed by the district 12.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const brasil::Formato formato{
        brasil::header(),
        substitui(brasil::detalhe(), {
            {89, 3, brancos(3)},
            {143, 5, lit("0000 ")},
            {275, 40, texto(QStringLiteral("ENDERECO_CLIENTE"), 40)},
            {315, 12, texto(QStringLiteral("BAIRRO_CLIENTE"), 12)},
        }),
        brasil::multa(),
        brasil::trailer()};
    static const Gerador gerador = brasil::gerador(formato, recusaCnab240Para(QStringLiteral("o Banco do Brasil")),
                                                   recusaLayoutPara(QStringLiteral("o Banco do Brasil")));
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaBrasil_CBR641_7POS
