#include "layouts/readers/frame/Cnab240.h"

namespace kel::retorno::leitor {

namespace {

Filtro com(const Filtro& item, const Filtro& f)
{
    if (!item)
        return f;
    return [item, f](const Linha& l) { return item(l) && f(l); };
}

} // namespace

std::vector<TipoRegistro> registrosCnab240(const AjustesCnab240& a)
{
    TipoRegistro t;
    t.filtro = com(a.item, segmento(QStringLiteral("T")));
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
    u.liquidacao = a.liquidacaoU;
    u.semAnterior = QStringLiteral("Segmento U sem o segmento T do título gravado; não importado.");
    u.comAnterior = QStringLiteral("O segmento T do título, na linha %1, também não foi importado.");
    u.anteriorRetirado = QStringLiteral("Linha não importada: o segmento U do título, na linha %1, está incompleto.");
    return {t, u};
}

} // namespace kel::retorno::leitor
