#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixa.h"
#include "layouts/readers/caixa/FormatoCaixa.h"

namespace U_ImportaRetornoCobrancaCaixa {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        return cartaoFormatoCaixa(LeitorCaixa::Caixa);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaCaixa
