/*
 * Fills the settings of the shared layout for a reader whose bank codes differ by purpose and
 * whose NOSSO_NUMERO is wider, then has cartaoFormatoBradesco build the card.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaBocomBBM.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaBocomBBM {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_bocombbm");
    a.mensagemNome = mensagemNome(QStringLiteral("Bocom BBM"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bocom BBM"));
    a.bancos = {107, 33, 33, 107};
    a.itens = {cnab400, cnab444};
    a.liquidacao = Liquidacao::instrucao();
    // The start stays at 71, so the field covers 71-82, one character more than the default 71-81.
    a.nNossoNumero = 12;
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaBocomBBM

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaBocomBBM, montaCartao())
