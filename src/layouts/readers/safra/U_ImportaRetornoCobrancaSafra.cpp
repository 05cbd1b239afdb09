#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafra.h"
#include "layouts/readers/safra/FormatoSafra.h"

namespace U_ImportaRetornoCobrancaSafra {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        return cartaoFormatoSafra(LeitorSafra::Safra);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaSafra
