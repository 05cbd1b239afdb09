/*
 * Runs three CNAB400 remittance writers for Banco do Brasil and compares the 400-column lines they
 * produce, field by field, using 1-based positions and widths. Rows are queued with adiciona, gera
 * runs the chosen entry point and linhas reads the result back, so the rows must be added before
 * gera is called. m_linhas keeps those rows, which lets many expectations be built from the values
 * the writer was given. Case tables cover protest days, collection type, agreement length, layout
 * item and the FIDC discount. Refusals are checked through esperaRecusa with the exact message
 * text.
 */
#include "BancosFixture.h"
#include "layouts/writers/brasil/U_GeraRemessaCobrancaBrasil.h"
#include "layouts/writers/brasil/U_GeraRemessaCobrancaBrasil_CBR641_7POS.h"
#include "layouts/writers/brasil/U_GeraRemessaCobrancaFIDCSEXODUS.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogService.h"

using namespace bancostest;
using testsupport::field;

namespace {

// One shared type for the entry points lets a case table pick the writer as plain data, and lets
// arquivo fall back on this one when a test names none.
const Entrada kBrasil = &U_GeraRemessaCobrancaBrasil::GeraRemessaCobranca;
const Entrada kCbr641 = &U_GeraRemessaCobrancaBrasil_CBR641_7POS::GeraRemessaCobranca;
const Entrada kFidc = &U_GeraRemessaCobrancaFIDCSEXODUS::GeraRemessaCobranca;

// The parameterized suites derive from this class and add only WithParamInterface. BancoTest
// already brings in the gtest base class, and TestWithParam would bring in a second one.
class BrasilTest : public BancoTest {
protected:
    // The file of one row with the changes; every line 400 long.
    QStringList arquivo(const QVariantMap& mudancas, Entrada entrada = kBrasil)
    {
        adiciona(mudancas);
        gera(entrada, cnab400);
        const QStringList l = linhas();
        // EXPECT records a wrong length but does not stop, so a malformed or short file still
        // reaches the caller. That is why callers assert the number of lines before they index
        // into the list.
        for (const QString& s : l)
            EXPECT_EQ(s.size(), 400) << s.toStdString();
        return l;
    }
};

} // namespace

TEST_F(BrasilTest, HeaderAndDetailFromTheRow)
{
    // Instruction 02 produces no extra record after the detail, which leaves exactly header,
    // detail and trailer.
    const QStringList l = arquivo({{"CODIGO_INSTRUCAO_COBRANCA", "02"}});
    ASSERT_EQ(l.size(), 3);
    const QVariantMap r = m_linhas[0];
    const QString h = l[0];
    EXPECT_EQ(field(h, 1, 26), "01REMESSA01COBRANCA" + QString(7, u' '));
    // The pieces must add up to the width asked for: 4 + 1 + 8 + 1 + 6 = 20. The same holds for
    // every joined expectation below.
    EXPECT_EQ(field(h, 27, 20), "3069" "X" "00012345" "6" "000000");
    EXPECT_EQ(field(h, 47, 30), "KELMORAN FOMENTO MERCANTIL LTD");
    EXPECT_EQ(field(h, 77, 18), "001BANCO DO BRASIL");
    EXPECT_EQ(field(h, 95, 13), "050225" "0000042");
    EXPECT_EQ(field(h, 130, 7), txt(r["CODIGO_EMPRESA_BANCO"]));
    EXPECT_EQ(field(h, 395, 6), "000001");

    const QString d = l[1];
    // Adjacent literals are joined before the + applies, so this starts with "702" followed by the
    // registration number.
    EXPECT_EQ(field(d, 1, 17), "7" "02" + txt(r["INSCRICAO_EMPRESA"]));
    EXPECT_EQ(field(d, 18, 21), "3069" "X" "00012345" "6" + txt(r["CODIGO_EMPRESA_BANCO"]));
    EXPECT_EQ(field(d, 39, 25), txt(r["SEU_NUMERO"]));
    EXPECT_EQ(field(d, 64, 17), esquerda(txt(r["NOSSO_NUMERO"]), 17));
    EXPECT_EQ(field(d, 81, 14), "0000" "    " "AI " "019");
    EXPECT_EQ(field(d, 95, 14), "0" "000000" "     " "17");
    EXPECT_EQ(field(d, 109, 12), "02" + direita("NF1-1", 10));
    EXPECT_EQ(field(d, 121, 19), "300425" + txt(r["VALOR"]));
    // Column by column: 001 at 140, five zeros at 143, 01 at 148, A at 150 and the date at 151.
    // The CBR641 writer differs in the five columns from 143.
    EXPECT_EQ(field(d, 140, 17), "001" "00000" "01" "A" "010325");
    EXPECT_EQ(field(d, 157, 4), "0000");
    // The daily interest fills 161 to 173 and six zeros reach 179. The 39 zeros are three
    // 13-column amounts starting at 180, 193 and 206, the positions the FIDC discount test looks
    // at.
    EXPECT_EQ(field(d, 161, 58), txt(r["VALOR_MORA_DIARIA"]) + "000000" + QString(39, u'0'));
    EXPECT_EQ(field(d, 219, 16), "02" + esquerda(txt(r["CPF_CNPJ_CLIENTE"]), 14));
    EXPECT_EQ(field(d, 235, 40), direita("COMERCIAL SAO JOAO LTDA", 37) + "   ");
    EXPECT_EQ(field(d, 275, 52), direita("RUA DAS FLORES 100", 37) + QString(15, u' '));
    EXPECT_EQ(field(d, 327, 25), "13010100" + direita("CAMPINAS", 15) + "SP");
    EXPECT_EQ(field(d, 352, 40), direita("ENTREGAR NO BALCAO", 40));
    EXPECT_EQ(field(d, 392, 3), "   ");
    EXPECT_EQ(field(d, 395, 6), "000002");
    EXPECT_EQ(l[2], "9" + QString(393, u' ') + "000003");
}

