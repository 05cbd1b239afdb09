/*
 * Turns a line of HSBC's CNAB 400 return into a detail by way of a card with a single kind of
 * record, taken only for lines of type 1. The closing macro gets the card from montaCartao.
 */
#include "layouts/readers/hsbc/HSBC.h"
#include "layouts/readers/CartaoBanco.h"

using namespace kel::retorno::leitor;

namespace U_ImportaRetornoCobrancaHSBC {

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_hsbc"),
                             QStringLiteral("HSBC"), QStringLiteral("HSBC"), 399);
    // The steps run in list order, so what a lookup searches by is filled before localizaTitulo or
    // localizaConta. The credit date is read from 111, the same place as the movement date.
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 11),
        localizaTitulo(),
        chaveConta(38, 10),
        numeroConta(25, 11),
        passo([](Linha& l) { l.identificacao = QStringLiteral("0"); }),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 111),
        // One code; its text is the whole reason (every text is shorter than 500).
        motivos(302, 2, 2, motivosHSBC(), Juncao::Descricao),
        passo([](Linha& l) { l.grava(MOTIVO_REJEICAO, l.le(MOTIVO_REJEICAO).toString().left(500)); }),
        numero(LINHA, 395, 6),
    };
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaHSBC

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaHSBC, montaCartao())
