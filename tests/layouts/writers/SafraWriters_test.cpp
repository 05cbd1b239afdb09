// The Safra writers: the remittance number in every record, the interest,
// discount and abatement rules of each member, the type-6 record and the
// instruction codes of safrav3.
#include "RemessaIIFixture.h"
#include "layouts/writers/safra/Safra.h"
#include "platform/ui/DialogService.h"

using namespace remessaii;
using testsupport::field;
namespace sf = kel::remessa::safra;

namespace {

const Entrada kSafra = &U_GeraRemessaCobrancaSafra::GeraRemessaCobranca;
// This member keeps the last three digits of the remittance number, 1234 giving 234 in header,
// detail and trailer, where kSafra stops the run. A lone abatement of 500 goes into the discount
// amount at 180, with a date before it, and the abatement field at 206 stays zero.
const Entrada kV1 = &U_GeraRemessaCobrancaSafrav1::GeraRemessaCobranca;
// Discount and abatement have their own fields here: 700 at 180 and 500 at 206. The date at 174
// belongs to the discount, so a title with an abatement alone leaves it as 000000.
const Entrada kV2 = &U_GeraRemessaCobrancaSafrav2::GeraRemessaCobranca;
// Interest is the daily value alone, 1.25 giving 125, where kSafra adds the daily fine of 0.40 and
// gives 165. A percentage fine takes over positions 206 to 218 as date, rate and zeros, so 2.5 is
// written as 0250; without a fine the abatement can stand there.
const Entrada kV3 = &U_GeraRemessaCobrancaSafrav3::GeraRemessaCobranca;

class SafraTest : public RemessaIITest {};

class SafraCampoTest : public PosicaoTest {};

class SafraRecusaTest : public LayoutRecusadoTest {};

// With instruction 01 the abatement moves out of the detail into a type-6 record, at positions 87
// to 101. The same amount with instruction 04 stays in the detail.
const QVariantMap kAbatimentoEntrada{{"CODIGO_INSTRUCAO_COBRANCA", "01"}, {"VALOR_ABATIMENTO", "0000000000500"}};
// Base of the safrav3 instruction cases, which switch off one condition at a time. Interest is 01,
// the fine 16 and protest 10. The full set gives 1610: with just two places, fine and protest push
// interest out. Without protest it is 0116, without a fine 0110, and without interest 0810, where
// 08 takes the first place. TIPO_COBRANCA 1 drops the protest code even with 5 days, and an
// instruction other than entry, such as 02, gives 0000.
const QVariantMap kEntradaCompleta{{"TIPO_COBRANCA", 0}, {"VALOR_MORA_DIARIA_S_FORMATO", 0.5}, {"PORCENTAGEM_MULTA", 2.0},
                                   {"DIAS_PROTESTO", 5}};

} // namespace

TEST(SafraTabelas, EveryRecordTiles400)
{
    // The tables are checked without generating a file. The helper's result is compared with an
    // empty string, so a failing run prints what it returned.
    for (const kel::remessa::Gerador* g : {&sf::safra(), &sf::safrav1(), &sf::safrav2(), &sf::safrav3()})
        EXPECT_EQ(tabelasInvalidas(*g), QString());
}

TEST_P(SafraRecusaTest, RefusesItemsOtherThan1)
{
    verificaRecusa(QStringLiteral("o Banco Safra"));
}

// The digit in a case name is the refused item of the layout list. Item 1, the 400-character
// layout, is left out because these writers accept it.
INSTANTIATE_TEST_SUITE_P(Safra, SafraRecusaTest,
                         ::testing::Values(CasoLayoutRecusado{"Safra0", kSafra, cnab240Febraban},
                                           CasoLayoutRecusado{"Safra2", kSafra, cnab444},
                                           CasoLayoutRecusado{"V1_3", kV1, cnab240Autbank},
                                           CasoLayoutRecusado{"V2_0", kV2, cnab240Febraban},
                                           CasoLayoutRecusado{"V3_2", kV3, cnab444}),
                         NomeDoCaso());

TEST_P(SafraCampoTest, Field)
{
    verificaCampo();
}