TEST_F(BrasilTest, RegistrationsAddTheFineRecordAndEveryLineCarriesItsNumber)
{
    // 4 rows, 2 registrations: 4 + 2 + 2 lines
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "01"}});
    // Rows one and three use "01" and "1", both taken as a registration. The third also carries
    // the small fine, so both forms of the type 5 record appear in one file.
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "02"}});
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "1"}, {"PORCENTAGEM_MULTA", 0.4}});
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "09"}});
    gera(kBrasil, cnab400);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 8);
    QString tipos;
    for (int i = 0; i < l.size(); ++i) {
        tipos += l[i].left(1);
        // The number counts written lines, not rows: the detail of the second row is the fourth
        // line and carries 000004.
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6));
    }
    // Header 0, row one as 7 and 5, row two as 7, row three as 7 and 5, row four as 7, trailer 9.
    // The fine records are therefore l[2] and l[5].
    EXPECT_EQ(tipos, "07577579");
    // with a fine: "2", the fine date, the percentage in 12
    EXPECT_EQ(field(l[2], 1, 25), "5992" "010525" + esquerda("0200", 12) + "030");
    EXPECT_EQ(field(l[2], 26, 369), QString(369, u' '));
    // below 1 % as an integer: no fine
    EXPECT_EQ(field(l[5], 1, 25), "5999" "000000" + QString(12, u'0') + "030");
}

// The two pos fields hold the expected characters at columns 157 and 392. The struct is at global
// scope, so its name must not be reused for a different type in another source of the same test
// program.
struct CasoProtesto {
    const char* nome;
    QString instrucao;
    int dias;
    QString instrucao1;
    QString pos157;
    QString pos392;
};

class BrasilProtestoTest : public BrasilTest, public ::testing::WithParamInterface<CasoProtesto> {};

TEST_P(BrasilProtestoTest, ProtestFields)
{
    const CasoProtesto& c = GetParam();
    const QStringList l = arquivo({{"CODIGO_INSTRUCAO_COBRANCA", c.instrucao}, {"DIAS_PROTESTO", c.dias}, {"INSTRUCAO_1", c.instrucao1}});
    // Instruction 01 gives four lines and 02 gives three, so only the lower bound is common to all
    // cases.
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(field(l[1], 157, 2), c.pos157);
    EXPECT_EQ(field(l[1], 392, 2), c.pos392);
}

// Under instruction 01 the result depends on the days and INSTRUCAO_1 together. Twelve days with
// 00 give 00 and blanks, while with 06 they give 06 at 157 and the count 12 at 392. Ten days with
// 06 show 10 in both places. "1" and "6" act like 01 and 06, and instruction 02 leaves 00 and
// blanks whatever the other two say in its case.
INSTANTIATE_TEST_SUITE_P(
    Brasil, BrasilProtestoTest,
    ::testing::Values(CasoProtesto{"SemDias", "01", 0, "00", "07", "  "},
                      CasoProtesto{"DezDiasCarteira06", "01", 10, "06", "10", "10"},
                      CasoProtesto{"DozeDiasCarteira06", "01", 12, "06", "06", "12"},
                      CasoProtesto{"DozeDiasSemCarteira06", "01", 12, "00", "00", "  "},
                      CasoProtesto{"TresDias", "01", 3, "00", "03", "  "},
                      CasoProtesto{"QuarentaECincoSemCarteira06", "01", 45, "00", "45", "  "},
                      CasoProtesto{"OutraInstrucao", "02", 12, "06", "00", "  "},
                      CasoProtesto{"InstrucaoSemZero", "1", 35, "6", "06", "35"}),
    NomeDoCaso());

