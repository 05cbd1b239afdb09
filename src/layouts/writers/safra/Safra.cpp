/*
 * Lays out four versions of the Banco Safra CNAB 400 file. The details form a chain, each built
 * from the one before by replacing fields: safra, safrav1, safrav2, safrav3; a change in an early
 * one reaches the later ones unless they override it. The versions differ mainly in where the
 * abatement, the interest and the fine are written. In safrav2 and safrav3 an entry's abatement
 * leaves the detail for an optional type-6 record, and one shared predicate decides both sides.
 */
#include "layouts/writers/safra/Safra.h"
#include "core/TextUtils.h"
#include "layouts/writers/skeleton/Esqueleto.h"
#include "platform/text/Format.h"

namespace kel::remessa::safra {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Safra");
const QString NUMERO_REMESSA = QStringLiteral("NUMERO_REMESSA");
const QString VALOR_DESCONTO = QStringLiteral("VALOR_DESCONTO");
const QString VALOR_ABATIMENTO = QStringLiteral("VALOR_ABATIMENTO");
const QString MORA = QStringLiteral("VALOR_MORA_DIARIA_S_FORMATO");
const QString MULTA_DIARIA = QStringLiteral("VALOR_MULTA_DIARIA");
const QString PORCENTAGEM_MULTA = QStringLiteral("PORCENTAGEM_MULTA");
const QString DIAS_PROTESTO = QStringLiteral("DIAS_PROTESTO");
const QString CODIGO_INSTRUCAO = QStringLiteral("CODIGO_INSTRUCAO_COBRANCA");
const QString TIPO_COBRANCA = QStringLiteral("TIPO_COBRANCA");
const QString DATA_DESCONTO = QStringLiteral("DATA_DESCONTO");

using Numero = std::function<double(Contexto&)>;

// ---- computed fields --------------------------------------------------------

// The amount with two decimals, its digits (cents), zeros to n.
Valor centavos(QStringList colunas, Numero f, const QString& descricao, int n = 13)
{
    // Formatting to two decimals and keeping only the digits gives cents whatever the decimal
    // separator: 12.5 becomes 12.50, then 1250, then 0000000001250. A sign would be dropped with
    // the separator.
    return z(calcula(std::move(colunas),
                     [f](Contexto& c) { return kel::core::SomenteNumeros(kel::text::FormatFloat(QStringLiteral("0.00"), f(c))); },
                     descricao),
             n);
}

// The number's general text (whole cents: its digits), zeros to n.
Valor geral(QStringList colunas, Numero f, const QString& descricao, int n)
{
    // Meant for columns already in whole cents: 1250 gives 0000000001250 at width 13. A fraction
    // would put a decimal separator into the field.
    return z(calcula(std::move(colunas), [f](Contexto& c) { return kel::text::FloatToStr(f(c)); }, descricao), n);
}

double arredonda(double v)
{
    return kel::core::ArredondaValor(2, v);
}

// The remittance number in three positions: wider, the record check stops the run.
Valor remessa()
{
    return zc(NUMERO_REMESSA, 3);
}
// safrav1: its last three digits.
Valor remessaV1()
{
    // Number 1234 gives 234 here, while remessa() stops the run on it.
    return z(ultimos(col(NUMERO_REMESSA), 3), 3);
}

// 108: the collection type 0 -> "1", 1 and 4 -> "2", any other -> "0".
Valor tipoCobranca()
{
    return calcula({TIPO_COBRANCA},
                   [](Contexto& c) {
                       const qint64 t = c.linha.inteiro(TIPO_COBRANCA);
                       return t == 0 ? QStringLiteral("1") : (t == 1 || t == 4) ? QStringLiteral("2") : QStringLiteral("0");
                   },
                   QStringLiteral("TIPO_COBRANCA: 0 -> 1; 1, 4 -> 2; senão 0"));
}

Condicao protesta()
{
    // Tests for nonzero and not for positive, so a negative number of days also counts as protest.
    return Condicao([](Contexto& c) { return c.linha.inteiro(DIAS_PROTESTO) != 0; }, {DIAS_PROTESTO},
                    QStringLiteral("DIAS_PROTESTO <> 0"));
}

double desconto(Contexto& c)
{
    return c.linha.numero(VALOR_DESCONTO);
}
double abatimento(Contexto& c)
{
    return c.linha.numero(VALOR_ABATIMENTO);
}

// 174: the due date stands in when there is no discount date but an amount
// (the discount, or in safrav1 the discount plus the abatement).
Valor dataDesconto(bool comAbatimento)
{
    // The amount tested must be the one the version writes at 180, which is why the caller chooses
    // whether the abatement counts. With no discount and an abatement of 500, safrav1 writes the
    // due date and safrav2 keeps 000000.
    const Condicao semData(
        [comAbatimento](Contexto& c) {
            // The date is compared as text with six zeros, so an empty date does not count as
            // missing here.
            const double soma = desconto(c) + (comAbatimento ? abatimento(c) : 0);
            return c.linha.texto(DATA_DESCONTO) == u"000000" && soma > 0;
        },
        {DATA_DESCONTO, VALOR_DESCONTO, VALOR_ABATIMENTO}, QStringLiteral("sem data de desconto, com valor"));
    return se(semData, zc("DATA_VENCIMENTO", 6), zc(DATA_DESCONTO, 6));
}

// The abatement of an entry instruction travels in the type-6 record.
bool abatimentoDeEntrada(Contexto& c)
{
    // Both the type-6 record and the detail's abatement rest on this test, so the amount is
    // written in one place and not in both. An abatement of 500 with instruction 1 gives 0 in the
    // detail and 500 in the type-6 record; with instruction 2 it stays in the detail and no type-6
    // record follows.
    return abatimento(c) > 0 && c.linha.numero(CODIGO_INSTRUCAO) == 1;
}
Condicao registro6()
{
    return Condicao(&abatimentoDeEntrada, {VALOR_ABATIMENTO, CODIGO_INSTRUCAO}, QStringLiteral("abatimento de entrada"));
}
double abatimentoDoDetalhe(Contexto& c)
{
    return abatimentoDeEntrada(c) ? 0 : abatimento(c);
}

// safrav3's instruction codes at 157-160, from the collection type, the
// interest (M), the fine (F) and the protest days (P), for entries only.
QString instrucoesV3(Contexto& c)
{
    // Anything but an entry gets no instruction, and the remaining cases assume an entry.
    if (c.linha.numero(CODIGO_INSTRUCAO) != 1)
        return QStringLiteral("0000");
    const bool m = c.linha.numero(MORA) > 0;
    const bool f = c.linha.numero(PORCENTAGEM_MULTA) > 0;
    const bool p = c.linha.inteiro(DIAS_PROTESTO) != 0;
    // With a nonzero collection type the protest days are ignored: interest and fine each have a
    // fixed slot, so a fine alone gives 0016.
    if (c.linha.inteiro(TIPO_COBRANCA) != 0)
        return QString(m ? "01" : "00") + (f ? "16" : "00");
    // Without interest the first slot is 08 and the second serves the protest only, so a fine does
    // not show in the codes.
    if (!m)
        return QString("08") + (p ? "10" : "00");
    if (!f)
        return QString("01") + (p ? "10" : "00");
    // Interest, fine and protest together would need three codes and there are two slots, so 01 is
    // the one left out: 1610.
    return p ? QStringLiteral("1610") : QStringLiteral("0116");
}
Valor instrucaoV3(int de)
{
    // Both fields cut the same four-character text, at offset 0 or 2, so the pair stays
    // consistent. The columns listed are the ones instrucoesV3 reads; a new one used there must be
    // added here.
    return calcula({CODIGO_INSTRUCAO, MORA, PORCENTAGEM_MULTA, DIAS_PROTESTO, TIPO_COBRANCA},
                   [de](Contexto& c) { return instrucoesV3(c).mid(de, 2); }, QStringLiteral("instruções do safrav3"));
}

// safrav3 206-218: the fine date, the percentage in hundredths (four digits;
// wider stops the run), "000"; when the detail carries no abatement, there is
// a fine and the instruction is an entry. Otherwise the detail's abatement.
Valor abatimentoOuMultaV3()
{
    // The test uses the detail's abatement, not the column. An entry with an abatement of 500
    // therefore still qualifies, because its detail abatement is 0 and the amount goes to the
    // type-6 record, which frees these positions for the fine.
    const Condicao multa(
        [](Contexto& c) {
            return abatimentoDoDetalhe(c) == 0 && c.linha.numero(PORCENTAGEM_MULTA) > 0 && c.linha.numero(CODIGO_INSTRUCAO) == 1;
        },
        {VALOR_ABATIMENTO, CODIGO_INSTRUCAO, PORCENTAGEM_MULTA}, QStringLiteral("multa de entrada sem abatimento"));
    // 2.5 percent becomes 2.50, then 250, then 0250. 100 percent would give 10000, five digits,
    // and stop the run.
    const Valor porcentagem = quantia(calcula({PORCENTAGEM_MULTA},
                                              [](Contexto& c) {
                                                  return kel::core::SomenteNumeros(kel::text::FormatFloat(
                                                      QStringLiteral("0.00"), c.linha.numero(PORCENTAGEM_MULTA)));
                                              },
                                              QStringLiteral("PORCENTAGEM_MULTA em centésimos")),
                                      4);
    // The fine layout adds up to the field's width, 6 + 4 + 3 = 13: the date 150130 with 2.5
    // percent gives 1501300250000.
    return se(multa, junta({zc("DATA_MULTA", 6), porcentagem, lit("000")}),
              geral({VALOR_ABATIMENTO, CODIGO_INSTRUCAO}, &abatimentoDoDetalhe, QStringLiteral("abatimento do detalhe"), 13));
}

// ---- records ----------------------------------------------------------------

Registro header(const Valor& numeroRemessa)
{
    // The blanks passed to headerPadrao only hold their positions and are replaced here: 27-46 by
    // 14 + 6 and 77-94 by 14 + 4. The remittance number is a parameter because safrav1 cuts it and
    // the other versions do not.
    return substitui(headerPadrao(brancos(20), brancos(18)), {
        {12, 8, lit("COBRANCA")},
        {20, 7, brancos(7)},
        {27, 14, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        {41, 6, brancos(6)},
        {77, 14, lit("422BANCO SAFRA")},
        {91, 4, brancos(4)},
        {101, 291, brancos(291)},
        {392, 3, numeroRemessa},
    });
}

Registro detalhe()
{
    // The protest condition governs both 106 and 159, so the days and code 10 appear together or
    // are both 00. The sum at 161 is formatted without the rounding step that safrav1 adds.
    Registro r{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, zc("TIPO_INSCRICAO_EMPRESA", 2)},
        {4, 14, bc("INSCRICAO_EMPRESA", 14)},
        {18, 14, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        {32, 6, brancos(6)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 9, zpu("NOSSO_NUMERO", 9)},
        {72, 30, brancos(30)},
        {102, 1, lit("0")},
        {103, 2, zc("MOEDA", 2)},
        {105, 1, brancos(1)},
        {106, 2, se(protesta(), zc(DIAS_PROTESTO, 2), lit("00"))},
        {108, 1, tipoCobranca()},
        {109, 2, zc(CODIGO_INSTRUCAO, 2)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, lit("422")},
        {143, 5, lit("00000")},
        {148, 2, lit("01")},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, lit("01")},
        {159, 2, se(protesta(), lit("10"), lit("00"))},
        {161, 13, centavos({MULTA_DIARIA, MORA}, [](Contexto& c) { return c.linha.numero(MULTA_DIARIA) + c.linha.numero(MORA); },
                           QStringLiteral("multa diária + mora"))},
        {174, 6, zc(DATA_DESCONTO, 6)},
        {180, 13, zc(VALOR_DESCONTO, 13)},
        {193, 13, lit("0000000000000")},
        {206, 13, zc(VALOR_ABATIMENTO, 13)},
    }, blocoCliente(40), {
        {352, 30, brancos(30)},
        {382, 10, brancos(10)},
        {392, 3, remessa()},
        {395, 6, numero()},
    }})};
    // The client block is shared with other layouts, so its district field is replaced afterwards:
    // 10 characters and 2 blanks over the same 12 positions, 315-326.
    return substitui(r, {{315, 10, texto("BAIRRO_CLIENTE", 10)}, {325, 2, brancos(2)}});
}

Registro detalheV1()
{
    // The abatement is added to the discount at 180, so 206 must be zeros or it would count twice:
    // 1000 and 500 give 0000000001500 at 180. The ten blanks at 382 are cut to 7 to make room for
    // the bank at 389-391.
    return substitui(detalhe(), {
        {157, 2, se(Condicao([](Contexto& c) { return c.linha.numero(MORA) <= 0; }, {MORA}, QStringLiteral("sem mora")),
                    lit("08"), lit("01"))},
        {161, 13, centavos({MULTA_DIARIA, MORA},
                           [](Contexto& c) { return arredonda(c.linha.numero(MULTA_DIARIA) + c.linha.numero(MORA)); },
                           QStringLiteral("arredonda(multa diária + mora)"))},
        {174, 6, dataDesconto(true)},
        {180, 13, geral({VALOR_DESCONTO, VALOR_ABATIMENTO}, [](Contexto& c) { return desconto(c) + abatimento(c); },
                        QStringLiteral("desconto + abatimento"), 13)},
        {206, 13, lit("0000000000000")},
        {382, 7, brancos(7)},
        // the title's bank in three digits
        {389, 3, zc("CODIGO_BANCO", 3)},
        {392, 3, remessaV1()},
    });
}

Registro detalheV2()
{
    // Takes back safrav1's merging: 180 holds the discount alone, the date rule looks at the
    // discount alone, and the abatement returns to 206 unless it travels in the type-6 record. The
    // bank at 389 and the interest code at 157 are inherited.
    return substitui(detalheV1(), {
        {174, 6, dataDesconto(false)},
        {180, 13, geral({VALOR_DESCONTO}, &desconto, QStringLiteral("desconto"), 13)},
        {206, 13, geral({VALOR_ABATIMENTO, CODIGO_INSTRUCAO}, &abatimentoDoDetalhe, QStringLiteral("abatimento do detalhe"), 13)},
        {392, 3, remessa()},
    });
}

