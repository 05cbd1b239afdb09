/*
 * Builds four writers out of one base detail: detalheV1 and detalhe102018 each replace some of its
 * fields, and detalheV2 replaces fields of detalhe102018 in turn. A change in the base therefore
 * reaches the others wherever they do not put a field of their own. Header, invoice record and
 * trailer are single instances shared by the four generators, which geradorDe assembles in the
 * same way and which are built on first use.
 */
#include "layouts/writers/daycoval/Daycoval.h"
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::daycoval {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Daycoval");
const QString CODIGO_BANCO = QStringLiteral("CODIGO_BANCO");
const QString CODIGO_INSTRUCAO = QStringLiteral("CODIGO_INSTRUCAO_COBRANCA");
const QString VALOR_DESCONTO = QStringLiteral("VALOR_DESCONTO");
const QString VALOR_ABATIMENTO = QStringLiteral("VALOR_ABATIMENTO");

// first n, upper case, zeros to n of a computed value
Valor uz(Valor v, int n)
{
    // The cut comes before the filling, so a long value keeps its left end: "12345678901234" in
    // thirteen gives "1234567890123".
    return z(upper(primeiros(std::move(v), n)), n);
}

// ---- computed fields --------------------------------------------------------

// The nosso número by the title's bank: Bradesco's form for bank "237".
Valor nossoPorBanco()
{
    // Any other bank, and a blank one too, takes NOSSO_NUMERO.
    return se(igual(CODIGO_BANCO, QStringLiteral("237")), col("NOSSO_NUMERO_BRADESCO"), col("NOSSO_NUMERO"));
}

// daycoval, daycovalv1: 71-107 only for the portfolio "4".
Condicao carteira4()
{
    return igual(QStringLiteral("CARTEIRA_REMESSA"), QStringLiteral("4"));
}

// daycoval_102018, daycovalv2, 71-107: blanks for a title of Daycoval; the
// nosso número and the bank's use for an entry written "1"; blanks otherwise.
Valor areaNossoNumero()
{
    // The instruction is compared as the row holds it, so "1" matches and "01" does not; the "04"
    // test in detalhe102018 fills to two digits first.
    const Condicao outroBanco = Condicao(
        [](Contexto& c) { return c.linha.texto(CODIGO_BANCO) != u"707" && c.linha.texto(CODIGO_INSTRUCAO) == u"1"; },
        {CODIGO_BANCO, CODIGO_INSTRUCAO}, QStringLiteral("banco <> \"707\" e instrução \"1\""));
    // Both branches have the width of the field at 71: 13 + 24 = 37.
    return se(outroBanco, junta({uz(nossoPorBanco(), 13), bpu("USO_BANCO_COBRANCA", 24)}), brancos(37));
}

// The discount plus the abatement, both read as numbers (whole cents).
Valor descontoMaisAbatimento()
{
    // For example 1000 and 500 give "0000000001500".
    return z(soma({VALOR_DESCONTO, VALOR_ABATIMENTO}), 13);
}

// ---- records ----------------------------------------------------------------

Registro header()
{
    return headerPadrao(bc("IDENTIFICACAO_EMPRESA_COBRANCA", 20), bancoLiteral(QStringLiteral("707DAYCOVAL SA")));
}

// The other three details replace fields of this one by position and width, so moving or resizing
// a field here means checking their lists too.
Registro detalhe()
{
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, zc("TIPO_INSCRICAO_SACADOR", 2)},
        {4, 14, bc("INSCRICAO_EMPRESA", 14)},
        {18, 20, bc("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 8, lit("00000000")},
        {71, 13, se(carteira4(), uz(nossoPorBanco(), 13), brancos(13))},
        {84, 24, se(carteira4(), bpu("USO_BANCO_COBRANCA", 24), brancos(24))},
        {108, 1, bpu("CARTEIRA_REMESSA", 1)},
        {109, 2, zc(CODIGO_INSTRUCAO, 2)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, lit("707")},
        {143, 5, lit("00000")},
        {148, 2, lit("01")},
        {150, 1, bpu("ACEITE_COBRANCA", 1)},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 4, lit("0000")},
    }, blocoEncargos(), blocoCliente(30), blocoFechamento(sacador(30), zc("MOEDA", 1))})};
}

