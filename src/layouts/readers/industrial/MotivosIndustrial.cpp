/*
 * Supplies the rejection texts that the family's readers look up by occurrence and reason code.
 * Two of the tables form a chain: Sofisa's is copied and partly replaced for Industrial do Brasil,
 * and that result is copied and partly replaced again for Rendimento, so a text changed upstream
 * reaches the tables below unless they replace it. Banco Paulista's table stands apart, with one
 * group that serves whatever occurrence is asked. Each table is built on the first call of its
 * function and shared from then on.
 */
#include "layouts/readers/industrial/Industrial.h"
#include "layouts/readers/sofisa/Sofisa.h"

// The banks' texts exactly as their layouts give them (trailing blanks included).
namespace kel::retorno::leitor {

// Sofisa's tables with Industrial do Brasil's own texts of occurrence 3.
const TabelaMotivos& motivosIndustrial()
{
    // Each substitui returns a new copy, so Sofisa's own table keeps its texts. Only occurrence 3
    // is touched: the same code under occurrence 15 or 16 still reads as in Sofisa's table. A code
    // missing from occurrence 3 is added, not refused, so a mistyped code raises no error and
    // leaves the intended text unreplaced. Codes compare as text and must be written as the reader
    // cuts them, two characters wide.
    static const TabelaMotivos tabela = motivosSofisa()
        .substitui(3, QStringLiteral("25"), QStringLiteral("CNPJ ou CPF do sacado inválido (aceito com restrições)"))
        .substitui(3, QStringLiteral("36"), QStringLiteral("Valor de permanência não numérico"))
        .substitui(3, QStringLiteral("46"), QStringLiteral("Título enviado fora da faixa de Nosso Número, estipulada para o cliente"))
        .substitui(3, QStringLiteral("60"), QStringLiteral("CNPJ/CPF do sacado inválido - título recusado"))
        .substitui(3, QStringLiteral("AE"), QStringLiteral("Título não possui abatimento"))
        .substitui(3, QStringLiteral("CJ"), QStringLiteral("Análise gerencial-vencto do titulo abaixo przcurto"))
        .substitui(3, QStringLiteral("CK"), QStringLiteral("Análise gerencial-vencto do titulo abaixo przlongo"))
        .substitui(3, QStringLiteral("CS"), QStringLiteral("Título rejeitado pela checagem de duplicatas"))
        .substitui(3, QStringLiteral("CT"), QStringLiteral("Título já baixado"))
        .substitui(3, QStringLiteral("DA"), QStringLiteral("Análise gerencial - Entrada de Título Descontado com limite cancelado"))
        .substitui(3, QStringLiteral("DB"), QStringLiteral("Análise gerencial - Entrada de Título Descontado com limite vencido"))
        .substitui(3, QStringLiteral("DC"), QStringLiteral("Análise gerencial - cedente com limite cancelado"))
        .substitui(3, QStringLiteral("DD"), QStringLiteral("Análise gerencial - cedente é sacado e teve seu limite cancelado"))
        .substitui(3, QStringLiteral("DE"), QStringLiteral("Análise gerencial - apontamento no Serasa"))
        .substitui(3, QStringLiteral("DG"), QStringLiteral("Endereço sacador/avalista não informado"))
        .substitui(3, QStringLiteral("DH"), QStringLiteral("Cep do sacador/avalista não informado"))
        .substitui(3, QStringLiteral("DI"), QStringLiteral("Cidade do sacador/avalista não informado"))
        .substitui(3, QStringLiteral("DJ"), QStringLiteral("Estado do sacador/avalista inválido ou n informado"));
    // The table is const and lasts as long as the program, so the reference stays valid and later
    // calls give the same identidade.
    return tabela;
}

// Industrial do Brasil's tables with Rendimento's own texts of occurrence 3.
const TabelaMotivos& motivosRendimento()
{
    // Calling motivosIndustrial() here builds that table first if it does not exist yet, so it
    // does not matter which reader asks first. Code 46 is replaced in both tables and the later
    // text wins: Industrial do Brasil's has no final period, Rendimento's has one. Code 25 is not
    // replaced here, so Rendimento shows Industrial do Brasil's text for it. The reader cuts the
    // eight characters at 378 in twos, so a line can join up to four texts.
    static const TabelaMotivos tabela = motivosIndustrial()
        .substitui(3, QStringLiteral("42"), QStringLiteral("Título já existente em nossos registros. Nosso número não aceito"))
        .substitui(3, QStringLiteral("46"), QStringLiteral("Título enviado fora da faixa de Nosso Número, estipulada para o cliente."))
        .substitui(3, QStringLiteral("51"), QStringLiteral("Tipo/Número de Inscrição Sacador/Avalista Inválido"))
        .substitui(3, QStringLiteral("DM"), QStringLiteral("Cliente sem Código de Flash cadastrado no cobrador"))
        .substitui(3, QStringLiteral("DN"), QStringLiteral("Título Descontado com Prazo ZERO - Recusado"))
        .substitui(3, QStringLiteral("DO"), QStringLiteral("Título em Prejuízo"))
        .substitui(3, QStringLiteral("DP"), QStringLiteral("Data de Referência menor que a Data de Emissão do Título"))
        .substitui(3, QStringLiteral("DT"), QStringLiteral("Nosso Número do Correspondente não deve ser informado"))
        .substitui(3, QStringLiteral("EB"), QStringLiteral("HSBC não aceita endereço de sacado com mais de 38 caracteres"));
    return tabela;
}

// The second code of a pair is the first plus 50, as in 03 and 53 or 40 and 90, so a change of
// text has to be made in both rows. The reader looks up the occurrence itself, read as text at
// 109/2: occurrence 53 asks for "53" and gets the CEP text. The numbering has gaps, such as 31 and
// 81; for a code without a row descreve gives nullptr, and the rejection text, cleared beforehand,
// stays empty.
const TabelaMotivos& motivosPaulista()
{
    // Both codes of a pair give its text.
    static const TabelaMotivos tabela{
        {TabelaMotivos::QualquerOcorrencia, {
            {"03", "CEP inválido - Não temos cobrador - Cobrador não Localizado"},
            {"53", "CEP inválido - Não temos cobrador - Cobrador não Localizado"},
            {"04", "Sigla do Estado inválida"},
            {"54", "Sigla do Estado inválida"},
            {"05", "Moeda não Cadastrada"},
            {"55", "Moeda não Cadastrada"},
            {"06", "Espécie de Documento Inválida"},
            {"56", "Espécie de Documento Inválida"},
            {"07", "Data Emissão Posterior a Data de Entrada"},
            {"57", "Data Emissão Posterior a Data de Entrada"},
            {"08", "Código da Carteira Inválida"},
            {"58", "Código da Carteira Inválida"},
            {"09", "Moeda invalida para esta Carteira"},
            {"59", "Moeda invalida para esta Carteira"},
            {"10", "Contrato Proibido para esta Carteira"},
            {"60", "Contrato Proibido para esta Carteira"},
            {"11", "Falta Número do Contrato"},
            {"61", "Falta Número do Contrato"},
            {"12", "Tipo de Conta Contrato Proibido"},
            {"62", "Tipo de Conta Contrato Proibido"},
            {"13", "Falta Tipo de Conta do Contrato"},
            {"63", "Falta Tipo de Conta do Contrato"},
            {"14", "Dígito Contrato Não Confere"},
            {"64", "Dígito Contrato Não Confere"},
            {"15", "Contrato Inexistente"},
            {"65", "Contrato Inexistente"},
            {"16", "Data Emissão Inválida"},
            {"66", "Data Emissão Inválida"},
            {"17", "Falta Valor do Título"},
            {"67", "Falta Valor do Título"},
            {"18", "Data Vencimento Inválida ou Prazo Curto"},
            {"68", "Data Vencimento Inválida ou Prazo Curto"},
            {"19", "Data Vencimento Anterior a Emissão"},
            {"69", "Data Vencimento Anterior a Emissão"},
            {"20", "Falta Vencimento Desconto"},
            {"70", "Falta Vencimento Desconto"},
            {"21", "Vencimento Desconto Inválido"},
            {"71", "Vencimento Desconto Inválido"},
            {"22", "Vencimento Desconto Posterior Vencimento do Título"},
            {"72", "Vencimento Desconto Posterior Vencimento do Título"},
            {"23", "Falta valor Desconto"},
            {"73", "Falta valor Desconto"},
            {"24", "Valor Desconto Maior que Valor do Título"},
            {"74", "Valor Desconto Maior que Valor do Título"},
            {"25", "Falta Agência Cobradora"},
            {"75", "Falta Agência Cobradora"},
            {"26", "Agencia Cobradora não Cadastrada"},
            {"76", "Agencia Cobradora não Cadastrada"},
            {"27", "Cobradora Inexistente"},
            {"77", "Cobradora Inexistente"},
            {"28", "Falta CEP e Cobradora"},
            {"78", "Falta CEP e Cobradora"},
            {"29", "Falta Nome do Sacado"},
            {"79", "Falta Nome do Sacado"},
            {"30", "Falta Endereço Sacado"},
            {"80", "Falta Endereço Sacado"},
            {"33", "Unidade da Federação Inválida"},
            {"83", "Unidade da Federação Inválida"},
            {"40", "Abatimento Maior que Valor do Título"},
            {"90", "Abatimento Maior que Valor do Título"},
        }},
    };
    return tabela;
}

} // namespace kel::retorno::leitor
