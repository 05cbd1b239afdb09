/*
 * Describes the Credit Partners file as tables of fields, each a start position, a width and a
 * value, and gives them to the engine as one Gerador. The tables are built once, on the first call
 * of creditpartners(); the values and conditions in them are functions of the Contexto, so they
 * read the row later, when the engine calls them. Two optional records hang on conditions of the
 * title, and the title's boleto flag steers two fields of its detail.
 */
#include "layouts/writers/creditpartners/CreditPartners.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"

namespace kel::remessa::creditpartners {

using namespace kel::remessa::esqueleto;

namespace {

// The party of the refusal texts.
const QString FRASE = QStringLiteral("a Credit Partners");
// Used both for the read and for the column list in imprimeBoleto, so the two cannot drift apart.
const QString IMPRIME_BOLETO = QStringLiteral("IMPRIME_BOLETO");

// The layout's inscription codes: "01" a company, "02" anything else; the
// dataset's "02" (a company) becomes "01", every other value "02".
Valor inscricao(const QString& coluna)
{
    // The comparison is on the exact text: a type stored as "2" does not match and gives "02".
    return se(igual(coluna, QStringLiteral("02")), lit("01"), lit("02"));
}

// Any integer other than 0 counts, unlike flag(), which wants exactly 1. It chooses both the nosso
// número at 63 and the code at 83, so the two fields agree.
Condicao imprimeBoleto()
{
    return Condicao([](Contexto& c) { return c.linha.inteiro(IMPRIME_BOLETO) != 0; }, {IMPRIME_BOLETO},
                    QStringLiteral("IMPRIME_BOLETO diferente de 0"));
}

// 63-79: the nosso número with the last character of the fund's number, nine
// digits, for a boleto the bank prints; "00" otherwise.
Valor nossoNumero()
{
    // The extra character is joined before the cut to nine: "12345678" and "5" give "123456785",
    // while a NOSSO_NUMERO that already has nine characters fills the field and the extra one is
    // cut off.
    const Valor ultimo = ultimos(col(QStringLiteral("NOSSO_NUMERO_CREDIT_PARTNERS")), 1);
    return se(imprimeBoleto(),
              b(z(upper(primeiros(junta({col(QStringLiteral("NOSSO_NUMERO")), ultimo}), 9)), 9), 17),
              b(lit("00"), 17));
}

// The client block with the layout's inscription code at 219.
std::vector<Campo> clienteCreditPartners()
{
    // Replacing front() relies on the shared block beginning with the field at 219. If another
    // field came first there, it would be lost and 219 would be described twice.
    std::vector<Campo> c = blocoCliente(40);
    c.front() = {219, 2, inscricao(QStringLiteral("TIPO_INSCRICAO_CLIENTE"))};
    return c;
}

Registro header()
{
    return headerFaturizacao(texto("NOME_EMPRESA", 30), texto("NOME_BANCO", 15), QStringLiteral("V.2.6"),
                             zc("NUMERO_REMESSA", 9), numero());
}

// The parts lie end to end: the first list ends at 160, blocoEncargos covers 161 to 218, the
// client block starts at 219 and the closing fields run from 352 to 400.
Registro detalhe()
{
    // One condition governs 352, 370 and 372, so the guarantor's name, inscription type and number
    // are filled together or blank together.
    const Condicao comSacador = flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"));
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, inscricao(QStringLiteral("TIPO_INSCRICAO_EMPRESA"))},
        {4, 14, zp("INSCRICAO_EMPRESA", 14)},
        {18, 4, lit("0001")},
        {22, 2, lit("00")},
        {24, 6, zp("CODIGO_EMPRESA_BANCO", 6)},
        {30, 8, brancos(8)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 17, nossoNumero()},
        {80, 3, brancos(3)},
        {83, 1, se(imprimeBoleto(), lit("2"), lit("1"))},
        {84, 3, lit("001")},
        {87, 8, zp("IDENTIFICADOR_TITULO_BANCO", 8)},
        {95, 14, brancos(14)},
        {109, 2, zp("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bp("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 8, lit("00000000")},
        {148, 2, zp("ESPECIE_BOLETO", 2)},
        {150, 1, brancos(1)},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, lit("00")},
        {159, 2, lit("00")},
    }, blocoEncargos(), clienteCreditPartners(), {
        {352, 18, se(comSacador, texto("SACADOR_AVALISTA", 18), brancos(18))},
        {370, 2, se(comSacador, zc("TIPO_INSCRICAO_SAC_AVALISTA", 2), brancos(2))},
        {372, 14, se(comSacador, zp("CPF_CNPJ_AVALISTA", 14), brancos(14))},
        {386, 8, lit("00000000")},
        {394, 1, brancos(1)},
        {395, 6, numero()},
    }})};
}

// The title number at 2 is the same column and width as at 111 of the detail.
Registro notaFiscal4()
{
    return Registro{QStringLiteral("registro 4"), Papel::Opcional, 400, {
        {1, 1, lit("4")},
        {2, 10, bp("NUMERO_TITULO", 10)},
        {12, 9, bp("NOTA_SAIDA", 9)},
        {21, 3, bp("SERIE", 3)},
        {24, 50, brancos(50)},
        {74, 44, bp("CHAVE_ACESSO_NFE", 44)},
        {118, 44, brancos(44)},
        {162, 6, fcN(col(QStringLiteral("DATA_EMISSAO_NS")), 6)},
        {168, 40, texto("NOME_EMPRESA", 40)},
        {208, 14, zc("INSCRICAO_EMPRESA", 14)},
        {222, 8, zc("CEP_SACADOR", 8)},
        {230, 13, zc("VALOR_TOTAL_NOTA_FORMATADO", 13)},
        {243, 152, brancos(152)},
        {395, 6, numero()},
    }};
}

// The percentage written comes from PORCENTAGEM_MULTA_CHAR, while the record appears by
// PORCENTAGEM_MULTA, so the two columns have to agree. quantia fills to four with zeros ("200"
// gives "0200") and refuses a longer text.
Registro multa3()
{
    return Registro{QStringLiteral("registro 3"), Papel::Opcional, 400, {
        {1, 1, lit("3")},
        {2, 10, bp("NUMERO_TITULO", 10)},
        {12, 4, quantia(col(QStringLiteral("PORCENTAGEM_MULTA_CHAR")), 4)},
        {16, 379, brancos(379)},
        {395, 6, numero()},
    }};
}

} // namespace

const Gerador& creditpartners()
{
    // The optional records are passed by address just below, so they must live as long as the
    // generator: hence the statics, declared ahead of it.
    static const Registro h = header(), d = detalhe(), n4 = notaFiscal4(), m3 = multa3(), t = trailerPadrao();
    static const Gerador g = gerador(FRASE, Numeracao::ContadorProprio, h, d, t,
                                     {{&n4, temNota()}, {&m3, positivo(QStringLiteral("PORCENTAGEM_MULTA"))}});
    return g;
}

} // namespace kel::remessa::creditpartners

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaCreditPartners, kel::remessa::creditpartners::creditpartners)
