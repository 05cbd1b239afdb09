/*
 * Builds the record tables and the three generators of the bank 604 layouts. A table lists
 * {position, width, value} entries whose values are worked out from the data when a record is
 * written. detalhe() is laid out in full, detalheV2() replaces entries of it and detalheV3()
 * replaces entries of V2, so an edit to an earlier table reaches the later ones wherever they do
 * not override it. The accessors at the end keep tables and generators in function-local statics,
 * built at the first call.
 */
#include "layouts/writers/industrial/IndustrialBrasil.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"

namespace kel::remessa::industrial {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Industrial do Brasil");
const QString TIPO_CNPJ_REMESSA = QStringLiteral("TIPO_CNPJ_REMESSA");

// The account sends the company ("E") or the bank agency as the party.
Condicao enviaEmpresa()
{
    return igual(TIPO_CNPJ_REMESSA, QStringLiteral("E"));
}

Condicao imprimeSacador()
{
    return flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"));
}

const Registro& trailer()
{
    static const Registro r = trailerPadrao();
    return r;
}

// The writers list this record by address, so it has to be a static that outlives the call.
const Registro& sacador5()
{
    static const Registro r = enderecoSacador5();
    return r;
}

// Portfolio "4" drops the address record alone: the invoice record still depends just on
// temNota().
Gerador membroV2V3(const Registro& h, const Registro& d, const Registro& nota)
{
    // V2 and V3 leave the address record out for portfolio "4"
    return gerador(FRASE, Numeracao::ContadorProprio, h, d, trailer(), {
        {&sacador5(), ambas(imprimeSacador(), nao(igual(QStringLiteral("CARTEIRA_IMPRESSAO"), QStringLiteral("4"))))},
        {&nota, temNota()},
    });
}

} // namespace

Registro header(bool porTipoCnpj)
{
    // porTipoCnpj is settled while the table is built. enviaEmpresa() travels inside the value and
    // is decided from the data, and a code other than "E" sends the bank's name.
    const Valor nomeEmpresa = porTipoCnpj ? se(enviaEmpresa(), texto("NOME_EMPRESA", 30), texto("NOME_BANCO", 30))
                                          : texto("NOME_EMPRESA", 30);
    // The 20 positions of the company code are cut into 14 plus 6 blanks: 27 + 14 = 41 and 41 + 6
    // = 47, where the name starts.
    return substitui(headerPadrao(zp("CODIGO_EMPRESA_BANCO", 20), bancoLiteral(QStringLiteral("604BCO INDUSTRIAL"))), {
        {27, 14, zp("CODIGO_EMPRESA_BANCO", 14)},
        {41, 6, brancos(6)},
        {47, 30, nomeEmpresa},
    });
}

Registro detalhe()
{
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, zp("TIPO_INSCRICAO_SACADOR", 2)},
        {4, 14, zp("INSCRICAO_EMPRESA", 14)},
        {18, 14, zp("CODIGO_EMPRESA_BANCO", 14)},
        {32, 6, brancos(6)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 8, zpu("NOSSO_NUMERO", 8)},
        {71, 37, brancos(37)},
        {108, 1, b(primeiros(apara(col("CARTEIRA_IMPRESSAO")), 1), 1)},
        {109, 2, zp("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, zc("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, lit("604")},
        {143, 5, lit("00000")},
        {148, 2, lit("01")},
        {150, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("A"), lit("N"))},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zc("INSTRUCAO_1", 2)},
        {159, 2, zc("INSTRUCAO_2", 2)},
    }, blocoEncargos(), blocoCliente(30), blocoFechamento(sacador(30), lit("0"))})};
}

Registro detalheV2()
{
    // One condition drives both the type and the number of the inscription, so the two describe
    // the same party. A company of type "02" goes out as "04", another type as "03".
    const Condicao empresa = enviaEmpresa();
    // Positions 63 to 107 are cut anew: 63 + 11 = 74, 74 + 13 = 87 and 87 + 3 = 90, which leaves
    // 90 to 107 to the fine block. Portfolio "6" fills the first number area and bank 237 the
    // second. The tests are independent, so a title can fill both or neither.
    return substitui(detalhe(), juntaCampos({{
        {2, 2, se(empresa, se(igual(QStringLiteral("TIPO_INSCRICAO_EMPRESA"), QStringLiteral("02")), lit("04"), lit("03")),
                  zp("TIPO_INSCRICAO_AGENCIA", 2))},
        {4, 14, se(empresa, zp("INSCRICAO_EMPRESA", 14), zp("INSCRICAO_AGENCIA", 14))},
        {63, 11, se(igual(QStringLiteral("CARTEIRA_IMPRESSAO"), QStringLiteral("6")), zpu("NOSSO_NUMERO", 11), zeros(11))},
        {74, 13, se(inteiroIgual(QStringLiteral("CODIGO_BANCO"), 237), zpu("NOSSO_NUMERO", 13), brancos(13))},
        {87, 3, brancos(3)},
    }, blocoMulta(FormaMulta::MultaFibra), {
        {108, 1, bc("CARTEIRA_IMPRESSAO", 1)},
        {140, 3, zc("CODIGO_BANCO", 3)},
    }}));
}

Registro detalheV3()
{
    // The company's type goes out as stored, so "02" stays "02" where V2 turns it into "04".
    return substitui(detalheV2(), {
        {2, 2, se(enviaEmpresa(), zc("TIPO_INSCRICAO_EMPRESA", 2), zp("TIPO_INSCRICAO_AGENCIA", 2))},
        {111, 10, bc("NUMERO_TITULO", 10)},
        {157, 2, z(apara(col("INSTRUCAO_1")), 2)},
        {159, 2, z(apara(col("INSTRUCAO_2")), 2)},
        {161, 13, z(apara(col("VALOR_MORA_DIARIA")), 13)},
        {174, 6, z(apara(col("DATA_DESCONTO")), 6)},
        {180, 13, z(apara(col("VALOR_DESCONTO")), 13)},
    });
}

const Gerador& industrialBrasil()
{
    static const Registro h = header(false), d = detalhe();
    static const Gerador g = gerador(FRASE, Numeracao::ContadorProprio, h, d, trailer(), {{&sacador5(), imprimeSacador()}});
    return g;
}

const Gerador& industrialBrasilV2()
{
    static const Registro h = header(true), d = detalheV2(), nota = notaFiscal(FormaNota::SlotsBrancos);
    static const Gerador g = membroV2V3(h, d, nota);
    return g;
}

const Gerador& industrialBrasilV3()
{
    static const Registro h = header(true), d = detalheV3(), nota = notaFiscal(FormaNota::SlotsZeros);
    static const Gerador g = membroV2V3(h, d, nota);
    return g;
}

} // namespace kel::remessa::industrial

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaIndustrialBrasil, kel::remessa::industrial::industrialBrasil)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaIndustrialBrasilV2, kel::remessa::industrial::industrialBrasilV2)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaIndustrialBrasilV3, kel::remessa::industrial::industrialBrasilV3)
