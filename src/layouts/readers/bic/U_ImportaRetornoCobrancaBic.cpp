/*
 * Builds the card that tells the shared return reader how to decode this bank's detail lines.
 * montaCartao takes a base card from cartaoDoBanco, adds one record description with its ordered
 * field steps and its liquidation set, and the closing macro receives the result. The rejection
 * table feeds the motivos step.
 */
#include "layouts/readers/bic/U_ImportaRetornoCobrancaBic.h"
#include "layouts/readers/CartaoBanco.h"

namespace U_ImportaRetornoCobrancaBic {

using namespace kel::retorno::leitor;

namespace {

// The one rejection code of 135-136, the same for every occurrence.
const TabelaMotivos& rejeicoes()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const TabelaMotivos t{
        {TabelaMotivos::QualquerOcorrencia,
         {
             {"08", "Vencimento não validado"},
             {"12", "Ocorrência não cadastrada"},
             {"13", "CEP, Endereço ou praça inválido ou não atendido"},
             {"14", "Agência cobradora não permitida"},
             {"15", "Título duplicado"},
             {"16", "Sacado com nome, CNPJ/CPF inválidos"},
             {"17", "Erro dígito nosso número"},
             {"18", "Título vencido"},
             {"19", "CEP não cobrado Banco Correspondente"},
             {"99", "Título rejeitado pelo banco"},
         }},
    };
    return t;
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_bic"),
                             QStringLiteral("BIC"), QStringLiteral("Bic"), 320);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("8")});
    // The expense steps depend on their order: valor puts 176-188 in VALOR_DESPESA and somaValor
    // then adds 189-201. The reason stretch is two characters in items of two, so it holds one
    // code.
    detalhe.campos = juntaPassos({{
        identificacaoTexto(CODIGO_EMPRESA_BANCO, 18, 10),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 127, 8),
    }, localizaTituloEConta(10), {
        valor(VALOR_DESPESA, 176, 13),
        somaValor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        dataCredito(293, 111, false),
        motivos(135, 2, 2, rejeicoes()),
        numero(LINHA, 395, 6),
    }});
    detalhe.liquidacao = Liquidacao::conjunto({6, 7, 8, 15});
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaBic

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaBic, montaCartao())