// TIPO_COBRANCA is mapped, not copied: 0 gives 1, both 1 and 4 give 2, and 2 gives 0. Amounts
// given as numbers are written in cents: 9.99 becomes 999, and in safrav1 1.234 plus 0.40 is
// 1.634, written as 163. The district is cut at 10 characters although its field has 12, so two
// blanks follow JARDIM PAU.
INSTANTIATE_TEST_SUITE_P(
    Safra, SafraCampoTest,
    ::testing::Values(
        CasoPosicao{"Header", kSafra, {}, 0, 1, 100,
                  "01REMESSA01COBRANCA" + QString(7, u' ') + esquerda("9988776", 14) + QString(6, u' ') +
                      a("Kelmoran Fomento Mercantil Ltda", 30) + "422BANCO SAFRA" "    " "050225"},
        CasoPosicao{"HeaderRemessa", kSafra, {}, 0, 392, 9, "042" "000001"},
        CasoPosicao{"Inicio", kSafra, {}, 1, 1, 37, "1" "02" "07526557000100" + esquerda("9988776", 14) + QString(6, u' ')},
        CasoPosicao{"Meio", kSafra, {}, 1, 63, 48, esquerda("2500001", 9) + QString(30, u' ') + "0" "00" " " "00" "2" "01"},
        CasoPosicao{"TipoCobranca0", kSafra, {{"TIPO_COBRANCA", 0}}, 1, 108, 1, "1"},
        CasoPosicao{"TipoCobranca1", kSafra, {{"TIPO_COBRANCA", 1}}, 1, 108, 1, "2"},
        CasoPosicao{"TipoCobranca4", kSafra, {{"TIPO_COBRANCA", 4}}, 1, 108, 1, "2"},
        CasoPosicao{"TipoCobranca2", kSafra, {{"TIPO_COBRANCA", 2}}, 1, 108, 1, "0"},
        CasoPosicao{"Protesto", kSafra, {{"DIAS_PROTESTO", 5}}, 1, 106, 2, "05"},
        CasoPosicao{"ProtestoInstrucao", kSafra, {{"DIAS_PROTESTO", 5}}, 1, 157, 4, "0110"},
        CasoPosicao{"SemProtestoInstrucao", kSafra, {}, 1, 157, 4, "0100"},
        CasoPosicao{"JurosEMulta", kSafra, {{"VALOR_MORA_DIARIA_S_FORMATO", 1.25}, {"VALOR_MULTA_DIARIA", 0.40}}, 1, 161, 13,
                  esquerda("165", 13)},
        CasoPosicao{"Bairro", kSafra, {{"BAIRRO_CLIENTE", "Jardim Paulista"}}, 1, 315, 12, "JARDIM PAU" "  "},
        CasoPosicao{"Fim", kSafra, {}, 1, 352, 49, QString(40, u' ') + "042" "000002"},
        CasoPosicao{"Trailer", kSafra, {{"VALOR_TOTAL_TITULOS", 9.99}}, 2, 1, 400,
                  "9" + QString(367, u' ') + "00000001" + esquerda("999", 15) + "042" "000003"},
        CasoPosicao{"V1Remessa", kV1, {{"NUMERO_REMESSA", 1234}}, 0, 392, 3, "234"},
        CasoPosicao{"V1RemessaDetalhe", kV1, {{"NUMERO_REMESSA", 1234}}, 1, 392, 3, "234"},
        CasoPosicao{"V1RemessaTrailer", kV1, {{"NUMERO_REMESSA", 1234}}, 2, 392, 3, "234"},
        CasoPosicao{"V1Abatimento", kV1, {{"VALOR_ABATIMENTO", "0000000000500"}}, 1, 174, 45,
                  "300425" + esquerda("500", 13) + QString(13, u'0') + QString(13, u'0')},
        CasoPosicao{"V1SemValor", kV1, {}, 1, 174, 6, "000000"},
        CasoPosicao{"V1SemMora", kV1, {{"VALOR_MORA_DIARIA_S_FORMATO", 0.0}}, 1, 157, 2, "08"},
        CasoPosicao{"V1Mora", kV1, {}, 1, 157, 2, "01"},
        CasoPosicao{"V1JurosArredondados", kV1, {{"VALOR_MORA_DIARIA_S_FORMATO", 1.234}, {"VALOR_MULTA_DIARIA", 0.40}}, 1, 161, 13,
                  esquerda("163", 13)},
        CasoPosicao{"V1BancoDoTitulo", kV1, {{"CODIGO_BANCO", 33}}, 1, 382, 13, QString(7, u' ') + "033" "042"},
        CasoPosicao{"V2Desconto", kV2, {{"VALOR_DESCONTO", "0000000000700"}, {"VALOR_ABATIMENTO", "0000000000500"},
                                      {"CODIGO_INSTRUCAO_COBRANCA", "04"}}, 1, 174, 45,
                  "300425" + esquerda("700", 13) + QString(13, u'0') + esquerda("500", 13)},
        CasoPosicao{"V2SoAbatimento", kV2, {{"VALOR_ABATIMENTO", "0000000000500"}, {"CODIGO_INSTRUCAO_COBRANCA", "04"}}, 1, 174, 6,
                  "000000"},
        CasoPosicao{"V2RemessaNaoCortada", kV2, {}, 1, 392, 3, "042"},
        CasoPosicao{"V2Registro6", kV2, kAbatimentoEntrada, 2, 1, 400,
                  "6" + QString(48, u'0') + QString(37, u' ') + esquerda("500", 15) + QString(290, u' ') + "042" "000003"},
        CasoPosicao{"V2AbatimentoForaDoDetalhe", kV2, kAbatimentoEntrada, 1, 206, 13, QString(13, u'0')},
        CasoPosicao{"V3Instrucoes", kV3, kEntradaCompleta, 1, 157, 4, "1610"},
        CasoPosicao{"V3SemProtesto", kV3, sobre(kEntradaCompleta, {{"DIAS_PROTESTO", 0}}), 1, 157, 4, "0116"},
        CasoPosicao{"V3SemMora", kV3, sobre(kEntradaCompleta, {{"VALOR_MORA_DIARIA_S_FORMATO", 0.0}}), 1, 157, 4, "0810"},
        CasoPosicao{"V3SemMoraSemProtesto", kV3, {{"TIPO_COBRANCA", 0}, {"VALOR_MORA_DIARIA_S_FORMATO", 0.0}}, 1, 157, 4, "0800"},
        CasoPosicao{"V3MoraSemMulta", kV3, sobre(kEntradaCompleta, {{"PORCENTAGEM_MULTA", 0.0}}), 1, 157, 4, "0110"},
        CasoPosicao{"V3Vinculada", kV3, sobre(kEntradaCompleta, {{"TIPO_COBRANCA", 1}}), 1, 157, 4, "0116"},
        CasoPosicao{"V3VinculadaSoMulta", kV3, sobre(kEntradaCompleta, {{"TIPO_COBRANCA", 1}, {"VALOR_MORA_DIARIA_S_FORMATO", 0.0}}), 1,
                  157, 4, "0016"},
        CasoPosicao{"V3NaoEntrada", kV3, sobre(kEntradaCompleta, {{"CODIGO_INSTRUCAO_COBRANCA", "02"}}), 1, 157, 4, "0000"},
        CasoPosicao{"V3Mora", kV3, {{"VALOR_MORA_DIARIA_S_FORMATO", 1.25}, {"VALOR_MULTA_DIARIA", 0.40}}, 1, 161, 13, esquerda("125", 13)},
        CasoPosicao{"V3BlocoMulta", kV3, {{"PORCENTAGEM_MULTA", 2.0}}, 1, 206, 13, "010525" "0200" "000"},
        CasoPosicao{"V3BlocoMultaComAbatimento", kV3, sobre(kAbatimentoEntrada, {{"PORCENTAGEM_MULTA", 2.5}}), 1, 206, 13,
                  "010525" "0250" "000"},
        CasoPosicao{"V3Registro6", kV3, sobre(kAbatimentoEntrada, {{"PORCENTAGEM_MULTA", 2.5}}), 2, 87, 15, esquerda("500", 15)},
        CasoPosicao{"V3AbatimentoSemMulta", kV3, {{"VALOR_ABATIMENTO", "0000000000500"}, {"CODIGO_INSTRUCAO_COBRANCA", "04"}}, 1, 206, 13,
                  esquerda("500", 13)}),
    NomeDoCaso());

TEST_F(SafraTest, TypeSixRecordTakesTheNextNumber)
{
    adiciona(kAbatimentoEntrada);
    // Instruction 04 adds no type-6 record, so the second title shows that numbering goes on after
    // the extra record: the type 6 took 3 and this detail gets 4.
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "04"}, {"VALOR_ABATIMENTO", "0000000000500"}});
    const QStringList l = arquivo(kV2);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(tiposENumeros(l), "0000001 1000002 6000003 1000004 9000005");
}

TEST_F(SafraTest, EmptyRemittanceOfTheSeededCounterWritesHeaderAndTrailer)
{
    const QStringList l = arquivo(kV3);
    ASSERT_EQ(l.size(), 2);
    // Without a title the count and the total are zero and the remittance number is 000, where the
    // default title gives 042. The trailer is still record 2.
    EXPECT_EQ(field(l[1], 369, 32), QString(8, u'0') + QString(15, u'0') + "000" "000002");
}

TEST_F(SafraTest, RemittanceNumberAboveThreeDigitsStopsTheRun)
{
    adiciona({{"NUMERO_REMESSA", 1234}});
    // The earlier file shows whether a stopped run touches what is already there. The macro is
    // needed because a fatal failure inside a helper ends the helper, not the test.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior"));
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kSafra, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    // Four digits in a field of three make the header 401 characters long. The message must name
    // the field, since the total alone does not tell where the excess is.
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(QStringLiteral(
        "O registro header da linha 1 do arquivo ficou com 401 caracteres em vez de 400: o campo das posições 392 a 394 tem 4")))
        << (*m_dialogs)->shown[0].text.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    // One file means that the earlier one is still alone in the directory, with no partial file
    // beside it.
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

TEST_F(SafraTest, TitlesBankOfFourDigitsStopsTheRun)
{
    // The title's bank at 389 is not shortened, although this same writer cuts the remittance
    // number that follows it.
    adiciona({{"CODIGO_BANCO", 1234}});
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kV1, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.contains(QStringLiteral("o campo das posições 389 a 391 tem 4")));
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}
