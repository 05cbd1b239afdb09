#include "layouts/readers/itau/U_ImportaRetornoCobrancaUbsPactual.h"
#include "layouts/readers/itau/FormatoItau.h"
#include "layouts/readers/itau/MotivosItau.h"

namespace U_ImportaRetornoCobrancaUbsPactual {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        AjustesItau a;
        a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_ubspactual");
        a.mensagemNome = mensagemNome(QStringLiteral("Ubs Pactual"));
        a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Ubs Pactual"));
        a.bancos = Bancos::todos(208);
        a.liquidacao = Liquidacao::conjunto({6, 8});
        a.numeroConta = false;
        a.dataOperacao = false;
        a.desconto = false;
        a.pagoComDespesa = false;
        a.creditoCaucionada = true;
        return cartaoFormatoItau(a);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaUbsPactual
