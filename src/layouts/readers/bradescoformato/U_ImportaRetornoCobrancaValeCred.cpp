/*
 * Builds a card of the shared layout that accepts CNAB 400 only, counts occurrences 6, 15 and 17
 * as liquidations and leaves DATA_OPERACAO unfilled.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaValeCred.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaValeCred {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_vale_cred");
    // Both messages are written out in full instead of coming from mensagemNome and
    // mensagemCnab240, so changes to those helpers do not reach this reader.
    a.mensagemNome = QStringLiteral("Nome do arquivo fora do padrão para o Factoring ValeCred.\rVerifique os prefixos e extensões de retorno, cadastrados no Banco.");
    a.mensagemCnab240 = QStringLiteral("Layout \"CNAB240\" não disponível para a ValeCred.");
    a.bancos = Bancos::todos(237);
    a.itens = {cnab400};
    a.liquidacao = Liquidacao::conjunto({6, 15, 17});
    a.dataOperacao = false;
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaValeCred

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaValeCred, montaCartao())
