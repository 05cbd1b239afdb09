/*
 * Declares the records of four factoring writers as tables of fields by position and hands each
 * set to the engine as a Gerador. The helpers at the top build the values that need a rule,
 * several columns or a query, and the record functions place them. Kobold's header and detail are
 * the base: ZFAC replaces fields in both, while TrendBank starts from Kobold's header and ZFAC's
 * detail, so a change to a base field reaches the variants that do not replace it. NA has a detail
 * table of its own. The public functions build records and Gerador on their first call.
 */
#include "layouts/writers/factoring/Factoring.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"
#include "platform/db/Query.h"
#include <cmath>

namespace kel::remessa::factoring {

using namespace kel::remessa::esqueleto;

namespace {

const QString NOSSO_NUMERO = QStringLiteral("NOSSO_NUMERO");

// ---- computed fields --------------------------------------------------------

// 63-72 of Kobold: the nosso número followed by the check digit of the
// database function, first 10, zeros to 10; without a nosso número ("." or
// "0") ten zeros and no lookup. Each title's lookup is its own query; a
// failing one stops the run.
Valor numeroKobold()
{
    // A column added to the key below must be added here too, because a read of an undeclared
    // column stops the run.
    const QStringList cols{NOSSO_NUMERO, QStringLiteral("PREFIXO_AGENCIA"), QStringLiteral("CONTA_CORRENTE"),
                           QStringLiteral("CODIGO_CARTEIRA")};
    return calcula(cols, [](Contexto& c) {
        const QString nosso = c.linha.texto(NOSSO_NUMERO);
        // Compared as it stands, without the trimming nosso12 does. The return comes before the
        // query is created, so such a title costs no database call.
        if (nosso == u"." || nosso == u"0")
            return QString(10, u'0');
        // Agency, account padded to 5, portfolio and nosso número are joined without separators:
        // 1234, 567, 09 and 1001 give 123400567091001.
        const QString chave = c.linha.texto(QStringLiteral("PREFIXO_AGENCIA")) +
                              TF_ArquivoRemessaDetalhe::RetZero(c.linha.texto(QStringLiteral("CONTA_CORRENTE")), 5) +
                              c.linha.texto(QStringLiteral("CODIGO_CARTEIRA")) + nosso;
        kel::db::Query q(c.form.connection());
        q.setSQL(QStringLiteral("SELECT TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD(:P_NUMERO) DIGITO FROM DUAL"));
        q.ParamByName(QStringLiteral("P_NUMERO")).setAsString(chave);
        q.Open();
        // With no row the digit is empty, and the nosso número is padded without one.
        const QString digito = q.Eof() ? QString() : q.FieldByName(QStringLiteral("DIGITO")).AsString();
        // The digit is appended before the cut and the zeros come last: nosso número 1234567 with
        // digit 8 gives 0012345678.
        return TF_ArquivoRemessaDetalhe::RetZero((nosso + digito).left(10), 10);
    }, QStringLiteral("nosso número Kobold com dígito"));
}

// The nosso número upper-cased and trimmed; ".", empty or "0" give twelve
// zeros, any other value FormataCampo A 12.
Valor nosso12()
{
    return calcula({NOSSO_NUMERO}, [](Contexto& c) {
        // Trimming comes before the tests, so a column holding only blanks also gives the twelve
        // zeros.
        const QString v = apara(maiusculas(c.linha.texto(NOSSO_NUMERO)));
        if (v.isEmpty() || v == u"." || v == u"0")
            return QString(12, u'0');
        return TF_ArquivoRemessaDetalhe::FormataCampo(v, u'A', 12, true);
    }, QStringLiteral("nosso número (12)"));
}

// The column read as a number, a whole number of cents, as its digits.
QString centavos(Contexto& c, const QString& coluna)
{
    // Rounding removes what a double may leave over: 1999.9999 becomes 2000, where a plain cast
    // would give 1999. Nothing is multiplied by 100, since the column already counts cents.
    return QString::number(qint64(std::llround(c.linha.numero(coluna))));
}

// Factoring NA's discount and abatement: a title with not only abatement
// instructions in collection type 2 carries both in the discount.
Valor descontoNA()
{
    // The first two columns are read by somaDesconto, which the function calls directly, so they
    // have to be named here along with the two amounts.
    return quantia(calcula({QStringLiteral("POSSUE_APENAS_INST_ABATIMENTO"), QStringLiteral("TIPO_COBRANCA"),
                            QStringLiteral("VALOR_DESCONTO"), QStringLiteral("VALOR_ABATIMENTO")},
                           [](Contexto& c) {
                               const bool soma = somaDesconto()(c);
                               const double d = c.linha.numero(QStringLiteral("VALOR_DESCONTO"));
                               const double a = c.linha.numero(QStringLiteral("VALOR_ABATIMENTO"));
                               // The sum is made before rounding: discount 500 and abatement 200
                               // give 700 when the rule applies and 500 when it does not.
                               return QString::number(qint64(std::llround(soma ? d + a : d)));
                           },
                           QStringLiteral("desconto (mais abatimento pela regra)")),
                   13);
}

// Counterpart of descontoNA. Both ask the same condition, so the abatement goes out once: where
// the rule moves it into the discount, this field is thirteen zeros. A change to the condition in
// one of the two would send it twice or not at all.
Valor abatimentoNA()
{
    return quantia(calcula({QStringLiteral("POSSUE_APENAS_INST_ABATIMENTO"), QStringLiteral("TIPO_COBRANCA"),
                            QStringLiteral("VALOR_ABATIMENTO")},
                           [](Contexto& c) {
                               return somaDesconto()(c) ? QStringLiteral("0") : centavos(c, QStringLiteral("VALOR_ABATIMENTO"));
                           },
                           QStringLiteral("abatimento pela regra")),
                   13);
}

// The detail's number of Kobold and ZFAC: the last five digits of SEQUENCIAL_LINHA.
Valor sequencia5()
{
    // The first digit of the six is dropped to fit the five positions: 000123 becomes 00123.
    return z(semPrimeiro(col("SEQUENCIAL_LINHA"), 5), 5);
}

// TrendBank's own detail counter: the first detail 00002 (its line number).
Valor contadorTrend()
{
    // The line number is engine state, not a dataset column, hence the empty column list.
    return quantia(Valor([](Contexto& c) { return QString::number(c.numeroLinha); }, {}, QStringLiteral("contador de detalhes")), 5);
}

// ---- records ----------------------------------------------------------------

Registro headerKobold()
{
    // The sequence is fixed text because the header is the first line. It takes six positions from
    // 395, while the detail's takes five from 396.
    return Registro{QStringLiteral("header"), Papel::Header, 400, {
        {1, 1, lit("0")},
        {2, 1, lit("1")},
        {3, 7, lit("REMESSA")},
        {10, 2, lit("01")},
        {12, 9, lit("COBRANCA ")},
        {21, 12, brancos(12)},
        {33, 8, zp("CODIGO_EMPRESA_BANCO", 8)},
        {41, 7, brancos(7)},
        {48, 30, bp("NOME_EMPRESA", 30)},
        {78, 18, brancos(18)},
        {96, 6, zc("DATA_REMESSA", 6)},
        {102, 293, brancos(293)},
        {395, 6, lit("000001")},
    }};
}

// The amount comes from VALOR_ABERTO, where both variants use VALOR, and 157-169 and 250-262 are
// zeros that the variants fill with discount and abatement. The state at 394-395 is what leaves
// the sequence only five positions.
Registro detalheKobold()
{
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 21, brancos(21)},
        {23, 8, zp("CODIGO_EMPRESA_BANCO", 8)},
        {31, 32, bc("SEU_NUMERO", 32)},
        {63, 10, numeroKobold()},
        {73, 4, lit("0000")},
        {77, 32, brancos(32)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bc("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, quantia(col("VALOR_ABERTO"), 13)},
        {140, 9, brancos(9)},
        {149, 1, zp("ESPECIE_BOLETO", 1)},
        {150, 1, lit("F")},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 13, zeros(13)},
        {170, 6, zc("DATA_DESCONTO", 6)},
        {176, 10, zc("NOTA_FISCAL", 10)},
        {186, 64, brancos(64)},
        {250, 13, zeros(13)},
        {263, 2, brancos(2)},
        {265, 14, zc("CPF_CNPJ_CLIENTE", 14)},
        {279, 40, texto("RAZAO_SOCIAL_CLIENTE", 40)},
        {319, 37, texto("ENDERECO_CLIENTE", 37)},
        {356, 15, texto("BAIRRO_CLIENTE", 15)},
        {371, 8, zc("CEP_CLIENTE", 8)},
        {379, 15, texto("CIDADE_CLIENTE", 15)},
        {394, 2, texto("UF_CLIENTE", 2)},
        {396, 5, sequencia5()},
    }};
}

