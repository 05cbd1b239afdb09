/*
 * Lays out the three records of the Banco Cruzeiro do Sul file and binds them into one Gerador,
 * built on the first call and then reused. Header and trailer lean on the shared skeleton; the
 * detail joins its own fields with the shared client block.
 */
#include "layouts/writers/cruzeirodosul/CruzeiroDoSul.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"

namespace kel::remessa::cruzeirodosul {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Cruzeiro do Sul");

// An amount read as a number of cents, at least thirteen digits.
Valor quantia13(const QString& coluna)
{
    // VALOR at 127 goes through quantia instead, which writes the column's own text and refuses
    // one over thirteen characters.
    return formata(QStringLiteral("0000000000000"), coluna, 1);
}

// The fields given here run from 109 to 400, so the shared beginning has to end at 108.
Registro header()
{
    return headerEmpresa12({
        {109, 12, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        {121, 274, brancos(274)},
        {395, 6, numero()},
    });
}

// Positions 161 to 218 are spelled out here, not taken from blocoEncargos: the amounts go through
// quantia13, and 193 is blank where the shared block writes zeros.
Registro detalhe()
{
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, brancos(2)},
        {4, 14, bc("INSCRICAO_EMPRESA", 14)},
        {18, 12, zc("CODIGO_EMPRESA_BANCO", 12)},
        {30, 8, brancos(8)},
        {38, 25, fcA(upper(col(QStringLiteral("SEU_NUMERO"))), 25)},
        {63, 12, zc("NOSSO_NUMERO", 12)},
        {75, 8, brancos(8)},
        {83, 3, lit("237")},
        {86, 21, brancos(21)},
        {107, 2, zp("CARTEIRA_IMPRESSAO", 2)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        // the title's key, not its number
        {111, 10, bp("SEQUENCIAL_TITULO_RECEBER", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, quantia(col(QStringLiteral("VALOR")), 13)},
        {140, 8, brancos(8)},
        {148, 2, zp("ESPECIE_BOLETO", 2)},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zp("INSTRUCAO_1", 2)},
        {159, 2, zp("INSTRUCAO_2", 2)},
        {161, 13, quantia13(QStringLiteral("VALOR_MORA_DIARIA"))},
        {174, 6, zc("DATA_DESCONTO", 6)},
        {180, 13, quantia13(QStringLiteral("VALOR_DESCONTO"))},
        {193, 13, brancos(13)},
        {206, 13, quantia13(QStringLiteral("VALOR_ABATIMENTO"))},
    }, blocoCliente(30), {
        {352, 30, sacador(30)},
        {382, 4, brancos(4)},
        // the due date a second time
        {386, 6, zc("DATA_VENCIMENTO", 6)},
        {392, 2, zc("DIAS_PROTESTO", 2)},
        {394, 1, brancos(1)},
        {395, 6, numero()},
    }})};
}

} // namespace

const Gerador& cruzeirodosul()
{
    static const Registro h = header(), d = detalhe(), t = trailerPadrao();
    // With this numbering colunaDoNumero takes a detail's number from SEQUENCIAL_LINHA and the
    // trailer's from TOTAL_LINHAS, so the dataset has to count the lines correctly.
    static const Gerador g = gerador(FRASE, Numeracao::Dataset, h, d, t);
    return g;
}

} // namespace kel::remessa::cruzeirodosul

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaCruzeiroDoSul, kel::remessa::cruzeirodosul::cruzeirodosul)
