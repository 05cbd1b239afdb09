/*
 * Puts two layouts on one card, with the chosen item deciding which one is active. The header
 * step, the CNAB 240 adjustments and the CNAB 400 filter each test exec.item, and these tests have
 * to agree, or lines of one layout would be read with the columns of the other.
 */
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaSicoob.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/frame/Cnab240.h"

namespace U_ImportaRetornoCobrancaSicoob {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    Cartao c;
    c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_sicoob");
    c.mensagemNome = mensagemNome(QStringLiteral("do Sicoob"));
    c.bancos = Bancos::todos(756);
    c.itens = {cnab240, cnab400};
    const Passo lote = cabecalhoLote();
    const Passo cabecalho400 = cabecalhoData(QStringLiteral("02"), 95, 6);
    // The two header steps are captured by value because the card keeps this function after
    // montaCartao's locals are gone.
    c.cabecalho = [lote, cabecalho400](Linha& l) {
        if (l.exec.item == cnab240)
            lote(l);
        else
            cabecalho400(l);
    };

    AjustesCnab240 a;
    a.item = [](const Linha& l) { return l.exec.item == cnab240; };
    a.liquidacaoT = Liquidacao::conjunto({6, 9, 17});
    a.liquidacaoU = Liquidacao::conjunto({6, 9, 17});
    c.registros = registrosCnab240(a);

    // Sicoob's CNAB 400.
    TipoRegistro detalhe;
    const Filtro um = tipos({QStringLiteral("1")});
    // The item is checked as well as the type, so a CNAB 240 line that passes the type test is
    // still not read with these columns.
    detalhe.filtro = [um](const Linha& l) { return l.exec.item == cnab400 && um(l); };
    detalhe.campos = {
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 11),
        localizaTitulo(),
        chaveConta(38, 10),
        numeroConta(32, 6),
        identificacao(38, 25),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        valor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 176),
        creditoCaucionada(false),
        vazio(MOTIVO_REJEICAO),
        numero(LINHA, 395, 6),
    };
    detalhe.liquidacao = Liquidacao::instrucao();
    // Appended, because registros already holds the CNAB 240 record types and assigning a new list
    // would drop them.
    c.registros.push_back(detalhe);
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaSicoob

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSicoob, montaCartao())
