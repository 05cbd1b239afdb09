#include "layouts/readers/cruzeirodosul/U_ImportaRetornoCobrancaCruzeiroDoSul.h"
#include "layouts/readers/CartaoBanco.h"

namespace U_ImportaRetornoCobrancaCruzeiroDoSul {

using namespace kel::retorno::leitor;

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_cruzeirodosul"),
                             QStringLiteral("Cruzeiro do Sul"), QStringLiteral("Banco Cruzeiro do Sul"), 229);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 12),
        localizaTitulo(),
        chaveConta(38, 10),
        numeroConta(32, 5),
        identificacao(21, 17),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        // Only the settlements (6, 7, 8) carry a credit date: the movement date.
        passo([](Linha& l) {
            l.limpa(DATA_CREDITO);
            const int oc = l.ocorrencia();
            if (oc == 6 || oc == 7 || oc == 8)
                l.grava(DATA_CREDITO, l.data6(111));
        }),
        texto(SEU_NUMERO, 117, 10),
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
        vazio(MOTIVO_REJEICAO),
        numero(LINHA, 395, 6),
    };
    // The title's details come from the company's own key at 117-126 (the
    // key its remittance wrote), the line keeps the title the lookup found.
    detalhe.chavesDados = [](const Linha& l, double&, double&, double& titulo) { titulo = l.numero(117, 10); };
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaCruzeiroDoSul

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaCruzeiroDoSul, montaCartao())
