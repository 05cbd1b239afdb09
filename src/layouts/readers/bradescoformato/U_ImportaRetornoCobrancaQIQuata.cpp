/*
 * Builds a card of the shared layout with its own export name and messages, using default
 * positions and liquidation rule.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaQIQuata.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaQIQuata {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_qi_quata");
    a.mensagemNome = mensagemNome(QStringLiteral("QI SCD"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("QI SCD"));
    // The order is names, titles, accounts, liquidations; only the second, the title search, uses
    // 237, so swapping entries changes which lookup uses which bank.
    a.bancos = {329, 237, 329, 329};
    a.itens = {cnab400, cnab444};
    a.liquidacao = Liquidacao::instrucao();
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaQIQuata

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaQIQuata, montaCartao())