struct CasoDiasInvalidos {
    const char* nome;
    Entrada entrada;
    int dias;
};

class BrasilDiasInvalidosTest : public BrasilTest, public ::testing::WithParamInterface<CasoDiasInvalidos> {};

TEST_P(BrasilDiasInvalidosTest, StopsWithTheMessageAndLeavesNoFile)
{
    const CasoDiasInvalidos& c = GetParam();
    // An acceptable row goes first, so the message has to name the second title and not simply the
    // first one in the remittance.
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "02"}});
    adiciona({{"DIAS_PROTESTO", c.dias}, {"INSTRUCAO_1", "06"}, {"NUMERO_TITULO", "nf77-2"}});
    // The title appears upper-cased and padded to ten columns: nf77-2 becomes NF77-2 and four
    // blanks. Only the title and the days vary, the list of permitted days is fixed text.
    esperaRecusa(c.entrada, cnab400,
                 QStringLiteral("Dias de Protesto Inválido para a Instrução 01 - Registro de titulos\rTítulo: NF77-2    \r"
                                "Dias Protesto informado: %1\rDias Protesto Permitido: 0,3,4,5,6 a 30,35,40 e 45")
                     .arg(c.dias));
}

// The Banco do Brasil writer accepts 0 and 45 days in the protest cases above, where INSTRUCAO_1
// is 00. It is the 06 set by this test that gets them refused.
INSTANTIATE_TEST_SUITE_P(Brasil, BrasilDiasInvalidosTest,
                         ::testing::Values(CasoDiasInvalidos{"Trinta", kBrasil, 30}, CasoDiasInvalidos{"Zero", kBrasil, 0},
                                           CasoDiasInvalidos{"QuarentaECinco", kBrasil, 45},
                                           CasoDiasInvalidos{"CinquentaCbr641", kCbr641, 50},
                                           CasoDiasInvalidos{"CincoFidc", kFidc, 5}),
                         NomeDoCaso());

struct CasoTipoCobranca {
    const char* nome;
    int tipo;
    QString carteira;
    QString esperado;
};

class BrasilTipoCobrancaTest : public BrasilTest, public ::testing::WithParamInterface<CasoTipoCobranca> {};

TEST_P(BrasilTipoCobrancaTest, CollectionTypeCode)
{
    const CasoTipoCobranca& c = GetParam();
    const QStringList l = arquivo({{"TIPO_COBRANCA", c.tipo}, {"CARTEIRA_IMPRESSAO", c.carteira}});
    ASSERT_GE(l.size(), 2);
    // Five columns of code are followed by two of carteira, so type 2 with carteira 11 must read
    // 04DSC11.
    EXPECT_EQ(field(l[1], 102, 7), c.esperado + esquerda(c.carteira.trimmed(), 2));
}

// The code needs a matching pair of type and carteira. Type 4 gives 02VIN with 17 but five blanks
// with 11, and type 2 gives 04DSC with 11 or 17 but blanks with 31.
INSTANTIATE_TEST_SUITE_P(Brasil, BrasilTipoCobrancaTest,
                         ::testing::Values(CasoTipoCobranca{"Descontada11", 2, "11", "04DSC"},
                                           CasoTipoCobranca{"Descontada17", 2, "17", "04DSC"},
                                           CasoTipoCobranca{"Vendor11", 3, "11", "08VDR"},
                                           CasoTipoCobranca{"Vinculada17", 4, "17", "02VIN"},
                                           CasoTipoCobranca{"Vinculada11", 4, "11", "     "},
                                           CasoTipoCobranca{"Simples", 1, "17", "     "},
                                           CasoTipoCobranca{"Descontada31", 2, "31", "     "}),
                         NomeDoCaso());

