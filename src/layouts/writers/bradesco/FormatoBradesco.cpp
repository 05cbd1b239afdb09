/*
 * Supplies the Bradesco header, detail and trailer, and the function that turns a set of them into
 * a writer. gerador also computes the company identification as a once-value, which the detail
 * fetches by name instead of rebuilding it for each title. detalheSacador is the ordinary detail
 * with its address and drawer-guarantor areas replaced. nossoNumero writes straight into the
 * output line.
 */
#include "layouts/writers/bradesco/FormatoBradesco.h"
#include "platform/text/Format.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace kel::remessa::bradesco {

using namespace kel::remessa::campos;

namespace {

// These conditions are set up during static initialisation, and detalhe() copies them into its
// fields. It must therefore not be called from another file's static initialiser, which may run
// earlier.
const Condicao imprimeBoleto = flag(QStringLiteral("IMPRIME_BOLETO"));
const Condicao imprimeSacador = flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"));
const QString PORCENTAGEM_MULTA_CHAR = QStringLiteral("PORCENTAGEM_MULTA_CHAR");

} // namespace

Valor nossoNumero(const QString& coluna)
{
    // FC(upper(t), A, 12) of the trimmed text: upper-casing changes no blank,
    // no "." and no "0" and makes none, so it is done on what was appended.
    return Valor(
        Valor::Escrita([col = Coluna(coluna)](Contexto& c, QString& linha) {
            static const QString zeros12(12, u'0');
            QString convertido;
            // t may point into convertido, so that string has to stay alive until t has been
            // appended.
            const QStringView t = aparaVista(c.linha.vista(col, convertido));
            // The match is exact after trimming: "0" gives twelve zeros, but "00" is formatted as
            // ordinary text.
            if (t.isEmpty() || t == u"." || t == u"0") {
                anexa(linha, zeros12);
                return;
            }
            // The line already holds earlier fields; remembering its length limits the
            // upper-casing to what this field appends.
            const qsizetype desde = linha.size();
            anexaFormatado(linha, t, u'A', 12, true);
            maiusculasEm(linha, desde);
        }),
        {coluna},
        QStringLiteral("nosso número(%1): \".\", \"\" ou \"0\" -> zeros; senão FC(upper, A, 12)").arg(coluna));
}

Registro header(const QString& banco)
{
    // The bank's literal is padded when the record is built, not per file, so banco is fixed for
    // the life of the record. The name is cleaned before it is cut to 30, so removed characters do
    // not use up its width.
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(lit("COBRANCA       ")), {
        {27, 20, fcN(col("CODIGO_EMPRESA_BANCO"), 20)},
        {47, 30, fcA(limpa(upper(col("NOME_EMPRESA"))), 30)},
        {77, 18, lit(TF_ArquivoRemessaDetalhe::RetSpace(banco, 18))},
        {95, 6, fcN(col("DATA_REMESSA"), 6)},
        {101, 8, brancos(8)},
        {109, 2, lit("MX")},
        {111, 7, fcN(col("NUMERO_REMESSA"), 7)},
        {118, 277, brancos(277)},
        {395, 6, sequencial()},
    }})};
}

Registro detalhe()
{
    // 21-37 reads kIdEmpresa, so this record works only in a writer whose valoresUnicos sets it,
    // as gerador does. The fine flag and percentage repeat one condition and must change together.
    // Unlisted values fall to the default: a species other than DM or NP gives "99", an acceptance
    // other than "S" gives "N".
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 5, zeros(5)},
        {7, 1, zeros(1)},
        {8, 5, zeros(5)},
        {13, 7, zeros(7)},
        {20, 1, zeros(1)},
        {21, 17, fcN(unico(kIdEmpresa), 17)},
        {38, 25, fcA(upper(col("SEU_NUMERO")), 25)},
        {63, 3, zeros(3)},
        // fine: "2" and the percentage when there is one, else zeros
        {66, 1, se(temMulta(PORCENTAGEM_MULTA_CHAR), lit("2"), zeros(1))},
        {67, 4, se(temMulta(PORCENTAGEM_MULTA_CHAR), quantia(col(PORCENTAGEM_MULTA_CHAR), 4), zeros(4))},
        {71, 12, nossoNumero(QStringLiteral("NOSSO_NUMERO"))},
        {83, 10, zeros(10)},
        {93, 1, se(imprimeBoleto, lit("2"), lit("1"))},
        {94, 1, lit("N")},
        {95, 10, brancos(10)},
        {105, 1, brancos(1)},
        {106, 1, lit("2")},
        {107, 2, brancos(2)},
        {109, 2, fcN(col("CODIGO_INSTRUCAO_COBRANCA"), 2)},
        {111, 10, fcA(upper(col("NUMERO_TITULO")), 10)},
        {121, 6, fcN(col("DATA_VENCIMENTO"), 6)},
        {127, 13, quantia(col("VALOR"), 13)},
        {140, 3, zeros(3)},
        {143, 5, zeros(5)},
        {148, 2, tabela(QStringLiteral("ESPECIE_BOLETO"), {{"DM", "01"}, {"NP", "02"}}, QStringLiteral("99"))},
        {150, 1, tabela(QStringLiteral("ACEITE_COBRANCA"), {{"S", "A"}}, QStringLiteral("N"))},
        {151, 6, fcN(col("DATA_EMISSAO"), 6)},
        {157, 2, fcN(col("INSTRUCAO_1"), 2)},
        {159, 2, fcN(col("INSTRUCAO_2"), 2)},
        {161, 13, quantia(col("VALOR_MORA_DIARIA"), 13)},
        {174, 6, fcN(col("DATA_DESCONTO"), 6)},
        {180, 13, descontoPelaRegra(13)},
        {193, 13, zeros(13)},
        {206, 13, abatimentoPelaRegra(13)},
        {219, 2, fcN(col("TIPO_INSCRICAO_CLIENTE"), 2)},
        {221, 14, fcN(col("CPF_CNPJ_CLIENTE"), 14)},
        {235, 40, nome(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 40)},
        {275, 25, nome(QStringLiteral("ENDERECO_CLIENTE_FORMATADO"), 25)},
        {300, 13, nome(QStringLiteral("CIDADE_CLIENTE"), 13)},
        {313, 2, nome(QStringLiteral("UF_CLIENTE"), 2)},
        {315, 12, brancos(12)},
        {327, 8, fcN(col("CEP_CLIENTE"), 8)},
        {335, 60, se(imprimeSacador, nome(QStringLiteral("SACADOR_AVALISTA"), 60), brancos(60))},
        {395, 6, sequencial()},
    }};
}

Registro detalheSacador()
{
    // The replacements cover whole spans of the base detail: 40 characters at 275 take the place
    // of address, city and state (25 + 13 + 2), and 15 + 2 + 43 fill the 60 at 335.
    // IMPRIME_SACADOR_AVALISTA is not consulted for 335-394.
    return substitui(detalhe(), {
        {275, 40, nome(QStringLiteral("ENDERECO_CLIENTE"), 40)},
        {335, 15, fcN(col("CPF_CNPJ_AVALISTA"), 15)},
        {350, 2, brancos(2)},
        {352, 43, nome(QStringLiteral("SACADOR_AVALISTA_PREENCHIDO"), 43)},
    });
}

Registro trailer()
{
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 393, brancos(393)},
        {395, 6, sequencial()},
    }};
}

Gerador gerador(const Formato& f, const QString& frase, Numeracao numeracao)
{
    Gerador g = formato400::gerador(f, frase, numeracao);
    const Valor id = junta({fcN(col("CARTEIRA_IMPRESSAO"), 4), fcN(col("PREFIXO_AGENCIA"), 5),
                            fcN(col("CONTA_CORRENTE"), 7), fcN(col("DIGITO_CONTA_CORRENTE"), 1)});
    // The detail names only the once-value, so the columns it is made from have to be added to the
    // writer's list here.
    g.colunas += id.colunas;
    // The widths 4 + 5 + 7 + 1 make the 17 characters the detail expects. id is captured by value
    // because the lambda outlives this function. This is an assignment: a caller that sets
    // valoresUnicos again must also store kIdEmpresa.
    g.valoresUnicos = [id](Contexto& c) { c.valores[kIdEmpresa] = id(c); };
    return g;
}

} // namespace kel::remessa::bradesco
