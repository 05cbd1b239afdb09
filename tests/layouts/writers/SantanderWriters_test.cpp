// The Santander, Santander v2.0 and Banespa writers.
#include "RemessaIIFixture.h"
#include "layouts/writers/santander/Santander.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogService.h"

using namespace remessaii;
using testsupport::field;
namespace st = kel::remessa::santander;

namespace {

const Entrada kSantander = &U_GeraRemessaCobrancaSantander::GeraRemessaCobranca;
const Entrada kV2_0 = &U_GeraRemessaCobrancaSantanderV2_0::GeraRemessaCobranca;
// Banespa differs from Santander in ways that are easy to level out by mistake. It accepts letters
// in NOSSO_NUMERO, 12ab giving 000012ab, and writes a lower-case i in the account complement. Its
// trailer takes the count from QTD_TITULOS, not from the number of records, and fills the gap with
// blanks instead of zeros.
const Entrada kBanespa = &U_GeraRemessaCobrancaBanespa::GeraRemessaCobranca;

class SantanderTest : public RemessaIITest {};

class SantanderRecusaTest : public LayoutRecusadoTest {};

class SantanderCampoTest : public PosicaoTest {};

// An 8-digit account puts its last digit and the check digit after the letter at 383, here 8 and
// 9, giving I89. With a 7-digit account those three positions stay blank.
const QVariantMap kConta8{{"CONTA_CORRENTE", "12345678"}, {"DIGITO_CONTA_CORRENTE", "9"}};

} // namespace

TEST(SantanderTabelas, EveryRecordTiles400)
{
    for (const kel::remessa::Gerador* g : {&st::santander(), &st::santanderV2_0(), &st::banespa()})
        EXPECT_EQ(tabelasInvalidas(*g), QString());
}

TEST_P(SantanderRecusaTest, RefusesItemsOtherThan1)
{
    verificaRecusa(QStringLiteral("o Banco Santander Banespa"));
}

// Both refused items 0 and 2 are tried on Santander and Banespa, and item 3 on v2.0; the refusal
// text names the same bank for the three writers.
INSTANTIATE_TEST_SUITE_P(Santander, SantanderRecusaTest,
                         ::testing::Values(CasoLayoutRecusado{"Santander0", kSantander, cnab240Febraban},
                                           CasoLayoutRecusado{"Santander2", kSantander, cnab444},
                                           CasoLayoutRecusado{"V2_0_3", kV2_0, cnab240Autbank},
                                           CasoLayoutRecusado{"Banespa0", kBanespa, cnab240Febraban},
                                           CasoLayoutRecusado{"Banespa2", kBanespa, cnab444}),
                         NomeDoCaso());