TEST_F(BrasilTest, CarteiraPrefix)
{
    adiciona({{"CARTEIRA_IMPRESSAO", "31"}});
    adiciona({{"CARTEIRA_IMPRESSAO", "51"}});
    adiciona({{"CARTEIRA_IMPRESSAO", "17"}});
    gera(kBrasil, cnab400);
    const QStringList l = linhas();
    // Each of these rows yields a detail and a fine record, so 3 * 2 + 2 = 8 and the details sit
    // at the odd indexes 1, 3 and 5.
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(field(l[1], 89, 3), "SD ");
    EXPECT_EQ(field(l[3], 89, 3), "SD ");
    EXPECT_EQ(field(l[5], 89, 3), "AI ");
}

TEST_F(BrasilTest, Cbr641ChangesThreeFieldsOfTheDetail)
{
    // The address is exactly 40 characters long, which proves that this writer uses the full width
    // where the Banco do Brasil one pads to 37.
    const QStringList l = arquivo({{"ENDERECO_CLIENTE", "Avenida Presidente Vargas 1234 sala 1501"},
                                   {"BAIRRO_CLIENTE", "Jardim Botânico"}}, kCbr641);
    ASSERT_EQ(l.size(), 4);
    const QString d = l[1];
    EXPECT_EQ(field(d, 89, 3), "   ");
    EXPECT_EQ(field(d, 143, 5), "0000 ");
    EXPECT_EQ(field(d, 275, 40), "AVENIDA PRESIDENTE VARGAS 1234 SALA 1501");
    // The district is upper-cased, loses its accent and is cut at 12 columns, directly behind the
    // address.
    EXPECT_EQ(field(d, 315, 12), "JARDIM BOTAN");
    // the rest as the Banco do Brasil writer
    EXPECT_EQ(field(d, 1, 1), "7");
    EXPECT_EQ(field(l[2], 1, 1), "5");
    EXPECT_EQ(field(l[0], 77, 18), "001BANCO DO BRASIL");
}

// When semLinhas is set no row is added and convenio is not used, which separates an empty
// remittance from a row without an agreement.
struct CasoConvenio {
    const char* nome;
    Entrada entrada;
    QVariant convenio;
    bool semLinhas;
    QString mensagem;
};

class BrasilConvenioTest : public BrasilTest, public ::testing::WithParamInterface<CasoConvenio> {};

TEST_P(BrasilConvenioTest, RefusedBeforeTheFile)
{
    const CasoConvenio& c = GetParam();
    if (!c.semLinhas)
        adiciona({{"CODIGO_EMPRESA_BANCO", c.convenio}});
    esperaRecusa(c.entrada, cnab400, c.mensagem);
}

// The check counts characters, not digits: "12 45a" is treated as six and "1234567 " as eight
// because of its trailing blank. A null agreement and a remittance without rows both count as
// zero. Six has a message of its own, the other lengths here share one that quotes the value as
// given.
INSTANTIATE_TEST_SUITE_P(
    Brasil, BrasilConvenioTest,
    ::testing::Values(
        CasoConvenio{"SeisDigitos", kBrasil, "123456", false,
                     "Layout \"CNAB400\" não disponível para convênios de 6 dígitos do Banco do Brasil."},
        CasoConvenio{"SeisComBranco", kCbr641, "12 45a", false,
                     "Layout \"CNAB400\" não disponível para convênios de 6 dígitos do Banco do Brasil."},
        CasoConvenio{"OitoDigitos", kBrasil, "12345678", false,
                     "Layout \"CNAB400\" para convênios de 8 dígitos não disponível para o Banco do Brasil.\r"
                     "Convênio informado: 12345678"},
        CasoConvenio{"SeteComBrancoFinal", kFidc, "1234567 ", false,
                     "Layout \"CNAB400\" para convênios de 8 dígitos não disponível para o Banco do Brasil.\r"
                     "Convênio informado: 1234567 "},
        CasoConvenio{"Vazio", kBrasil, QVariant(), false,
                     "Layout \"CNAB400\" para convênios de 0 dígitos não disponível para o Banco do Brasil.\r"
                     "Convênio informado: "},
        CasoConvenio{"SemLinhas", kBrasil, QVariant(), true,
                     "Layout \"CNAB400\" para convênios de 0 dígitos não disponível para o Banco do Brasil.\r"
                     "Convênio informado: "}),
    NomeDoCaso());

struct CasoLayout {
    const char* nome;
    Entrada entrada;
    int item;
    QString mensagem;
};

class BrasilLayoutTest : public BrasilTest, public ::testing::WithParamInterface<CasoLayout> {};

