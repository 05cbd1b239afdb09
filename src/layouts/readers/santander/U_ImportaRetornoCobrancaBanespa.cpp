#include "layouts/readers/santander/U_ImportaRetornoCobrancaBanespa.h"
#include "layouts/readers/santander/FormatoSantander.h"

namespace U_ImportaRetornoCobrancaBanespa {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        return cartaoFormatoSantander(LeitorSantander::Banespa);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaBanespa
