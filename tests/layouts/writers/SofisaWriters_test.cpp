// The Sofisa writers: the access key by row, the counter that the key does not
// move, the cleaned addresses, the nosso número of titles of bank 341, the
// fine block, the header's bank and the guarantor's record of sofisav2.
#include "RemessaIIFixture.h"
#include "layouts/writers/sofisa/Sofisa.h"

using namespace remessaii;
using testsupport::field;
namespace sf = kel::remessa::sofisa;

namespace {

// The five variants share one signature, so the case tables can mix them. They differ in the
// header's bank, the layout of the nosso número, the fine block and the guarantor.
const Entrada kSofisa = &U_GeraRemessaCobrancaSofisa::GeraRemessaCobranca;
const Entrada kV2Sacador = &U_GeraRemessaCobrancaSofisaV2sacador::GeraRemessaCobranca;
const Entrada kV3Sacador = &U_GeraRemessaCobrancaSofisaV3sacador::GeraRemessaCobranca;
const Entrada kV4Sacador = &U_GeraRemessaCobrancaSofisaV4sacador::GeraRemessaCobranca;
const Entrada kV2 = &U_GeraRemessaCobrancaSofisaV2::GeraRemessaCobranca;

class SofisaTest : public RemessaIITest {};

class SofisaCampoTest : public PosicaoTest {};

class SofisaRecusaTest : public LayoutRecusadoTest {};

// The nosso número that the fixture gives its first row. The fields zero-fill it to 13 digits.
const QString kNosso = QStringLiteral("2500001");
// With title bank 341 the writers take NUMERO_TITULO_BANCO, in capitals, in place of the nosso
// número.
const QVariantMap kItau{{"CODIGO_BANCO", 341}, {"NUMERO_TITULO_BANCO", "ab123"}};

} // namespace

// Needs no rows or form: it reads the record tables themselves. An empty text from
// tabelasInvalidas means that no table has a gap or an overlap.
TEST(SofisaTabelas, EveryRecordTilesItsWidth)
{
    for (const kel::remessa::Gerador* g :
         {&sf::sofisa(), &sf::sofisav2_sacador(), &sf::sofisav3_sacador(), &sf::sofisav4_sacador(), &sf::sofisav2()}) {
        EXPECT_EQ(tabelasInvalidas(*g), QString());
        // Exactly one record per writer may be 444 wide, the detail with the access key. A second
        // one, or none, would break the choice of width made for each row.
        int de444 = 0;
        for (const kel::remessa::Registro* r : g->registros())
            de444 += r->largura == 444;
        EXPECT_EQ(de444, 1);
    }
    // Each character that is not a plain letter or digit becomes one blank, so the length stays at
    // ten and later columns do not move. The ç is blanked as well, while the address cases below
    // keep the letters of Sé and São as SE and SAO.
    EXPECT_EQ(sf::SomenteAlfanumerico(QStringLiteral("R. A,B-9 ç")), QStringLiteral("R  A B 9  "));
}

TEST_P(SofisaRecusaTest, RefusesItems0And3)
{
    verificaRecusa(QStringLiteral("o Banco Sofisa"));
}

// Each of the five variants meets at least one of the two refused items, and the first variant
// meets both.
INSTANTIATE_TEST_SUITE_P(Sofisa, SofisaRecusaTest,
                         ::testing::Values(CasoLayoutRecusado{"Sofisa0", kSofisa, cnab240Febraban},
                                           CasoLayoutRecusado{"Sofisa3", kSofisa, cnab240Autbank},
                                           CasoLayoutRecusado{"V2Sacador0", kV2Sacador, cnab240Febraban},
                                           CasoLayoutRecusado{"V3Sacador3", kV3Sacador, cnab240Autbank},
                                           CasoLayoutRecusado{"V4Sacador0", kV4Sacador, cnab240Febraban},
                                           CasoLayoutRecusado{"V2_3", kV2, cnab240Autbank}),
                         NomeDoCaso());

TEST_P(SofisaCampoTest, Field)
{
    verificaCampo(cnab400, true);
}

// The correspondent's number has 8 columns in the first variant, so 123456789 loses its 9, and 11
// in V2 sacador, zeros when there is none. A nosso número that reads 341 is not a title of bank
// 341 and stays. The fine block is 1 + 13 + 2 digits, or sixteen zeros without a percentage. The
// V3 header prefers the correspondent bank's description, then the title bank's, then its own. The
// guarantor's inscription type comes from a different column in the first variant, in V4 and in
// record 5.
INSTANTIATE_TEST_SUITE_P(
    Sofisa, SofisaCampoTest,
    ::testing::Values(
        CasoPosicao{"Header", kSofisa, {}, 0, 12, 89,
                   direita("COBRANCA", 15) + direita("9988776", 20) + a("Kelmoran Fomento Mercantil Ltda", 30) +
                       direita("637SOFISA S/A", 18) + "050225"},
        CasoPosicao{"Inicio", kSofisa, {}, 1, 1, 37, "1" "02" "07526557000100" + direita("9988776", 20)},
        CasoPosicao{"InicioComSacador", kSofisa, {{"IMPRIME_SACADOR_AVALISTA", 1}, {"TIPO_INSCRICAO_SACADOR", "04"}}, 1, 1, 3, "104"},
        CasoPosicao{"Nosso", kSofisa, {{"NOSSO_NUMERO_BCOCORRESPONDENTE", "123456789"}}, 1, 63, 46,
                   "12345678" + esquerda(kNosso, 13) + QString(24, u' ') + "1"},
        CasoPosicao{"NossoItau", kSofisa, kItau, 1, 71, 13, esquerda("AB123", 13)},
        CasoPosicao{"NossoNumero341NaoEItau", kSofisa, {{"NOSSO_NUMERO", "341"}}, 1, 71, 13, esquerda("341", 13)},
        CasoPosicao{"BancoDoTitulo", kSofisa, {{"CODIGO_BANCO", 33}}, 1, 140, 8, "033" "00000"},
        CasoPosicao{"AceiteMinusculo", kSofisa, {{"ACEITE_COBRANCA", "s"}}, 1, 150, 1, "N"},
        CasoPosicao{"EnderecoLimpo", kSofisa, {{"ENDERECO_CLIENTE", "R. A,B"}, {"BAIRRO_CLIENTE", "Sé-Centro"},
                                              {"CIDADE_CLIENTE", "São Paulo"}}, 1, 275, 75,
                   direita("R  A B", 40) + direita("SE CENTRO", 12) + "13010100" + direita("SAO PAULO", 15)},
        CasoPosicao{"SacadorLimpo", kSofisa, {{"IMPRIME_SACADOR_AVALISTA", 1}, {"SACADOR_AVALISTA", "Fundo d'Água S/A"}}, 1, 352, 30,
                   direita("FUNDO D AGUA S A", 30)},
        CasoPosicao{"Fim", kSofisa, {{"DIAS_PROTESTO", 5}, {"MOEDA", 9}}, 1, 382, 19, QString(10, u' ') + "05" "9" "000002"},
        CasoPosicao{"ChaveDaLinha", kSofisa, {{"LAYOUT_REMESSA", 2}, {"CHAVE_ACESSO_NFE", "123"}}, 1, 395, 50,
                   "000002" + esquerda("123", 44)},
        CasoPosicao{"V2SacadorNosso", kV2Sacador, {}, 1, 63, 27, QString(11, u'0') + esquerda(kNosso, 13) + "   "},
        CasoPosicao{"V2SacadorNossoItau", kV2Sacador, kItau, 1, 74, 13, esquerda("AB123", 13)},
        CasoPosicao{"V2SacadorCorrespondente", kV2Sacador, {{"NOSSO_NUMERO_BCOCORRESPONDENTE", "1234567890123"}}, 1, 63, 11,
                   "12345678901"},
        CasoPosicao{"V2SacadorSemMulta", kV2Sacador, {}, 1, 90, 18, QString(16, u'0') + "  "},
        CasoPosicao{"V2SacadorMulta", kV2Sacador, {{"PORCENTAGEM_MULTA", 2.0}, {"PORCENTAGEM_MULTA_4C", "0000000020000"}}, 1, 90, 18,
                   "2" "0000000020000" "01" "  "},
        CasoPosicao{"V3SacadorCorrespondente", kV3Sacador, {{"DESC_BANCO_CORRESPONDENTE", "237BRADESCO"}, {"DESC_BANCO", "341ITAU"}},
                   0, 77, 18, direita("237BRADESCO", 18)},
        CasoPosicao{"V3SacadorBanco", kV3Sacador, {{"DESC_BANCO", "341ITAU UNIBANCO S"}}, 0, 77, 18, "341ITAU UNIBANCO S"},
        CasoPosicao{"V3SacadorSemBanco", kV3Sacador, {}, 0, 77, 18, "637BANCO SOFISA SA"},
        CasoPosicao{"V4SacadorInscricao", kV4Sacador, {{"TIPO_INSCRICAO_SACADOR4", "03"}}, 1, 1, 3, "103"},
        CasoPosicao{"V4SacadorSacador", kV4Sacador, {{"IMPRIME_SACADOR_AVALISTA", 1}}, 1, 352, 30, direita("FUNDO GARANTIDOR", 30)},
        CasoPosicao{"V2SemSacador", kV2, {}, 1, 1, 17, "1" "02" "07526557000100"},
        CasoPosicao{"V2Registro5", kV2, {{"IMPRIME_SACADOR_AVALISTA", 1}, {"TIPO_INSCRICAO_SAC_AVALISTA637", "01"}}, 2, 1, 400,
                   "5" + QString(120, u' ') + "01" "98765432000110" + direita("AV  BRASIL  500", 40) + direita("CENTRO", 12) +
                       "90010000" + direita("PORTO ALEGRE", 15) + "RS" + QString(180, u' ') + "000003"}),
    NomeDoCaso());

