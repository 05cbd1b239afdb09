/*
 * Builds the card for Safra's CNAB 400 return and its revision v1 from one description. The two
 * differ in the export name and in one extra step, which v1 places between the account lookup and
 * the amounts.
 */
#include "layouts/readers/safra/FormatoSafra.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/safra/MotivosSafra.h"

namespace kel::retorno::leitor {

Cartao cartaoFormatoSafra(LeitorSafra leitor)
{
    const bool v1 = leitor == LeitorSafra::Safrav1;
    Cartao c = cartaoDoBanco(v1 ? QStringLiteral("ex_importa_retorno_cobranca_safrav1")
                                : QStringLiteral("ex_importa_retorno_cobranca_safra"),
                             QStringLiteral("Safra"), QStringLiteral("Safra"), 422);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = juntaPassos({{
        limpa(CODIGO_EMPRESA_BANCO),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 8),
    }, localizaTituloEConta(14)});
    // The copy goes after the joined steps because DATA_MOVIMENTO has to be filled before it is
    // copied.
    if (v1)
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    // The charges are the sum of two fields: 2.00 at 176 and 0.50 at 189 give 2.50. The field at
    // 176 must be read first, since somaValor adds to it.
    detalhe.campos.insert(detalhe.campos.end(), {
        valor(VALOR_DESPESA, 176, 13),
        somaValor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 296),
        // One three-digit code, whole ("000" and codes the table lacks: no text).
        motivos(105, 3, 3, motivosSafra()),
        numero(LINHA, 395, 6),
    });
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace kel::retorno::leitor
