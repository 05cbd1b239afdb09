/*
 * Holds the reason texts of Banco Daycoval's returns, looked up first by occurrence (3, 15 or 16)
 * and then by a two-character code. Both Daycoval cards hand this one table to their reason step,
 * which takes the codes from 378-385 of the detail line, so an edit here changes the texts of both
 * layouts.
 */
#include "layouts/readers/daycoval/Daycoval.h"

// The bank's texts exactly as its layout gives them.
namespace kel::retorno::leitor {

// The table is a function static: it is built on the first call, and the language guards that
// first call against concurrent callers. Building it on demand also means that a card set up
// during static initialisation in another source file finds it complete, whatever the order in
// which the files are initialised.
const TabelaMotivos& motivosDaycoval()
{
    // The same code means different things under different occurrences, so a text must go into the
    // right column. For example, "05" is an invalid due date under 3 but a write-off request for a
    // title already written off or settled under 15, and "22" is a discount problem under 3 but a
    // closed title under 16. Codes are text and keep their leading zero: "4" is not "04". The
    // numbering has gaps, such as "09" under 3, and there is no QualquerOcorrencia column, so an
    // occurrence such as 6 has no texts here.
    static const TabelaMotivos tabela{
        {3, {
            {"03", "CEP inválido - não temos cobrador - Cobrador não Localizado"},
            {"04", "Sigla de estado inválida"},
            {"05", "Data de vencimento inválida"},
            {"06", "Código do banco inválido"},
            {"07", "Valor do título é menor ou igual a zero"},
            {"08", "Nome do Sacado não informado"},
            {"10", "Logradouro não informado"},
            {"14", "Registro em duplicidade"},
            {"16", "Valor de desconto informado e data não informada"},
            {"17", "Data de desconto informada e valor não informado"},
            {"19", "Data de desconto maior que a data de vencimento"},
            {"20", "Valor de IOF não numérico"},
            {"22", "Valor de desconto = abatimento maior que o valor do título"},
            {"24", "Tipo de inscrição do sacado inválido (difere de 01 e 02)"},
            {"25", "CGC ou CPF do sacado inválido (aceito com restrições)"},
            {"26", "Espécie de documento inválida (difere de 01... 10,13 e99)"},
            {"27", "Data de emissão do título inválida"},
            {"28", "Seu número não informado"},
            {"29", "CEP é igual a espaço ou zero, ou não numérico"},
            {"30", "Valor do título não numérico"},
            {"36", "Valor de permanência não numérico"},
            {"37", "Valor de permanência inconsistente, pois dentro de um mês, será maior que o valor do título"},
            {"38", "Valor de desconto não numérico"},
            {"39", "Valor de abatimento não numérico"},
            {"41", "Remessa de cobrança expressa sendo que a carteira não é de cobrança simples"},
            {"42", "Título já existente em nossos registros. Nosso Número não aceito"},
            {"43", "Título enviado em duplicidade nesse movimento"},
            {"44", "Título zerado ou em branco, ou não numérico em remessa de cobrança expressa"},
            {"45", "Título inválido - cobrança expressa"},
            {"46", "Título enviado fora da faixa de nosso número, estipulada para cobrança expressa(de 800.000 a 999.999)"},
            {"53", "Prazo de vencimento do título excede da contratação"},
            {"54", "Banco informado não é nosso correspondente 140-142"},
            {"55", "Banco Corr. informado não cobra este CEP ou não possui faixas de CEP cadastradas"},
            {"56", "Nosso número Corr. não foi informado"},
            {"57", "Remessa contendo duas instruções incompatíveis - não protesta e dias de protesto"},
        }},
        {15, {
            {"05", "Solicitação de baixa para título já baixado ou liquidado"},
            {"06", "Solicitação de baixa para título não registrado no sistema"},
            {"08", "Solicitação de baixa para título em float"},
        }},
        {16, {
            {"04", "Data de Vencimento não numérica ou inválida"},
            {"14", "Registro em duplicidade"},
            {"20", "Campo livre informado"},
            {"21", "Título não registrado no sistema"},
            {"22", "Título baixada ou liquidado"},
            {"27", "Instrução não aceita, pôr não ter sido emitida ordem de protesto ao cartório"},
            {"28", "Título tem instrução de cartório ativa"},
            {"29", "Título não tem instrução de cartório ativa"},
            {"30", "Existe instrução de não protestar, ativa para o título"},
            {"37", "Título Descontado - Instrução não permitida para a carteira"},
            {"38", "Valor do abatimento não numérico ou maior que a soma do valor do título + permanência + multa"},
            {"39", "Título em cartório"},
            {"40", "Instrução recusada - cobrança vinculada / caucionada"},
            {"99", "Ocorrência desconhecida na remessa"},
        }},
    };
    // The reference stays valid until the program ends, so a caller need not copy the table to
    // keep it.
    return tabela;
}

} // namespace kel::retorno::leitor
