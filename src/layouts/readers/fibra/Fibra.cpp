/*
 * Builds the card for each of Banco Fibra's layouts as an ordered list of field steps for lines of
 * type "1". The steps run in list order over one shared line, so a value must be read before the
 * lookup that uses it. The title is found first, because the account lookup takes its key.
 */
#include "layouts/readers/fibra/Fibra.h"
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

namespace {

Cartao cartaoFibra(const QString& exportacao, int versao)
{
    Cartao c = cartaoDoBanco(exportacao, QStringLiteral("Fibra"), QStringLiteral("Fibra"), 224);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // Positions 18-29 in layout 1, 18-37 in the others, ending just before SEU_NUMERO at 38.
    const int identificacaoN = versao == 1 ? 12 : 20;
    detalhe.campos = {
        limpa(CODIGO_EMPRESA_BANCO),
        identificacaoTexto(IDENTIFICACAO_EMPRESA, 18, identificacaoN),
        identificacao(18, identificacaoN),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, versao == 4 ? 11 : 8),
        localizaTitulo(),
        chaveConta(38, 10),
    };
    // Must come before localizaConta(), which passes l.carteira on; layout 1 leaves it at the 0
    // each new line starts with.
    if (versao != 1)
        detalhe.campos.insert(detalhe.campos.end(), {numero(CARTEIRA_BANCO, 108, 1), carteira(CARTEIRA_BANCO)});
    detalhe.campos.insert(detalhe.campos.end(), {
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    });
    if (versao != 1)
        // The movement date again; none when it is no date.
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    detalhe.campos.insert(detalhe.campos.end(), {
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
    });
    // The codes are looked up by occurrence, so CODIGO_OCORRENCIA must already be written. Layout
    // 1 has room for ten two-character codes (302-321), the others for four (378-385).
    if (versao == 1)
        detalhe.campos.insert(detalhe.campos.end(), {
            data6(DATA_CREDITO, 296),
            motivos(302, 20, 2, motivosFibra(), Juncao::Adiciona),
        });
    else
        detalhe.campos.insert(detalhe.campos.end(), {
            data6(DATA_CREDITO, 386),
            motivos(378, 8, 2, motivosFibraV3(), Juncao::Adiciona),
        });
    detalhe.campos.push_back(numero(LINHA, 395, 6));
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace kel::retorno::leitor

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaFibra,
                         cartaoFibra(QStringLiteral("ex_importa_retorno_cobranca_fibra"), 1))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaFibraV3,
                         cartaoFibra(QStringLiteral("ex_importa_retorno_cobranca_fibrav3"), 3))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaFibraV4,
                         cartaoFibra(QStringLiteral("ex_importa_retorno_cobranca_fibrav4"), 4))
