// The Fibra v4, Fibra v5 and Pine writers: the record counter, the invoice
// record after the detail, the fine block and each member's own fields.
#include "RemessaIIFixture.h"
#include "layouts/writers/fibra/FibraNota.h"
#include "platform/ui/DialogService.h"

using namespace remessaii;
using testsupport::field;
namespace fn = kel::remessa::fibranota;

namespace {

// Typed as Entrada so that the same constants serve the direct calls and the case tables below.
const Entrada kV4 = &U_GeraRemessaCobrancaFibraV4::GeraRemessaCobranca;
const Entrada kV5 = &U_GeraRemessaCobrancaFibraV5::GeraRemessaCobranca;
const Entrada kPine = &U_GeraRemessaCobrancaPine::GeraRemessaCobranca;

class FibraNotaTest : public RemessaIITest {};

} // namespace

TEST(FibraNotaTabelas, EveryRecordTiles400)
{
    // The tables are checked as a whole generator at a time, without rows or a file, so a wrong
    // width shows up here before any field test has to be read.
    for (const kel::remessa::Gerador* g : {&fn::fibraV4(), &fn::fibraV5(), &fn::pine()})
        EXPECT_EQ(tabelasInvalidas(*g), QString());
}

namespace {

// One refusal: nome labels the case, item is the layout chosen on the form and mensagem the full
// text expected. GoogleTest needs the labels to be distinct and made of letters, digits or
// underscores.
struct CasoRecusa {
    std::string nome;
    Entrada entrada;
    int item;
    QString mensagem;
};

// WithParamInterface is added to the fixture rather than TestWithParam, which would bring in a
// second ::testing::Test base.
class FibraNotaRecusaTest : public RemessaIITest, public ::testing::WithParamInterface<CasoRecusa> {};

} // namespace

TEST_P(FibraNotaRecusaTest, RefusesWithItsTextAndLeavesTheEarlierFile)
{
    // A row is present, so the refusal can only come from the layout chosen and not from an empty
    // remittance.
    adiciona();
    esperaRecusa(GetParam().entrada, GetParam().item, GetParam().mensagem);
}

// cnab240Febraban has a text that names CNAB240. The other items refused here, cnab240Autbank
// included, get the general text, so the V5 case guards against treating both CNAB240 items alike.
INSTANTIATE_TEST_SUITE_P(
    FibraNota, FibraNotaRecusaTest,
    ::testing::Values(CasoRecusa{"V4Cnab240", kV4, cnab240Febraban, "Layout \"CNAB240\" não disponível para o Banco Fibra."},
                      CasoRecusa{"V4Cnab444", kV4, cnab444, "Layout não disponível para o Banco Fibra."},
                      CasoRecusa{"V5Autbank", kV5, cnab240Autbank, "Layout não disponível para o Banco Fibra."},
                      CasoRecusa{"PineCnab240", kPine, cnab240Febraban, "Layout \"CNAB240\" não disponível para o Banco Pine S/A."},
                      CasoRecusa{"PineCnab444", kPine, cnab444, "Layout não disponível para o Banco Pine S/A."}),
    NomeDoCaso());

TEST_F(FibraNotaTest, InvoiceRecordFollowsItsDetailAndTakesTheNextNumber)
{
    adiciona({{"NOTA_SAIDA", "000123"}});
    // an access key and a total without an invoice number give no record
    adiciona({{"VALOR_TOTAL_NOTA_FORMATADO", "0000000500000"}});
    const QStringList l = arquivo(kV4);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(tiposENumeros(l), "0000001 1000002 4000003 1000004 9000005");
    const QString n = l[2];
    // The first invoice slot is 80 characters: 15 for the number, 13 for the value, 8 for the date
    // and 44 for the key taken from the row.
    EXPECT_EQ(field(n, 2, 80), direita("000123", 15) + "0000000100000" "01032025" + txt(m_linhas[0]["CHAVE_ACESSO_NFE"]));
    // The two remaining slots, 82-161 and 162-241, are empty, with the value as zeros.
    EXPECT_EQ(field(n, 82, 160), QString(15, u' ') + QString(13, u'0') + QString(52, u' ') + QString(15, u' ') +
                                     QString(13, u'0') + QString(52, u' '));
}

TEST_F(FibraNotaTest, EmptyRemittanceCountsHeaderAndTrailer)
{
    const QStringList l = arquivo(kPine);
    ASSERT_EQ(l.size(), 2);
    // The counter is the writer's own, so header 1 and trailer 2 come out even without a row.
    EXPECT_EQ(field(l[1], 395, 6), "000002");
}

namespace {

class FibraNotaCampoTest : public PosicaoTest {};

TEST_P(FibraNotaCampoTest, Field)
{
    verificaCampo();
}

// Eleven characters fill the field at 63-73 exactly, so a case using this value shows no padding.
// kNosso is the shorter number a row has by default; PineNosso expects it without setting it.
const QString kNosso11 = QStringLiteral("12345678901");
const QString kNosso = QStringLiteral("2500001");

} // namespace

