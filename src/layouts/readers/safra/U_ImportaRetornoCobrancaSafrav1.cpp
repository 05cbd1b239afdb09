#include "layouts/readers/safra/U_ImportaRetornoCobrancaSafrav1.h"
#include "layouts/readers/safra/FormatoSafra.h"

namespace U_ImportaRetornoCobrancaSafrav1 {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        return cartaoFormatoSafra(LeitorSafra::Safrav1);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaSafrav1
