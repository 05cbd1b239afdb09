/*
 * Fills the settings of the shared layout for bank 94 and swaps two texts of the common reason
 * table, leaving its other reasons as they are. Positions, dates and expense handling stay at the
 * defaults.
 */
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaFinaxis.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/bradesco/FormatoBradesco.h"
#include "layouts/readers/bradesco/MotivosBradesco.h"

namespace U_ImportaRetornoCobrancaFinaxis {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    AjustesBradesco a;
    a.exportacao = QStringLiteral("ex_importa_retorno_cobranca_finaxis");
    a.mensagemNome = mensagemNome(QStringLiteral("Finaxis"));
    a.mensagemCnab240 = mensagemCnab240(QStringLiteral("Finaxis"));
    a.bancos = Bancos::todos(94);
    a.itens = {cnab400, cnab444};
    a.liquidacao = Liquidacao::instrucao();
    // Bradesco's reasons, naming Finaxis's telephone service.
    static const TabelaMotivos motivos =
        motivosBradesco()
            .substitui(27, QStringLiteral("42"), QStringLiteral("Código para baixa/devolução via Telefinaxis inválido"))
            .substitui(32, QStringLiteral("28"), QStringLiteral("Código de desconto via TeleFinaxis inválido"));
    // The settings keep only a pointer, which is why the table is static: it outlives this call
    // and is built once. A null pointer would select the common table instead.
    a.motivos = &motivos;
    return cartaoFormatoBradesco(a);
}

} // namespace

} // namespace U_ImportaRetornoCobrancaFinaxis

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaFinaxis, montaCartao())
