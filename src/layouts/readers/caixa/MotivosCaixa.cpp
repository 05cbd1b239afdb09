/*
 * Holds the reason table of this return as a function-local static, handed out by reference.
 * motivosCaixa3 looks codes up in it while decoding a line and joins the descriptions into the
 * rejection text.
 */
#include "layouts/readers/caixa/MotivosCaixa.h"

namespace kel::retorno::leitor {

// The bank's texts exactly as its layout gives them.
const TabelaMotivos& motivosCaixa()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Codes are two-character text with the leading zero kept, matching what motivosCaixa3 cuts
    // out: an item "008" is looked up as "08", not "8". The numbering has gaps, for instance from
    // 22 to 45. A single group serves every occurrence, so the occurrence code does not change the
    // text.
    static const TabelaMotivos tabela{
        {TabelaMotivos::QualquerOcorrencia, {
            {"01", "Movimento sem Beneficiário Correspondente"},
            {"02", "Movimento sem Título Correspondente"},
            {"08", "Movimento para título já com movimentação no dia"},
            {"09", "Nosso Número não pertence ao Beneficiário"},
            {"10", "Inclusão de título já existente na base"},
            {"12", "Movimento duplicado"},
            {"13", "Entrada Inválida para Cobrança Caucionada (Beneficiário não possui conta Caução)"},
            {"20", "CEP do Pagador não encontrado (não foi possível a determinação da Agência Cobradora para o título)"},
            {"21", "Agência cobradora não encontrada (agência designada para cobradora não cadastrada no sistema)"},
            {"22", "Agência Beneficiário não encontrada (Agência do Beneficiário não cadastrada no sistema)"},
            {"45", "Data de Vencimento com prazo superior ao limite"},
            {"49", "Movimento inválido para título Baixado/Liquidado"},
            {"50", "Movimento inválido para título enviado a Cartório"},
            {"54", "Faixa de CEP da Agência Cobradora não abrange CEP do Pagador"},
            {"55", "Título já com opção de Devolução"},
            {"56", "Processo de Protesto em andamento"},
            {"57", "Título já com opção de Protesto"},
            {"58", "Processo de devolução em andamento"},
            {"59", "Novo prazo p/ Protesto/Devolução inválido"},
            {"76", "Alteração do prazo de protesto inválida"},
            {"77", "Alteração do prazo de devolução inválida"},
            {"81", "CEP do Pagador inválido"},
            {"82", "CNPJ/CPF do Pagador inválido (dígito não confere)"},
            {"83", "Número do Documento (seu número) inválido"},
            {"84", "Protesto inválido para título sem Número do documento (seu número)"},
        }},
    };
    return tabela;
}

} // namespace kel::retorno::leitor
