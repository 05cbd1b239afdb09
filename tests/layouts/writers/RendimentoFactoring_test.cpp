// The Rendimento, INTERCAP and factoring writers (Kobold, ZFAC, TrendBank, Factoring NA).
#include "RemessaIIbFixture.h"
#include "layouts/writers/factoring/Factoring.h"
#include "layouts/writers/rendimento/Rendimento.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogService.h"

using namespace remessaiib;
using testsupport::field;

namespace {

// Short names for the writers' entry points, so that a case in the tables below fits on a few
// lines. Each has the type Entrada and can be passed straight to arquivoBanco.
const Entrada kRendimento = &U_GeraRemessaCobrancaRendimento::GeraRemessaCobranca;
const Entrada kIntercap = &U_GeraRemessaCobrancaINTERCAP::GeraRemessaCobranca;
const Entrada kRendimentoV2 = &U_GeraRemessaCobrancaRendimentoV2::GeraRemessaCobranca;
const Entrada kKobold = &U_GeraRemessaCobrancaKobold::GeraRemessaCobranca;
const Entrada kZfac = &U_GeraRemessaCobrancaZFAC::GeraRemessaCobranca;
const Entrada kTrend = &U_GeraRemessaCobrancaTrendBank::GeraRemessaCobranca;
const Entrada kNA = &U_GeraRemessaCobrancaFactoringNA::GeraRemessaCobranca;

// The values of the default row with n = 1, repeated here so that an expected text can be built
// from them. They must change together with padrao.
const QString kEmpresa = QStringLiteral("Kelmoran Fomento Mercantil Ltda");
// Ten fixed digits followed by 1001 filled with zeros to 15 positions, 25 characters in all.
const QString kSeu = QStringLiteral("0000000012000000000001001");
const QString kChave = QStringLiteral("35250307526557000100550010000012341000012345");

// Fillers for the expected texts: a run of blanks or zeros of the given length, so that the widths
// in a case can be added up and compared with its size.
QString brancos(int n) { return QString(n, u' '); }
QString zeros(int n) { return QString(n, u'0'); }

class RendimentoCampoTest : public CampoIIbTest {};
// Adds the database function that Kobold asks for its check digit; the other factoring writers run
// on the same fixture.
class FactoringCampoTest : public CampoIIbTest {
protected:
    void SetUp() override
    {
        // The base must be set up first, as the function is registered on its connection.
        CampoIIbTest::SetUp();
        // the host function answers "4" and remembers the keys it was asked for
        m_conn->registerFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD"), 1,
                                 [this](kel::db::Connection&, const QVariantList& a) -> QVariant {
                                     // The key is kept in the order of the calls, so a test can
                                     // check both what was asked and how many times. The constant
                                     // answer makes the digit easy to find in the file.
                                     chaves << a.value(0).toString();
                                     return QStringLiteral("4");
                                 });
    }
    // Belongs to the fixture object, which is new for each test, so it starts empty.
    QStringList chaves;
};
class RendimentoFactoringRecusaTest : public RecusaIIbTest {};
// For tests with several rows or an expected failure, which don't fit the table of cases. They
// need the registered function but have no parameter, so GetParam must not be used in them.
class FactoringTest : public FactoringCampoTest {};

} // namespace

// Checks the record tables alone, without a database or a run. Here the widths must add up for
// every record, including those that a file holds only when a title asks for them.
TEST(RendimentoFactoringTabelas, EveryRecordTiles400)
{
    namespace r = kel::remessa;
    for (const r::Gerador* g : {&r::rendimento::rendimento(), &r::rendimento::intercap(), &r::rendimento::rendimentoV2(),
                                &r::factoring::kobold(), &r::factoring::zfac(), &r::factoring::trendBank(),
                                &r::factoring::factoringNA()})
        EXPECT_EQ(tabelasInvalidas(*g), QString());
}

TEST_P(RendimentoFactoringRecusaTest, RefusesWithItsTextAndLeavesTheEarlierFile)
{
    const CasoRecusa& c = GetParam();
    // One row is enough: the case is about the layout item, and with a title present the
    // remittance can't be refused for being empty.
    adiciona();
    esperaRecusa(c.entrada, c.item, c.mensagem);
}

