/*
 * Builds the Fibra V4, Fibra V5 and Pine writers by replacing fields in the header and detail of
 * generico400. The V4 detail is the common base: V5 and Pine are derived from it, so an edit there
 * reaches both unless they replace the field. All three number their lines with the writer's own
 * counter, share one trailer and one invoice record, and write the latter only for rows where
 * temNota holds.
 */
#include "layouts/writers/fibra/FibraNota.h"
#include "layouts/writers/generic400/Generico400.h"
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::fibranota {

using namespace kel::remessa::esqueleto;

namespace {

// A key of the run's single values, not a dataset column: pine() stores the company code under it,
// and Pine's header and detail read it back through unico.
const QString kCodigoPine = QStringLiteral("CODIGO_EMPRESA_PINE");
const QString FIBRA = QStringLiteral("o Banco Fibra");

// 63-73: with the portfolio given, the first 12 characters of the nosso
// número, upper-cased, zeros to 11 (a twelfth character does not fit: the
// record check stops the run); otherwise eleven zeros.
Valor nossoDaCarteira(const QString& carteira)
{
    return se(igual(QStringLiteral("CARTEIRA_IMPRESSAO"), carteira), z(upper(primeiros(col("NOSSO_NUMERO"), 12)), 11), zeros(11));
}

// Positions 63-107, three fields in the base, become 11 + 13 + 3 positions and then the fine block
// from 90. These pieces must keep filling the stretch exactly, or substitui rejects the
// declaration.
Registro detalheV4()
{
    return substitui(generico400::detalheFibra(), juntaCampos({{
        {63, 11, nossoDaCarteira(QStringLiteral("6"))},
        {74, 13, zpu("NOSSO_NUMERO", 13)},
        {87, 3, brancos(3)},
    }, blocoMulta(FormaMulta::MultaFibra), {
        {140, 3, zpu("CODIGO_BANCO", 3)},
    }}));
}

Registro headerV5()
{
    return substitui(generico400::headerFibra(), {{27, 20, bc("IDENTIFICACAO_EMPRESA_COBRANCA", 20)}});
}

// The portfolio tested is "D" instead of "6". For a title of bank 224 the field at 74-86 is zeros;
// for another bank it carries the nosso número.
Registro detalheV5()
{
    return substitui(detalheV4(), {
        {2, 2, zc("TIPO_INSCRICAO_SACADOR2", 2)},
        {4, 14, bc("INSCRICAO_EMPRESA_SACADOR", 14)},
        {18, 20, bc("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {63, 11, nossoDaCarteira(QStringLiteral("D"))},
        {74, 13, se(numeroIgual(QStringLiteral("CODIGO_BANCO"), 224), zeros(13), zpu("NOSSO_NUMERO", 13))},
    });
}

Registro headerPine()
{
    return substitui(generico400::headerFibra(), {
        {27, 8, z(unico(kCodigoPine), 8)},
        {35, 12, brancos(12)},
        {77, 3, lit("643")},
        {80, 15, lit("PINE S/A       ")},
    });
}

// The nosso número goes to 63-73 whatever the portfolio, and 74-86 is left blank. The base's five
// zeros at 143-147 are split into 4 + 1.
Registro detalhePine()
{
    return substitui(detalheV4(), {
        {18, 20, b(unico(kCodigoPine), 20)},
        {63, 11, zpu("NOSSO_NUMERO", 11)},
        {74, 13, brancos(13)},
        {108, 1, bp("CARTEIRA_IMPRESSAO", 1)},
        {109, 2, zp("CODIGO_INSTRUCAO_COBRANCA", 2)},
        // neither cut nor upper-cased
        {111, 10, zc("NUMERO_TITULO", 10)},
        {140, 3, zc("CODIGO_BANCO", 3)},
        {143, 4, lit("0000")},
        {147, 1, lit("0")},
        {148, 2, lit("01")},
        {150, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("A"), lit("N"))},
        {157, 2, zc("INSTRUCAO_1", 2)},
        {159, 2, zc("INSTRUCAO_2", 2)},
    });
}

// Static because the writers store its address in their Gerador, which outlives the call.
const Registro& nota()
{
    static const Registro r = notaFiscal(FormaNota::SlotsBrancos);
    return r;
}

const Registro& trailer()
{
    static const Registro r = trailerPadrao();
    return r;
}

} // namespace

const Gerador& fibraV4()
{
    static const Registro h = generico400::headerFibra(), d = detalheV4();
    static const Gerador g = gerador(FIBRA, Numeracao::ContadorProprio, h, d, trailer(), {{&nota(), temNota()}});
    return g;
}

const Gerador& fibraV5()
{
    static const Registro h = headerV5(), d = detalheV5();
    static const Gerador g = gerador(FIBRA, Numeracao::ContadorProprio, h, d, trailer(), {{&nota(), temNota()}});
    return g;
}

const Gerador& pine()
{
    static const Registro h = headerPine(), d = detalhePine();
    static const Gerador g = [] {
        Gerador r = gerador(QStringLiteral("o Banco Pine S/A"), Numeracao::ContadorProprio, h, d, trailer(),
                            {{&nota(), temNota()}});
        // the company code: CODIGO_EMPRESA_BANCO of the first row, or its
        // IDENTIFICACAO_EMPRESA_COBRANCA when that is empty
        r.colunas << QStringLiteral("CODIGO_EMPRESA_BANCO") << QStringLiteral("IDENTIFICACAO_EMPRESA_COBRANCA");
        // Fills the value that unico reads in the header and the details. Its two columns are
        // added to r.colunas above because no Valor declares them for this function.
        r.valoresUnicos = [](Contexto& c) {
            const QString codigo = c.linha.texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
            c.valores[kCodigoPine] = codigo.isEmpty() ? c.linha.texto(QStringLiteral("IDENTIFICACAO_EMPRESA_COBRANCA")) : codigo;
        };
        return r;
    }();
    return g;
}

} // namespace kel::remessa::fibranota

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaFibraV4, kel::remessa::fibranota::fibraV4)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaFibraV5, kel::remessa::fibranota::fibraV5)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaPine, kel::remessa::fibranota::pine)
