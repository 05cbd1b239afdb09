#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixaV2.h"
#include "layouts/readers/caixa/FormatoCaixa.h"

namespace U_ImportaRetornoCobrancaCaixaV2 {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        return cartaoFormatoCaixa(LeitorCaixa::CaixaV2);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaCaixaV2
