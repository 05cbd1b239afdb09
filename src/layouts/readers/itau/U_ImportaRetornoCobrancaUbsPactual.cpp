/*
 * Sets up the Itaú format for bank 208, with most optional fields switched off and its own
 * settlement set.
 */
#include "layouts/readers/itau/U_ImportaRetornoCobrancaUbsPactual.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/itau/FormatoItau.h"
#include "layouts/readers/itau/MotivosItau.h"

namespace U_ImportaRetornoCobrancaUbsPactual {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesItau a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_ubspactual");
    a.mensagemNome = mensagemNome(QStringLiteral("Ubs Pactual"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Ubs Pactual"));
    a.bancos = Bancos::todos(208);
    // Replaces the default instrucao() rule with the fixed set 6 and 8.
    a.liquidacao = Liquidacao::conjunto({6, 8});
    a.numeroConta = false;
    a.dataOperacao = false;
    a.desconto = false;
    // The paid amount stays as read at 254: 100.00 with 2.50 of charges is stored as 100.00.
    a.pagoComDespesa = false;
    a.creditoCaucionada = true;
    return cartaoFormatoItau(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaUbsPactual

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaUbsPactual, montaCartao())
