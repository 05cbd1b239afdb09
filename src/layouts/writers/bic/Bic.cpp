/*
 * Builds the BIC writer, which puts out two records for each title: the detail and a type 2 record
 * that starts with the same keys. chaves supplies those keys to both. The daily interest is the
 * one computed amount: jurosDiarios reads the row, JurosDiariosBic does the arithmetic and the
 * detail pads the result to 13. bic() assembles the records once and returns the same writer
 * afterwards.
 */
#include "layouts/writers/bic/Bic.h"
#include "core/TextUtils.h"
#include "layouts/writers/skeleton/Esqueleto.h"
#include <cmath>

namespace kel::remessa::bic {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco BIC");
const QString VALOR_MULTA = QStringLiteral("VALOR_MULTA");
const QString VALOR_MORA_DIARIA = QStringLiteral("VALOR_MORA_DIARIA");

Valor jurosDiarios()
{
    // The two columns are listed because the lambda hides which ones it reads; keep the list in
    // step with the body. VALOR_MULTA is read as a number for the division, the other as text to
    // be passed on unchanged.
    return calcula({VALOR_MULTA, VALOR_MORA_DIARIA},
                   [](Contexto& c) {
                       return JurosDiariosBic(c.linha.numero(VALOR_MULTA), c.linha.texto(VALOR_MORA_DIARIA));
                   },
                   QStringLiteral("VALOR_MULTA / 30 ou VALOR_MORA_DIARIA"));
}

Registro header()
{
    return Registro{QStringLiteral("header"), Papel::Header, 400, {
        {1, 1, lit("0")},
        {2, 1, lit("1")},
        {3, 7, lit("REMESSA")},
        {10, 2, lit("02")},
        {12, 15, lit("COBRANCA       ")},
        {27, 10, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 10)},
        {37, 7, brancos(7)},
        {44, 3, zp("PREFIXO_AGENCIA", 3)},
        {47, 30, texto("NOME_EMPRESA", 30)},
        {77, 3, lit("320")},
        {80, 15, b(lit("BICBANCO"), 15)},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 5, lit("01600")},
        {106, 3, lit("BPI")},
        {109, 7, zc("NUMERO_REMESSA", 7)},
        {116, 279, brancos(279)},
        {395, 6, numero()},
    }};
}

// The title's keys, the same at the start of the detail and of the type-2 record.
std::vector<Campo> chaves(Valor tipoInscricao)
{
    // Covers 2-70, leaving position 1 to the caller, which writes the record type there. The
    // inscription is 15 wide, so the company code starts at 19. A change of width here shifts both
    // records, whose own lists resume at 71.
    return {
        {2, 2, std::move(tipoInscricao)},
        {4, 15, zc("INSCRICAO_EMPRESA", 15)},
        {19, 10, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 10)},
        {29, 9, brancos(9)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 8, zpu("NOSSO_NUMERO", 8)},
    };
}

