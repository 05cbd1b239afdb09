/*
 * Builds the Kobold and TrendBank cards in one function, with trend choosing the banks, messages,
 * keys and settlement occurrences. Each branch first assigns its opening steps, then shared and
 * branch-only steps are appended in turn, so the order of the blocks is the order of the list.
 * TrendBank's reason goes through DescricaoMotivoTrendBank, which checks the occurrence before it
 * looks up the code.
 */
#include "layouts/readers/factoring/Factoring.h"
#include "layouts/readers/CartaoBanco.h"

namespace kel::retorno::leitor {

QString DescricaoMotivoTrendBank(const QString& ocorrencia, const QString& codigo)
{
    // The comparison is on text, so "3" does not pass for "03". Any other occurrence returns a
    // null QString without a lookup.
    if (ocorrencia != QLatin1StringView("03") && ocorrencia != QLatin1StringView("27") && ocorrencia != QLatin1StringView("32"))
        return {};
    // The table is asked under QualquerOcorrencia, so only the test above limits the occurrences.
    // A null pointer means the code has no entry and becomes an empty text.
    const QString* t = motivosTrendBank().descreve(TabelaMotivos::QualquerOcorrencia, codigo);
    return t ? *t : QString();
}

namespace {

Cartao cartaoFactoring(bool trend)
{
    Cartao c;
    c.itens = {cnab400};
    // The factorings' own layout: its header may name any code.
    c.bancosConhecidos = false;
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // A reference into detalhe, so what is added through f lands in the record. It must all be
    // added before detalhe is copied into c.registros.
    auto& f = detalhe.campos;
    if (!trend) {
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_kobold");
        c.mensagemNome = QStringLiteral("Nome do arquivo fora do padrão para o Banco Itaú .\rVerifique os prefixos e extensões de "
                                        "retorno, cadastrados no Banco ou na Conta.");
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Kobold"));
        c.bancos = {341, 341, 341, 0};
        f = {
            texto(SEU_NUMERO, 139, 10),
            chaveTitulo(41, 15),
            texto(NOSSO_NUMERO, 63, 10),
            localizaTitulo(),
            chaveConta(31, 10),
            identificacao(23, 8),
            localizaConta(),
        };
        detalhe.liquidacao = Liquidacao::conjunto({6, 10, 66});
    } else {
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_trend_bank");
        c.mensagemNome = QStringLiteral("Nome do arquivo fora do padrão para a Factoring TrendBank.\rVerifique os prefixos e "
                                        "extensões de retorno, cadastrados no Banco.");
        c.mensagemCnab240 = QStringLiteral("Layout \"CNAB240\" não disponível para a Factoring TrendBank.");
        // The account lookup names no bank: only the keys of the file count.
        c.bancos = {237, 0, 0, 0};
        // SEU_NUMERO spans 31-62 and so covers both the account key (31-40) and the title key
        // (41-55). The identification is fixed at "0" before localizaConta runs.
        f = {
            limpa(CODIGO_EMPRESA_BANCO),
            texto(SEU_NUMERO, 31, 32),
            chaveTitulo(41, 15),
            texto(NOSSO_NUMERO, 63, 10),
            // The title key as read: no title lookup.
            passo([](Linha& l) { l.grava(SEQUENCIAL_TITULO_RECEBER, l.chaveTitulo); }),
            chaveConta(31, 10),
            passo([](Linha& l) { l.identificacao = QStringLiteral("0"); }),
            localizaConta(),
        };
        // Only occurrence 6 settles in both layouts; 10 settles for Kobold but not here.
        detalhe.liquidacao = Liquidacao::conjunto({6, 15, 17});
    }
    f.insert(f.end(), {
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        passo([](Linha& l) { l.grava(VALOR_DESPESA, 0.0); }),
    });
    // The first step sets the discount from 227-239 and the second adds 240-252, so 100 and 25
    // give 125; swapped, the first amount would overwrite the sum.
    if (!trend)
        f.insert(f.end(), {valor(VALOR_DESCONTO, 227, 13), somaValor(VALOR_DESCONTO, 240, 13)});
    f.push_back(valor(VALOR_PAGO, 253, 13));
    if (!trend)
        f.insert(f.end(), {
            data6(DATA_CREDITO, 279),
            // One code of four characters, whole, for every occurrence.
            motivos(302, 4, 4, motivosKobold(), Juncao::Descricao),
        });
    else
        f.insert(f.end(), {
            dataCredito(279, 111, false),
            passo([](Linha& l) {
                // The occurrence is passed as its two characters, since the number 3 would have
                // lost the zero that the comparison with "03" needs.
                l.grava(MOTIVO_REJEICAO, DescricaoMotivoTrendBank(l.texto(109, 2), l.texto(302, 4)));
            }),
        });
    f.push_back(numero(LINHA, 395, 6));
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace kel::retorno::leitor

using namespace kel::retorno::leitor;

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaKobold, cartaoFactoring(false))

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaTrendBank, cartaoFactoring(true))
