/*
 * Builds a card of the shared layout that accepts CNAB 400 only and leaves DATA_OPERACAO unfilled;
 * the remaining positions are the defaults.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaSulInvest.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaSulInvest {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_sulinvest");
    a.mensagemNome = mensagemNome(QStringLiteral("Bradesco"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bradesco"));
    a.bancos = Bancos::todos(237);
    a.itens = {cnab400};
    // Occurrences 90 and 92 count as liquidations here, besides the 6, 15 and 17 that other
    // readers of the layout list.
    a.liquidacao = Liquidacao::conjunto({6, 15, 17, 90, 92});
    a.dataOperacao = false;
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaSulInvest

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSulInvest, montaCartao())
