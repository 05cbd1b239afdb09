/*
 * Reads returns in the shared layout through cartaoFormatoBradesco, with its own export name and
 * messages. Banks and items repeat the defaults.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaAthena.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaAthena {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_athena");
    a.mensagemNome = mensagemNome(QStringLiteral("Athena"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Athena"));
    a.bancos = Bancos::todos(237);
    a.itens = {cnab400, cnab444};
    // This fixed set of occurrences replaces the default Liquidacao::instrucao(); it is the one
    // decoding setting that differs here.
    a.liquidacao = Liquidacao::conjunto({6, 15, 17});
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaAthena

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaAthena, montaCartao())