TEST_P(BrasilLayoutTest, RefusedBeforeTheFile)
{
    const CasoLayout& c = GetParam();
    // The row is a default one, so the refusal comes from the layout item and not from the data.
    adiciona();
    esperaRecusa(c.entrada, c.item, c.mensagem);
}

// Item 0 is answered with a message naming CNAB240, and the other items here, -1 included, with a
// general one. The FIDC writer has its own wording for both.
INSTANTIATE_TEST_SUITE_P(
    Brasil, BrasilLayoutTest,
    ::testing::Values(
        CasoLayout{"BrasilItem0", kBrasil, 0, "Layout \"CNAB240\" não disponível para o Banco do Brasil."},
        CasoLayout{"BrasilItem2", kBrasil, 2, "Layout não disponível para o Banco do Brasil."},
        CasoLayout{"Cbr641Item3", kCbr641, 3, "Layout não disponível para o Banco do Brasil."},
        CasoLayout{"Cbr641SemItem", kCbr641, -1, "Layout não disponível para o Banco do Brasil."},
        CasoLayout{"FidcItem0", kFidc, 0,
                   "Layout \"CNAB240\" não disponível para o Banco do Brasil utilizando a Factoring FIDCS EXODUS."},
        CasoLayout{"FidcItem2", kFidc, 2,
                   "Layout não disponível para o Banco do Brasil com a utilização da Factoring FIDCS EXODUS."}),
    NomeDoCaso());

TEST_F(BrasilTest, FidcWritesOneDetailPerRowWithTheDatasetNumbers)
{
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "01"}, {"INSTRUCAO_1", "06"}, {"DIAS_PROTESTO", 8}});
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "02"}});
    adiciona({{"CODIGO_INSTRUCAO_COBRANCA", "01"}});
    gera(kFidc, cnab400);
    const QStringList l = linhas();
    // Instruction 01 adds no fine record in this writer: three rows give three details between
    // header and trailer.
    ASSERT_EQ(l.size(), 5);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(field(l[i], 1, 1), "1");
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6));
    }
    // Eight days with instruction 06 are written left-aligned, "8" and a blank. The rows below
    // show 00 where the Banco do Brasil writer leaves blanks.
    EXPECT_EQ(field(l[1], 392, 2), "8 ");
    EXPECT_EQ(field(l[2], 392, 2), "00");
    EXPECT_EQ(field(l[3], 392, 2), "00");
    EXPECT_EQ(l[4], "9" + QString(393, u' ') + "000005");
    EXPECT_EQ(field(l[0], 77, 18), "001BANCO DO BRASIL");
}

struct CasoDescontoFidc {
    const char* nome;
    int tipoCobranca;
    int apenasAbatimento;
    QString desconto;
    QString abatimento;
};

class FidcDescontoTest : public BrasilTest, public ::testing::WithParamInterface<CasoDescontoFidc> {};

TEST_P(FidcDescontoTest, DiscountRule)
{
    const CasoDescontoFidc& c = GetParam();
    const QStringList l = arquivo({{"TIPO_COBRANCA", c.tipoCobranca}, {"POSSUE_APENAS_INST_ABATIMENTO", c.apenasAbatimento},
                                   {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000250"}},
                                  kFidc);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[1], 180, 13), esquerda(c.desconto, 13));
    EXPECT_EQ(field(l[1], 193, 13), QString(13, u'0'));
    EXPECT_EQ(field(l[1], 206, 13), esquerda(c.abatimento, 13));
}

// Type 2 without the flag adds the two amounts, 1000 + 250 = 1250, and writes zero as the rebate.
// With the flag set, or with type 1, each amount stays in its own field.
INSTANTIATE_TEST_SUITE_P(Fidc, FidcDescontoTest,
                         ::testing::Values(CasoDescontoFidc{"Soma", 2, 0, "1250", "0"},
                                           CasoDescontoFidc{"ApenasAbatimento", 2, 1, "1000", "250"},
                                           CasoDescontoFidc{"Simples", 1, 0, "1000", "250"}),
                         NomeDoCaso());

TEST_F(BrasilTest, FidcReadsTheDiscountAsANumberOnEveryRow)
{
    adiciona({{"VALOR_DESCONTO", QString()}});
    // A fatal failure inside a helper only leaves the helper, so this wrapper is needed to end the
    // test if the earlier file could not be prepared.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    EXPECT_THROW(gera(kFidc, cnab400), kel::db::ConversionError);
    // The failed conversion must leave the earlier file untouched and no second file beside it.
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}
