/*
 * Writes the CNAB 240 remittance for whichever bank the rows name, building the four variants
 * once.
 */
#include "layouts/writers/cnab240/U_GeraRemessaCobrancaCNAB240.h"
#include "layouts/writers/cnab240/FormatoCnab240.h"

namespace U_GeraRemessaCobrancaCNAB240 {

using namespace kel::remessa;

// Any bank: its number opens every record and chooses the variants.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const cnab240::Variantes variantes = [] {
        const Valor banco = campos::retZero(campos::primeiros(campos::col(QStringLiteral("CODIGO_BANCO_REMESSA")), 3), 3);
        // The order follows the members of Variantes; a swap would compile and give banks each
        // other's forms.
        return cnab240::Variantes{cnab240::Formato::de(banco, 756), cnab240::Formato::de(banco, 341),
                                  cnab240::Formato::de(banco, 1), cnab240::Formato::de(banco, 0)};
    }();
    // Refers to the variants, so they are declared first.
    static const Gerador gerador = cnab240::gerador(variantes);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaCNAB240
