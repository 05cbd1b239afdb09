#include "layouts/readers/prosper/U_ImportaRetornoCobrancaProsper.h"
#include "layouts/readers/CartaoBanco.h"

namespace U_ImportaRetornoCobrancaProsper {

using namespace kel::retorno::leitor;

namespace {

// The rejection codes of 378-385, read for a rejected entry (occurrence 3)
// only. The bank's layout gives no texts for them, so each code is told by
// its number; the other occurrences leave the reason empty.
void descreveRejeicoes(Linha& l)
{
    l.rejeicao.clear();
    if (l.ocorrencia() == 3)
        for (const QString& codigo : cortaCodigos(l.texto(378, 8), 2))
            AdicionaMotivo(l.rejeicao, QStringLiteral("Motivo de rejeição ") + codigo);
    l.grava(MOTIVO_REJEICAO, l.rejeicao);
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_prosper"),
                             QStringLiteral("Prosper"), QStringLiteral("Prosper"), 638);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = juntaPassos({{
        identificacaoTexto(CODIGO_EMPRESA_BANCO, 18, 12),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 12),
    }, localizaTituloEConta(12), {
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
        // Both dates are the movement date.
        data6(DATA_CREDITO, 111),
        passo(descreveRejeicoes),
        numero(LINHA, 395, 6),
    }});
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaProsper

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaProsper, montaCartao())
