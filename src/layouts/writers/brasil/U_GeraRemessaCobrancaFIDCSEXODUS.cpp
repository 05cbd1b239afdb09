#include "layouts/writers/brasil/U_GeraRemessaCobrancaFIDCSEXODUS.h"
#include "layouts/writers/brasil/FormatoBrasil.h"
#include "layouts/writers/engine/Notacao.h"

namespace U_GeraRemessaCobrancaFIDCSEXODUS {

using namespace kel::remessa;
using namespace kel::remessa::notacao;

namespace {

const QString VALOR_DESCONTO = QStringLiteral("VALOR_DESCONTO");
const QString VALOR_ABATIMENTO = QStringLiteral("VALOR_ABATIMENTO");

// A title with not only abatement instructions in a discounted portfolio
// carries discount plus abatement in the discount field. The three columns are
// read as numbers on every row.
QStringList colunas()
{
    return {VALOR_DESCONTO, VALOR_ABATIMENTO, QStringLiteral("POSSUE_APENAS_INST_ABATIMENTO"), QStringLiteral("TIPO_COBRANCA")};
}

bool somaDesconto(Contexto& c)
{
    return c.linha.numero(QStringLiteral("POSSUE_APENAS_INST_ABATIMENTO")) == 0
        && c.linha.numero(QStringLiteral("TIPO_COBRANCA")) == 2;
}

Valor desconto()
{
    return quantia(calcula(colunas(), [](Contexto& c) {
        const double d = c.linha.numero(VALOR_DESCONTO);
        const double a = c.linha.numero(VALOR_ABATIMENTO);
        return kel::text::FloatToStr(somaDesconto(c) ? d + a : d);
    }, QStringLiteral("desconto pela regra")), 13);
}

Valor abatimento()
{
    return quantia(calcula(colunas(), [](Contexto& c) {
        c.linha.numero(VALOR_DESCONTO);
        const double a = c.linha.numero(VALOR_ABATIMENTO);
        return kel::text::FloatToStr(somaDesconto(c) ? 0 : a);
    }, QStringLiteral("abatimento pela regra")), 13);
}

} // namespace

// The Banco do Brasil writer for titles collected through the FIDCS EXODUS
// factoring: detail type "1", no fine record, the dataset's line numbers.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const brasil::Formato formato{
        brasil::header(),
        [] {
            Registro d = substitui(brasil::detalhe(), {
                {1, 1, lit("1")},
                {180, 13, desconto()},
                {206, 13, abatimento()},
                // the days as text padded with a blank; "00" when not written
                {392, 2, brasil::diasProtesto([](const QString& coluna) { return bc(coluna, 2); }, lit("00"))},
                {395, 6, zc(QStringLiteral("SEQUENCIAL_LINHA"), 6)},
            });
            d.nome = QStringLiteral("detalhe");
            return d;
        }(),
        brasil::multa(),
        substitui(brasil::trailer(), {{395, 6, zc(QStringLiteral("TOTAL_LINHAS"), 6)}}),
    };
    static const Gerador gerador = [] {
        Gerador g = brasil::gerador(
            formato,
            QStringLiteral("Layout \"CNAB240\" não disponível para o Banco do Brasil utilizando a Factoring FIDCS EXODUS."),
            QStringLiteral("Layout não disponível para o Banco do Brasil com a utilização da Factoring FIDCS EXODUS."));
        g.numeracao = Numeracao::Dataset;
        g.extras.clear();
        g.detalhes = nullptr;   // the detail alone
        return g;
    }();
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaFIDCSEXODUS
