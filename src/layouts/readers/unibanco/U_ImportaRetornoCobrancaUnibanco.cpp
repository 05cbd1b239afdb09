/*
 * Defines the card by which the shared reader interprets a Unibanco return, together with the
 * rejection texts it refers to. montaCartao takes the common bank settings, attaches one detail
 * record whose steps turn fixed positions into fields, and the unit macro at the end receives the
 * result. Reason codes cut from the line get their text from the table returned by motivos().
 */
#include "layouts/readers/unibanco/U_ImportaRetornoCobrancaUnibanco.h"
#include "layouts/readers/CartaoBanco.h"

namespace U_ImportaRetornoCobrancaUnibanco {

using namespace kel::retorno::leitor;

namespace {

// One list for every occurrence.
const TabelaMotivos& motivos()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Its single group is keyed by QualquerOcorrencia, so a code has the same text whatever
    // the occurrence. The keys are two-character strings: "05" is an entry, "5" is not.
    static const TabelaMotivos t{
        {TabelaMotivos::QualquerOcorrencia,
         {
             {"05", "Tipo de transação / código do movimento inválido"},
             {"07", "Agência / conta e dígito inválido"},
             {"08", "Nosso número inválido"},
             {"09", "Nosso número duplicado"},
             {"10", "Carteira inválida"},
             {"11", "Forma de cadastramento do título inválida (Cliente não é troca de fitas)"},
             {"12", "Tipo de documento inválido"},
             {"13", "Identificação de emissão de bloqueto inválido"},
             {"15", "Características cobrança incompatível"},
             {"16", "Data de vencimento inválida"},
             {"18", "Vencimento fora do prazo de operação"},
             {"20", "Valor do título inválido"},
             {"21", "Espécie do título inválida"},
             {"23", "Aceite Inválido"},
             {"24", "Data da emissão inválida"},
             {"26", "Código de juros de mora inválido"},
             {"27", "Valor/taxa juros de mora inválido"},
             {"30", "Desconto a conceder não confere"},
             {"32", "Valor do IOF inválido"},
             {"33", "Valor do abatimento inválido"},
             {"34", "Valor do abatimento maior ou igual ao valor do título"},
             {"35", "Abatimento a conceder não confere"},
             {"36", "Abatimento já concedido"},
             {"37", "Código para protesto inválido"},
             {"38", "Prazo para protesto inválido"},
             {"39", "Pedido de protesto não permitido para o título"},
             {"41", "Pedido de cancelamento/sustação de protesto para títulos sem instrução de protesto"},
             {"42", "Código para baixa/devolução inválida"},
             {"43", "Prazo para baixa/devolução inválida"},
             {"44", "Código da moeda inválida"},
             {"46", "Tipo/Número de inscrição inválido"},
             {"48", "CEP inválido"},
             {"53", "Tipo/Número de inscrição do sacador/avalista inválidos"},
             {"57", "Código da Multa inválido"},
             {"58", "Data da multa inválida"},
             {"60", "Movimento pata título não cadastrado"},
             {"61", "Agência encarregada da cobrança inválida / Banco depositário é banco correspondente"},
             {"99", "Outros Motivos"},
         }},
    };
    return t;
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_unibanco"),
                             QStringLiteral("Unibanco"), QStringLiteral("Unibanco"), 409);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // VALOR_DESPESA takes two steps: valor sets it from 176-188 and somaValor adds 189-201, so 150
    // and 200 give 350. In the opposite order valor would overwrite the first amount. The reason
    // field is cut in twos, so "050799" gives 05, 07 and 99.
    detalhe.campos = juntaPassos({{
        limpa(CODIGO_EMPRESA_BANCO),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 10),
    }, localizaTituloEConta(11), {
        valor(VALOR_DESPESA, 176, 13),
        somaValor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        // The credit date is the movement date, caucionada or not.
        data6(DATA_CREDITO, 111),
        motivos(380, 6, 2, motivos()),
        numero(LINHA, 395, 6),
    }});
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaUnibanco

// montaCartao is named without its namespace, so the macro has to expand this expression inside
// U_ImportaRetornoCobrancaUnibanco.
KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaUnibanco, montaCartao())
