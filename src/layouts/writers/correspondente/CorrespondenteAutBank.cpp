/*
 * Writes the 400-character remittance sent through a correspondent bank: header, one detail per
 * title, an extra record after each detail for bank 212, and trailer. The remittance's bank comes
 * from the query parameter, is stored once among the context's counters, and is read back by the
 * conditions as lines are written; it must be stored before the first record. The title's own bank
 * is a separate value, read from each row.
 */
#include "layouts/writers/correspondente/CorrespondenteAutBank.h"
#include "layouts/writers/skeleton/Esqueleto.h"
#include "platform/db/Query.h"

namespace kel::remessa::correspondente {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco informado");
const QString CODIGO_BANCO = QStringLiteral("CODIGO_BANCO");
const QString NOSSO_NUMERO = QStringLiteral("NOSSO_NUMERO");
// the remittance's bank, read once from the dataset's parameter
const QString kBanco = QStringLiteral("correspondente.banco");

// Gives the number stored by valoresUnicos, so the conditions below do not query the parameter for
// every field.
qint64 bancoRemessa(Contexto& c)
{
    return c.contadores.value(kBanco);
}

// The remittance's bank is one of these.
Condicao banco(std::initializer_list<qint64> bancos)
{
    // Copied into a list that the condition owns, because the initializer list does not outlive
    // the call while the condition stays in static records.
    const QList<qint64> lista(bancos);
    // Builds the condition's description: {623, 212} gives "banco da remessa 623 ou 212".
    QStringList nomes;
    for (qint64 b : lista)
        nomes << QString::number(b);
    return Condicao([lista](Contexto& c) { return lista.contains(bancoRemessa(c)); }, {},
                    QStringLiteral("banco da remessa %1").arg(nomes.join(QStringLiteral(" ou "))));
}

// The company's identification at the bank: left-aligned with blanks for
// Banco Original, zeros on the left for any other bank.
Valor identificacao()
{
    return se(banco({212}), bp("IDENTIFICACAO_EMPRESA_COBRANCA", 20), zp("IDENTIFICACAO_EMPRESA_COBRANCA", 20));
}

// Header 77-94: the bank's description for 623, and for 212 without a
// correspondent's; the correspondent's in every other case.
Valor descricaoBanco()
{
    // The column is named beside the test because the test reads it directly from the row.
    const Condicao propria(
        [](Contexto& c) {
            const qint64 b = bancoRemessa(c);
            return b == 623 || (b == 212 && c.linha.nulo(QStringLiteral("DESC_BANCO_CORRESPONDENTE")));
        },
        {QStringLiteral("DESC_BANCO_CORRESPONDENTE")},
        QStringLiteral("banco da remessa 623, ou 212 sem DESC_BANCO_CORRESPONDENTE"));
    return fcA(se(propria, col(QStringLiteral("DESC_BANCO")), col(QStringLiteral("DESC_BANCO_CORRESPONDENTE"))), 18);
}

Registro header()
{
    // The shared start covers what comes before position 27, so this list begins there; 101 + 294
    // leads up to the line number at 395.
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(lit("COBRANCA       ")), {
        {27, 20, identificacao()},
        {47, 30, texto("NOME_EMPRESA", 30)},
        {77, 18, descricaoBanco()},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 294, brancos(294)},
        {395, 6, numero()},
    }})};
}

// Positions 63-107 of the detail, by the remittance's bank.
Valor nossoNumeroEMulta()
{
    // Each alternative must fill exactly 45 positions: 11 + 16 + 18 for 623 and 212, 8 + 13 + 24
    // for the other two. The fine's 18 are 1 + 13 + 2 + 2.
    const Condicao carteira6 = igual(QStringLiteral("CARTEIRA_IMPRESSAO"), QStringLiteral("6"));
    const Valor originalOu623 = junta({
        se(carteira6, zpu("NOSSO_NUMERO", 11), zeros(11)),
        brancos(16),
        se(positivo(QStringLiteral("PORCENTAGEM_MULTA")),
           junta({lit("2"), zpu("PORCENTAGEM_MULTA_4C", 13), lit("01"), brancos(2)}), brancos(18)),
    });
    const Valor itau = junta({lit("00000000"), z(upper(primeiros(col(NOSSO_NUMERO), 8)), 13), brancos(24)});
    // The test for 237 looks at the title's bank, not the remittance's, so it may differ between
    // rows of one file.
    const Valor outro = junta({
        se(carteira6, zpu("NOSSO_NUMERO", 8), lit("00000000")),
        se(inteiroIgual(CODIGO_BANCO, 237), zpu("NOSSO_NUMERO", 13), brancos(13)),
        brancos(24),
    });
    return se(banco({623, 212}), originalOu623, se(banco({341}), itau, outro));
}

Registro detalhe()
{
    // The fields listed here end at 160 and the shared blocks carry the line on from there.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, zc("TIPO_INSCRICAO_EMPRESA", 2)},
        {4, 14, zc("INSCRICAO_EMPRESA", 14)},
        {18, 20, identificacao()},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 45, nossoNumeroEMulta()},
        {108, 1, se(banco({341}), lit("A"), bc("CARTEIRA_IMPRESSAO", 1))},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        // the title's bank
        {140, 3, zc(CODIGO_BANCO, 3)},
        {143, 5, lit("00000")},
        {148, 2, lit("01")},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zc("INSTRUCAO_1", 2)},
        {159, 2, zc("INSTRUCAO_2", 2)},
    }, blocoEncargos(), blocoCliente(30),
        blocoFechamento(sacador(30, &nome), se(banco({341, 212}), lit("1"), zc("MOEDA", 1)))})};
}

// After every detail of a Banco Original remittance: the credit was assigned.
Registro cessao()
{
    // The text has 36 characters, so the blanks start at 39; a changed text needs both widths
    // adjusted.
    return Registro{QStringLiteral("registro 2"), Papel::Opcional, 400, {
        {1, 1, lit("2")},
        {2, 1, lit("0")},
        {3, 36, lit("Credito cedido ao Banco Original S/A")},
        {39, 356, brancos(356)},
        {395, 6, numero()},
    }};
}

} // namespace

const Gerador& correspondente_autbank()
{
    // Static, and declared before the writer that points to them.
    static const Registro h = header(), d = detalhe(), r2 = cessao(), t = trailerPadrao();
    static const Gerador g = [] {
        // The extra record is tied to its condition, so for other banks the details follow each
        // other directly.
        Gerador r = gerador(FRASE, Numeracao::ContadorProprio, h, d, t, {{&r2, banco({212})}});
        // Runs the one read of the parameter that every condition on the remittance's bank depends
        // on.
        r.valoresUnicos = [](Contexto& c) {
            c.contadores[kBanco] = c.form.qryRemessaCNAB400.ParamByName(CODIGO_BANCO).AsInteger();
        };
        // an empty remittance starts the counter at 2: header and trailer "000002"
        return comSemente(std::move(r));
    }();
    return g;
}

} // namespace kel::remessa::correspondente

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaCorrespondenteAutBank, kel::remessa::correspondente::correspondente_autbank)