// The abatement is already inside the sum at 180, so 206 is zeros; writing it there as well would
// grant it twice. With a discount of 1000 and an abatement of 500, 180 carries 1500.
Registro detalheV1()
{
    return substitui(detalhe(), {
        {161, 13, lit("0000000000000")},
        {180, 13, descontoMaisAbatimento()},
        {206, 13, lit("0000000000000")},
    });
}

Registro detalhe102018()
{
    // Filled to two digits before the comparison, so an instruction held as "4" counts as "04".
    const Condicao abatimento(
        [](Contexto& c) { return TF_ArquivoRemessaDetalhe::RetZero(c.linha.texto(CODIGO_INSTRUCAO), 2) == u"04"; },
        {CODIGO_INSTRUCAO}, QStringLiteral("instrução \"04\""));
    // The field at 71 with 37 positions takes the place of two fields of the base, 71 with 13 and
    // 84 with 24. The abatement goes out at 206 for instruction "04" and is zeros for other
    // instructions.
    return substitui(detalhe(), {
        {2, 2, zc("TIPO_INSCRICAO_SACADOR2", 2)},
        {4, 14, bc("INSCRICAO_EMPRESA_SACADOR", 14)},
        {63, 8, uz(se(igual(CODIGO_BANCO, QStringLiteral("707")), col("NOSSO_NUMERO"), col("NOSSO_NUMERO_BCOCORRESPONDENTE")), 8)},
        {71, 37, areaNossoNumero()},
        {161, 13, lit("0000000000000")},
        {206, 13, se(abatimento, zc(VALOR_ABATIMENTO, 13), lit("0000000000000"))},
        {352, 30, texto("SACADOR_AVALISTA_PREENCHIDO", 30)},
    });
}

Registro detalheV2()
{
    // the due date stands in when there is an amount but no discount date
    const Condicao semData(
        [](Contexto& c) {
            // Discount and abatement are tested together because their sum is what 180 carries.
            // Exactly "000000" stands for no date; an empty text does not match and leaves
            // DATA_DESCONTO in the field.
            return c.linha.numero(VALOR_DESCONTO) + c.linha.numero(VALOR_ABATIMENTO) > 0 &&
                   c.linha.texto(QStringLiteral("DATA_DESCONTO")) == u"000000";
        },
        {VALOR_DESCONTO, VALOR_ABATIMENTO, QStringLiteral("DATA_DESCONTO")}, QStringLiteral("sem data de desconto, com valor"));
    return substitui(detalhe102018(), {
        {174, 6, se(semData, zc("DATA_VENCIMENTO", 6), zc("DATA_DESCONTO", 6))},
        {180, 13, descontoMaisAbatimento()},
    });
}

// The three shared records are built inside functions, on first use, which keeps them independent
// of the order in which static objects of other units are initialised.
const Registro& headerDaycoval()
{
    static const Registro r = header();
    return r;
}
const Registro& nota()
{
    static const Registro r = notaFiscal(FormaNota::Curta);
    return r;
}
const Registro& trailer()
{
    static const Registro r = trailerPadrao();
    return r;
}

// The invoice record is handed over by address, so nota() must return a lasting object and not a
// temporary. Inside this function the parameter hides the function detalhe().
Gerador geradorDe(const Registro& detalhe)
{
    return gerador(FRASE, Numeracao::ContadorProprio, headerDaycoval(), detalhe, trailer(), {{&nota(), temNota()}});
}

} // namespace

const Gerador& daycoval()
{
    static const Registro d = detalhe();
    // The detail is a static of its own, declared first, because the generator is made from a
    // reference to it.
    static const Gerador g = geradorDe(d);
    return g;
}

const Gerador& daycovalv1()
{
    static const Registro d = detalheV1();
    static const Gerador g = geradorDe(d);
    return g;
}

const Gerador& daycoval_102018()
{
    static const Registro d = detalhe102018();
    static const Gerador g = geradorDe(d);
    return g;
}

const Gerador& daycovalv2()
{
    static const Registro d = detalheV2();
    static const Gerador g = geradorDe(d);
    return g;
}

} // namespace kel::remessa::daycoval

// Unit names and writer names do not follow one pattern: Daycovalv102018 goes with
// daycoval_102018, and DaycovalV2 has a capital V.
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaDaycoval, kel::remessa::daycoval::daycoval)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaDaycovalv1, kel::remessa::daycoval::daycovalv1)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaDaycovalv102018, kel::remessa::daycoval::daycoval_102018)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaDaycovalV2, kel::remessa::daycoval::daycovalv2)