// Item 0 is refused with the text that names CNAB240, items 2 and 3 with the general one. The
// expected texts are written out in full, because the article and the kind of institution vary: "o
// Banco" for Rendimento, INTERCAP and TrendBank, "a Factoring" for Kobold, ZFAC and NA.
INSTANTIATE_TEST_SUITE_P(
    RendimentoFactoring, RendimentoFactoringRecusaTest,
    ::testing::Values(
        CasoRecusa{"Rendimento0", kRendimento, 0, "Layout \"CNAB240\" não disponível para o Banco Rendimento."},
        CasoRecusa{"Rendimento2", kRendimento, 2, "Layout não disponível para o Banco Rendimento."},
        CasoRecusa{"RendimentoV2_3", kRendimentoV2, 3, "Layout não disponível para o Banco Rendimento."},
        CasoRecusa{"Intercap0", kIntercap, 0, "Layout \"CNAB240\" não disponível para o Banco INTERCAP."},
        CasoRecusa{"Intercap2", kIntercap, 2, "Layout não disponível para o Banco INTERCAP."},
        CasoRecusa{"Kobold0", kKobold, 0, "Layout \"CNAB240\" não disponível para a Factoring Kobold."},
        CasoRecusa{"Kobold2", kKobold, 2, "Layout não disponível para a Factoring Kobold."},
        CasoRecusa{"Zfac0", kZfac, 0, "Layout \"CNAB240\" não disponível para a Factoring ZFAC."},
        CasoRecusa{"Zfac3", kZfac, 3, "Layout não disponível para a Factoring ZFAC."},
        CasoRecusa{"Trend0", kTrend, 0, "Layout \"CNAB240\" não disponível para o Banco TrendBank."},
        CasoRecusa{"Trend2", kTrend, 2, "Layout não disponível para o Banco TrendBank."},
        CasoRecusa{"NA0", kNA, 0, "Layout \"CNAB240\" não disponível para a Factoring NA."},
        CasoRecusa{"NA3", kNA, 3, "Layout não disponível para a Factoring NA."}),
    NomeDoCaso());

// The work is in verifica: it adds one row with the case's changes, runs the writer and compares
// the field.
TEST_P(RendimentoCampoTest, Field) { verifica(GetParam()); }

// Asks for both optional records of the second Rendimento writer: the drawer's address (type 5)
// and the invoice (type 4). The file then has five lines instead of three, with type 5 before type
// 4, and the trailer moves to number 000005.
const QVariantMap kSacadorNota{{"IMPRIME_SACADOR_AVALISTA", 1}, {"LOGRADOURO_SACADOR", "Rua Sao Joao 5"}, {"NOTA_SAIDA", "12345"}};

