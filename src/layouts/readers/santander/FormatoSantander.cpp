/*
 * Builds the card for bank 33's CNAB 400 return under either of its two names. Both readers share
 * the columns and the order of steps: title, account, occurrence and date, then amounts. The
 * Banespa one leaves out the account number and the operation date and settles by its own set of
 * codes.
 */
#include "layouts/readers/santander/FormatoSantander.h"
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

Cartao cartaoFormatoSantander(LeitorSantander leitor)
{
    const bool banespa = leitor == LeitorSantander::Banespa;
    const QString nome = banespa ? QStringLiteral("Santander Banespa") : QStringLiteral("Santander");
    Cartao c = cartaoDoBanco(banespa ? QStringLiteral("ex_importa_retorno_cobranca_banespa")
                                     : QStringLiteral("ex_importa_retorno_cobranca_santander"),
                             nome, nome, 33);
    c.bancosFormato = {353};   // Santander's code before it took Banespa's
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        limpa(CODIGO_EMPRESA_BANCO),
        identificacaoTexto(IDENTIFICACAO_EMPRESA, 18, 20),
        identificacao(18, 20),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 8),
        localizaTitulo(),
        chaveConta(38, 10),
    };
    // Placed ahead of localizaConta, so the account number is read before the account is looked
    // up.
    if (!banespa)
        detalhe.campos.push_back(numeroConta(22, 8));
    detalhe.campos.insert(detalhe.campos.end(), {
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    });
    // A line without a movement date has no operation date either (null, not
    // the zero date-time).
    if (!banespa)
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    // somaValor adds the field at 189 to the charges from 176, so it must follow that step.
    detalhe.campos.insert(detalhe.campos.end(), {
        valor(VALOR_DESPESA, 176, 13),
        somaValor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 296),
        vazio(MOTIVO_REJEICAO),
        numero(LINHA, 395, 6),
    });
    // Banespa settles on a fixed set of codes, Santander by the instrucao() rule.
    detalhe.liquidacao = banespa ? Liquidacao::conjunto({6, 7, 8, 15}) : Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace kel::retorno::leitor
