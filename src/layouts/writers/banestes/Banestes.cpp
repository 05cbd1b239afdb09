/*
 * Builds the Banestes writer: header, detail, an optional drawer-guarantor record and trailer.
 * inicio and titulo supply the stretches the two detail records share, so a change there reaches
 * both. The small conditions read the row and decide whose identity is sent, whether a fine is
 * announced and whether the drawer-guarantor appears. banestes() joins the records and sets when
 * the optional one is written.
 */
#include "layouts/writers/banestes/Banestes.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"

namespace kel::remessa::banestes {

using namespace kel::remessa::esqueleto;

namespace {

Condicao enviaEmpresa()
{
    return igual(QStringLiteral("TIPO_CNPJ_REMESSA"), QStringLiteral("E"));
}

Condicao imprimeSacador()
{
    return flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"));
}

Condicao temMultaBanestes()
{
    return positivo(QStringLiteral("PORCENTAGEM_MULTA"));
}

Registro header()
{
    // The 20 characters at 27-46 are replaced by an 11-character code and 9 blanks, so the name
    // still starts at 47. With TIPO_CNPJ_REMESSA other than "E", that name is the bank's.
    return substitui(headerPadrao(zp("CODIGO_EMPRESA_BANCO", 20), bancoLiteral(QStringLiteral("021BANESTES"))), {
        {27, 11, zp("CODIGO_EMPRESA_BANCO", 11)},
        {38, 9, brancos(9)},
        {47, 30, se(enviaEmpresa(), texto("NOME_EMPRESA", 30), texto("NOME_BANCO", 30))},
    });
}

// 1-37 and 38-72 of both detail records (the party at 2-17 given).
std::vector<Campo> inicio(Valor tipo, Valor inscricao)
{
    // The block runs on to 73, the fine flag, so callers continue at 74. The flag depends on
    // PORCENTAGEM_MULTA in both records, although the field after it is filled from different
    // columns.
    return {
        {1, 1, lit("1")},
        {2, 2, std::move(tipo)},
        {4, 14, std::move(inscricao)},
        {18, 11, zp("CODIGO_EMPRESA_BANCO", 11)},
        {29, 9, brancos(9)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 10, zpu("NOSSO_NUMERO", 10)},
        {73, 1, se(temMultaBanestes(), lit("1"), lit("0"))},
    };
}

// 108-139 of both detail records.
std::vector<Campo> titulo()
{
    return {
        {108, 1, bc("CARTEIRA_IMPRESSAO", 1)},
        {109, 2, zp("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, zc("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
    };
}

Registro detalhe()
{
    const Condicao empresa = enviaEmpresa();
    // Fields must meet without gaps: titulo() ends at 139 and the next list starts at 140. The
    // daily interest is split into a fixed "0" at 161 and twelve characters at 162-173, taken from
    // the column without its first character. The fine percentage at 74-82 follows the same test
    // as the flag at 73, so flag "0" goes with zeros.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({
        inicio(se(empresa, zp("TIPO_INSCRICAO_SACADOR", 2), zp("TIPO_INSCRICAO_AGENCIA", 2)),
               se(empresa, zp("INSCRICAO_EMPRESA", 14), zp("INSCRICAO_AGENCIA", 14))), {
        {74, 9, se(temMultaBanestes(), zp("PORCENTAGEM_MULTA_CHAR", 9), zeros(9))},
        {83, 6, brancos(6)},
        {89, 4, lit("0000")},
        // the company's inscription type is "01" or "02": its kind is the last character
        {93, 1, se(imprimeSacador(), z(ultimos(col("TIPO_INSCRICAO_EMPRESA"), 1), 1), brancos(1))},
        {94, 14, se(imprimeSacador(), zp("INSCRICAO_EMPRESA", 14), brancos(14))},
    }, titulo(), {
        {140, 3, zc("CODIGO_BANCO", 3)},
        {143, 5, se(flag(QStringLiteral("IMPRIME_BOLETO")), lit("00501"), lit("00000"))},
        {148, 2, lit("01")},
        {150, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("A"), lit("N"))},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zc("INSTRUCAO_1", 2)},
        {159, 2, zc("INSTRUCAO_2", 2)},
        {161, 1, lit("0")},
        {162, 12, z(semPrimeiro(col("VALOR_MORA_DIARIA"), 12), 12)},
        {174, 6, zc("DATA_DESCONTO", 6)},
        {180, 13, zc("VALOR_DESCONTO", 13)},
        {193, 13, zeros(13)},
        {206, 13, zc("VALOR_ABATIMENTO", 13)},
    }, blocoCliente(40), {
        {352, 40, brancos(40)},
        {392, 2, lit("00")},
        {394, 1, lit("0")},
        {395, 6, numero()},
    }})};
}

Registro detalheSacador()
{
    // Shares the title's keys with the detail but puts the drawer-guarantor's name and address
    // from 140 on, where the detail has the bank and terms. The fine here is the amount without
    // its first character, not the percentage. The closing blanks fill 273-394, leaving 395-400
    // for the sequence number.
    return Registro{QStringLiteral("detalhe do sacador avalista"), Papel::Opcional, 400, juntaCampos({
        inicio(zp("TIPO_INSCRICAO_EMPRESA", 2), zp("INSCRICAO_EMPRESA", 14)), {
        {74, 9, z(semPrimeiro(col("VALOR_MULTA_FORMATADO"), 9), 9)},
        {83, 6, brancos(6)},
        {89, 4, lit("0000")},
        {93, 15, brancos(15)},
    }, titulo(), {
        {140, 40, texto("SACADOR_AVALISTA", 40)},
        {180, 40, texto("LOGRADOURO_SACADOR", 40)},
        {220, 12, texto("BAIRRO_SACADOR", 12)},
        {232, 8, z(limpa(primeiros(col("CEP_SACADOR"), 8)), 8)},
        {240, 15, texto("CIDADE_SACADOR", 15)},
        {255, 2, texto("ESTADO_SACADOR", 2)},
        {257, 2, zp("TIPO_INSCRICAO_EMPRESA", 2)},
        {259, 14, zp("INSCRICAO_EMPRESA", 14)},
        {273, 122, brancos(122)},
        {395, 6, numero()},
    }})};
}

} // namespace

const Gerador& banestes()
{
    static const Registro h = header(), d = detalhe(), s = detalheSacador(), t = trailerPadrao();
    // Both conditions must hold for the extra record, so the number of records per title varies
    // between one and two and the numbering comes from the writer's own counter.
    static const Gerador g = gerador(QStringLiteral("o Banco Banestes"), Numeracao::ContadorProprio, h, d, t, {
        {&s, ambas(imprimeSacador(), igual(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QStringLiteral("24")))},
    });
    return g;
}

} // namespace kel::remessa::banestes

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaBanestes, kel::remessa::banestes::banestes)