Registro headerZfac()
{
    return substitui(headerKobold(), {{48, 30, texto("NOME_EMPRESA", 30)}});
}

// The field at 73-108 merges Kobold's 73-76 and 77-108 (4 + 32 = 36). Zeros at 63-72 take the
// querying value out of the record, so neither ZFAC nor TrendBank, which builds on this detail,
// runs Kobold's lookup.
Registro detalheZfac()
{
    return substitui(detalheKobold(), {
        {31, 32, bpu("SEU_NUMERO", 32)},
        {63, 10, zeros(10)},
        {73, 36, brancos(36)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {127, 13, zc("VALOR", 13)},
        {149, 1, lit("D")},
        {157, 13, zc("VALOR_DESCONTO", 13)},
        {176, 10, b(ultimos(col("FONE_CLIENTE"), 10), 10)},
        {250, 13, zc("VALOR_ABATIMENTO", 13)},
    });
}

// The name is cleaned before it is brought to 30, so characters lost or changed in the cleaning
// cannot alter the field's width.
Registro headerTrend()
{
    return substitui(headerKobold(), {
        {33, 8, fcN(col("CODIGO_EMPRESA_BANCO"), 8)},
        {48, 30, fcA(limpa(upper(col("NOME_EMPRESA"))), 30)},
        {96, 6, fcN(col("DATA_REMESSA"), 6)},
    });
}

// Keeps ZFAC's "D" at 149 and Kobold's "F" at 150. The stretch 63-108, two fields in ZFAC, is cut
// anew into 8 + 12 + 26 = 46 positions, which puts the nosso número at 71-82; widening one of the
// three means narrowing another.
Registro detalheTrend()
{
    return substitui(detalheZfac(), {
        {2, 21, zeros(21)},
        {23, 8, fcN(col("CODIGO_EMPRESA_BANCO"), 8)},
        {31, 32, fcA(upper(col("SEU_NUMERO")), 32)},
        {63, 8, lit("00000000")},
        {71, 12, nosso12()},
        {83, 26, brancos(26)},
        {109, 2, fcN(col("CODIGO_INSTRUCAO_COBRANCA"), 2)},
        {111, 10, fcA(upper(col("NUMERO_TITULO")), 10)},
        {121, 6, fcN(col("DATA_VENCIMENTO"), 6)},
        {127, 13, quantia(col("VALOR"), 13)},
        {151, 6, fcN(col("DATA_EMISSAO"), 6)},
        {157, 13, quantia(col("VALOR_DESCONTO"), 13)},
        {170, 6, fcN(col("DATA_DESCONTO"), 6)},
        {176, 10, fcA(col("FONE_CLIENTE"), 10)},
        {250, 13, quantia(col("VALOR_ABATIMENTO"), 13)},
        {265, 14, quantia(col("CPF_CNPJ_CLIENTE"), 14)},
        {279, 40, nome("RAZAO_SOCIAL_CLIENTE", 40)},
        {319, 37, nome("ENDERECO_CLIENTE", 37)},
        {356, 15, nome("BAIRRO_CLIENTE", 15)},
        {371, 8, fcN(col("CEP_CLIENTE"), 8)},
        {379, 15, nome("CIDADE_CLIENTE", 15)},
        {394, 2, nome("UF_CLIENTE", 2)},
        {396, 5, contadorTrend()},
    });
}

Registro headerNA()
{
    return headerFaturizacao(bp("NOME_EMPRESA", 30), b(lit("NAFM"), 15), QStringLiteral("V.1.5"), lit("000000000"),
                             lit("000001"));
}

// Written out in full because its fields lie elsewhere than Kobold's: the client block starts at
// 219 instead of 265 and the sequence has six positions. The twelve characters of nosso12 are
// followed by five blanks to fill 63-79.
Registro detalheNA()
{
    // One condition drives the three fields at 352-385, so name, inscription type and number are
    // filled together or go out together as blanks, "00" and zeros.
    const Condicao sacador = flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"));
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 2, fcN(col("TIPO_INSCRICAO_CLIENTE_NA"), 2)},
        {4, 14, quantia(col("CPF_CNPJ_CLIENTE"), 14)},
        {18, 4, lit("0001")},
        {22, 2, lit("00")},
        {24, 6, zp("CODIGO_EMPRESA_BANCO", 6)},
        {30, 8, brancos(8)},
        {38, 25, bc("SEU_NUMERO", 25)},
        {63, 17, b(nosso12(), 17)},
        {80, 3, brancos(3)},
        {83, 1, se(flag(QStringLiteral("IMPRIME_BOLETO")), lit("2"), lit("1"))},
        {84, 3, lit("001")},
        {87, 8, lit("00000000")},
        {95, 14, brancos(14)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bc("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, quantia(col("VALOR"), 13)},
        {140, 8, lit("00000000")},
        {148, 3, brancos(3)},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, lit("00")},
        {159, 2, lit("00")},
        {161, 13, quantia(col("VALOR_MORA_DIARIA"), 13)},
        {174, 6, zc("DATA_DESCONTO", 6)},
        {180, 13, descontoNA()},
        {193, 13, brancos(13)},
        {206, 13, abatimentoNA()},
        {219, 2, fcN(col("TIPO_INSCRICAO_CLIENTE_NA"), 2)},
        {221, 14, quantia(col("CPF_CNPJ_CLIENTE"), 14)},
        {235, 40, nome("RAZAO_SOCIAL_CLIENTE", 40)},
        {275, 40, nome("ENDERECO_CLIENTE", 40)},
        {315, 12, texto("BAIRRO_CLIENTE", 12)},
        {327, 8, zc("CEP_CLIENTE", 8)},
        {335, 15, texto("CIDADE_CLIENTE", 15)},
        {350, 2, texto("UF_CLIENTE", 2)},
        {352, 18, se(sacador, nome("SACADOR_AVALISTA", 18), brancos(18))},
        {370, 2, se(sacador, fcN(col("TIPO_INSCRICAO_SAC_AVALISTA"), 2), lit("00"))},
        {372, 14, se(sacador, quantia(col("CPF_CNPJ_AVALISTA"), 14), zeros(14))},
        {386, 6, lit("000000")},
        {392, 2, lit("00")},
        {394, 1, brancos(1)},
        {395, 6, numero()},
    }};
}

} // namespace

