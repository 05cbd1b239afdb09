/*
 * Builds the card for CNAB 240 returns whose bank is known only at run time, so BancoDaJanela
 * fills all four bank slots. What differs for bank 341 is decided line by line in the lambdas
 * handed to registrosCnab240.
 */
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaCNAB240.h"
#include "layouts/readers/CartaoBanco.h"
#include "layouts/readers/frame/Cnab240.h"

namespace U_ImportaRetornoCobrancaCNAB240 {

using namespace kel::retorno::leitor;

namespace {

bool itau(const Linha& l)
{
    return l.banco(BancoDaJanela) == 341;
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c;
    c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_cnab240");
    c.mensagemNomeBanco = [](double banco) { return mensagemNome(QString::number(qint64(banco))); };
    c.bancos = {BancoDaJanela, BancoDaJanela, BancoDaJanela, BancoDaJanela};
    // Both items are read as CNAB 240; "CNAB 400" only moves the nosso número.
    c.itens = {cnab240, cnab400};
    c.cabecalho = cabecalhoLote();
    AjustesCnab240 a;
    // The item is tested before the bank: under cnab400 even bank 341 reads 47-57, while under
    // cnab240 it reads 41-49 and the other banks 38-57.
    a.nossoNumero = [](Linha& l) {
        if (l.exec.item == cnab400)
            l.gravaTexto(NOSSO_NUMERO, l.aparado(47, 11));
        else if (itau(l))
            l.gravaTexto(NOSSO_NUMERO, l.aparado(41, 9));
        else
            l.gravaTexto(NOSSO_NUMERO, l.aparado(38, 20));
    };
    // Both fields end at position 35: five digits for bank 341, twelve for the others.
    a.numeroConta = [](Linha& l) { l.numeroConta = itau(l) ? l.numero(31, 5) : l.numero(24, 12); };
    // Bank 341 tells its liquidations already at segment T.
    a.liquidacaoT = Liquidacao::por([](Linha& l) {
        // Occurrences 8, 10 and 32 are in this set but not in segment U's.
        static const QSet<int> liquidam{6, 8, 9, 10, 17, 25, 32};
        return itau(l) && liquidam.contains(l.ocorrencia());
    });
    a.liquidacaoU = Liquidacao::conjunto({6, 9, 17, 25});
    c.registros = registrosCnab240(a);
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaCNAB240

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaCNAB240, montaCartao())
