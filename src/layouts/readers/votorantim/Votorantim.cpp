/*
 * Builds the card for Votorantim returns, with one detail record whose steps fill the title's
 * fields, and passes it to the unit macro.
 */
#include "layouts/readers/votorantim/Votorantim.h"
#include "layouts/readers/CartaoBanco.h"

using namespace kel::retorno::leitor;

namespace U_ImportaRetornoCobrancaVotorantim {

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_votorantim"),
                             QStringLiteral("Votorantim"), QStringLiteral("Votorantim"), 655);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // somaValor adds 189-201 to the charge valor has already read, so it must come second. The
    // reason passes cut the same eight characters differently: "03150024" is 03, 15, 00, 24 in the
    // first and 0315, 0024 in the second, which adds to the text already there.
    detalhe.campos = {
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 10),
        localizaTitulo(),
        chaveConta(38, 10),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 101, 2),
        data6(DATA_MOVIMENTO, 111),
        valor(VALOR_DESPESA, 176, 13),
        somaValor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        dataCredito(296, 111, false),
        // Both passes over 367/8 build one text.
        motivos(367, 8, 2, motivosVotorantim2(), Juncao::Descricao),
        motivos(367, 8, 4, motivosVotorantim4(), Juncao::Descricao, true),
        numero(LINHA, 395, 6),
    };
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaVotorantim

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaVotorantim, montaCartao())
