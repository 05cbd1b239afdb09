/*
 * Builds a card of the shared layout with several fields moved: header date, NOSSO_NUMERO and
 * identification. It accepts CNAB 400 only, fills neither DATA_OPERACAO nor VALOR_DESPESA, and
 * takes the credit date from the movement date's position.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaSifraOpiniao.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaSifraOpiniao {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_sifra_opiniao");
    a.mensagemNome = mensagemNome(QStringLiteral("Sifra/Opinião"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Sifra/Opinião"));
    a.bancos = Bancos::todos(348);
    a.itens = {cnab400};
    a.liquidacao = Liquidacao::instrucao();
    a.pDataCabecalho = 126;
    // With the length below, NOSSO_NUMERO covers 127-141, and the identification covers 18-28.
    a.pNossoNumero = 127;
    a.nNossoNumero = 15;
    a.pIdentificacao = 18;
    a.nIdentificacao = 11;
    a.dataOperacao = false;
    a.despesa = false;
    a.creditoSempreMovimento = true;
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaSifraOpiniao

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSifraOpiniao, montaCartao())
