#include "layouts/writers/bradesco/U_GeraRemessaCobrancaQIQuata.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaQIQuata {

using namespace kel::remessa;
using namespace kel::remessa::campos;

// The Bradesco writer with record 7 for QI SCD: the header carries the
// company's collection identification, left-aligned, where the Bradesco
// header has the company code.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        substitui(bradesco::header(QStringLiteral("329QI SCD")), {
            {27, 20, fcA(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 20)},
        }),
        bradesco::detalheSacador(), bradesco::trailer());
    static const Registro registro7 = bradesco::registro7(formato.detalhe);
    static const Gerador gerador = bradesco::comRegistro7(
        bradesco::gerador(formato, QStringLiteral("o Banco QI SCD"), Numeracao::ContadorProprio), formato, registro7);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaQIQuata
