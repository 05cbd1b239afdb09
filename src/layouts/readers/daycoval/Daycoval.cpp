/*
 * Builds the cards of both Daycoval layouts in one function, with v102018 choosing the few steps
 * that differ. The step list grows in pieces and its order counts: the title key is read first,
 * the lookup steps follow, and the dates are copied after them.
 */
#include "layouts/readers/daycoval/Daycoval.h"
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

namespace {

Cartao cartaoDaycoval(const QString& exportacao, bool v102018)
{
    Cartao c = cartaoDoBanco(exportacao, QStringLiteral("Daycoval"), QStringLiteral("Banco Daycoval"), 707);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        // The company's code at the bank, all its digits as written.
        identificacaoTexto(CODIGO_EMPRESA_BANCO, 18, 20),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
    };
    // Positions 63-70 change owner between the layouts: the first holds NOSSO_NUMERO there, the
    // later one the correspondent's number, with NOSSO_NUMERO moved to 95-107.
    if (v102018)
        detalhe.campos.insert(detalhe.campos.end(), {texto(NOSSO_NUMERO_CORRESPONDENTE, 63, 8), texto(NOSSO_NUMERO, 95, 13)});
    else
        detalhe.campos.push_back(texto(NOSSO_NUMERO, 63, 8));
    // Kept in a variable because begin() and end() must come from the same vector. No step before
    // these sets DATA_MOVIMENTO, so the copies below have to stay after them.
    const std::vector<Passo> tituloEConta = localizaTituloEConta(20);
    detalhe.campos.insert(detalhe.campos.end(), tituloEConta.begin(), tituloEConta.end());
    // The credit date is the movement date (none when it is no date).
    detalhe.campos.push_back(copia(DATA_CREDITO, DATA_MOVIMENTO));
    if (v102018)
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    // The reason field 378-385 holds four codes of two characters.
    detalhe.campos.insert(detalhe.campos.end(), {
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
        motivos(378, 8, 2, motivosDaycoval(), Juncao::Adiciona),
        numero(LINHA, 395, 6),
    });
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace kel::retorno::leitor

using namespace kel::retorno::leitor;

// The using directive above makes cartaoDaycoval visible here, outside its own namespace.
KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaDaycoval,
                         cartaoDaycoval(QStringLiteral("ex_importa_retorno_cobranca_daycoval"), false))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaDaycovalv102018,
                         cartaoDaycoval(QStringLiteral("ex_importa_retorno_cobranca_daycoval_102018"), true))