// After the changes come the lines in the file, the line from 0, the position from 1 and the size.
// The kind is matched with its case: DM gives 01 but dm gives 99. In V2, a fine of 2.0 turns the
// 16 characters at 90 from zeros into 2, 0000000020000 and 01, and bank 237 brings the number
// 7700001 in place of 2500001. Rendimento keeps the accents of a city where INTERCAP writes SAO
// PAULO. A name loses its leading blanks before it is cut to 30.
INSTANTIATE_TEST_SUITE_P(
    Rendimento, RendimentoCampoTest,
    ::testing::Values(
        CasoCampo{"Header", kRendimento, {}, 3, 0, 1, 400,
                  "01REMESSA01COBRANCA       " + direita("9988776", 20) + a(kEmpresa, 30) + direita("633BCO RENDIMENTO", 18) +
                      "050225" + brancos(294) + "000001"},
        CasoCampo{"Inicio", kRendimento, {}, 3, 1, 1, 160,
                  "1" "02" "07526557000100" + direita("9988776", 20) + direita(kSeu, 25) + brancos(8) + esquerda("2500001", 13) +
                      brancos(24) + "4" "01" + direita("NF1-1", 10) + "300425" "0000000100001" "237" "00000" "01" "A" "010325" "06" "07"},
        CasoCampo{"EspecieMinuscula", kRendimento, {{"ESPECIE_BOLETO", "dm"}}, 3, 1, 148, 2, "99"},
        CasoCampo{"EspecieNP", kRendimento, {{"ESPECIE_BOLETO", "NP"}}, 3, 1, 148, 2, "02"},
        CasoCampo{"Moeda9", kRendimento, {{"MOEDA", 9}}, 3, 1, 394, 1, "1"},
        CasoCampo{"MoedaOutra", kRendimento, {}, 3, 1, 394, 1, "2"},
        CasoCampo{"NomeCortado", kRendimento, {{"RAZAO_SOCIAL_CLIENTE", "  Comercial Flores e Frutas do Vale"}}, 3, 1, 235, 30,
                  a("Comercial Flores e Frutas do Vale", 30)},
        CasoCampo{"CidadeComAcentos", kRendimento, {{"CIDADE_CLIENTE", "São Paulo"}}, 3, 1, 335, 17, direita("São Paulo", 15) + "SP"},
        CasoCampo{"Fim", kRendimento, {}, 3, 1, 352, 49, brancos(30) + brancos(10) + "00" "2" "000002"},
        CasoCampo{"Trailer", kRendimento, {}, 3, 2, 1, 400, "9" + brancos(393) + "000003"},
        CasoCampo{"IntercapHeader", kIntercap, {}, 3, 0, 27, 68, esquerda("1234567", 20) + a(kEmpresa, 30) + "630" + direita("INTERCAP", 15)},
        CasoCampo{"IntercapInicio", kIntercap, {}, 3, 1, 18, 125,
                  direita("1234567", 20) + brancos(25) + "00000000" + brancos(13) + brancos(24) + "1" "01" "0000000012" "300425" +
                      "0000000100001" "630"},
        CasoCampo{"IntercapCidade", kIntercap, {{"CIDADE_CLIENTE", "São Paulo"}}, 3, 1, 327, 25, "13010100" + direita("SAO PAULO", 15) + "SP"},
        CasoCampo{"IntercapMoeda", kIntercap, {{"MOEDA", 9}}, 3, 1, 392, 3, "00" "0"},
        CasoCampo{"V2Inicio", kRendimentoV2, {}, 3, 1, 1, 17, "1" "02" "07526557000100"},
        CasoCampo{"V2SemMulta", kRendimentoV2, {}, 3, 1, 63, 46, zeros(11) + esquerda("2500001", 13) + brancos(3) + "0" + zeros(13) + "00" + brancos(2) + "1"},
        CasoCampo{"V2Multa", kRendimentoV2, {{"PORCENTAGEM_MULTA", 2.0}, {"PORCENTAGEM_MULTA_CHAR", "0200"}}, 3, 1, 90, 16, "2" "0000000020000" "01"},
        CasoCampo{"V2Bradesco", kRendimentoV2, {{"CODIGO_BANCO", "237"}}, 3, 1, 74, 13, esquerda("7700001", 13)},
        CasoCampo{"V2Bradesco140", kRendimentoV2, {{"CODIGO_BANCO", "237"}}, 3, 1, 140, 3, "237"},
        CasoCampo{"V2Banco", kRendimentoV2, {}, 3, 1, 140, 3, "224"},
        CasoCampo{"V2Registro5", kRendimentoV2, kSacadorNota, 5, 2, 1, 400,
                  "5" + brancos(120) + "02" "07526557000100" + a("Rua Sao Joao 5", 40) + a("Centro", 12) + "90010000" +
                      a("Porto Alegre", 15) + "RS" + brancos(180) + "000003"},
        CasoCampo{"V2Registro4", kRendimentoV2, kSacadorNota, 5, 3, 1, 400,
                  "4" + direita("12345", 15) + "0000000100000" "01032025" + kChave + brancos(15) + zeros(13) + brancos(52) +
                      brancos(15) + zeros(13) + brancos(52) + brancos(153) + "000004"},
        CasoCampo{"V2Trailer", kRendimentoV2, kSacadorNota, 5, 4, 395, 6, "000005"}),
    NomeDoCaso());

