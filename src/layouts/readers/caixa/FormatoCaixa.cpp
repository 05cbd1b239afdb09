/*
 * Builds the cards of both revisions of this return, which share the title, amount and reason
 * positions. The flag v2 selects the header and identification positions and the extra
 * DATA_OPERACAO. The account is collected by the pre-reading pass and used by numeroContaCabecalho
 * before localizaConta runs.
 */
#include "layouts/readers/caixa/FormatoCaixa.h"
#include "layouts/readers/caixa/MotivosCaixa.h"

namespace kel::retorno::leitor {

namespace {

// The reason stretch text (80, 3) holds one item of three characters whose
// code is its characters 2-3.
Passo motivosCaixa3()
{
    return [](Linha& l) {
        // Starts empty so that no earlier text is joined to this line's reasons.
        l.rejeicao.clear();
        const QByteArrayView trecho = l.aparado(80, 3);
        for (qsizetype i = 0; i < trecho.size(); i += 3) {
            // For example, an item "045" yields "45", which the table describes as a due date
            // beyond the limit; a blank code is skipped.
            const QByteArrayView codigo = apara(fatia(trecho.sliced(i), 2, 2));
            if (codigo.isEmpty())
                continue;
            junta(l.rejeicao, motivosCaixa().descreve(l.ocorrencia(), decodifica(codigo)), Juncao::Descricao);
        }
        // Written even when no code was found, which leaves the field empty.
        l.grava(MOTIVO_REJEICAO, l.rejeicao);
    };
}

} // namespace

Cartao cartaoFormatoCaixa(LeitorCaixa leitor)
{
    const bool v2 = leitor == LeitorCaixa::CaixaV2;
    Cartao c;
    c.exportacao = v2 ? QStringLiteral("ex_importa_retorno_cobranca_caixav2") : QStringLiteral("ex_importa_retorno_cobranca_caixa");
    c.mensagemNome = mensagemNome(QStringLiteral("Caixa"));
    c.mensagemCnab240 = QStringLiteral("Layout \"CNAB240\" não disponível para o banco Caixa.");
    c.bancos = Bancos::todos(104);
    c.itens = {cnab400};
    c.preLeitura = v2 ? contaDoCabecalho(QStringLiteral("0"), 31, 7) : contaDoCabecalho(QStringLiteral("0"), 6, 5);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        texto(SEU_NUMERO, 117, 10),
        chaveTitulo(117, 10),
        texto(NOSSO_NUMERO, 57, 17),
        localizaTitulo(),
        v2 ? identificacao(21, 7) : identificacao(22, 6),
        numeroContaCabecalho(),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    };
    // Appended after the data6 step because it copies the DATA_MOVIMENTO which that step fills.
    if (v2)
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    detalhe.campos.insert(detalhe.campos.end(), {
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_DESCONTO, 241, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 294),
        motivosCaixa3(),
        numero(LINHA, 395, 6),
    });
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace kel::retorno::leitor