Registro detalhe()
{
    const Condicao multa = positivo(QStringLiteral("PORCENTAGEM_MULTA"));
    // The fine fields at 353-372 share one condition: with a percentage they hold "2", the due
    // date and the percentage, otherwise "3" and zeros. The interest at 161-173 is decided by
    // VALOR_MULTA instead, so the two choices rest on different columns. A null ESPECIE_BOLETO
    // gives "01" at 148-149.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
    }, chaves(zc("TIPO_INSCRICAO_EMPRESA", 2)), {
        {71, 37, brancos(37)},
        {108, 1, bc("TIPO_COBRANCA", 1)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, zpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, lit("320")},
        {143, 5, se(Condicao(
                        [](Contexto& c) {
                            // The portfolio is compared as text, so "9" does not match "09". Both
                            // tests must hold for "00900"; otherwise the field is "00000".
                            return c.linha.numero(QStringLiteral("IMPRIME_BOLETO")) == 1
                                   && c.linha.texto(QStringLiteral("CARTEIRA_IMPRESSAO")) == u"09";
                        },
                        {QStringLiteral("IMPRIME_BOLETO"), QStringLiteral("CARTEIRA_IMPRESSAO")},
                        QStringLiteral("IMPRIME_BOLETO = 1 e CARTEIRA_IMPRESSAO = \"09\"")),
                    lit("00900"), lit("00000"))},
        {148, 2, se(naoNulo(QStringLiteral("ESPECIE_BOLETO")), fcA(col(QStringLiteral("ESPECIE_BOLETO")), 2), lit("01"))},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, fcN(col(QStringLiteral("INSTRUCAO_1")), 2)},
        {159, 2, fcN(col(QStringLiteral("INSTRUCAO_2")), 2)},
        {161, 13, z(jurosDiarios(), 13)},
        {174, 6, zc("DATA_DESCONTO", 6)},
        {180, 13, zc("VALOR_DESCONTO", 13)},
        {193, 13, zeros(13)},
        {206, 13, zc("VALOR_ABATIMENTO", 13)},
        {219, 2, zc("TIPO_INSCRICAO_CLIENTE", 2)},
        // the client block one position further right: a document of 15
        {221, 15, zc("CPF_CNPJ_CLIENTE", 15)},
        {236, 40, texto("RAZAO_SOCIAL_CLIENTE", 40)},
        {276, 40, texto("ENDERECO_CLIENTE", 40)},
        {316, 12, texto("BAIRRO_CLIENTE", 12)},
        {328, 8, zc("CEP_CLIENTE", 8)},
        {336, 15, texto("CIDADE_CLIENTE", 15)},
        {351, 2, texto("UF_CLIENTE", 2)},
        {353, 1, se(multa, lit("2"), lit("3"))},
        {354, 6, se(multa, zc("DATA_VENCIMENTO", 6), lit("000000"))},
        {360, 13, se(multa, zc("PORCENTAGEM_MULTA_CHAR", 13), zeros(13))},
        {373, 19, brancos(19)},
        {392, 2, zc("DIAS_PROTESTO", 2)},
        {394, 1, zc("MOEDA", 1)},
        {395, 6, numero()},
    }})};
}

// The record after every detail. Its inscription type is the company's, as
// the document that follows it.
Registro registro2()
{
    // After the keys the record holds fixed filler up to 394: blanks, "00", fifteen zeros and
    // blanks again.
    return Registro{QStringLiteral("registro 2"), Papel::Opcional, 400, juntaCampos({{
        {1, 1, lit("2")},
    }, chaves(zc("TIPO_INSCRICAO_EMPRESA", 2)), {
        {71, 77, brancos(77)},
        {148, 2, lit("00")},
        {150, 15, zeros(15)},
        {165, 230, brancos(230)},
        {395, 6, numero()},
    }})};
}

} // namespace

QString JurosDiariosBic(double valorMulta, const QString& moraDiaria)
{
    // A fine of 10.00 gives 0.3333, rounded to 0.33 and returned as "33". llround is needed after
    // the multiplication: 8.70 / 30 gives 0.29, and 0.29 * 100 falls just below 29 in floating
    // point, so plain truncation would lose a cent. A fine of 0.10 rounds to "0" and still
    // replaces the daily interest. With a zero or negative fine, moraDiaria is returned as it
    // came.
    if (valorMulta > 0)
        return QString::number(qint64(std::llround(kel::core::ArredondaValor(2, valorMulta / 30) * 100)));
    return moraDiaria;
}

const Gerador& bic()
{
    // r2 is passed by address and must live as long as the writer, hence static. Its condition
    // reads no column and is true for every title, so two titles make six records with header and
    // trailer.
    static const Registro h = header(), d = detalhe(), r2 = registro2(), t = trailerPadrao();
    static const Gerador g = gerador(FRASE, Numeracao::ContadorProprio, h, d, t, {{&r2, Condicao(
        [](Contexto&) { return true; }, {}, QStringLiteral("sempre"))}});
    return g;
}

} // namespace kel::remessa::bic

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaBic, kel::remessa::bic::bic)
