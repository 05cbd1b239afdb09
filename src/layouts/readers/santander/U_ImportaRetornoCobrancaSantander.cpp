/*
 * Keeps one Santander card and runs the import of a return form with it.
 */
#include "layouts/readers/santander/U_ImportaRetornoCobrancaSantander.h"
#include "layouts/readers/santander/FormatoSantander.h"

namespace U_ImportaRetornoCobrancaSantander {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    // Built on the first call; later calls return the same object.
    static const Cartao c = [] {
        return cartaoFormatoSantander(LeitorSantander::Santander);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaSantander
