#include "layouts/readers/sicredi/Sicredi.h"
#include "layouts/readers/CartaoBanco.h"
#include "platform/text/Format.h"
#include <cmath>

using namespace kel::retorno::leitor;

namespace U_ImportaRetornoCobrancaSicredi {

namespace {

const QString kContaArquivo = QStringLiteral("contaArquivo");

// The file's account: the number of the last trailer (0 without one), and the
// key of the account it leads to. The question when that is not the return's.
QString perguntaConta(Execucao& exec, Servicos& srv, const QList<QByteArrayView>& linhas)
{
    double numero = 0;
    for (QByteArrayView linha : linhas)
        if (apara(fatia(linha, 1, 1)) == QByteArrayView("9"))
            numero = kel::retorno::leitor::numero(apara(fatia(linha, 6, 5)));
    exec.contaCabecalho = numero;
    double chave = srv.contaRetornoCobranca(748, numero);
    if (chave != srv.seqConta()) {
        double conta = 0, original = 0, caucionada = 0;
        srv.localizaConta(748, numero, kel::text::FloatToStr(numero), 0, conta, original, caucionada, 0);
        chave = conta;
    }
    exec.valores.insert(kContaArquivo, chave);
    if (chave == srv.seqConta())
        return {};
    return QStringLiteral("Conta Corrente Selecionada na Tela diferente de Conta Corrente do Arquivo que esta: ") +
           kel::text::FloatToStr(numero) + QStringLiteral("! Deseja Continuar?");
}

// The title within the file's account: by the key 117/10 and the nosso número
// 48/15; when that finds nothing, by the first eight characters alone.
Passo localizaTituloSicredi()
{
    const Passo localiza = localizaTitulo();
    return [localiza](Linha& l) {
        l.seqContaTitulo = l.exec.valores.value(kContaArquivo).toDouble();
        localiza(l);
        if (l.chaveTitulo != 0)
            return;
        const QVariant nossoNumero = l.le(NOSSO_NUMERO);
        l.gravaTexto(NOSSO_NUMERO, l.aparado(48, 8));
        localiza(l);
        l.grava(NOSSO_NUMERO, nossoNumero);
    };
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_sicredi"),
                             QStringLiteral("Sicredi"), QStringLiteral("Sicredi"), 748);
    c.pergunta = perguntaConta;
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        texto(SEU_NUMERO, 117, 10),
        chaveTitulo(117, 10),
        texto(NOSSO_NUMERO, 48, 15),
        localizaTituloSicredi(),
        numeroContaCabecalho(),
        passo([](Linha& l) { l.identificacao = QStringLiteral("0"); }),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_DESCONTO, 241, 13),
        // The paid amount of the layout leaves out the charges.
        passo([](Linha& l) {
            double pago = l.valor(VALOR_PAGO, 254, 13);
            const double despesa = l.le(VALOR_DESPESA).toDouble();
            if (despesa > 0)
                pago = std::round((pago + despesa) * 100.0) / 100.0;
            l.grava(VALOR_PAGO, pago);
        }),
        dataAnoPrimeiro(DATA_CREDITO, 329),
        motivos(319, 10, 2, motivosSicredi(), Juncao::Descricao),
        numero(LINHA, 395, 6),
    };
    detalhe.liquidacao = Liquidacao::instrucao();
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaSicredi

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaSicredi, montaCartao())
