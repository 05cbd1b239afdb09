#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaCaixaV2.h"
#include "layouts/writers/engine/Notacao.h"
#include "layouts/writers/sicredi_caixa/FormatoCaixa.h"

namespace U_GeraRemessaCobrancaCaixaV2 {

using namespace kel::remessa;
using namespace kel::remessa::notacao;

// The Caixa writer with the account identified by its 7-digit beneficiary code
// (the message record keeps agency and 6-digit code), "007" in the header and
// the interest date in the detail.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const caixa::Formato formato = [] {
        caixa::Formato f = caixa::Formato::de();
        f.header = substitui(f.header, {
            {31, 7, zc(QStringLiteral("CODIGO_EMPRESA_BANCO"), 7)},
            {38, 9, brancos(9)},
            {101, 3, lit("007")},
            {104, 286, brancos(286)},
        });
        f.detalhe = substitui(f.detalhe, {
            {18, 3, lit("000")},
            {21, 7, zc(QStringLiteral("CODIGO_EMPRESA_BANCO"), 7)},
            {74, 4, brancos(4)},
            {78, 6, zc(QStringLiteral("DATA_MORA"), 6)},
            {84, 1, lit("0")},
            {85, 22, brancos(22)},
        });
        return f;
    }();
    static const Gerador gerador = caixa::gerador(formato);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaCaixaV2
