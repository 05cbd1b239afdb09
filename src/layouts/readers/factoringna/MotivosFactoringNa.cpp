/*
 * Provides two factoring reason tables, the second derived from the first: motivosCreditPartners
 * copies the table of motivosFactoring and applies a list of further entries to the copy. An edit
 * to the base table therefore reaches both, while an entry in the list reaches only the derived
 * one. Each table is built on first use, so callers may ask for them in either order.
 */
#include "layouts/readers/factoringna/MotivosFactoringNa.h"

namespace kel::retorno::leitor {

const TabelaMotivos& motivosFactoring()
{
    // The two columns look alike but are not interchangeable. Codes "06", "27", "30", "31" and
    // "34" exist only under 39, and "26", "28", "32" and "33" only under 3. Code "12" is in both
    // with different wording, since under 39 it also covers the instruction. A text shared by both
    // columns is written twice and has to be changed twice.
    static const TabelaMotivos t{
        {39,
         {
             {"01", "CEP Inválido"},
             {"02", "Estado Inválido"},
             {"03", "Título já Baixado"},
             {"04", "Título já Liquidado"},
             {"05", "CPF ou CNPJ Inválido"},
             {"06", "Nosso Número Inválido"},
             {"07", "Nosso Número Duplicado"},
             {"08", "Valor de Abatimento Inválido"},
             {"09", "Título em Cartório"},
             {"10", "Registro Duplicado"},
             {"11", "Título já Cadastrado"},
             {"12", "Código da Instrução/Ocorrência Inválido"},
             {"13", "Valor Inválido"},
             {"14", "Data de Vencimento Inválida"},
             {"15", "Data de Emissão Inválida"},
             {"16", "Dados do Sacado Inválidos"},
             {"17", "Dados do Desconto Inválidos"},
             {"18", "Prazo de Protesto Inválido"},
             {"19", "Protesto Emitido"},
             {"20", "Protesto não Permitido"},
             {"21", "Dados do Sacador Avalista Inválidos"},
             {"22", "Número Inválido"},
             {"23", "Título não Cadastrado"},
             {"24", "Banco Inválido"},
             {"25", "Abatimento + Desconto Maior que o Valor do Título"},
             {"27", "Instrução não Permitida para a Conta"},
             {"30", "Título já Vencido"},
             {"31", "Prazo de Prorrogação Inválido"},
             {"34", "Instrução não Autorizada pela Agência Bancária"},
         }},
        {3,
         {
             {"01", "CEP Inválido"},
             {"02", "Estado Inválido"},
             {"03", "Título já Baixado"},
             {"04", "Título já Liquidado"},
             {"05", "CPF ou CNPJ Inválido"},
             {"07", "Nosso Número Duplicado"},
             {"08", "Valor de Abatimento Inválido"},
             {"09", "Título em Cartório"},
             {"10", "Registro Duplicado"},
             {"11", "Título já Cadastrado"},
             {"12", "Código de Ocorrência Inválido"},
             {"13", "Valor Inválido"},
             {"14", "Data de Vencimento Inválida"},
             {"15", "Data de Emissão Inválida"},
             {"16", "Dados do Sacado Inválidos"},
             {"17", "Dados do Desconto Inválidos"},
             {"18", "Prazo de Protesto Inválido"},
             {"19", "Protesto Emitido"},
             {"20", "Protesto não Permitido"},
             {"21", "Dados do Sacador Avalista Inválidos"},
             {"22", "Número Inválido"},
             {"23", "Título não Cadastrado"},
             {"24", "Banco Inválido"},
             {"25", "Abatimento + Desconto Maior que o Valor do Título"},
             {"26", "Título não Aceito para a Operação"},
             {"28", "Sacado Proibido de Operar"},
             {"32", "DANFE Inválido"},
             {"33", "Homologação de Pré-Impresso não Realizada"},
         }},
    };
    return t;
}

const TabelaMotivos& motivosCreditPartners()
{
    // The lambda is called on the spot, so the table can be filled step by step and still be const
    // afterwards. It runs once, on the first call of the function.
    static const TabelaMotivos t = [] {
        struct Acrescimo {
            int ocorrencia;
            const char* codigo;
            const char* texto;
        };
        // Each row is an occurrence, a code and a text. The rows of 3 and 39 extend columns the
        // base table has, and none of their codes is already there, so no base text is replaced.
        // Occurrences 42, 75 and 5 have no base column: 42, for instance, consists of just "56" to
        // "59".
        static const Acrescimo kMais[] = {
        {3, "36", "Dados Fiscais Inválidos"},
        {3, "37", "Endereço do Sacado Inválido"},
        {3, "38", "Sacado com Restrições Financeiras"},
        {3, "39", "Sacado com Alta Concentração"},
        {3, "40", "Sacado já Definido como Cliente"},
        {3, "41", "Título com Nota Fiscal Cancelada"},
        {3, "42", "Divergências na Nota Fiscal"},
        {3, "43", "Sacado não Paga Factoring"},
        {3, "46", "Responsável pela Impressão não suportado para a conta"},
        {3, "50", "Data de Vencimento fora do Prazo Sugerido"},
        {3, "51", "Sacado do mesmo Grupo Econômico"},
        {3, "52", "Espécie de Título não suportado para a conta"},
        {3, "55", "Sacado não pertence ao mesmo Grupo Econômico"},
        {3, "60", "DACTE Inválido"},
        {3, "61", "CEP sem Suporte para Protesto"},
        {39, "44", "Prorrogação para Mesma Data ou Anterior"},
        {39, "45", "Já existe esta Instrução em andamento"},
        {42, "56", "Título Indevido"},
        {42, "57", "Título Aceito"},
        {42, "58", "Divergências na Mercadoria"},
        {42, "59", "Problemas na Entrega do Boleto"},
        {75, "53", "Título Recomprado"},
        {75, "54", "Título Faturizado"},
        {5, "62", "Baixa por ter sido Recomprado"},
        };
        // A copy, because the base table is const and also serves callers that must not see the
        // additions.
        TabelaMotivos m = motivosFactoring();
        // The result of substitui is assigned back, so each round starts from the table the round
        // before produced: "37" is added to a table that already has "36". fromUtf8 decodes the
        // accented letters, which requires the literals to be UTF-8 bytes.
        for (const Acrescimo& l : kMais)
            m = m.substitui(l.ocorrencia, QString::fromUtf8(l.codigo), QString::fromUtf8(l.texto));
        return m;
    }();
    return t;
}

} // namespace kel::retorno::leitor
