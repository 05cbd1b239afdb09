#include "layouts/writers/bradesco/U_GeraRemessaCobrancaAthena.h"
#include "layouts/writers/bradesco/FormatoBradesco.h"

namespace U_GeraRemessaCobrancaAthena {

using namespace kel::remessa;
using namespace kel::remessa::campos;

// The drawer-guarantor writer's records with the fund's header literal, no
// company identification in the detail, the Bradesco-format title number, and
// every line numbered by the writer itself.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("000ATHENABANCO")),
        substitui(bradesco::detalheSacador(), {
            {21, 17, zeros(17)},
            {71, 12, bradesco::nossoNumero(QStringLiteral("NOSSO_NUMERO_BRADESCO"))},
        }),
        bradesco::trailer());
    static const Gerador gerador =
        bradesco::gerador(formato, QStringLiteral("o Banco Athena"), Numeracao::ContadorProprio);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaAthena
