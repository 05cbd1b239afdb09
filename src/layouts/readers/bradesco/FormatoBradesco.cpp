/*
 * Turns an AjustesBradesco into a complete card: messages, banks and header date first, then one
 * type "1" record whose steps are fixed except where a setting moves or drops them. Readers of the
 * format differ only in the settings they pass, so a change here reaches them all.
 */
#include "layouts/readers/bradesco/FormatoBradesco.h"
#include "layouts/readers/bradesco/MotivosBradesco.h"

namespace kel::retorno::leitor {

Cartao cartaoFormatoBradesco(const AjustesBradesco& a)
{
    Cartao c;
    c.exportacao = a.exportacao;
    c.mensagemNome = a.mensagemNome;
    c.mensagemCnab240 = a.mensagemCnab240;
    c.bancos = a.bancos;
    c.bancosFormato = {237};   // Bradesco's layout
    c.itens = a.itens;
    // The "02" record's date stands in for a blank credit date.
    c.cabecalho = cabecalhoData(QStringLiteral("02"), a.pDataCabecalho, 6);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // SEU_NUMERO covers 38-62 and holds both keys: the account key is its first 10 characters
    // (38-47), the title key its last 15 (48-62).
    detalhe.campos = {
        limpa(CODIGO_EMPRESA_BANCO),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, a.pNossoNumero, a.nNossoNumero),
        localizaTitulo(),
        chaveConta(38, 10),
        numeroConta(31, 6),
        identificacao(a.pIdentificacao, a.nIdentificacao),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    };
    if (a.dataOperacao)
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    if (a.despesa) {
        detalhe.campos.push_back(valor(VALOR_DESPESA, 176, 13));
        detalhe.campos.push_back(somaValor(VALOR_DESPESA, 189, 13));
    }
    detalhe.campos.push_back(valor(VALOR_PAGO, 254, 13));
    detalhe.campos.push_back(a.creditoSempreMovimento ? dataCredito(111, 111) : dataCredito(296));
    // Twenty characters in items of two give up to ten codes.
    detalhe.campos.push_back(motivos(319, 20, 2, a.motivos ? *a.motivos : motivosBradesco()));
    detalhe.campos.push_back(numero(LINHA, 395, 6));
    detalhe.liquidacao = a.liquidacao;
    c.registros = {detalhe};
    return c;
}

} // namespace kel::retorno::leitor