// The run is for item cnab400, yet the row with LAYOUT_REMESSA 2 gets a 444 detail. The key comes
// after the sequence number, which stays at 395 to 400, so the number must be read by column and
// not from the end of the line.
TEST_F(SofisaTest, KeyFollowsTheRowNotTheItemAndIsNotCounted)
{
    adiciona({{"LAYOUT_REMESSA", 2}});
    adiciona({{"LAYOUT_REMESSA", 1}});
    const QStringList l = arquivo(kSofisa, cnab400, true);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].size(), 400);
    EXPECT_EQ(l[1].size(), 444);
    EXPECT_EQ(field(l[1], 401, 44), txt(m_linhas[0]["CHAVE_ACESSO_NFE"]));
    EXPECT_EQ(l[2].size(), 400);
    EXPECT_EQ(l[3].size(), 400);
    EXPECT_EQ(tiposENumeros(l), "0000001 1000002 1000003 9000004");
}

TEST_F(SofisaTest, Item2WritesA400DetailForARowOfLayout1)
{
    adiciona();
    const QStringList l = arquivo(kV2Sacador, cnab444, true);
    ASSERT_EQ(l.size(), 3);
    // The item alone does not widen the record: the row must ask for layout 2.
    EXPECT_EQ(l[1].size(), 400);
}

TEST_F(SofisaTest, GuarantorRecordTakesTheNextNumber)
{
    adiciona({{"IMPRIME_SACADOR_AVALISTA", 1}, {"TIPO_INSCRICAO_SACADOR", "04"}, {"LAYOUT_REMESSA", 2}});
    adiciona();
    const QStringList l = arquivo(kV2, cnab444, true);
    ASSERT_EQ(l.size(), 5);
    // Record 5 takes number 3 between the two details, so the second title starts at 4. It stays
    // at 400 columns even after a detail of 444.
    EXPECT_EQ(tiposENumeros(l), "0000001 1000002 5000003 1000004 9000005");
    EXPECT_EQ(l[1].size(), 444);
    EXPECT_EQ(l[2].size(), 400);
    // When the guarantor is printed, its type and inscription replace the company's at the start
    // of the detail. The next title has no guarantor and goes back to the company's.
    EXPECT_EQ(field(l[1], 1, 17), "1" "04" "98765432000110");
    EXPECT_EQ(field(l[3], 1, 17), "1" "02" "07526557000100");
}

// Without rows there is no title to give a bank, so the header falls back to the writer's own and
// the trailer follows as number 2.
TEST_F(SofisaTest, EmptyRemittanceWithTheTitlesBankHeader)
{
    const QStringList l = arquivo(kV4Sacador);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(field(l[0], 77, 18), "637BANCO SOFISA SA");
    EXPECT_EQ(field(l[1], 395, 6), "000002");
}

TEST_F(SofisaTest, Items1And2GiveTheSameFile)
{
    adiciona({{"LAYOUT_REMESSA", 2}, {"IMPRIME_SACADOR_AVALISTA", 1}});
    adiciona();
    const QStringList l = arquivo(kV2, cnab400, true);
    ASSERT_EQ(l.size(), 5);
    // The bytes are kept before the second run, which writes its file anew. The rows mix layouts 2
    // and 1, so a width chosen by the item would show as a difference.
    const QByteArray item1 = bytes();
    // the same rows, the same window, item 2
    m_form->rgLayout->setItemIndex(cnab444);
    // The writer is called directly on the form left by the first run, because the helper would
    // prepare its own run. m_form keeps ownership.
    TF_ArquivoRemessaDetalhe* janela = m_form.get();
    kV2(janela);
    EXPECT_EQ(bytes(), item1);
}
