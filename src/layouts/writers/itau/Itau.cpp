/*
 * Lays out a 400-character header, detail and trailer over a query that already shapes much of its
 * output. Several columns are placed with col() and no width of their own, so the query's masks
 * and these positions have to change together. Line numbers come from the data as well: the header
 * has a fixed "000001", the detail takes SEQUENCIAL_LINHA and the trailer TOTAL_LINHAS.
 * itauProprio() joins the three tables and points the generator at that query.
 */
#include "layouts/writers/itau/Itau.h"
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::itau {

using namespace kel::remessa::esqueleto;

namespace {

// The dataset shapes several numbers with masks that keep the sign's position
// (" 01", " 0000000000150"): the digits are taken without that blank, so that
// the value has the width of its field.
Valor numerico(const QString& coluna)
{
    // " 01" has three characters for a field of two, and " 0000000000150" has 14 for the 13 of
    // VALOR; trimming brings both to size.
    return apara(col(coluna));
}

Valor digito()
{
    return z(apara(col("DIGITO_CONTA_CORRENTE")), 1);
}

Registro header()
{
    // The padded literals count: "BANCO ITAU SA" has 13 characters and needs its two trailing
    // blanks to fill 80 to 94.
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(lit("COBRANCA       ")), {
        {27, 4, lit("0504")},
        {31, 2, lit("00")},
        {33, 5, bc("NUMERO_CONTA", 5)},
        {38, 1, digito()},
        {39, 8, brancos(8)},
        {47, 30, bc("NOME_EMPRESA", 30)},
        {77, 3, lit("341")},
        {80, 15, lit("BANCO ITAU SA  ")},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 294, brancos(294)},
        {395, 6, lit("000001")},
    }})};
}

Registro detalhe()
{
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 2, lit("02")},
        {4, 14, zc("NUMERO_INSCRICAO", 14)},
        {18, 4, col("PREFIXO_AGENCIA")},
        {22, 2, lit("00")},
        {24, 5, bc("NUMERO_CONTA", 5)},
        {29, 1, digito()},
        {30, 4, brancos(4)},
        {34, 4, lit("0000")},
        {38, 25, bc("SEQUENCIAL_TITULO_RECEBER", 25)},
        {63, 8, bc("NUMERO_TITULO_BANCO", 8)},
        {71, 13, zeros(13)},
        {84, 3, col("CARTEIRA")},
        {87, 21, brancos(21)},
        {108, 1, col("TIPO_CARTEIRA")},
        {109, 2, numerico("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 10, bc("NUMERO_TITULO", 10)},
        {121, 6, col("DATA_VENCIMENTO")},
        {127, 13, numerico("VALOR")},
        {140, 3, lit("341")},
        {143, 5, lit("00000")},
        {148, 2, lit("01")},
        {150, 1, lit("N")},
        {151, 6, col("DATA_EMISSAO")},
        {157, 2, lit("81")},
        {159, 2, lit("05")},
        {161, 13, brancos(13)},
        {174, 6, col("DATA_DESCONTO")},
        {180, 13, numerico("DESCONTO")},
        {193, 13, zeros(13)},
        {206, 13, zeros(13)},
        {219, 2, col("TIPO_INSCRICAO")},
        {221, 14, zc("CNPJ", 14)},
        {235, 40, bc("RAZAO_SOCIAL", 40)},
        {275, 40, bc("ENDERECO", 40)},
        {315, 12, bc("BAIRRO", 12)},
        {327, 8, bc("CEP", 8)},
        {335, 15, bc("CIDADE", 15)},
        {350, 2, bc("UF", 2)},
        {352, 34, brancos(34)},
        {386, 6, brancos(6)},
        {392, 2, lit("05")},
        {394, 1, brancos(1)},
        {395, 6, numerico("SEQUENCIAL_LINHA")},
    }};
}

Registro trailer()
{
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 393, brancos(393)},
        {395, 6, z(numerico("TOTAL_LINHAS"), 6)},
    }};
}

} // namespace

const Gerador& itauProprio()
{
    // Statics, so the lambda below can use them without a capture and they outlive the call.
    static const Registro h = header(), d = detalhe(), t = trailer();
    static const Gerador g = [] {
        // The accepted item tells which dataset has been opened, not the record width: it is
        // cnab240Febraban although the records are 400 wide.
        Gerador r = gerador(QStringLiteral("o Banco Itaú"), Numeracao::Dataset, h, d, t, {}, {::cnab240Febraban});
        r.dataset = [](TF_ArquivoRemessaDetalhe& f) -> kel::db::DataSet& { return f.Q_ArquivoItau; };
        return r;
    }();
    return g;
}

} // namespace kel::remessa::itau

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaItau, kel::remessa::itau::itauProprio)
