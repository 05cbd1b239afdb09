#include "layouts/readers/factoringna/U_ImportaRetornoCobrancaCreditPartners.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/factoringna/MotivosFactoringNa.h"
#include <algorithm>

namespace U_ImportaRetornoCobrancaCreditPartners {

using namespace kel::retorno::leitor;

namespace {

// The fund's identifier of the title (189-197): its number, or null when the
// line holds none (blank, zero or not a number). The column is a number.
void identificadorTitulo(Linha& l)
{
    const double id = l.numero(189, 9);
    if (id > 0)
        l.grava(IDENTIFICADOR_TITULO_BANCO, id);
    else
        l.limpa(IDENTIFICADOR_TITULO_BANCO);
}

// The title: by the fund's identifier; when no title carries it, by the
// nosso número alone.
void localizaTituloCreditPartners(Linha& l)
{
    const double banco = l.banco(l.cartao.bancos.titulo);
    double titulo = l.srv.localizaTituloFactoring(banco, l.numero(189, 9));
    if (titulo == 0)
        titulo = l.srv.localizaTitulo(banco, 0, l.texto(63, 17), 0);
    l.chaveTitulo = titulo;
    l.grava(SEQUENCIAL_TITULO_RECEBER, titulo);
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c;
    c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_creditpartners");
    // The file name follows the pattern registered for Bradesco (237); the
    // titles are looked up as titles of bank 341.
    c.mensagemNome = mensagemNome(QStringLiteral("Bradesco"));
    c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bradesco"));
    c.bancos = {237, 341, 0, 0};
    // The fund's own file: its header may name any code.
    c.bancosConhecidos = false;
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        identificacaoTexto(CODIGO_EMPRESA_BANCO, 24, 6),
        texto(SEU_NUMERO, 38, 25),
        texto(NOSSO_NUMERO, 63, 17),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        texto(NUMERO_TITULO, 117, 10),
        data6(DATA_VENCIMENTO, 147),
        passo(identificadorTitulo),
        passo(localizaTituloCreditPartners),
        valor(VALOR_DESCONTO, 241, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 296),
        motivos(378, 8, 2, motivosCreditPartners()),
        numero(LINHA, 395, 6),
    };
    // The layout reads no account: the title's details without one.
    detalhe.chavesDados = [](const Linha&, double& conta, double& original, double&) { conta = original = 0; };
    detalhe.liquidacao = Liquidacao::conjunto({5, 36, 37, 43, 72});
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaCreditPartners

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaCreditPartners, montaCartao())
