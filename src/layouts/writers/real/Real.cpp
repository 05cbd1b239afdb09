/*
 * Lays out the Banco Real CNAB 400 file as four tables whose entries give a position, a width and
 * the value that fills it. Each table has to cover positions 1 to 400 without gap or overlap, so a
 * width changed in one entry moves its neighbours. real() builds the tables once, ties them to a
 * generator and points it at the dataset Q_ArquivoReal, where the column names used here are
 * looked up. The macro at the end links that generator to the unit the host calls.
 */
#include "layouts/writers/real/Real.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"

namespace kel::remessa::real {

using namespace kel::remessa::esqueleto;

namespace {

Registro header()
{
    return Registro{QStringLiteral("header"), Papel::Header, 400, {
        {1, 1, lit("0")},
        {2, 25, lit("1REMESSA01COBRANCA       ")},
        {27, 1, lit("0")},
        {28, 4, zc("AGENCIA", 4)},
        {32, 1, lit("0")},
        {33, 7, bc("CONTA", 7)},
        {40, 7, brancos(7)},
        {47, 30, texto("NOME_EMPRESA", 30)},
        {77, 3, lit("356")},
        {80, 15, lit("BANCO REAL     ")},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 8, lit("01600BPI")},
        {109, 286, brancos(286)},
        {395, 6, lit("000001")},
    }};
}

Registro detalhe()
{
    // Entries with a plain col() name no width of their own, so those columns must arrive from the
    // dataset already as wide as the field; the other column helpers used here state it. The CNPJ
    // is spread over three fields of 8, 4 and 2 digits (4-11, 12-15, 16-17), 14 in all.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 2, lit("02")},
        {4, 8, zp("CNPJ_EMPRESA", 8)},
        {12, 4, z(trecho(col("CNPJ_EMPRESA"), 9, 4), 4)},
        {16, 2, z(trecho(col("CNPJ_EMPRESA"), 13, 2), 2)},
        {18, 1, lit("0")},
        {19, 4, col("AGENCIA")},
        {23, 1, lit("0")},
        {24, 7, bc("CONTA", 7)},
        {31, 7, brancos(7)},
        {38, 25, bc("SEQUENCIAL_TITULO_RECEBER", 25)},
        {63, 2, lit("00")},
        {65, 7, col("NUMERO_TITULO_BANCO")},
        {72, 1, lit("1")},
        {73, 2, lit("00")},
        {75, 1, lit("0")},
        {76, 13, zeros(13)},
        {89, 7, brancos(7)},
        {96, 9, zeros(9)},
        {105, 3, brancos(3)},
        {108, 1, col("CARTEIRA")},
        {109, 2, col("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 10, bc("NUMERO_TITULO", 10)},
        {121, 6, col("DATA_VENCIMENTO")},
        {127, 13, col("VALOR")},
        {140, 3, lit("356")},
        {143, 5, lit("00000")},
        {148, 2, lit("07")},
        {150, 1, lit("A")},
        {151, 6, col("DATA_EMISSAO")},
        {157, 2, lit("00")},
        {159, 2, brancos(2)},
        {161, 1, lit("0")},
        {162, 12, col("MORA_DIARIA")},
        {174, 6, col("DATA_DESCONTO")},
        {180, 13, col("DESCONTO")},
        {193, 13, zeros(13)},
        {206, 13, col("ABATIMENTO")},
        {219, 2, col("TIPO_INSCRICAO")},
        {221, 14, zc("CNPJ", 14)},
        // the dataset does not cut the client's texts: cut to their fields here
        {235, 40, bp("RAZAO_SOCIAL", 40)},
        {275, 40, bp("ENDERECO", 40)},
        {315, 12, bp("BAIRRO", 12)},
        {327, 8, bc("CEP", 8)},
        {335, 15, bp("CIDADE", 15)},
        {350, 2, bp("UF", 2)},
        {352, 40, brancos(40)},
        {392, 1, lit("0")},
        {393, 2, lit("07")},
        {395, 6, col("SEQUENCIAL_LINHA")},
    }};
}

// The message record. Its first character is the last one of QUEBRA (carriage
// return, line feed, "8"), whose line end closes the detail's line.
Registro mensagem()
{
    // Three groups are joined in position order: the title's key in 1-25, the message block from
    // 26, and the closing fields from 376. The block holds five slots of 70 positions, a
    // one-character code plus 69 of text, so it ends at 26 + 350 - 1 = 375. Slots without a
    // message still need their blanks to keep 376 in place. The line number comes from
    // SEQUENCIAL_LINHA2, as SEQUENCIAL_LINHA already numbers the detail.
    return Registro{QStringLiteral("registro 8"), Papel::Opcional, 400, juntaCampos({{
        {1, 1, ultimos(col("QUEBRA"), 1)},
        {2, 1, lit("1")},
        {3, 1, lit("0")},
        {4, 4, col("AGENCIA")},
        {8, 1, lit("0")},
        {9, 7, bc("CONTA", 7)},
        {16, 10, bc("NUMERO_TITULO", 10)},
    }, blocoMensagens69(26, {
        {bc("MENSAGEM1", 69), QStringLiteral("3")},
        {bc("MENSAGEM2", 69), QStringLiteral("3")},
        {brancos(69), QStringLiteral(" ")},
        {brancos(69), QStringLiteral(" ")},
        {brancos(69), QStringLiteral(" ")},
    }), {
        {376, 16, brancos(16)},
        {392, 3, lit("000")},
        {395, 6, col("SEQUENCIAL_LINHA2")},
    }})};
}

Registro trailer()
{
    // the counts and the total are digits of their width; without rows, zeros
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 6, zc("QUANTIDADE_TITULOS", 6)},
        {8, 13, zc("VALOR_TOTAL", 13)},
        {21, 374, brancos(374)},
        {395, 6, zc("TOTAL_LINHAS", 6)},
    }};
}

} // namespace

const Gerador& real()
{
    // The records are static and built before the generator because it is given the address of m,
    // which must stay valid as long as g does.
    static const Registro h = header(), d = detalhe(), m = mensagem(), t = trailer();
    static const Gerador g = [] {
        // The condition is constantly true and depends on no column, so a message record follows
        // each detail. This matches the dataset's numbering, which reserves two line numbers per
        // title.
        Gerador r = gerador(QStringLiteral("o Banco Real"), Numeracao::Dataset, h, d, t,
                            {{&m, Condicao([](Contexto&) { return true; }, {}, QStringLiteral("sempre"))}});
        r.semTesteLayout = true;
        // Returns a reference to the form's own dataset; the form keeps ownership and must outlive
        // the run.
        r.dataset = [](TF_ArquivoRemessaDetalhe& f) -> kel::db::DataSet& { return f.Q_ArquivoReal; };
        return r;
    }();
    return g;
}

} // namespace kel::remessa::real

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaReal, kel::remessa::real::real)