TEST_P(SantanderCampoTest, Field)
{
    const CasoPosicao& c = GetParam();
    adiciona(c.mudancas);
    const QStringList l = arquivo(c.entrada);
    // A one-title file must have no extra record, or index 2 would no longer be the trailer.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

// The account field at 30 drops the last digit and then fills with zeros: 123456789 gives 12345678
// and 1234567 gives 00123456. The fine depends on VALOR_MULTA: with 3.09 the rate 2.5 is written
// as 4 and 0250, but a rate without that amount leaves zeros. The agency joins prefix and digit,
// 12 and 3 giving 00123, and becomes 00000 when IMPRIME_BOLETO is 0.
INSTANTIATE_TEST_SUITE_P(
    Santander, SantanderCampoTest,
    ::testing::Values(
        CasoPosicao{"Header", kSantander, {}, 0, 27, 68,
                      esquerda("9988776", 20) + a("Kelmoran Fomento Mercantil Ltda", 30) + direita("033SANTANDER", 18)},
        CasoPosicao{"HeaderFim", kSantander, {}, 0, 95, 306, "050225" + QString(16, u'0') + QString(275, u' ') + "000" "000001"},
        CasoPosicao{"Inicio", kSantander, {}, 1, 1, 37, "1" "02" "07526557000100" + esquerda("9988776", 12) + "00001234"},
        CasoPosicao{"Conta9", kSantander, {{"CONTA_CORRENTE", "123456789"}}, 1, 30, 8, "12345678"},
        CasoPosicao{"Conta7", kSantander, {{"CONTA_CORRENTE", "1234567"}}, 1, 30, 8, "00123456"},
        CasoPosicao{"NossoInteiro", kSantander, {{"NOSSO_NUMERO", "000123"}}, 1, 63, 8, "00000123"},
        CasoPosicao{"SemMultaComPorcentagem", kSantander, {{"PORCENTAGEM_MULTA", 2.0}}, 1, 77, 6, " 00000"},
        CasoPosicao{"Multa", kSantander, {{"VALOR_MULTA", 3.09}, {"PORCENTAGEM_MULTA", 2.5}}, 1, 78, 5, "40250"},
        CasoPosicao{"AgenciaImprime", kSantander, {{"PREFIXO_AGENCIA", 12}, {"DIGITO_AGENCIA", "3"}}, 1, 140, 8, "033" "00123"},
        CasoPosicao{"AgenciaBancoImprime", kSantander, {{"IMPRIME_BOLETO", 0}}, 1, 143, 5, "00000"},
        CasoPosicao{"Complemento", kSantander, kConta8, 1, 382, 13, " I89" + QString(6, u' ') + "00 "},
        CasoPosicao{"ComplementoCurto", kSantander, {{"CONTA_CORRENTE", "1234567"}}, 1, 383, 3, "   "},
        CasoPosicao{"Trailer", kSantander, {{"VALOR_TOTAL_TITULOS", 9.99}}, 2, 1, 400,
                      "9" "000003" "0000000000999" + QString(374, u'0') + "000003"},
        CasoPosicao{"V2_0Identificacao", kV2_0, {{"IDENTIFICACAO_EMPRESA_COBRANCA", "123456789012345678901"}}, 1, 18, 20,
                      "12345678901234567890"},
        CasoPosicao{"BanespaHeader", kBanespa, {}, 0, 95, 306, "050225" "01600" "BPI" + QString(286, u' ') + "000001"},
        CasoPosicao{"BanespaInicio", kBanespa, {{"INSCRICAO_EMPRESA", "12345678909"}}, 1, 1, 37,
                      "1" "02" + direita("12345678909", 14) + esquerda("9988776", 20)},
        CasoPosicao{"BanespaNosso", kBanespa, {{"NOSSO_NUMERO", "12ab"}}, 1, 63, 8, "000012ab"},
        CasoPosicao{"BanespaAgencia", kBanespa, {}, 1, 143, 5, "00000"},
        CasoPosicao{"BanespaComplemento", kBanespa, kConta8, 1, 383, 3, "i89"},
        CasoPosicao{"BanespaTrailer", kBanespa, {{"VALOR_TOTAL_TITULOS", 9.99}, {"QTD_TITULOS", 1}}, 2, 1, 400,
                      "9" "000001" "0000000000999" + QString(374, u' ') + "000003"}),
    NomeDoCaso());

TEST_F(SantanderTest, NossoNumeroWithLettersIsAConversionErrorAndLeavesNoFile)
{
    // This writer reads NOSSO_NUMERO as a number, which is why 000123 comes out as 00000123 and a
    // letter raises a conversion error instead of being written.
    adiciona({{"NOSSO_NUMERO", "12A"}});
    EXPECT_THROW(gera(kSantander, cnab400), kel::db::ConversionError);
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

TEST_F(SantanderTest, NossoNumeroOfMoreThanEightDigitsIsNeverCut)
{
    // Cutting would give the title another number, so nine digits stop the run. The dialog's
    // answer is prepared before the call because the message appears during it.
    adiciona({{"NOSSO_NUMERO", "123456789"}});
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kSantander, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(QStringLiteral("O valor '123456789' não cabe nas 8 posições do campo 63 a 70")))
        << (*m_dialogs)->shown[0].text.toStdString();
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

TEST_F(SantanderTest, TrailerOfTwoRows)
{
    // VALOR_TOTAL_TITULOS holds the total of the whole remittance, repeated on both rows. The
    // trailer must therefore show 250.00 as 25000 and not add the rows up to 50000.
    adiciona({{"VALOR_TOTAL_TITULOS", 250.0}, {"QTD_TITULOS", 2}});
    adiciona({{"VALOR_TOTAL_TITULOS", 250.0}, {"QTD_TITULOS", 2}});
    const QStringList l = arquivo(kSantander);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[2], 395, 6), "000003");
    // The count after the 9 is 4, the records including header and trailer, although QTD_TITULOS
    // is 2.
    EXPECT_EQ(field(l[3], 1, 20), "9" "000004" "0000000025000");
}
