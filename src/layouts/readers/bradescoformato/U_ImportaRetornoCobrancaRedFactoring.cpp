/*
 * Builds a card of the shared layout that accepts CNAB 400 only and has its own liquidation set
 * and date handling.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaRedFactoring.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaRedFactoring {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_RedFactoring");
    a.mensagemNome = mensagemNome(QStringLiteral("Bradesco"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bradesco"));
    a.bancos = Bancos::todos(237);
    a.itens = {cnab400};
    a.liquidacao = Liquidacao::conjunto({6, 15, 17});
    a.dataOperacao = false;
    // The credit date comes from 111-116 on every line, the same place as DATA_MOVIMENTO, and
    // position 296 is not used.
    a.creditoSempreMovimento = true;
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaRedFactoring

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaRedFactoring, montaCartao())
