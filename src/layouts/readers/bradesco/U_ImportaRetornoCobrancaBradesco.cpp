/*
 * Provides the plain card of the shared layout: montaCartao sets just the export name and the two
 * messages, so banks, positions, liquidation rule and reasons stay at the AjustesBradesco
 * defaults.
 */
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaBradesco {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_bradesco");
    a.mensagemNome = mensagemNome(QStringLiteral("Bradesco"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bradesco"));
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaBradesco

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaBradesco, montaCartao())
