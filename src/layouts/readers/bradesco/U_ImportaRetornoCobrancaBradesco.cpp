#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaBradesco {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        AjustesBradesco a;
        a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_bradesco");
        a.mensagemNome = mensagemNome(QStringLiteral("Bradesco"));
        a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bradesco"));
        return cartaoFormatoBradesco(a);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaBradesco
