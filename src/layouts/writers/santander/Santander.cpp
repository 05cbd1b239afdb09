/*
 * Writes Santander's 400-character collection remittance from tables of fields, where each field
 * has a start position, a width and a value worked out when a line is written. The variants are
 * built from the base records by replacing some positions, so an edit to the base detail or header
 * also reaches the variants wherever they do not replace that position. Each public function
 * builds its generator on the first call and returns the same object afterwards. The macros at the
 * end connect those functions to the entry points declared in the header.
 */
#include "layouts/writers/santander/Santander.h"
#include "layouts/writers/skeleton/Esqueleto.h"
#include "platform/text/Format.h"

namespace kel::remessa::santander {

using namespace kel::remessa::esqueleto;

namespace {

const QString CONTA_CORRENTE = QStringLiteral("CONTA_CORRENTE");
const QString DIGITO_CONTA_CORRENTE = QStringLiteral("DIGITO_CONTA_CORRENTE");
const QString FRASE = QStringLiteral("o Banco Santander Banespa");

// ---- computed fields --------------------------------------------------------

// 30-37: the account's first 9 characters with zeros to 9, of which the first 8.
Valor conta8()
{
    // The zero fill comes before the last cut, so a short account shifts right: "12345678" becomes
    // "012345678" and gives "01234567", while "123456789" gives "12345678".
    return primeiros(z(primeiros(col(CONTA_CORRENTE), 9), 9), 8);
}

// 63-70: NOSSO_NUMERO read as an integer, its digits with zeros to 8; a number
// of more than 8 digits is never cut (the run stops naming it).
Valor nossoInteiro()
{
    const QString coluna = QStringLiteral("NOSSO_NUMERO");
    // Reading the column as a number drops its leading zeros, so "0001234567" becomes 1234567 and
    // fits as "01234567".
    return quantia(calcula({coluna}, [coluna](Contexto& c) { return QString::number(c.linha.inteiro(coluna)); },
                           QStringLiteral("inteiro(NOSSO_NUMERO)")),
                   8);
}

// 383-385, the account complement: blanks when the trimmed account and digit
// joined have fewer than 9 characters; otherwise the letter, the tenth digit
// of the account (read as a number) in ten digits, and the digit's first
// character upper-cased (a blank when it is empty).
Valor complementoConta(const QString& letra)
{
    return calcula(
        {CONTA_CORRENTE, DIGITO_CONTA_CORRENTE},
        [letra](Contexto& c) {
            const QString conta = apara(c.linha.texto(CONTA_CORRENTE));
            const QString digito = apara(c.linha.texto(DIGITO_CONTA_CORRENTE));
            if ((conta + digito).size() < 9)
                return QString(3, u' ');
            // Account "130012345" with digit "6" joins to ten characters, formats as "0130012345"
            // and gives "I56" when the letter is "I".
            const QString dez = kel::text::FormatFloat(QStringLiteral("0000000000"), c.linha.numero(CONTA_CORRENTE));
            const QString ultimo = dez.mid(9, 1);
            // Each part is one character, with a blank standing in for a missing one, because the
            // field at 383 is three wide.
            return letra + (ultimo.isEmpty() ? QStringLiteral(" ") : ultimo) +
                   (digito.isEmpty() ? QStringLiteral(" ") : maiusculas(digito.left(1)));
        },
        QStringLiteral("complemento da conta (%1)").arg(letra));
}

// The fine: decided by the amount, written as the percentage in hundredths.
Condicao temValorMulta()
{
    return positivo(QStringLiteral("VALOR_MULTA"));
}

// The titles' total in cents, thirteen digits at least.
Valor totalTitulos()
{
    // A total of 1234.56 is multiplied by 100 and written as "0000000123456".
    return formata(QStringLiteral("0000000000000"), QStringLiteral("VALOR_TOTAL_TITULOS"), 100);
}

// ---- records ----------------------------------------------------------------

Registro header()
{
    // The replacements run without a gap from 101 to 394 (16 + 275 + 3 = 294), up to the line
    // number at 395, so changing one width means adjusting another.
    return substitui(headerPadrao(zp("IDENTIFICACAO_EMPRESA_COBRANCA", 20), bancoLiteral(QStringLiteral("033SANTANDER"))), {
        {101, 16, zeros(16)},
        {117, 275, brancos(275)},
        {392, 3, lit("000")},
    });
}

// Positions 1-160 and 352-400 are listed here, and the charges and customer blocks have to fill
// 161-351 between them. The fine's code at 78 and its rate at 79-82 share one condition, so a row
// without a fine amount gets "0" and "0000" even when it has a percentage; with an amount, 2%
// gives "4" and "0200".
Registro detalhe()
{
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, zc("TIPO_INSCRICAO_EMPRESA", 2)},
        {4, 14, zc("INSCRICAO_EMPRESA", 14)},
        {18, 12, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        {30, 8, conta8()},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 8, nossoInteiro()},
        {71, 6, lit("000000")},
        {77, 1, brancos(1)},
        {78, 1, se(temValorMulta(), lit("4"), lit("0"))},
        {79, 4, se(temValorMulta(), formata(QStringLiteral("0000"), QStringLiteral("PORCENTAGEM_MULTA"), 100), lit("0000"))},
        {83, 2, lit("00")},
        {85, 13, zeros(13)},
        {98, 4, brancos(4)},
        {102, 6, lit("000000")},
        {108, 1, zp("CARTEIRA_IMPRESSAO", 1)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bp("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, lit("033")},
        {143, 5, se(numeroIgual(QStringLiteral("IMPRIME_BOLETO"), 1), z(junta({col("PREFIXO_AGENCIA"), col("DIGITO_AGENCIA")}), 5),
                    lit("00000"))},
        {148, 2, zp("ESPECIE_BOLETO", 2)},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zp("INSTRUCAO_1", 2)},
        {159, 2, zp("INSTRUCAO_2", 2)},
    }, blocoEncargos(), blocoCliente(40), {
        {352, 30, sacador(30)},
        {382, 1, brancos(1)},
        {383, 3, complementoConta(QStringLiteral("I"))},
        {386, 6, brancos(6)},
        {392, 2, zc("DIAS_PROTESTO", 2)},
        {394, 1, brancos(1)},
        {395, 6, numero()},
    }})};
}

Registro trailer()
{
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 6, zc("TOTAL_LINHAS", 6)},
        {8, 13, totalTitulos()},
        {21, 374, zeros(374)},
        {395, 6, numero()},
    }};
}

// The 20 characters from 18 take the place of two base fields, the 12 at 18 and the 8 account
// digits at 30.
Registro detalheV2_0()
{
    return substitui(detalhe(), {{18, 20, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 20)}});
}

// The tail from 101 again adds up to 294 positions (5 + 3 + 286), so the base's zeros and its
// "000" at 392 give way to blanks.
Registro headerBanespa()
{
    return substitui(header(), {
        {27, 20, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {101, 5, lit("01600")},
        {106, 3, lit("BPI")},
        {109, 286, brancos(286)},
    });
}

// The identification covers 18-37 here too, and 143-147 stays zero whoever prints the boleto.
Registro detalheBanespa()
{
    return substitui(detalhe(), {
        {4, 14, bc("INSCRICAO_EMPRESA", 14)},
        {18, 20, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {63, 8, zc("NOSSO_NUMERO", 8)},
        {143, 5, lit("00000")},
        // this layout writes its complement with a lower-case "i"
        {383, 3, complementoConta(QStringLiteral("i"))},
    });
}

// Positions 2-7 count titles here, where the base trailer counts lines.
Registro trailerBanespa()
{
    return substitui(trailer(), {
        {2, 6, formata(QStringLiteral("000000"), QStringLiteral("QTD_TITULOS"), 1)},
        {21, 374, brancos(374)},
    });
}

const Registro& headerSantander()
{
    // One instance serves both santander() and santanderV2_0(), which differ in the detail alone.
    static const Registro r = header();
    return r;
}

const Registro& trailerSantander()
{
    static const Registro r = trailer();
    return r;
}

} // namespace

const Gerador& santander()
{
    static const Registro d = detalhe();
    static const Gerador g = gerador(FRASE, Numeracao::Dataset, headerSantander(), d, trailerSantander());
    return g;
}

const Gerador& santanderV2_0()
{
    static const Registro d = detalheV2_0();
    static const Gerador g = gerador(FRASE, Numeracao::Dataset, headerSantander(), d, trailerSantander());
    return g;
}

const Gerador& banespa()
{
    // The records come before the generator because it is built from them; being static, they also
    // last as long as it does.
    static const Registro h = headerBanespa(), d = detalheBanespa(), t = trailerBanespa();
    static const Gerador g = gerador(FRASE, Numeracao::Dataset, h, d, t);
    return g;
}

} // namespace kel::remessa::santander

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSantander, kel::remessa::santander::santander)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSantanderV2_0, kel::remessa::santander::santanderV2_0)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaBanespa, kel::remessa::santander::banespa)
