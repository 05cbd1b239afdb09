/*
 * Describes as data how a Sofisa return line is cut into title fields. cartaoSofisa builds a card
 * with one detail record, and the two units at the end call it with their own export name and
 * correspondent's number width.
 */
#include "layouts/readers/sofisa/Sofisa.h"
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

namespace {

// correspondenteN is the length read from position 63: 8 takes 63-70 and 11 takes 63-73.
Cartao cartaoSofisa(const QString& exportacao, int correspondenteN)
{
    Cartao c = cartaoDoBanco(exportacao, QStringLiteral("Sofisa"), QStringLiteral("Sofisa"), 637);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("8")});
    // Order matters: copia needs DATA_MOVIMENTO already read, and carteira needs the digit numero
    // stored. The keys at 38-47 and 48-62 split the same 25 characters kept whole as SEU_NUMERO.
    detalhe.campos = {
        // The company's identification, all its digits as written.
        identificacaoTexto(IDENTIFICACAO_EMPRESA, 18, 20),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO_CORRESPONDENTE, 63, correspondenteN),
        texto(NOSSO_NUMERO, 95, 13),
        localizaTitulo(),
        chaveConta(38, 10),
        identificacao(18, 20),
        numero(CARTEIRA_BANCO, 108, 1),
        carteira(CARTEIRA_BANCO),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        copia(DATA_OPERACAO, DATA_MOVIMENTO),
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 386),
        motivos(378, 8, 2, motivosSofisa(), Juncao::Descricao),
        numero(LINHA, 395, 6),
    };
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace kel::retorno::leitor

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSofisa,
                         cartaoSofisa(QStringLiteral("ex_importa_retorno_cobranca_sofisa"), 8))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSofisaV2,
                         cartaoSofisa(QStringLiteral("ex_importa_retorno_cobranca_sofisa_v2"), 11))
