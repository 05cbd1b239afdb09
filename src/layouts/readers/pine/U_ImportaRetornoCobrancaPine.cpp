/*
 * Builds the reader card for Banco Pine's CNAB 400 return, together with the table that puts its
 * codes into words. cartaoDoBanco supplies the base card, and montaCartao adds one detail record
 * for the lines of type 1. The steps of that record first read the title's keys, then find title
 * and account, and last take amounts, credit date and reasons.
 */
#include "layouts/readers/pine/U_ImportaRetornoCobrancaPine.h"
#include "layouts/readers/CartaoBanco.h"

namespace U_ImportaRetornoCobrancaPine {

using namespace kel::retorno::leitor;

namespace {

// The codes of 302-351, one table for every occurrence.
const TabelaMotivos& codigos()
{
    // Built on the first call and shared by reference afterwards. The keys are two-character
    // strings, so the leading zero counts: "02" is an entry, "2" is not. The numbering has gaps,
    // with no text for 32 or for 35 to 48.
    static const TabelaMotivos t{
        {TabelaMotivos::QualquerOcorrencia,
         {
             {"02", "ENTRADA CONFIRMADA"},
             {"03", "TRANSAÇÃO REJEITADA"},
             {"04", "TRANSF. DE CARTEIRA (ENTRADA)"},
             {"05", "TRANSF. DE CARTEIRA (BAIXA)"},
             {"06", "LIQUIDAÇÃO NORMAL"},
             {"07", "LIQUIDAÇÃO POR CONTA"},
             {"08", "LIQUIDAÇÃO POR SALDO"},
             {"09", "BAIXA AUTOMÁTICA"},
             {"10", "BAIXA POR INSTRUÇÃO"},
             {"11", "EM SER"},
             {"12", "ABATIMENTO CONCEDIDO"},
             {"13", "ABATIMENTO CANCELADO"},
             {"14", "VENCIMENTO ALTERADO"},
             {"15", "LIQUIDAÇÃO EM CARTÓRIO"},
             {"16", "LIQUIDAÇÃO POR COMPENSAÇÃO"},
             {"17", "OUTRAS LIQUIDAÇÕES"},
             {"18", "JUROS DISPENSADOS"},
             {"19", "TARIFAS BANCÁRIAS"},
             {"20", "OUTRAS BAIXAS"},
             {"21", "BAIXA POR PROTESTO"},
             {"22", "ENTRADA POR TRANSFERÊNCIA"},
             {"23", "CAMPO ESPECIAL ALTERADO"},
             {"24", "CONFIRM. RECEBE INSTR NÃO PROTESTAR"},
             {"25", "ENVIADO PARA CARTÓRIO"},
             {"26", "PROTESTO SUSTADO"},
             {"27", "PROTESTO NÃO SUSTADO"},
             {"28", "PROTESTO DEVOLVIDO PARA CARTÓRIO"},
             {"29", "DÉBITO DE CUSTOS CARTORIAIS"},
             {"30", "BAIXA POR TRANSFERÊNCIA"},
             {"31", "ENTRADA DE SUSTAÇÃO DE PROTESTO"},
             {"33", "ENTRADA DE PEDIDO DE PROTESTO"},
             {"34", "EMISSÃO DE CARTA DE PROTESTO"},
             {"49", "PEDIDO DE BAIXA ACEITADO"},
             {"50", "PEDIDO DE BAIXA REJEITADO"},
             {"51", "PEDIDO DE ALTERAÇÃO REJEITADO"},
             {"52", "PEDIDO DE ALTERAÇÃO ACATADO"},
             {"86", "PAGAMENTO"},
             {"87", "COBRANÇA PARCIAL"},
             {"88", "PAGAMENTO APÓS A BAIXA"},
             {"98", "AMORTIZAÇÕES"},
             {"99", "OUTROS"},
         }},
    };
    return t;
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_pine"),
                             QStringLiteral("Pine S/A"), QStringLiteral("Pine S/A"), 643);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // The three lists are joined in this order because the title search needs the keys read before
    // it. The charges come from column 189 in this layout. The reason field is cut into pairs, so
    // one that starts with "0609" gives LIQUIDAÇÃO NORMAL and BAIXA AUTOMÁTICA.
    detalhe.campos = juntaPassos({{
        texto(SEU_NUMERO, 117, 10),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 14),
    }, localizaTituloEConta(20), {
        valor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        dataCredito(386, 111, false),
        motivos(302, 50, 2, codigos()),
        numero(LINHA, 395, 6),
    }});
    // Type 1 is the one record described here; lines of other types have no field list.
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaPine

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaPine, montaCartao())
