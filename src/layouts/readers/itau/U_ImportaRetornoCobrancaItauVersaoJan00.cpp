/*
 * Describes Itaú's own return reader by filling the shared format's settings and handing the
 * resulting card to the unit macro.
 */
#include "layouts/readers/itau/U_ImportaRetornoCobrancaItauVersaoJan00.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/itau/FormatoItau.h"
#include "layouts/readers/itau/MotivosItau.h"

namespace U_ImportaRetornoCobrancaItauVersaoJan00 {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesItau a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_itau_jan00");
    a.mensagemNome = mensagemNome(QStringLiteral("Itaú"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Itaú"));
    a.bancos = Bancos::todos(341);
    // Off by default in AjustesItau; setting it installs the depoisGravar hook, which acts on
    // occurrence 16.
    a.erroTituloNaoRegistrado = true;
    return cartaoFormatoItau(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaItauVersaoJan00

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaItauVersaoJan00, montaCartao())