Registro detalheV3()
{
    // The daily fine is no longer added to the interest at 161, since this version sends the fine
    // as a percentage at 206.
    return substitui(detalheV2(), {
        {157, 2, instrucaoV3(0)},
        {159, 2, instrucaoV3(2)},
        {161, 13, centavos({MORA}, [](Contexto& c) { return arredonda(c.linha.numero(MORA)); }, QStringLiteral("arredonda(mora)"))},
        {206, 13, abatimentoOuMultaV3()},
    });
}

// The type-6 record of an entry's abatement (GravaRegistro6).
Registro gravaRegistro6()
{
    // Written only when registro6() holds, so the abatement at 87 is above zero. The discount
    // areas before it are zeros and still have to fill their positions.
    return Registro{QStringLiteral("registro 6"), Papel::Opcional, 400, {
        {1, 1, lit("6")},
        {2, 1, zeros(1)},
        {3, 15, zeros(15)},
        {18, 8, zeros(8)},
        {26, 1, zeros(1)},
        {27, 15, zeros(15)},
        {42, 8, zeros(8)},
        {50, 37, brancos(37)},
        {87, 15, geral({VALOR_ABATIMENTO}, &abatimento, QStringLiteral("abatimento"), 15)},
        {102, 290, brancos(290)},
        {392, 3, remessa()},
        {395, 6, numero()},
    }};
}