// An amount too wide must stop the run, not be cut: dropping a digit would give a file of the
// right width with a wrong value.
TEST_F(FactoringTest, RendimentoAmountWiderThanItsFieldStopsTheRun)
{
    // Fourteen digits for a field of 13. The answer to the message has to be scripted before the
    // run, because the writer shows the refusal and then leaves by SilentAbort.
    adiciona({{"VALOR", "12345678901234"}});
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(arquivoBanco(kRendimento, 633), kel::ui::SilentAbort);
    // A refused run must leave nothing behind that could be taken for a finished remittance.
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

// Runs on the fixture with the check-digit function, which the Kobold cases need even though they
// look at one field.
TEST_P(FactoringCampoTest, Field) { verifica(GetParam()); }

// Kobold fills 2500001 to nine digits and adds the digit 4, giving 0025000014, and takes the
// amount from VALOR_ABERTO (901) where ZFAC takes VALOR (100001). A number of "0" or "." gives ten
// zeros. ZFAC keeps the last ten digits of a long telephone and fills a short one with blanks.
// Factoring NA depends on TIPO_COBRANCA: with 2, a discount of 1000 and a rebate of 500 become one
// discount of 1500 and a zero rebate; with 1 they stay in their two fields.
INSTANTIATE_TEST_SUITE_P(
    Factoring, FactoringCampoTest,
    ::testing::Values(
        CasoCampo{"KoboldHeader", kKobold, {}, 3, 0, 1, 400,
                  "01REMESSA01COBRANCA " + brancos(12) + "01234567" + brancos(7) + direita(kEmpresa, 30) + brancos(18) +
                      "050225" + brancos(293) + "000001"},
        CasoCampo{"KoboldInicio", kKobold, {}, 3, 1, 1, 150,
                  "1" + brancos(21) + "01234567" + direita(kSeu, 32) + "0025000014" "0000" + brancos(32) + "01" +
                      direita("NF1-1", 10) + "300425" "0000000000901" + brancos(9) + "DF"},
        CasoCampo{"KoboldNossoZero", kKobold, {{"NOSSO_NUMERO", "0"}}, 3, 1, 63, 10, zeros(10)},
        CasoCampo{"KoboldNossoPonto", kKobold, {{"NOSSO_NUMERO", "."}}, 3, 1, 63, 10, zeros(10)},
        CasoCampo{"KoboldEspecieVazia", kKobold, {{"ESPECIE_BOLETO", ""}}, 3, 1, 149, 2, "0F"},
        CasoCampo{"KoboldMeio", kKobold, {}, 3, 1, 151, 128,
                  "010325" + zeros(13) + "000000" "0000004401" + brancos(64) + zeros(13) + brancos(2) + "12345678000199"},
        CasoCampo{"KoboldCliente", kKobold, {}, 3, 1, 279, 122,
                  a("Comercial Flores Ltda", 40) + a("Rua das Flores 100", 37) + a("Centro", 15) + "13010100" +
                      a("Campinas", 15) + "SP" "00002"},
        CasoCampo{"KoboldTrailer", kKobold, {}, 3, 2, 1, 400, "9" + brancos(393) + "000003"},
        CasoCampo{"ZfacHeader", kZfac, {}, 3, 0, 48, 30, a(kEmpresa, 30)},
        CasoCampo{"ZfacNosso", kZfac, {}, 3, 1, 63, 46, zeros(10) + brancos(36)},
        CasoCampo{"ZfacValores", kZfac, {{"VALOR_DESCONTO", "0000000000200"}}, 3, 1, 127, 59,
                  "0000000100001" + brancos(9) + "DF" "010325" "0000000000200" "000000" "1932345678"},
        CasoCampo{"ZfacFoneLongo", kZfac, {{"FONE_CLIENTE", "551932345678"}}, 3, 1, 176, 10, "1932345678"},
        CasoCampo{"ZfacFoneCurto", kZfac, {{"FONE_CLIENTE", "32345678"}}, 3, 1, 176, 10, "32345678  "},
        CasoCampo{"ZfacAbatimento", kZfac, {{"VALOR_ABATIMENTO", "500"}}, 3, 1, 250, 13, "0000000000500"},
        CasoCampo{"TrendInicio", kTrend, {}, 3, 1, 1, 108, "1" + zeros(21) + "01234567" + direita(kSeu, 32) + zeros(8) + direita("2500001", 12) + brancos(26)},
        CasoCampo{"TrendNossoPonto", kTrend, {{"NOSSO_NUMERO", " . "}}, 3, 1, 71, 12, zeros(12)},
        CasoCampo{"TrendNossoLetras", kTrend, {{"NOSSO_NUMERO", "ab12"}}, 3, 1, 71, 12, direita("AB12", 12)},
        CasoCampo{"TrendHeader", kTrend, {}, 3, 0, 33, 69, "01234567" + brancos(7) + a(kEmpresa, 30) + brancos(18) + "050225"},
        CasoCampo{"NAHeader", kNA, {}, 3, 0, 1, 400,
                  "01REMESSA01" + direita("FATURIZACAO", 15) + "0001" "00" "123456" + brancos(8) + direita(kEmpresa, 30) + "999" +
                      direita("NAFM", 15) + "050225" + brancos(280) + "V.1.5" "000000000" "000001"},
        CasoCampo{"NAInicio", kNA, {{"NOSSO_NUMERO", "ab12"}}, 3, 1, 1, 108,
                  "1" "02" "12345678000199" "0001" "00" "123456" + brancos(8) + direita(kSeu, 25) + direita("AB12", 17) +
                      brancos(3) + "2" "001" "00000000" + brancos(14)},
        CasoCampo{"NASemBoleto", kNA, {{"IMPRIME_BOLETO", 0}}, 3, 1, 83, 1, "1"},
        CasoCampo{"NADescontoSomado", kNA,
                  {{"TIPO_COBRANCA", 2}, {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000500"}}, 3, 1, 180, 39,
                  "0000000001500" + brancos(13) + zeros(13)},
        CasoCampo{"NADescontoSeparado", kNA,
                  {{"TIPO_COBRANCA", 1}, {"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000500"}}, 3, 1, 180, 39,
                  "0000000001000" + brancos(13) + "0000000000500"},
        CasoCampo{"NASemSacador", kNA, {}, 3, 1, 352, 49, brancos(18) + "00" + zeros(14) + "000000" "00" " " "000002"},
        CasoCampo{"NASacador", kNA, {{"IMPRIME_SACADOR_AVALISTA", 1}}, 3, 1, 352, 34, a("Fundo Garantidor", 18) + "02" "98765432000110"},
        CasoCampo{"NATrailer", kNA, {}, 3, 2, 1, 400, "9" + brancos(393) + "000003"}),
    NomeDoCaso());

// Three titles cover the paths of the digit: an ordinary number, a number of zero for which
// nothing is asked, and a short number on an account of three digits.
TEST_F(FactoringTest, KoboldAsksTheDigitWithTheTitleKeyAndSkipsTitlesWithoutNumber)
{
    adiciona();
    adiciona({{"NOSSO_NUMERO", "0"}});
    // Short values on purpose, to show which parts of the key are filled with zeros and which go
    // in as they are.
    adiciona({{"NOSSO_NUMERO", "77"}, {"CONTA_CORRENTE", "123"}});
    const QStringList l = arquivoBanco(kKobold, 0);
    // The title without a number still has its detail record; only the question to the database is
    // left out.
    ASSERT_EQ(l.size(), 5);
    // Two keys for three titles. Each joins the branch, the account filled to five digits, the
    // portfolio code and the title's number unfilled: 3069, 00123, 109 and 77 for the last row.
    EXPECT_EQ(chaves, QStringList({"3069" "12345" "109" "2500001", "3069" "00123" "109" "77"}));
    // The third detail: 77 filled to nine digits is 000000077, and the answered digit 4 follows
    // it.
    EXPECT_EQ(field(l[3], 63, 10), "0000000774");
}

TEST_F(FactoringTest, KoboldLookupFailureStopsTheRunWithoutAFile)
{
    // Registered again under the same name and number of arguments, this takes the place of the
    // function from SetUp, so the run meets an error instead of the answer 4.
    m_conn->registerFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD"), 1,
                             [](kel::db::Connection&, const QVariantList&) -> QVariant {
                                 throw kel::db::DbError(QStringLiteral("ORA-06550: função inválida"));
                             });
    adiciona();
    // Any standard exception is accepted, so the test doesn't depend on whether the database error
    // arrives as it was thrown or wrapped in another type. No message is scripted, as none is
    // expected.
    EXPECT_THROW(arquivoBanco(kKobold, 0), std::exception);
    // The error comes while the details are being made, and even a file with only its header would
    // be counted here.
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

// Three rows are needed to see the number grow; with one title a constant 2 would pass.
TEST_F(FactoringTest, TrendBankCountsItsDetails)
{
    adiciona();
    adiciona();
    adiciona();
    const QStringList l = arquivoBanco(kTrend, 0);
    // The lines are read by index up to 4 below, so a shorter file has to stop the test here.
    ASSERT_EQ(l.size(), 5);
    // The header is record 1, so detail i carries i + 1: 00002, 00003 and 00004. The details have
    // the number in five digits from position 396.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(field(l[i], 396, 5), esquerda(QString::number(i + 1), 5)) << i;
    // The trailer's number is one digit wider and starts at 395, and it counts itself: header,
    // three details and trailer make five.
    EXPECT_EQ(field(l[4], 395, 6), "000005");
}
