/*
 * Lays out the CNAB 400 files of Rendimento, INTERCAP and Rendimento v2 from one base header and
 * one base detail. The two variants call the base functions and replace fields by position, so a
 * change in the base reaches them wherever they do not override it. Replacements must fill exactly
 * the positions of the fields they take over. Three accessors at the end assemble the records into
 * generators built once, and the macros link each to its unit.
 */
#include "layouts/writers/rendimento/Rendimento.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"

namespace kel::remessa::rendimento {

using namespace kel::remessa::esqueleto;

namespace {

const QString RENDIMENTO = QStringLiteral("o Banco Rendimento");

// upper, FormataCampo A n, then no accents
Valor nomeFC(const QString& coluna, int n)
{
    return nome(coluna, n);
}

Registro header()
{
    // The shared start of the header fills 1-26, with the service name padded to 15, and the
    // fields listed here continue from 27.
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(fcA(lit("COBRANCA"), 15)), {
        {27, 20, fcA(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 20)},
        // upper, no accents, then FormataCampo A 30
        {47, 30, fcA(limpa(upper(col("NOME_EMPRESA"))), 30)},
        {77, 18, fcA(lit("633BCO RENDIMENTO"), 18)},
        {95, 6, fcN(col("DATA_REMESSA"), 6)},
        {101, 294, brancos(294)},
        {395, 6, lit("000001")},
    }})};
}

Registro detalhe()
{
    // Registration numbers go through quantia like the amounts, so one wider than 14 stops the run
    // instead of losing digits. ESPECIE_BOLETO maps DM to 01 and NP to 02, and any other value
    // falls to 99. The sacador's name is written only when its flag is set; otherwise 30 blanks
    // hold 352-381.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 2, fcN(col("TIPO_INSCRICAO_EMPRESA"), 2)},
        {4, 14, quantia(col("INSCRICAO_EMPRESA"), 14)},
        {18, 20, fcA(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 20)},
        {38, 25, fcA(upper(col("SEU_NUMERO")), 25)},
        {63, 8, brancos(8)},
        {71, 13, fcN(upper(col("NOSSO_NUMERO")), 13)},
        {84, 3, brancos(3)},
        {87, 21, brancos(21)},
        {108, 1, lit("4")},
        {109, 2, fcN(col("CODIGO_INSTRUCAO_COBRANCA"), 2)},
        {111, 10, fcA(upper(col("NUMERO_TITULO")), 10)},
        {121, 6, fcN(col("DATA_VENCIMENTO"), 6)},
        {127, 13, quantia(col("VALOR"), 13)},
        {140, 3, lit("237")},
        {143, 5, zeros(5)},
        {148, 2, tabela(QStringLiteral("ESPECIE_BOLETO"), {{"DM", "01"}, {"NP", "02"}}, QStringLiteral("99"))},
        {150, 1, aceite()},
        {151, 6, fcN(col("DATA_EMISSAO"), 6)},
        {157, 2, fcN(col("INSTRUCAO_1"), 2)},
        {159, 2, fcN(col("INSTRUCAO_2"), 2)},
        {161, 13, quantia(col("VALOR_MORA_DIARIA"), 13)},
        {174, 6, fcN(col("DATA_DESCONTO"), 6)},
        {180, 13, quantia(col("VALOR_DESCONTO"), 13)},
        {193, 13, zeros(13)},
        {206, 13, quantia(col("VALOR_ABATIMENTO"), 13)},
        {219, 2, fcN(col("TIPO_INSCRICAO_CLIENTE"), 2)},
        {221, 14, quantia(col("CPF_CNPJ_CLIENTE"), 14)},
        {235, 30, nomeFC("RAZAO_SOCIAL_CLIENTE", 30)},
        {265, 10, brancos(10)},
        {275, 40, nomeFC("ENDERECO_CLIENTE", 40)},
        {315, 12, nomeFC("BAIRRO_CLIENTE", 12)},
        {327, 8, fcN(col("CEP_CLIENTE"), 8)},
        // the city with its case and accents
        {335, 15, fcA(col("CIDADE_CLIENTE"), 15)},
        {350, 2, fcA(col("UF_CLIENTE"), 2)},
        {352, 30, se(flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA")), nomeFC("SACADOR_AVALISTA", 30), brancos(30))},
        {382, 4, brancos(4)},
        {386, 6, brancos(6)},
        {392, 2, fcN(col("DIAS_PROTESTO"), 2)},
        {394, 1, se(numeroIgual(QStringLiteral("MOEDA"), 9), lit("1"), lit("2"))},
        {395, 6, numero()},
    }};
}

