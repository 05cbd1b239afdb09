#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaRedFactoring.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"

namespace U_ImportaRetornoCobrancaRedFactoring {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        AjustesBradesco a;
        a.exportacao = QStringLiteral("ex_importa_retorno_RedFactoring");
        a.mensagemNome = mensagemNome(QStringLiteral("Bradesco"));
        a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bradesco"));
        a.bancos = Bancos::todos(237);
        a.itens = {cnab400};
        a.liquidacao = Liquidacao::conjunto({6, 15, 17});
        a.dataOperacao = false;
        a.creditoSempreMovimento = true;
        return cartaoFormatoBradesco(a);
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaRedFactoring
