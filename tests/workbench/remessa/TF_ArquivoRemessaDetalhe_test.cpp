// What the remittance detail window offers every writer: the field-filling
// helpers, the layout choice and the message box.
#include "hostdb/HostDb.h"
#include "support/TestSupport.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <gtest/gtest.h>

namespace {

struct CasoCampo {
    const char* nome;
    QString obtido;
    QString esperado;
};

class CamposTest : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CamposTest, FillsAsTheWritersExpect)
{
    EXPECT_EQ(GetParam().obtido, GetParam().esperado);
}

using F = TF_ArquivoRemessaDetalhe;

INSTANTIATE_TEST_SUITE_P(
    Contrato, CamposTest,
    ::testing::Values(
        // RetSpace / RetZero pad, but never trim and never cut
        CasoCampo{"RetSpaceMaisLongo", F::RetSpace("ABC", 2), "ABC"},
        CasoCampo{"RetSpaceVazio", F::RetSpace("", 3), "   "},
        CasoCampo{"RetSpaceNaoApara", F::RetSpace(" a", 4), " a  "},
        CasoCampo{"RetZero", F::RetZero("7", 3), "007"},
        CasoCampo{"RetZeroMaisLongo", F::RetZero("12345", 3), "12345"},
        CasoCampo{"RetZeroNaoApara", F::RetZero(" 7", 4), "00 7"},
        // FormataCampo trims, pads by its type and cuts only when asked
        CasoCampo{"NumericoSemCorte", F::FormataCampo(" 12 ", u'N', 5, false), "00012"},
        CasoCampo{"AlfaCortado", F::FormataCampo("ABCDEF", u'A', 3, true), "ABC"},
        CasoCampo{"AlfaSemCorte", F::FormataCampo("ABCDEF", u'A', 3, false), "ABCDEF"},
        CasoCampo{"AlfaPreenchido", F::FormataCampo(" ab", u'A', 4, true), "ab  "},
        CasoCampo{"NumericoCortadoPerdeOFim", F::FormataCampo("123456", u'N', 4, true), "1234"},
        CasoCampo{"OutroTipoNaoPreenche", F::FormataCampo(" x ", u'B', 4, true), "x"},
        CasoCampo{"OutroTipoSemCorte", F::FormataCampo(" x ", u'B', 4, false), "x"}),
    [](const ::testing::TestParamInfo<CasoCampo>& i) { return std::string(i.param.nome); });

TEST(TF_ArquivoRemessaDetalhe, LayoutChoiceIsDisplayOnlyWithItsFourItems)
{
    auto db = hostdb::openEmptyInMemory();
    TF_ArquivoRemessaDetalhe form(db.get());
    EXPECT_EQ(form.rgLayout->title(), QStringLiteral(" Layout do Arquivo  "));
    EXPECT_EQ(form.rgLayout->Items(),
              QStringList({"CNAB240 Febraban", "CNAB 400", "CNAB 444", "CNAB240 Autbank"}));
    EXPECT_EQ(form.rgLayout->ItemIndex(), cnab400);
    EXPECT_FALSE(form.rgLayout->isEnabled());
    EXPECT_EQ(int(cnab240Febraban), 0);
    EXPECT_EQ(int(cnab444), 2);
    EXPECT_EQ(int(cnab240Autbank), 3);
    EXPECT_EQ(form.lbGerando->text(), QStringLiteral("Gerando o Arquivo de Remessa. Por Favor, Aguarde..."));
}

TEST(TF_ArquivoRemessaDetalhe, MissingWriterErrorHasItsFixedText)
{
    EXPECT_STREQ(ErroCarregandoDll().what(), "erro tratado");
}

TEST(TF_ArquivoRemessaDetalhe, MessageBoxAnswersAsTheWritersRead)
{
    testsupport::ScriptedDialogsGuard dialogs;
    auto db = hostdb::openEmptyInMemory();
    TF_ArquivoRemessaDetalhe form(db.get());
    dialogs->answerMessage(6);
    EXPECT_EQ(form.ExibeMensagem(QStringLiteral("Continuar?"), confirmacao), 6);
    dialogs->answerMessage(7);
    EXPECT_EQ(form.ExibeMensagem(QStringLiteral("Continuar?"), confirmacao), 7);
    ASSERT_EQ(dialogs->shown.size(), 2);
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral(".:: Confirmação ::."));
    // a kind outside the four shows nothing
    EXPECT_EQ(form.ExibeMensagem(QStringLiteral("x"), 4), 0);
    EXPECT_EQ(dialogs->shown.size(), 2);
}

} // namespace

namespace {

// The rule of the three helpers as a text of its own, step by step.
QString formataCampoPassoAPasso(const QString& dado, QChar tipo, int n, bool cortar)
{
    qsizetype b = 0, e = dado.size();
    while (b < e && dado[b] <= u' ')
        ++b;
    while (e > b && dado[e - 1] <= u' ')
        --e;
    const QString aparado = dado.mid(b, e - b);
    if (aparado.size() >= n || (tipo != u'A' && tipo != u'N'))
        return cortar ? dado.mid(b, std::min<qsizetype>(aparado.size(), n)) : aparado;
    const QString preenchimento(n - aparado.size(), tipo == u'A' ? u' ' : u'0');
    return tipo == u'A' ? aparado + preenchimento : preenchimento + aparado;
}

} // namespace

// The writers shape a field where it lies in the record being built: at any
// position after what the record already holds, the three helpers give what
// the rule gives the value alone, and leave what is before it as it was.
TEST(CamposNoRegistroTest, InPlaceIsAsTheValueAlone)
{
    const QString valores[] = {"", " ", "  \t ", "7", " 12 ", "ABCDEF", " ab", "a b c", "\tx\n", "1234567890"};
    const QString antes = QStringLiteral("registro");
    for (const QString& v : valores)
        for (int n = -2; n <= 12; ++n) {
            for (QChar tipo : {QChar(u'A'), QChar(u'N'), QChar(u'B')})
                for (bool cortar : {true, false}) {
                    const QString esperado = formataCampoPassoAPasso(v, tipo, n, cortar);
                    ASSERT_EQ(F::FormataCampo(v, tipo, n, cortar), esperado)
                        << v.toStdString() << " " << n << " " << char(tipo.unicode()) << cortar;
                    QString t = antes + v;
                    F::FormataCampoEm(t, antes.size(), tipo, n, cortar);
                    ASSERT_EQ(t, antes + esperado) << v.toStdString() << " " << n << " " << char(tipo.unicode()) << cortar;
                }
            const QString zeros = v.size() >= n ? v : QString(n - v.size(), u'0') + v;
            const QString brancos = v.size() >= n ? v : v + QString(n - v.size(), u' ');
            ASSERT_EQ(F::RetZero(v, n), zeros);
            ASSERT_EQ(F::RetSpace(v, n), brancos);
            QString z = antes + v, b = antes + v;
            F::RetZeroEm(z, antes.size(), n);
            F::RetSpaceEm(b, antes.size(), n);
            ASSERT_EQ(z, antes + zeros) << v.toStdString() << " " << n;
            ASSERT_EQ(b, antes + brancos) << v.toStdString() << " " << n;
        }
}
