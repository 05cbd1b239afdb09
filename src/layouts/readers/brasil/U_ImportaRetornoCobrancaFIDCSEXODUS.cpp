#include "layouts/readers/brasil/U_ImportaRetornoCobrancaFIDCSEXODUS.h"
#include "layouts/readers/brasil/FormatoBrasil.h"

namespace U_ImportaRetornoCobrancaFIDCSEXODUS {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        return cartaoFormatoBrasil(LeitorBrasil::FidcsExodus);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaFIDCSEXODUS
