#include "layouts/readers/daycoval/Daycoval.h"

namespace kel::retorno::leitor {

namespace {

Cartao cartaoDaycoval(const QString& exportacao, bool v102018)
{
    Cartao c;
    c.exportacao = exportacao;
    c.mensagemNome = mensagemNome(QStringLiteral("Daycoval"));
    c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Banco Daycoval"));
    c.bancos = Bancos::todos(707);
    c.itens = {cnab400};
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        // The company's code at the bank, all its digits as written.
        identificacaoTexto(CODIGO_EMPRESA_BANCO, 18, 20),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
    };
    if (v102018)
        detalhe.campos.insert(detalhe.campos.end(), {texto(NOSSO_NUMERO_CORRESPONDENTE, 63, 8), texto(NOSSO_NUMERO, 95, 13)});
    else
        detalhe.campos.push_back(texto(NOSSO_NUMERO, 63, 8));
    detalhe.campos.insert(detalhe.campos.end(), {
        localizaTitulo(),
        chaveConta(38, 10),
        identificacao(18, 20),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        // The credit date is the movement date (none when it is no date).
        copia(DATA_CREDITO, DATA_MOVIMENTO),
    });
    if (v102018)
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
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

namespace U_ImportaRetornoCobrancaDaycoval {
const Cartao& cartao()
{
    static const Cartao c = cartaoDaycoval(QStringLiteral("ex_importa_retorno_cobranca_daycoval"), false);
    return c;
}
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form) { importa(cartao(), form); }
} // namespace U_ImportaRetornoCobrancaDaycoval

namespace U_ImportaRetornoCobrancaDaycovalv102018 {
const Cartao& cartao()
{
    static const Cartao c = cartaoDaycoval(QStringLiteral("ex_importa_retorno_cobranca_daycoval_102018"), true);
    return c;
}
void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form) { importa(cartao(), form); }
} // namespace U_ImportaRetornoCobrancaDaycovalv102018