Registro headerIntercap()
{
    // The base's single 18-character bank field at 77 becomes two, 3 for the number and 15 for the
    // name. The company code is formatted as a number here, while the detail writes the same
    // column as text.
    return substitui(header(), {
        {27, 20, fcN(col("CODIGO_EMPRESA_BANCO"), 20)},
        {77, 3, lit("630")},
        {80, 15, fcA(lit("INTERCAP"), 15)},
    });
}

Registro detalheIntercap()
{
    // SEU_NUMERO moves from 38 to 111, where its first ten characters take the place of
    // NUMERO_TITULO, and 38-62 is left blank. City and state go through nomeFC here, so they lose
    // the case and accents that the base detail keeps.
    return substitui(detalhe(), {
        {18, 20, fcA(col("CODIGO_EMPRESA_BANCO"), 20)},
        {38, 25, brancos(25)},
        {63, 8, lit("00000000")},
        {71, 13, brancos(13)},
        {108, 1, lit("1")},
        // the first ten characters of SEU_NUMERO: its account part
        {111, 10, fcA(upper(col("SEU_NUMERO")), 10)},
        {140, 3, lit("630")},
        {327, 8, limpa(fcN(upper(col("CEP_CLIENTE")), 8))},
        {335, 15, nomeFC("CIDADE_CLIENTE", 15)},
        {350, 2, nomeFC("UF_CLIENTE", 2)},
        {392, 2, limpa(fcN(upper(col("DIAS_PROTESTO")), 2))},
        {394, 1, lit("0")},
    });
}

Registro detalheV2()
{
    // One condition drives both 90 and 104, so the two codes agree: "2" with "01" when there is a
    // fine, "0" with "00" when there is none.
    const Condicao multa = positivo(QStringLiteral("PORCENTAGEM_MULTA"));
    // The base's fields from 63 to 107 are cut anew: 11 + 13 + 3 + 1 + 13 + 2 + 2 = 45 positions,
    // the same as the 8 + 13 + 3 + 21 they replace. The nosso número thereby moves from 71 to 74,
    // and its column depends on CODIGO_BANCO: 237 takes NOSSO_NUMERO_BRADESCO, any other bank
    // NOSSO_NUMERO. For the fine, a column text of 200 gets two zeros appended and becomes 20000,
    // that is 2.0000 percent.
    return substitui(detalhe(), {
        {2, 2, fcN(col("TIPO_INSCRICAO_SACADOR2"), 2)},
        {4, 14, quantia(col("INSCRICAO_EMPRESA_SACADOR"), 14)},
        {63, 11, zeros(11)},
        {74, 13, fcN(upper(se(igual(QStringLiteral("CODIGO_BANCO"), QStringLiteral("237")), col("NOSSO_NUMERO_BRADESCO"),
                              col("NOSSO_NUMERO"))), 13)},
        {87, 3, brancos(3)},
        {90, 1, se(multa, lit("2"), lit("0"))},
        // the percentage with four implied decimals
        {91, 13, quantia(upper(junta({col("PORCENTAGEM_MULTA_CHAR"), lit("00")})), 13)},
        {104, 2, se(multa, lit("01"), lit("00"))},
        {106, 2, brancos(2)},
        {108, 1, fcN(col("CARTEIRA_IMPRESSAO"), 1)},
        {140, 3, fcN(col("CODIGO_BANCO"), 3)},
    });
}

} // namespace

const Gerador& rendimento()
{
    // One line per title, so the line numbers can come straight from the dataset.
    static const Registro h = header(), d = detalhe(), t = trailerPadrao();
    static const Gerador g = gerador(RENDIMENTO, Numeracao::Dataset, h, d, t);
    return g;
}

const Gerador& intercap()
{
    static const Registro h = headerIntercap(), d = detalheIntercap(), t = trailerPadrao();
    static const Gerador g = gerador(QStringLiteral("o Banco INTERCAP"), Numeracao::Dataset, h, d, t);
    return g;
}

const Gerador& rendimentoV2()
{
    // The optional records s and n are handed over by address below, so they must be static and
    // not locals of a single call.
    static const Registro h = header(), d = detalheV2(), t = trailerPadrao(), s = enderecoSacador5(),
                          n = notaFiscal(FormaNota::SlotsBrancos);
    // The two optional records make the number of lines per title vary from one to three, so the
    // generator counts the lines itself. Their order in this list is the order in the file:
    // address first, then invoice.
    static const Gerador g = gerador(RENDIMENTO, Numeracao::ContadorProprio, h, d, t, {
        {&s, flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"))},
        {&n, temNota()},
    });
    return g;
}

} // namespace kel::remessa::rendimento

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaRendimento, kel::remessa::rendimento::rendimento)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaINTERCAP, kel::remessa::rendimento::intercap)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaRendimentoV2, kel::remessa::rendimento::rendimentoV2)
