/*
 * Sets up the Itaú format for bank 653, keeping the default fields and settlement rule but using
 * another reason table.
 */
#include "layouts/readers/itau/U_ImportaRetornoCobrancaVoiter.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/itau/FormatoItau.h"
#include "layouts/readers/itau/MotivosItau.h"

namespace U_ImportaRetornoCobrancaVoiter {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesItau a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_voiter");
    a.mensagemNome = mensagemNome(QStringLiteral("Voiter"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Voiter"));
    a.bancos = Bancos::todos(653);
    // cartaoFormatoItau dereferences this pointer while building the card, so the table must still
    // exist at that call.
    a.motivos = &motivosVoiter();
    return cartaoFormatoItau(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaVoiter

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaVoiter, montaCartao())
