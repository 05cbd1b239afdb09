#include "layouts/readers/factoringna/U_ImportaRetornoFactoringNa.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/factoringna/MotivosFactoringNa.h"

namespace U_ImportaRetornoFactoringNa {

using namespace kel::retorno::leitor;

namespace {

// The credit date: the movement date for a caucionada account; otherwise
// 296-301, or the movement date when that is "000000"; a blank text takes
// the date of the last "02" header line.
void dataCreditoFactoring(Linha& l)
{
    QByteArrayView t = l.campo(111, 6);
    if (l.caucionada != 1) {
        t = l.campo(296, 6);
        if (t == QByteArrayView("000000"))
            t = l.campo(111, 6);
    }
    l.limpa(DATA_CREDITO);
    if (t.isEmpty() && !l.exec.dataCabecalho.isEmpty())
        l.grava(DATA_CREDITO, l.data6(l.exec.dataCabecalho));
    else
        l.grava(DATA_CREDITO, l.data6(t));
}

} // namespace

namespace {

Cartao montaCartao()
{
    // The file name follows the pattern registered for Bradesco (237).
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_factoring_na"), QStringLiteral("Bradesco"),
                             QStringLiteral("Factoring NA"), 237);
    c.cabecalho = cabecalhoData(QStringLiteral("02"), 296, 6);
    // The factoring's own file: its header may name any code.
    c.bancosConhecidos = false;
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        limpa(CODIGO_EMPRESA_BANCO),
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 17),
        localizaTitulo(),
        chaveConta(38, 10),
        numeroConta(31, 6),
        // The layout carries no company identification: the lookup gets the empty text.
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
        passo(dataCreditoFactoring),
        motivos(319, 20, 2, motivosFactoring()),
        numero(LINHA, 395, 6),
    };
    detalhe.liquidacao = Liquidacao::conjunto({5, 36, 37, 53});
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoFactoringNa

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoFactoringNa, montaCartao())