Registro trailer(const Valor& numeroRemessa)
{
    // The remittance number must be built the same way as in the header, so callers pass the same
    // helper to both.
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 367, brancos(367)},
        {369, 8, zc("QTD_TITULOS", 8)},
        {377, 15, formata(QStringLiteral("000000000000000"), QStringLiteral("VALOR_TOTAL_TITULOS"), 100)},
        {392, 3, numeroRemessa},
        {395, 6, numero()},
    }};
}

const Registro& headerSafra()
{
    // Shared by safra, safrav2 and safrav3, which write the number uncut; safrav1 builds its own
    // header and trailer.
    static const Registro r = header(remessa());
    return r;
}
const Registro& trailerSafra()
{
    static const Registro r = trailer(remessa());
    return r;
}
const Registro& registro6Safra()
{
    // Static because the generators of safrav2 and safrav3 are given its address.
    static const Registro r = gravaRegistro6();
    return r;
}

} // namespace

const Gerador& safra()
{
    static const Registro d = detalhe();
    static const Gerador g = gerador(FRASE, Numeracao::Dataset, headerSafra(), d, trailerSafra());
    return g;
}

const Gerador& safrav1()
{
    // Header, detail and trailer all use the three-digit cut, so a number above 999 appears alike
    // on each line.
    static const Registro h = header(remessaV1()), d = detalheV1(), t = trailer(remessaV1());
    static const Gerador g = gerador(FRASE, Numeracao::Dataset, h, d, t);
    return g;
}

const Gerador& safrav2()
{
    static const Registro d = detalheV2();
    // The type-6 record follows only some titles, so lines per title vary and the generator
    // numbers them with its own counter instead of the dataset's.
    static const Gerador g = comSemente(gerador(FRASE, Numeracao::ContadorProprio, headerSafra(), d, trailerSafra(),
                                                {{&registro6Safra(), registro6()}}));
    return g;
}

const Gerador& safrav3()
{
    static const Registro d = detalheV3();
    // Same records and numbering as safrav2; only the detail differs.
    static const Gerador g = comSemente(gerador(FRASE, Numeracao::ContadorProprio, headerSafra(), d, trailerSafra(),
                                                {{&registro6Safra(), registro6()}}));
    return g;
}

} // namespace kel::remessa::safra

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSafra, kel::remessa::safra::safra)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSafrav1, kel::remessa::safra::safrav1)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSafrav2, kel::remessa::safra::safrav2)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSafrav3, kel::remessa::safra::safrav3)
