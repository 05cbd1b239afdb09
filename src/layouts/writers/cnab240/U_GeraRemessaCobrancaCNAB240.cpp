#include "layouts/writers/cnab240/U_GeraRemessaCobrancaCNAB240.h"
#include "layouts/writers/cnab240/FormatoCnab240.h"

namespace U_GeraRemessaCobrancaCNAB240 {

using namespace kel::remessa;

// Any bank: its number opens every record and chooses the variants.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const cnab240::Formato formato = cnab240::Formato::de(
        campos::retZero(campos::primeiros(campos::col(QStringLiteral("CODIGO_BANCO_REMESSA")), 3), 3),
        cnab240::bancoDaLinha());
    static const Gerador gerador = cnab240::gerador(formato);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaCNAB240
