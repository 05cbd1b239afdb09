// What the Rural, Voiter, Paulista, Cruzeiro do Sul, BIC, correspondent-bank
// and Credit Partners writers share: refusals, numbering, empty remittances,
// names cleaned of accents, record tables that tile 400.
#include "UltimosBancosFixture.h"
#include "layouts/writers/bic/Bic.h"
#include "layouts/writers/correspondente/CorrespondenteAutBank.h"
#include "layouts/writers/creditpartners/CreditPartners.h"
#include "layouts/writers/cruzeirodosul/CruzeiroDoSul.h"
#include "layouts/writers/paulista/Paulista.h"
#include "layouts/writers/rural/Rural.h"
#include "layouts/writers/voiter/Voiter.h"

using namespace ultimos;
using testsupport::field;

namespace {

// One row of expectations per writer. `nome` becomes part of the test's name, so it must be unique
// and hold letters, digits or underscores only; Cnab444IsRefused also compares it with "Voiter".
// `gerador` is kept as a function and called inside the test, so building the table runs no writer
// code.
struct Escritor {
    std::string nome;
    Entrada entrada;
    const kel::remessa::Gerador& (*gerador)();
    QString frase;            // the party of the refusal texts
    int linhasDeUmTitulo;     // lines of a file of one title without optional data
    QString trailerVazio;     // the trailer's number of an empty remittance
    int posicaoNome;          // where RAZAO_SOCIAL_CLIENTE stands in the detail
    int larguraNome;
};

// The rows differ where the layouts do: Bic writes four lines for one title and has the name one
// column later, and CruzeiroDoSul and CorrespondenteAutBank give the name 30 columns instead of
// 40. A new writer needs only a row here to run through every test below.
const Escritor kEscritores[] = {
    {"Rural", &U_GeraRemessaCobrancaRural::GeraRemessaCobranca, &kel::remessa::rural::rural,
     "o Banco Rural", 3, "000000", 235, 40},
    {"Voiter", &U_GeraRemessaCobrancaVoiter::GeraRemessaCobranca, &kel::remessa::voiter::voiter,
     "o Banco Voiter", 3, "000000", 235, 40},
    {"Paulista", &U_GeraRemessaCobrancaPaulista::GeraRemessaCobranca, &kel::remessa::paulista::paulista,
     "o Banco Paulista", 3, "000002", 235, 40},
    {"CruzeiroDoSul", &U_GeraRemessaCobrancaCruzeiroDoSul::GeraRemessaCobranca,
     &kel::remessa::cruzeirodosul::cruzeirodosul, "o Banco Cruzeiro do Sul", 3, "000000", 235, 30},
    {"Bic", &U_GeraRemessaCobrancaBic::GeraRemessaCobranca, &kel::remessa::bic::bic,
     "o Banco BIC", 4, "000002", 236, 40},
    {"CorrespondenteAutBank", &U_GeraRemessaCobrancaCorrespondenteAutBank::GeraRemessaCobranca,
     &kel::remessa::correspondente::correspondente_autbank, "o Banco informado", 3, "000002", 235, 30},
    {"CreditPartners", &U_GeraRemessaCobrancaCreditPartners::GeraRemessaCobranca,
     &kel::remessa::creditpartners::creditpartners, "a Credit Partners", 3, "000002", 235, 40},
};

class UltimosComunsTest : public UltimosTest, public ::testing::WithParamInterface<Escritor> {};

} // namespace

// Needs no rows and no file: it checks the record tables that gerador() returns.
TEST_P(UltimosComunsTest, EveryRecordTiles400)
{
    EXPECT_EQ(tabelasInvalidas(GetParam().gerador()), QString());
}

TEST_P(UltimosComunsTest, Cnab240IsRefusedAndAnEarlierFileSurvives)
{
    adiciona();
    esperaRecusa(GetParam().entrada, cnab240Febraban,
                 QStringLiteral("Layout \"CNAB240\" não disponível para %1.").arg(GetParam().frase));
}

// Unlike the CNAB240 refusal above, this text leaves out the layout's name, as in "Layout não
// disponível para o Banco Rural."
TEST_P(UltimosComunsTest, Cnab240AutbankIsRefusedWithTheGeneralText)
{
    adiciona();
    esperaRecusa(GetParam().entrada, cnab240Autbank, QStringLiteral("Layout não disponível para %1.").arg(GetParam().frase));
}

TEST_P(UltimosComunsTest, Cnab444IsRefused)
{
    adiciona();
    // Voiter alone names the layout in this refusal; the other writers give the general text with
    // their own `frase`.
    const QString esperado = GetParam().nome == "Voiter"
        ? QStringLiteral("Layout \"CNAB444\" não disponível para o Banco Voiter.")
        : QStringLiteral("Layout não disponível para %1.").arg(GetParam().frase);
    esperaRecusa(GetParam().entrada, cnab444, esperado);
}

TEST_P(UltimosComunsTest, OneTitleIsNumberedFromOne)
{
    adiciona();
    const QStringList l = arquivoDoBanco(GetParam().entrada, 999);
    // Fatal, because the checks below index l[1] and the ends of the list.
    ASSERT_EQ(l.size(), GetParam().linhasDeUmTitulo);
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << i;
    EXPECT_EQ(field(l.front(), 1, 1), "0");
    EXPECT_EQ(field(l[1], 1, 1), "1");
    // The trailer is a 9 and 393 blanks, which with the six digits of the number make 400.
    EXPECT_EQ(field(l.back(), 1, 394), "9" + QString(393, u' '));
}

TEST_P(UltimosComunsTest, EmptyRemittanceWritesHeaderAndTrailer)
{
    const QStringList l = arquivoDoBanco(GetParam().entrada, 999);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(field(l[0], 395, 6), "000001");
    EXPECT_EQ(field(l[1], 1, 1), "9");
    // The trailer is the second line, yet Rural, Voiter and CruzeiroDoSul number it 000000 when
    // there are no titles; the others write 000002.
    EXPECT_EQ(field(l[1], 395, 6), GetParam().trailerVazio);
}

TEST_P(UltimosComunsTest, AccentedNameIsUpperCasedAndCleaned)
{
    adiciona({{"RAZAO_SOCIAL_CLIENTE", QStringLiteral("João D'Ávila Ação")}});
    const QStringList l = arquivoDoBanco(GetParam().entrada, 999);
    // At least header, detail and trailer; the exact count differs by writer and is checked in
    // OneTitleIsNumberedFromOne.
    ASSERT_GE(l.size(), 3);
    // The apostrophe becomes a blank and is not dropped, so the cleaned name has 17 characters,
    // followed by 23 blanks in a field of 40 or 13 in one of 30.
    EXPECT_EQ(field(l[1], GetParam().posicaoNome, GetParam().larguraNome),
              direita(QStringLiteral("JOAO D AVILA ACAO"), GetParam().larguraNome));
}

INSTANTIATE_TEST_SUITE_P(Ultimos, UltimosComunsTest, ::testing::ValuesIn(kEscritores), NomeDoCaso());
