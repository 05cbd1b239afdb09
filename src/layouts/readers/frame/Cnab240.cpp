/*
 * Builds the two record kinds that carry one title through a CNAB 240 return. Segment T finds the
 * title and account and stores the line; segment U takes those keys back from the run and adds
 * amounts and dates to it. A T whose U does not follow is taken out with the messages set here.
 */
#include "layouts/readers/frame/Cnab240.h"

namespace kel::retorno::leitor {

namespace {

Filtro com(const Filtro& item, const Filtro& f)
{
    // Calling an empty std::function throws, so without an item filter f stands alone.
    if (!item)
        return f;
    return [item, f](const Linha& l) { return item(l) && f(l); };
}

// A detail cut before its segment letter (14): not blank, and a detail record
// (type "3" at 8) as far as it goes.
bool detalheCortado(const Linha& l)
{
    const QByteArrayView b = l.bytes;
    return b.size() < 14 && !apara(b).isEmpty() && (b.size() < 8 || b[7] == '3');
}

} // namespace

std::vector<TipoRegistro> registrosCnab240(const AjustesCnab240& a)
{
    TipoRegistro t;
    t.filtro = com(a.item, segmento(QStringLiteral("T")));
    t.cortado = com(a.item, detalheCortado);
    t.largura = 240;
    // A title's data come in both segments: its T is stored only with its U.
    t.aguardaComplemento = true;
    t.semComplemento = QStringLiteral("Linha não importada: o segmento U do título não veio em seguida (a linha %1 não é ele).");
    t.fimSemComplemento = QStringLiteral("Linha não importada: o arquivo termina sem o segmento U do título.");
    t.campos = {
        contaRegistro(),
        texto(SEU_NUMERO, 106, 25),
        chaveTitulo(116, 15),
        a.nossoNumero ? Passo(a.nossoNumero) : texto(NOSSO_NUMERO, 38, 20),
        localizaTitulo(),
        chaveConta(106, 10),
        a.numeroConta ? Passo(a.numeroConta) : numeroConta(24, 12),
        identificacao(106, 25),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 16, 2),
        contador(LINHA),
    };
    t.liquidacao = a.liquidacaoT;

    TipoRegistro u;
    u.acao = TipoRegistro::AlteraAnterior;
    u.filtro = com(a.item, segmento(QStringLiteral("U")));
    // One test serves both kinds: the engine takes a cut detail as U while a T awaits one,
    // otherwise as T, the first in the list.
    u.cortado = t.cortado;
    u.largura = 240;
    // The keys come back first, as each new line starts with them at zero. creditoCaucionada()
    // must follow both dates, since it may replace the credit date with the movement date. U does
    // not count itself, so a T numbered 7 stays 7.
    u.campos = {
        retomaAnterior(),
        data8(DATA_MOVIMENTO, 138),
        valor(VALOR_DESPESA, 108, 15),
        valor(VALOR_PAGO, 78, 15),
        data8(DATA_CREDITO, 146),
        creditoCaucionada(true),
        vazio(MOTIVO_REJEICAO),
        contador(LINHA),
    };
    // Judged by the occurrence T left in the stored line, as U writes none: by default a 6 marks
    // the bank movement here.
    u.liquidacao = a.liquidacaoU;
    u.semAnterior = QStringLiteral("Segmento U sem o segmento T do título gravado; não importado.");
    u.comAnterior = QStringLiteral("O segmento T do título, na linha %1, também não foi importado.");
    u.anteriorRetirado = QStringLiteral("Linha não importada: o segmento U do título, na linha %1, está incompleto.");
    u.anteriorNaoCompletado = QStringLiteral("Linha não importada: o segmento U do título, na linha %1, não foi importado.");
    return {t, u};
}

} // namespace kel::retorno::leitor
