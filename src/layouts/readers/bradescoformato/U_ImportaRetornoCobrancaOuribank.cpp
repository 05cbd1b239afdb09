/*
 * Builds a card of the shared layout for bank 712. Apart from the export name and messages, the
 * bank is the only setting that changes anything; items and liquidation rule repeat the defaults,
 * as do the untouched positions.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaOuribank.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaOuribank {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_ouribank");
    a.mensagemNome = mensagemNome(QStringLiteral("Ouribank"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Ouribank"));
    a.bancos = Bancos::todos(712);
    a.itens = {cnab400, cnab444};
    a.liquidacao = Liquidacao::instrucao();
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaOuribank

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaOuribank, montaCartao())