// The records are static and declared before g, so they are built first and destroyed after it,
// and whatever g refers to in them stays valid. Later calls return the same object. The other
// three writers follow the same pattern.
const Gerador& kobold()
{
    static const Registro h = headerKobold(), d = detalheKobold(), t = trailerPadrao();
    static const Gerador g = gerador(QStringLiteral("a Factoring Kobold"), Numeracao::Dataset, h, d, t);
    return g;
}

const Gerador& zfac()
{
    static const Registro h = headerZfac(), d = detalheZfac(), t = trailerPadrao();
    static const Gerador g = gerador(QStringLiteral("a Factoring ZFAC"), Numeracao::Dataset, h, d, t);
    return g;
}

const Gerador& trendBank()
{
    static const Registro h = headerTrend(), d = detalheTrend(), t = trailerPadrao();
    static const Gerador g = gerador(QStringLiteral("o Banco TrendBank"), Numeracao::Dataset, h, d, t);
    return g;
}

const Gerador& factoringNA()
{
    static const Registro h = headerNA(), d = detalheNA(), t = trailerPadrao();
    static const Gerador g = gerador(QStringLiteral("a Factoring NA"), Numeracao::Dataset, h, d, t);
    return g;
}

} // namespace kel::remessa::factoring

// Each line joins an entry namespace declared in Factoring.h to the function that yields its
// Gerador, so the names here and there must agree.
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaKobold, kel::remessa::factoring::kobold)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaZFAC, kel::remessa::factoring::zfac)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaTrendBank, kel::remessa::factoring::trendBank)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaFactoringNA, kel::remessa::factoring::factoringNA)
