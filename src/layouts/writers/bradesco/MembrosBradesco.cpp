/*
 * Builds what the Bradesco writers add to the common format: optional records placed after a
 * detail, and two variants of the detail itself. A writer takes a Gerador, passes it through
 * comRegistro7, comRegistroNota or apenasCnab400, and gets it back with its detalhes step replaced
 * or removed. The lambdas keep references to the Formato and the extra record, which is why
 * callers hold both in static storage.
 */
#include "layouts/writers/bradesco/MembrosBradesco.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <stdexcept>

namespace kel::remessa::bradesco {

using namespace kel::remessa::campos;

namespace {

const QString CPF_CNPJ_AVALISTA = QStringLiteral("CPF_CNPJ_AVALISTA");
const QString NOTA_SAIDA = QStringLiteral("NOTA_SAIDA");

// The drawer-guarantor's address: the lookup's columns joined as they come,
// on its first row; empty when it finds none.
QString enderecoAvalista(Contexto& c)
{
    kel::db::Query& q = c.form.Q_BradescoRegistro7;
    // The query belongs to the form and may still be open from before, so it is closed before its
    // parameter changes; Open then runs the lookup again.
    q.Close();
    q.ParamByName(QStringLiteral("CNPJ")).setAsString(c.linha.texto(CPF_CNPJ_AVALISTA));
    q.Open();
    if (q.Eof())
        return QString();
    QString endereco;
    for (const char* parte : {"endereco", "cep", "cidade", "uf"})
        endereco += q.FieldByName(QLatin1String(parte)).AsString();
    return endereco;
}

bool temNota(Contexto& c)
{
    // The test is for null, not for blank text: an empty but non-null NOTA_SAIDA counts as an
    // invoice.
    return !c.linha.dataset().FieldByName(NOTA_SAIDA).IsNull();
}

} // namespace

Registro registro7(const Registro& detalhe)
{
    Valor tituloDoDetalhe;
    // The detail is searched by position and size, so a writer that replaces its field at 71 gets
    // the same title number in record 7 with no further change.
    for (const Campo& c : detalhe.campos)
        if (c.inicio == 71 && c.tamanho == 12)
            tituloDoDetalhe = c.valor;
    // Fails while the layout is being built, before a line is written, if a detail splits or moves
    // the field at 71-82.
    if (!tituloDoDetalhe)
        throw std::logic_error("registro 7: o detalhe não tem o número do título em 71-82");
    return Registro{QStringLiteral("7"), Papel::Opcional, 400, {
        {1, 1, lit("7")},
        {2, 75, unico(kEnderecoAvalista)},
        {77, 290, brancos(290)},
        {367, 16, unico(kIdRegistro7)},
        {383, 12, std::move(tituloDoDetalhe)},
        {395, 6, sequencial()},
    }};
}

Gerador comRegistro7(Gerador g, const Formato& f, const Registro& r7)
{
    // The widths 3 + 5 + 7 + 1 must go on adding up to 16, the size of the field at 367 in
    // registro7.
    const Valor id7 = junta({fcN(col("CARTEIRA_IMPRESSAO"), 3), fcN(col("PREFIXO_AGENCIA"), 5),
                             fcN(col("CONTA_CORRENTE"), 7), fcN(col("DIGITO_CONTA_CORRENTE"), 1)});
    g.colunas += id7.colunas;
    g.colunas += CPF_CNPJ_AVALISTA;
    // The earlier valoresUnicos is copied into the lambda before being replaced, and runs first,
    // so the once-values already set up by g are kept.
    g.valoresUnicos = [antes = g.valoresUnicos, id7](Contexto& c) {
        if (antes)
            antes(c);
        c.valores[kIdRegistro7] = id7(c);
        c.valores[kEnderecoAvalista] = enderecoAvalista(c);
    };
    g.detalhes = [&f, &r7](Contexto& c, Escritor& e) {
        e.escreve(formato400::linha444(c) ? f.detalhe444 : f.detalhe);
        // Trimming serves just this test; the record itself writes the address untrimmed.
        if (!apara(c.valor(kEnderecoAvalista)).isEmpty())
            e.escreve(r7);
    };
    g.extras.push_back(&r7);
    return g;
}

Registro registroNota4()
{
    return Registro{QStringLiteral("4"), Papel::Opcional, 400, {
        {1, 1, lit("4")},
        {2, 44, retSpace(col("CHAVE_ACESSO_NFE"), 44)},
        {46, 2, lit("01")},
        {48, 2, lit("01")},
        {50, 345, brancos(345)},
        {395, 6, sequencial()},
    }};
}

Registro registroNota2()
{
    return Registro{QStringLiteral("2"), Papel::Opcional, 400, {
        {1, 1, lit("2")},
        {2, 80, brancos(80)},
        {82, 44, retSpace(col("CHAVE_ACESSO_NFE"), 44)},
        {126, 116, brancos(116)},
        {242, 80, brancos(80)},
        {322, 73, brancos(73)},
        {395, 6, sequencial()},
    }};
}

Gerador comRegistroNota(Gerador g, const Formato& f, const Registro& nota)
{
    g.detalhes = [&f, &nota](Contexto& c, Escritor& e) {
        const bool com444 = formato400::linha444(c);
        e.escreve(com444 ? f.detalhe444 : f.detalhe);
        if (!com444 && temNota(c))
            e.escreve(nota);
    };
    // temNota reads this column straight from the dataset and not through a record's value, so it
    // is added by hand.
    g.colunas += NOTA_SAIDA;
    g.extras.push_back(&nota);
    return g;
}

Registro detalheNota()
{
    // The address parts take at most 26 + 1 + 10 + 1 + 2 = 40 characters, which is the whole
    // field.
    return substitui(detalhe(), {
        {71, 12, nossoNumero(QStringLiteral("NOSSO_NUMERO_BRADESCO"))},
        {95, 10, retSpace(primeiros(col("NOTA_SAIDA"), 10), 10)},
        {275, 40, nome(junta({primeiros(col("ENDERECO_CLIENTE"), 26), lit(" "), primeiros(col("CIDADE_CLIENTE"), 10),
                              lit(" "), primeiros(col("UF_CLIENTE"), 2)}),
                       40)},
    });
}

Registro detalheFactoring(const QString& colunaSacador)
{
    // both values are numbers here, on every row: the sum of the discounted
    // portfolio, otherwise each on its own
    return substitui(detalhe(), {
        {180, 13, quantia(se(somaDesconto(), soma({"VALOR_DESCONTO", "VALOR_ABATIMENTO"}), soma({"VALOR_DESCONTO"})), 13)},
        {193, 13, zeros(13)},
        {206, 13, se(somaDesconto(), zeros(13), quantia(soma({"VALOR_ABATIMENTO"}), 13))},
        {275, 40, nome("ENDERECO_CLIENTE", 40)},
        {335, 60, se(flag("IMPRIME_SACADOR_AVALISTA"), nome(colunaSacador, 60), brancos(60))},
    });
}

Gerador geradorFactoring(const Formato& f)
{
    return apenasCnab400(bradesco::gerador(f, QStringLiteral("o Banco Bradesco"), Numeracao::Dataset));
}

Gerador apenasCnab400(Gerador g)
{
    // Apply this before comRegistro7 or comRegistroNota: clearing detalhes and extras would drop
    // the records they add.
    g.itensAceitos = {cnab400};
    g.detalhes = nullptr;
    g.extras.clear();
    g.colunas.removeAll(QStringLiteral("LAYOUT_REMESSA"));
    return g;
}

} // namespace kel::remessa::bradesco
