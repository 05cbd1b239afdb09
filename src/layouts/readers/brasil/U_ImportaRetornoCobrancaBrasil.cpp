#include "layouts/readers/brasil/U_ImportaRetornoCobrancaBrasil.h"
#include "layouts/readers/brasil/FormatoBrasil.h"

namespace U_ImportaRetornoCobrancaBrasil {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        return cartaoFormatoBrasil(LeitorBrasil::Brasil);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaBrasil
