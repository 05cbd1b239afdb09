#include "layouts/writers/bradesco/U_GeraRemessaCobrancaValeCred.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaValeCred {

using namespace kel::remessa;
using namespace kel::remessa::campos;

// The Bradesco writer for the factoring Vale Cred (CNAB 400 only): the
// collecting bank 237, no acceptance, and for a title with not only abatement
// instructions in a discounted portfolio the net amount (value less discount
// and abatement) in place of value, discount date, discount and abatement.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        bradesco::header(QStringLiteral("237BRADESCO")),
        substitui(bradesco::detalhe(), {
            {63, 3, lit("237")},
            {127, 13, se(somaDesconto(),
                         quantia(valorLiquido(QStringLiteral("VALOR"), QStringLiteral("VALOR_DESCONTO"),
                                              QStringLiteral("VALOR_ABATIMENTO")), 13),
                         quantia(col("VALOR"), 13))},
            {150, 1, lit("N")},
            {174, 6, se(somaDesconto(), zeros(6), fcN(col("DATA_DESCONTO"), 6))},
            {180, 13, se(somaDesconto(), zeros(13), quantia(col("VALOR_DESCONTO"), 13))},
            {206, 13, se(somaDesconto(), zeros(13), quantia(col("VALOR_ABATIMENTO"), 13))},
            {275, 40, nome("ENDERECO_CLIENTE", 40)},
        }),
        bradesco::trailer());
    static const Gerador gerador = [] {
        Gerador g = bradesco::apenasCnab400(bradesco::gerador(formato, QString(), Numeracao::Dataset));
        // "factoring" once in lower and once in upper case
        g.recusaCnab240 = recusaCnab240Para(QStringLiteral("a factoring Vale Cred"));
        g.recusaOutros = recusaLayoutPara(QStringLiteral("a Factoring Vale Cred"));
        return g;
    }();
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaValeCred
