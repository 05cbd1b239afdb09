/*
 * Checks how MontaObservacaoBoleto fills a bank's boleto text from database rows, and how
 * quebraLinhas cuts a text into lines. The database tests insert the rows they need first, then
 * call the routine with a bank code, a title key and an abatimento. The bank code selects the
 * template; the title key leads to client and agent, and through the relationship table to invoice
 * and order.
 */
#include "BancosFixture.h"
#include "layouts/writers/sicredi_caixa/ObservacaoBoleto.h"

using namespace bancostest;
using namespace kel::remessa::observacao;

namespace {

// The host tables the observation text reads: the bank's template, the title
// and its links to an invoice and an order.
class ObservacaoTest : public BancoTest {
protected:
    void modelo(int banco, const QVariant& texto)
    {
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, OBSERVACAO_BOLETO) VALUES (:1, 'Banco', :2)"),
                        {banco, texto});
    }
    void titulo(int chave, const QVariant& cliente, const QVariant& agente)
    {
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_CLIENTE,"
                                       " CODIGO_REPRESENTANTE) VALUES (:1, :2, :3)"),
                        {chave, cliente, agente});
    }
    // Two rows are needed: the invoice itself, and the link that ties it to the title. The link
    // names no order, so a title can have either one without the other.
    void nota(int chave, int sequencial, const QString& numero)
    {
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA) VALUES (:1, :2)"),
                        {sequencial, numero});
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER,"
                                       " SEQUENCIAL_NOTA_SAIDA) VALUES (:1, :2)"),
                        {chave, sequencial});
    }
    void pedido(int chave, int sequencial, const QString& numero)
    {
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO) VALUES (:1, :2)"),
                        {sequencial, numero});
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER,"
                                       " SEQUENCIAL_PEDIDO) VALUES (:1, :2)"),
                        {chave, sequencial});
    }
    QString monta(int banco, double chave, double abatimento)
    {
        // Starting from a non-empty text makes the tests that expect an empty result fail if the
        // routine merely leaves its output untouched.
        QString texto = QStringLiteral("texto anterior");
        MontaObservacaoBoleto(m_conn.get(), texto, banco, chave, abatimento);
        return texto;
    }
};

} // namespace

struct CasoObservacao {
    const char* nome;
    QString modelo;
    double abatimento;
    QString esperado;
};

class ObservacaoCasoTest : public ObservacaoTest, public ::testing::WithParamInterface<CasoObservacao> {};

TEST_P(ObservacaoCasoTest, TokensReplaced)
{
    const CasoObservacao& c = GetParam();
    // The invoice's internal key (900) differs from its printed number (1234), so mixing up the
    // two columns would show in the text.
    modelo(748, c.modelo);
    titulo(55, 77, 5);
    nota(55, 900, QStringLiteral("1234"));
    EXPECT_EQ(monta(748, 55, c.abatimento), c.esperado);
}

// An abatimento of zero or less removes its token, so "A<valor abatimento>B" gives "AB". A
// positive one brings its own leading blank and two decimals: 1234.5 becomes "1.234,50". In
// CapitularAntes the capitalised token is replaced while the exact one still follows; in
// CapitularDepois no exact token is left after the first replacement, so the capitalised one
// stays.
INSTANTIATE_TEST_SUITE_P(
    Observacao, ObservacaoCasoTest,
    ::testing::Values(
        // an invoice and no order
        CasoObservacao{"NotaSemPedido", "NF <numero nota> <numero pedido>", 0, "NF 1234 "},
        CasoObservacao{"Repetido", "<numero nota>/<numero nota>", 0, "1234/1234"},
        CasoObservacao{"ClienteEAgente", "Cliente <codigo cliente> agente <codigo agente>", 0, "Cliente 77 agente 5"},
        // letter case must match
        CasoObservacao{"ClienteMaiusculo", "<CODIGO CLIENTE>", 0, "<CODIGO CLIENTE>"},
        // tokens the routine does not know stay as they are
        CasoObservacao{"TokensDesconhecidos", "<numero da nota> <valor> <codigo>", 5, "<numero da nota> <valor> <codigo>"},
        // the abatement in the library's settings
        CasoObservacao{"Abatimento", "<valor abatimento>", 15.5, " Conceder Abatimento de 15,50 sobre o Valor do Título"},
        CasoObservacao{"AbatimentoMilhar", "Obs.<valor abatimento>", 1234.5,
                       "Obs. Conceder Abatimento de 1.234,50 sobre o Valor do Título"},
        CasoObservacao{"SemAbatimento", "A<valor abatimento>B", 0, "AB"},
        CasoObservacao{"AbatimentoNegativo", "A<valor abatimento>B", -3, "AB"},
        // another letter case is replaced only while an exact token remains after it
        CasoObservacao{"CapitularAntes", "<Valor Abatimento>|<valor abatimento>", 2,
                       " Conceder Abatimento de 2,00 sobre o Valor do Título| Conceder Abatimento de 2,00 sobre o Valor do Título"},
        CasoObservacao{"CapitularDepois", "<valor abatimento>|<Valor Abatimento>", 2,
                       " Conceder Abatimento de 2,00 sobre o Valor do Título|<Valor Abatimento>"}),
    NomeDoCaso());

TEST_F(ObservacaoTest, NoTemplateGivesTheEmptyText)
{
    titulo(55, 77, 5);
    EXPECT_EQ(monta(748, 55, 10), QString());
    // Bank 748 had no row at all; bank 104 has a row whose template is NULL. Both must give an
    // empty text.
    modelo(104, QVariant());
    EXPECT_EQ(monta(104, 55, 10), QString());
}

TEST_F(ObservacaoTest, ValuesTheDatabaseDoesNotHaveAreEmpty)
{
    modelo(748, QStringLiteral("[<numero nota>][<numero pedido>][<codigo cliente>][<codigo agente>]"));
    // The agent is NULL and only an order is linked, so two tokens vanish. Title 56 has no rows,
    // yet the template is still used and just its tokens are emptied.
    titulo(55, 77, QVariant());
    pedido(55, 31, QStringLiteral("P-9"));
    EXPECT_EQ(monta(748, 55, 0), "[][P-9][77][]");
    EXPECT_EQ(monta(748, 56, 0), "[][][][]");
}

TEST_F(ObservacaoTest, AValueHoldingItsTokenIsReplacedOnce)
{
    modelo(748, QStringLiteral("<numero nota>!"));
    // The invoice number is the token itself, so replacing until no token remains would never end.
    nota(55, 900, QStringLiteral("<numero nota>"));
    EXPECT_EQ(monta(748, 55, 0), "<numero nota>!");
}

TEST_F(ObservacaoTest, ATemplateThatCannotBeReadIsEmpty)
{
    // With the table gone the read fails instead of finding no row, and the result is still an
    // empty text, unlike a failure on the order query below.
    m_conn->ExecSQL(QStringLiteral("DROP TABLE TORVA_FIN.BANCO"));
    titulo(55, 77, 5);
    EXPECT_EQ(monta(748, 55, 0), QString());
}

TEST_F(ObservacaoTest, AQueryThatCannotBePreparedReachesTheWriter)
{
    modelo(748, QStringLiteral("<numero pedido>"));
    m_conn->ExecSQL(QStringLiteral("DROP TABLE TORVA_VEN.PEDIDO"));
    QString texto;
    EXPECT_ANY_THROW(MontaObservacaoBoleto(m_conn.get(), texto, 748, 55, 0));
}

TEST(QuebraLinhas, WrapsAtWordsAndBreaks)
{
    // "um dois" fills the width of 7 exactly. With width 4 a longer word is split, and "xy" starts
    // a new line because "ij xy" needs 5. A CR LF pair is one break, an empty line is kept, and an
    // empty text gives one empty line, not an empty list.
    EXPECT_EQ(quebraLinhas(QStringLiteral("um dois tres"), 7), QStringList({"um dois", "tres"}));
    EXPECT_EQ(quebraLinhas(QStringLiteral("um\r\ndois\n\ntres"), 80), QStringList({"um", "dois", "", "tres"}));
    EXPECT_EQ(quebraLinhas(QStringLiteral("abcdefghij xy"), 4), QStringList({"abcd", "efgh", "ij", "xy"}));
    EXPECT_EQ(quebraLinhas(QString(), 80), QStringList({""}));
}
