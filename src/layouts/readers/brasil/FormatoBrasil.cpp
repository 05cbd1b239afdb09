/*
 * Builds the cards of two readers that share bank, header date, amounts and credit date but differ
 * in record type, field positions, liquidation rule and reasons. One flag, brasil, makes each
 * choice; the steps specific to a reader go in first and the common ones are appended after them.
 */
#include "layouts/readers/brasil/FormatoBrasil.h"
#include "layouts/readers/brasil/MotivosBrasil.h"

namespace kel::retorno::leitor {

Cartao cartaoFormatoBrasil(LeitorBrasil leitor)
{
    const bool brasil = leitor == LeitorBrasil::Brasil;
    Cartao c;
    c.exportacao = brasil ? QStringLiteral("ex_importa_retorno_cobranca_brasil") : QStringLiteral("ex_importa_retorno_cobranca_fidcs_exodus");
    c.mensagemNome = mensagemNome(QStringLiteral("do Brasil"));
    c.mensagemCnab240 = brasil ? mensagemCnab240(QStringLiteral("Banco do Brasil"))
                               : QStringLiteral("Layout \"CNAB240\" não disponível para a Factoring FIDCS EXODUS.");
    c.bancos = Bancos::todos(1);
    c.itens = {cnab400};
    // The "02" line's date stands in for the credit date of a caucionada account.
    c.cabecalho = cabecalhoData(QStringLiteral("02"), 95, 6);
    TipoRegistro detalhe;
    if (brasil) {
        detalhe.filtro = tipos({QStringLiteral("7")});
        // SEU_NUMERO covers 39-63: its first 10 characters (39-48) are the account key and its
        // last 15 (49-63) the title key.
        detalhe.campos = {
            texto(SEU_NUMERO, 39, 25),
            chaveTitulo(49, 15),
            texto(NOSSO_NUMERO, 64, 17),
            localizaTitulo(),
            chaveConta(39, 10),
            numeroConta(23, 8),
            identificacao(39, 25),
            localizaConta(),
            numero(TIPO_COBRANCA1, 81, 1),
            numero(TIPO_COBRANCA2, 82, 1),
            numero(CODIGO_OCORRENCIA, 109, 2),
            data6(DATA_MOVIMENTO, 111),
            copia(DATA_OPERACAO, DATA_MOVIMENTO),
        };
    } else {
        detalhe.filtro = tipos({QStringLiteral("1")});
        // The title number and keys sit one column earlier than in type "7": 38-62 splits into
        // 38-47 and 48-62. This reader fills no TIPO_COBRANCA fields and no DATA_OPERACAO.
        detalhe.campos = {
            texto(SEU_NUMERO, 38, 25),
            chaveTitulo(48, 15),
            texto(NOSSO_NUMERO, 63, 15),
            localizaTitulo(),
            chaveConta(38, 10),
            numeroConta(18, 11),
            identificacao(38, 25),
            localizaConta(),
            numero(CODIGO_OCORRENCIA, 109, 2),
            data6(DATA_MOVIMENTO, 111),
        };
    }
    // The credit date is read from 176 before creditoCaucionada runs, so that step has a value to
    // work on. Only the type "7" reader decodes reasons, one two-character code at 87; the other
    // blanks the field.
    detalhe.campos.insert(detalhe.campos.end(), {
        valor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 176),
        creditoCaucionada(false),
        brasil ? motivos(87, 2, 2, motivosBrasil()) : vazio(MOTIVO_REJEICAO),
        numero(LINHA, 395, 6),
    });
    detalhe.liquidacao = brasil ? Liquidacao::instrucao()
                                : Liquidacao::conjunto({1, 2, 3, 4, 5, 6, 32, 33, 67, 68, 69, 77, 79, 80, 82, 83, 84});
    c.registros = {detalhe};
    return c;
}

} // namespace kel::retorno::leitor
