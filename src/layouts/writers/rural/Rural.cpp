/*
 * Lays out the Banco Rural CNAB 400 file: header, one detail per title and the standard trailer.
 * The company's name and the bank's number live outside the remittance dataset, so a hook reads
 * them from the form into the run's context under two keys, and the tables fetch them back by the
 * same keys. The hook therefore has to run before the header is written. NumeroRural derives the
 * nosso número and is public, so it can be used without a generator.
 */
#include "layouts/writers/rural/Rural.h"
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::rural {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Rural");
// the values of the window's other datasets, taken once per run
const QString kRazaoSocial = QStringLiteral("rural.razao_social");
const QString kBanco = QStringLiteral("rural.codigo_banco");

// The column of the dataset's current row as text; empty when the dataset is
// closed or has no row.
QString linhaAtual(kel::db::DataSet& ds, const QString& coluna)
{
    // Active is tested first, so the row checks are reached only on an open dataset.
    if (!ds.Active() || ds.IsEmpty() || ds.Eof())
        return QString();
    // Reads the row the cursor stands on and never moves it, so the host must have positioned the
    // dataset beforehand.
    return ds.FieldByName(coluna).AsString();
}

Valor numeroRural()
{
    // The name is captured by value because the function object lives on in the static record
    // after this call returns.
    const QString coluna = QStringLiteral("NOSSO_NUMERO");
    return calcula({coluna}, [coluna](Contexto& c) { return NumeroRural(c.linha.texto(coluna)); },
                   QStringLiteral("número Rural(NOSSO_NUMERO)"));
}

Registro header()
{
    // The name is cut to 30 before it is upper-cased and padded. Both unico() values are read from
    // the run's context and not from the current title, so they are the same on each line.
    return Registro{QStringLiteral("header"), Papel::Header, 400, {
        {1, 1, lit("0")},
        {2, 1, lit("9")},
        {3, 7, lit("REMESSA")},
        {10, 2, lit("01")},
        {12, 15, lit("COBRANCA       ")},
        {27, 14, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        {41, 6, brancos(6)},
        {47, 30, limpa(b(upper(primeiros(unico(kRazaoSocial), 30)), 30))},
        {77, 3, z(unico(kBanco), 3)},
        {80, 15, lit("RURAL          ")},
        {95, 15, brancos(15)},
        {110, 6, lit("CD0V01")},
        {116, 279, brancos(279)},
        {395, 6, numero()},
    }};
}

Registro detalhe()
{
    // The fields listed first end at 160 and the last group resumes at 352, so the charges block
    // and the client block between them must fill 161-351 exactly.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 16, brancos(16)},
        {18, 14, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        {32, 2, zc("DIAS_PROTESTO", 2)},
        {34, 2, zc("MOEDA", 2)},
        {36, 1, lit("2")},
        {37, 1, brancos(1)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 8, z(numeroRural(), 8)},
        {71, 10, zc("CODIGO_EMPRESA_BANCO", 10)},
        {81, 2, brancos(2)},
        {83, 2, lit("02")},
        {85, 14, zeros(14)},
        {99, 9, brancos(9)},
        {108, 1, bp("CARTEIRA_IMPRESSAO", 1)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, z(unico(kBanco), 3)},
        {143, 4, zc("PREFIXO_AGENCIA", 4)},
        {147, 1, brancos(1)},
        {148, 2, se(flag(QStringLiteral("IMPRIME_BOLETO")), lit("01"), lit("21"))},
        {150, 1, aceite(QStringLiteral("B"))},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 4, lit("0000")},
    }, blocoEncargos(), blocoClienteSemBairro(bc("TIPO_INSCRICAO_CLIENTE", 2)), {
        {352, 1, lit("1")},
        {353, 42, brancos(42)},
        {395, 6, numero()},
    }})};
}

} // namespace

QString NumeroRural(const QString& nossoNumero)
{
    // With 1234567890 the trimmed text has 10 characters and the last 8 remain, 34567890. With
    // 12345 the whole text is returned and the detail pads it with zeros. The short case cuts the
    // untrimmed text, so leading spaces count among its 8 characters.
    const QString aparado = apara(nossoNumero);
    return maiusculas(aparado.size() <= 8 ? nossoNumero.left(8) : aparado.right(8));
}

const Gerador& rural()
{
    static const Registro h = header(), d = detalhe(), t = trailerPadrao();
    static const Gerador g = [] {
        Gerador r = gerador(FRASE, Numeracao::Dataset, h, d, t);
        // Stores the values under the keys that unico() reads in the header and the detail; a key
        // changed on one side only would break the link. A closed or empty dataset leaves an empty
        // text here and raises no error.
        r.valoresUnicos = [](Contexto& c) {
            c.valores[kRazaoSocial] = linhaAtual(c.form.Q_Parametros, QStringLiteral("RAZAO_SOCIAL"));
            c.valores[kBanco] = linhaAtual(c.form.Q_Banco, QStringLiteral("CODIGO_BANCO"));
        };
        return r;
    }();
    return g;
}

} // namespace kel::remessa::rural

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaRural, kel::remessa::rural::rural)
