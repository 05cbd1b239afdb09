/*
 * Builds a card of the shared layout for bank 457. The export name, the messages and the bank are
 * what set it apart; items and liquidation rule are written out but equal the defaults.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaUY3.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaUY3 {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_uy3");
    a.mensagemNome = mensagemNome(QStringLiteral("UY3"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("UY3"));
    a.bancos = Bancos::todos(457);
    a.itens = {cnab400, cnab444};
    a.liquidacao = Liquidacao::instrucao();
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaUY3

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaUY3, montaCartao())