// Each case gives label, entry, columns changed in the row, line (0 header, 1 first detail), first
// position, width and expected text. The width must equal the length of the text: V4Header is 12 +
// 8 + 30 + 18 = 68. Positions 63-86 hold 11 + 2 + 11 characters, and the first part depends on the
// portfolio: V4 fills it for "6" and V5 for "D", with zeros otherwise. A lower-case "s" for
// acceptance gives "N" in V4 but "A" in Pine.
INSTANTIATE_TEST_SUITE_P(
    FibraNota, FibraNotaCampoTest,
    ::testing::Values(
        CasoPosicao{"V4Header", kV4, {}, 0, 27, 68,
                  esquerda("9988776", 12) + QString(8, u' ') + a("Kelmoran Fomento Mercantil Ltda", 30) + "224BANCO FIBRA S/A"},
        CasoPosicao{"V4Multa2", kV4, {{"PORCENTAGEM_MULTA", 2.0}, {"PORCENTAGEM_MULTA_4C", "0000000020000"}}, 1, 87, 21,
                  "   " "2" "0000000020000" "01" "  "},
        CasoPosicao{"V4SemMulta", kV4, {}, 1, 90, 16, "0" + QString(13, u'0') + "00"},
        CasoPosicao{"V4Carteira6", kV4, {{"CARTEIRA_IMPRESSAO", "6"}, {"NOSSO_NUMERO", kNosso11}}, 1, 63, 24, kNosso11 + "00" + kNosso11},
        CasoPosicao{"V4OutraCarteira", kV4, {{"NOSSO_NUMERO", kNosso11}}, 1, 63, 24, QString(11, u'0') + "00" + kNosso11},
        CasoPosicao{"V4BancoDoTitulo", kV4, {{"CODIGO_BANCO", 237}}, 1, 140, 8, "237" "00000"},
        CasoPosicao{"V4AceiteMinusculo", kV4, {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "N"},
        CasoPosicao{"V4Fim", kV4, {{"DIAS_PROTESTO", 5}}, 1, 382, 13, QString(10, u' ') + "05" "0"},
        CasoPosicao{"V5Header", kV5, {}, 0, 27, 20, direita("9988776", 20)},
        CasoPosicao{"V5Inicio", kV5, {{"TIPO_INSCRICAO_SACADOR2", "04"}, {"INSCRICAO_EMPRESA_SACADOR", "98765432000110"}}, 1, 1, 37,
                  "1" "04" "98765432000110" + direita("9988776", 20)},
        CasoPosicao{"V5CarteiraD", kV5, {{"CARTEIRA_IMPRESSAO", "D"}, {"NOSSO_NUMERO", kNosso11}, {"CODIGO_BANCO", 237}}, 1, 63, 24,
                  kNosso11 + "00" + kNosso11},
        CasoPosicao{"V5Carteira6", kV5, {{"CARTEIRA_IMPRESSAO", "6"}, {"CODIGO_BANCO", 237}}, 1, 63, 11, QString(11, u'0')},
        CasoPosicao{"V5Banco224", kV5, {}, 1, 74, 13, QString(13, u'0')},
        CasoPosicao{"PineHeader", kPine, {}, 0, 27, 20, esquerda("1234567", 8) + QString(12, u' ')},
        CasoPosicao{"PineHeaderBanco", kPine, {}, 0, 77, 18, "643PINE S/A       "},
        CasoPosicao{"PineSemCodigo", kPine, {{"CODIGO_EMPRESA_BANCO", ""}}, 0, 27, 8, esquerda("9988776", 8)},
        CasoPosicao{"PineSemCodigoDetalhe", kPine, {{"CODIGO_EMPRESA_BANCO", ""}}, 1, 18, 20, direita("9988776", 20)},
        CasoPosicao{"PineNosso", kPine, {}, 1, 63, 24, esquerda(kNosso, 11) + QString(13, u' ')},
        CasoPosicao{"PineTitulo", kPine, {{"NUMERO_TITULO", "ab12"}}, 1, 108, 13, "1" "01" "000000ab12"},
        CasoPosicao{"PineBanco", kPine, {{"CODIGO_BANCO", 643}}, 1, 140, 11, "643" "0000" "0" "01" "A"},
        CasoPosicao{"PineAceiteMinusculo", kPine, {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "A"},
        CasoPosicao{"PineAceiteSim", kPine, {{"ACEITE_COBRANCA", "Sim"}}, 1, 150, 1, "A"},
        CasoPosicao{"PineAceiteNao", kPine, {{"ACEITE_COBRANCA", "N"}}, 1, 150, 1, "N"},
        CasoPosicao{"PineInstrucoes", kPine, {}, 1, 157, 4, "0607"}),
    NomeDoCaso());

TEST_F(FibraNotaTest, TwelveCharacterNossoNumeroOfPortfolio6StopsTheRun)
{
    // Portfolio 6 is needed: only then does V4 copy the number into 63-73, where 12 characters do
    // not fit in 11.
    adiciona({{"CARTEIRA_IMPRESSAO", "6"}, {"NOSSO_NUMERO", "123456789012"}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior"));
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kV4, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(QStringLiteral(
        "O registro detalhe da linha 2 do arquivo ficou com 401 caracteres em vez de 400: o campo das posições 63 a 73 tem 12")))
        << (*m_dialogs)->shown[0].text.toStdString();
    // The stop comes after the header was already produced, yet the earlier file must keep its
    // bytes.
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}
