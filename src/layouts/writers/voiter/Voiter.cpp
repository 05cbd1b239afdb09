/*
 * Builds the single Voiter generator from a header, a detail and the standard trailer, the first
 * two being tables of {position, width, value} that end at 400. voiter() builds the records and
 * the generator once, on its first call, and adds a refusal for one of the item codes.
 */
#include "layouts/writers/voiter/Voiter.h"
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::voiter {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Voiter");

Registro header()
{
    // inicioHeader400 supplies the positions before 27, where this table takes over; from there
    // each position is the previous one plus its width, up to 395 + 6.
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(b(lit("COBRANCA"), 15)), {
        {27, 18, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 18)},
        {45, 2, brancos(2)},
        {47, 30, bp("NOME_EMPRESA", 30)},
        {77, 3, lit("653")},
        {80, 15, b(lit("VOITER"), 15)},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 294, brancos(294)},
        {395, 6, numero()},
    }})};
}

Registro detalhe()
{
    // The first list ends at 107 (87 + 21 = 108) and the last begins at 140, so blocoTituloItau
    // has to fill 108-139 exactly. A width changed in either list shifts what follows unless a
    // neighbour gives or takes the difference.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, lit("02")},
        {4, 14, zc("INSCRICAO_EMPRESA", 14)},
        {18, 18, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 18)},
        {36, 2, brancos(2)},
        {38, 25, bc("SEU_NUMERO", 25)},
        {63, 8, zp("NOSSO_NUMERO", 8)},
        {71, 13, brancos(13)},
        {84, 3, bc("CARTEIRA_IMPRESSAO", 3)},
        {87, 21, brancos(21)},
    }, blocoTituloItau(), {
        {140, 8, brancos(8)},
        {148, 2, zp("ESPECIE_BOLETO", 2)},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, bp("INSTRUCAO_1", 2)},
        {159, 2, bp("INSTRUCAO_2", 2)},
        // whole cents, at least thirteen digits
        {161, 13, formata(QStringLiteral("0000000000000"), QStringLiteral("VALOR_MORA_DIARIA"), 1)},
        {174, 6, zc("DATA_DESCONTO", 6)},
        {180, 13, zc("VALOR_DESCONTO", 13)},
        {193, 13, brancos(13)},
        {206, 13, quantia(col("VALOR_ABATIMENTO"), 13)},
        {219, 2, zc("TIPO_INSCRICAO_CLIENTE", 2)},
        {221, 14, zc("CPF_CNPJ_CLIENTE", 14)},
        {235, 40, texto("RAZAO_SOCIAL_CLIENTE", 40)},
        {275, 52, texto("ENDERECO_CLIENTE", 52)},
        {327, 8, zc("CEP_CLIENTE", 8)},
        {335, 15, texto("CIDADE_CLIENTE", 15)},
        {350, 2, texto("UF_CLIENTE", 2)},
        {352, 40, sacador(40)},
        {392, 2, bc("DIAS_PROTESTO", 2)},
        {394, 1, brancos(1)},
        {395, 6, numero()},
    }})};
}

} // namespace

const Gerador& voiter()
{
    // The records are static and declared before g, because g is built from them.
    static const Registro h = header(), d = detalhe(), t = trailerPadrao();
    static const Gerador g = [] {
        Gerador r = gerador(FRASE, Numeracao::Dataset, h, d, t);
        // The refusal is entered for this item code alone and is added inside the lambda, while
        // the generator can still be changed; afterwards g is const.
        r.recusasPorItem.insert(::cnab444, QStringLiteral("Layout \"CNAB444\" não disponível para o Banco Voiter."));
        return r;
    }();
    return g;
}

} // namespace kel::remessa::voiter

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaVoiter, kel::remessa::voiter::voiter)
