#include "layouts/readers/itau/U_ImportaRetornoCobrancaVoiter.h"
#include "layouts/readers/itau/FormatoItau.h"
#include "layouts/readers/itau/MotivosItau.h"

namespace U_ImportaRetornoCobrancaVoiter {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        AjustesItau a;
        a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_voiter");
        a.mensagemNome = mensagemNome(QStringLiteral("Voiter"));
        a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Voiter"));
        a.bancos = Bancos::todos(653);
        a.motivos = &motivosVoiter();
        return cartaoFormatoItau(a);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaVoiter
