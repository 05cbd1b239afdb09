// The Industrial do Brasil, Banestes and ABC Brasil writers.
#include "RemessaIIbFixture.h"
#include "layouts/writers/abc/AbcBrasil.h"
#include "layouts/writers/banestes/Banestes.h"
#include "layouts/writers/industrial/IndustrialBrasil.h"
#include "platform/ui/DialogService.h"

using namespace remessaiib;
using testsupport::field;

namespace {

const Entrada kInd = &U_GeraRemessaCobrancaIndustrialBrasil::GeraRemessaCobranca;
const Entrada kIndV2 = &U_GeraRemessaCobrancaIndustrialBrasilV2::GeraRemessaCobranca;
const Entrada kIndV3 = &U_GeraRemessaCobrancaIndustrialBrasilV3::GeraRemessaCobranca;
const Entrada kBanestes = &U_GeraRemessaCobrancaBanestes::GeraRemessaCobranca;
const Entrada kAbc = &U_GeraRemessaCobrancaAbcBrasil::GeraRemessaCobranca;
const Entrada kAbcV2 = &U_GeraRemessaCobrancaAbcBrasilV2::GeraRemessaCobranca;

const QString kEmpresa = QStringLiteral("Kelmoran Fomento Mercantil Ltda");
const QString kInscricao = QStringLiteral("07526557000100");
const QString kAgencia = QStringLiteral("11222333000144");
const QString kChave = QStringLiteral("35250307526557000100550010000012341000012345");

QString brancos(int n) { return QString(n, u' '); }
QString zeros(int n) { return QString(n, u'0'); }

const QVariantMap kSacador{{"IMPRIME_SACADOR_AVALISTA", 1}, {"LOGRADOURO_SACADOR", "Rua Sao Joao 5"}};
QVariantMap com(QVariantMap a, const QVariantMap& b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// The type-5 record of the fixture's company for the line number n.
QString registro5(int n)
{
    return "5" + brancos(120) + "02" + kInscricao + a("Rua Sao Joao 5", 40) + a("Centro", 12) + "90010000" +
           a("Porto Alegre", 15) + "RS" + brancos(180) + esquerda(QString::number(n), 6);
}

// The invoice record of the fixture's invoice "12345" (blank or zeroed empty slots).
QString registro4(bool zerados, int n)
{
    const QString vazio = brancos(15) + zeros(13) + (zerados ? zeros(8) + zeros(44) : brancos(52));
    return "4" + direita("12345", 15) + "0000000100000" + "01032025" + kChave + vazio + vazio + brancos(153) +
           esquerda(QString::number(n), 6);
}

class IndustrialCampoTest : public CampoIIbTest {};
class BanestesCampoTest : public CampoIIbTest {};
class AbcCampoTest : public CampoIIbTest {};
class IndustrialTest : public RemessaIIbTest {};
class IndustrialRecusaTest : public RecusaIIbTest {};

} // namespace

TEST(IndustrialBanestesAbcTabelas, EveryRecordTilesItsWidth)
{
    namespace r = kel::remessa;
    for (const r::Gerador* g : {&r::industrial::industrialBrasil(), &r::industrial::industrialBrasilV2(),
                                &r::industrial::industrialBrasilV3(), &r::banestes::banestes(), &r::abc::abcBrasil(),
                                &r::abc::abcBrasilV2()})
        EXPECT_EQ(tabelasInvalidas(*g), QString());
}

TEST_P(IndustrialRecusaTest, RefusesWithItsTextAndLeavesTheEarlierFile)
{
    const CasoRecusa& c = GetParam();
    adiciona();
    esperaRecusa(c.entrada, c.item, c.mensagem);
}

INSTANTIATE_TEST_SUITE_P(
    IndustrialBanestesAbc, IndustrialRecusaTest,
    ::testing::Values(
        CasoRecusa{"Industrial0", kInd, 0, "Layout \"CNAB240\" não disponível para o Banco Industrial do Brasil."},
        CasoRecusa{"Industrial2", kInd, 2, "Layout não disponível para o Banco Industrial do Brasil."},
        CasoRecusa{"IndustrialV2_3", kIndV2, 3, "Layout não disponível para o Banco Industrial do Brasil."},
        CasoRecusa{"IndustrialV3_0", kIndV3, 0, "Layout \"CNAB240\" não disponível para o Banco Industrial do Brasil."},
        CasoRecusa{"Banestes0", kBanestes, 0, "Layout \"CNAB240\" não disponível para o Banco Banestes."},
        CasoRecusa{"Banestes2", kBanestes, 2, "Layout não disponível para o Banco Banestes."},
        CasoRecusa{"Abc0", kAbc, 0, "Layout \"CNAB240\" não disponível para o Banco ABC Brasil."},
        CasoRecusa{"Abc2", kAbc, 2, "Layout não disponível para o Banco ABC Brasil."},
        CasoRecusa{"AbcV2_3", kAbcV2, 3, "Layout não disponível para o Banco ABC Brasil."}),
    NomeDoCaso());

TEST_P(IndustrialCampoTest, Field) { verifica(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Industrial, IndustrialCampoTest,
    ::testing::Values(
        CasoCampo{"Header", kInd, {}, 3, 0, 1, 100,
                  "01REMESSA01COBRANCA       " + esquerda("1234567", 14) + brancos(6) + a(kEmpresa, 30) +
                      "604BCO INDUSTRIAL " + "050225"},
        CasoCampo{"HeaderFim", kInd, {}, 3, 0, 101, 300, brancos(294) + "000001"},
        CasoCampo{"V2HeaderBanco", kIndV2, {{"TIPO_CNPJ_REMESSA", "N"}}, 3, 0, 47, 30, a("Banco Agente SA", 30)},
        CasoCampo{"V1HeaderSempreEmpresa", kInd, {{"TIPO_CNPJ_REMESSA", "N"}}, 3, 0, 47, 30, a(kEmpresa, 30)},
        CasoCampo{"Inicio", kInd, {}, 3, 1, 1, 70,
                  "1" "02" + kInscricao + esquerda("1234567", 14) + brancos(6) + direita("0000000012000000000001001", 25) +
                      "02500001"},
        CasoCampo{"V1Titulo", kInd, {{"CARTEIRA_IMPRESSAO", " 6 "}}, 3, 1, 71, 86,
                  brancos(37) + "6" "01" + esquerda("NF1-1", 10) + "300425" "0000000100001" "604" "00000" "01" "A" "010325"},
        CasoCampo{"V1Fim", kInd, {}, 3, 1, 157, 62, "06" "07" "0000000000050" "000000" + zeros(13) + zeros(13) + zeros(13)},
        CasoCampo{"V1Cauda", kInd, {}, 3, 1, 352, 49, brancos(30) + brancos(10) + "00" "0" "000002"},
        CasoCampo{"V1AceiteMinusculo", kInd, {{"ACEITE_COBRANCA", "sim"}}, 3, 1, 150, 1, "A"},
        CasoCampo{"V1SacadorSempre", kInd, com(kSacador, {{"CARTEIRA_IMPRESSAO", "4"}}), 4, 2, 1, 400, registro5(3)},
        CasoCampo{"V1Trailer", kInd, kSacador, 4, 3, 1, 400, "9" + brancos(393) + "000004"},
        CasoCampo{"V2SacadorCarteira4", kIndV2, com(kSacador, {{"CARTEIRA_IMPRESSAO", "4"}}), 3, 2, 395, 6, "000003"},
        CasoCampo{"V2Sacador", kIndV2, kSacador, 4, 2, 1, 400, registro5(3)},
        CasoCampo{"V2Empresa01", kIndV2, {{"TIPO_INSCRICAO_EMPRESA", "01"}}, 3, 1, 2, 16, "03" + kInscricao},
        CasoCampo{"V2Empresa02", kIndV2, {}, 3, 1, 2, 16, "04" + kInscricao},
        CasoCampo{"V3Empresa01", kIndV3, {{"TIPO_INSCRICAO_EMPRESA", "01"}}, 3, 1, 2, 16, "01" + kInscricao},
        CasoCampo{"V2Agencia", kIndV2, {{"TIPO_CNPJ_REMESSA", "N"}}, 3, 1, 2, 16, "02" + kAgencia},
        CasoCampo{"V3Agencia", kIndV3, {{"TIPO_CNPJ_REMESSA", "N"}}, 3, 1, 2, 16, "02" + kAgencia},
        CasoCampo{"V2NossoSemMulta", kIndV2, {}, 3, 1, 63, 46, zeros(11) + brancos(13) + brancos(3) + "0" + zeros(13) + "00" + brancos(2) + "1"},
        CasoCampo{"V2NossoCarteira6Banco237", kIndV2, {{"CARTEIRA_IMPRESSAO", "6"}, {"CODIGO_BANCO", 237}}, 3, 1, 63, 24,
                  "00002500001" "0000002500001"},
        CasoCampo{"V2Multa", kIndV2, {{"PORCENTAGEM_MULTA", 2.0}, {"PORCENTAGEM_MULTA_4C", "0000000020000"}}, 3, 1, 90, 18,
                  "2" "0000000020000" "01  "},
        CasoCampo{"V2BancoTitulo", kIndV2, {}, 3, 1, 140, 3, "224"},
        CasoCampo{"V2NumeroTitulo", kIndV2, {}, 3, 1, 111, 10, esquerda("NF1-1", 10)},
        CasoCampo{"V3NumeroTitulo", kIndV3, {}, 3, 1, 111, 10, direita("NF1-1", 10)},
        CasoCampo{"V3Aparados", kIndV3, {{"INSTRUCAO_1", " 6 "}, {"VALOR_MORA_DIARIA", " 50 "}, {"DATA_DESCONTO", " 10525"}}, 3, 1,
                  157, 36, "06" "07" "0000000000050" "010525" "0000000000000"},
        CasoCampo{"V2Nota", kIndV2, com(kSacador, {{"NOTA_SAIDA", "12345"}}), 5, 3, 1, 400, registro4(false, 4)},
        CasoCampo{"V3Nota", kIndV3, com(kSacador, {{"NOTA_SAIDA", "12345"}}), 5, 3, 1, 400, registro4(true, 4)},
        CasoCampo{"V3NotaTrailer", kIndV3, com(kSacador, {{"NOTA_SAIDA", "12345"}}), 5, 4, 395, 6, "000005"}),
    NomeDoCaso());

TEST_F(IndustrialTest, TwoRowsAreNumberedByLine)
{
    adiciona(kSacador);
    adiciona({{"NOTA_SAIDA", "777"}});
    const QStringList l = arquivoBanco(kIndV2, 604);
    ASSERT_EQ(l.size(), 6);
    const char* tipos = "01514" "9";
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].left(1), QString(QChar(tipos[i]))) << i;
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << i;
    }
}

TEST_P(BanestesCampoTest, Field) { verifica(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Banestes, BanestesCampoTest,
    ::testing::Values(
        CasoCampo{"Header", kBanestes, {}, 3, 0, 1, 100,
                  "01REMESSA01COBRANCA       " + esquerda("1234567", 11) + brancos(9) + a(kEmpresa, 30) +
                      direita("021BANESTES", 18) + "050225"},
        CasoCampo{"HeaderBanco", kBanestes, {{"TIPO_CNPJ_REMESSA", "X"}}, 3, 0, 47, 30, a("Banco Agente SA", 30)},
        CasoCampo{"Inicio", kBanestes, {}, 3, 1, 1, 92,
                  "1" "02" + kInscricao + esquerda("1234567", 11) + brancos(9) + direita("0000000012000000000001001", 25) +
                      "0002500001" "0" "000000000" + brancos(6) + "0000"},
        CasoCampo{"Agencia", kBanestes, {{"TIPO_CNPJ_REMESSA", "N"}, {"TIPO_INSCRICAO_AGENCIA", "01"}}, 3, 1, 2, 16, "01" + kAgencia},
        CasoCampo{"Multa", kBanestes, {{"PORCENTAGEM_MULTA", 2.0}, {"PORCENTAGEM_MULTA_CHAR", "0200"}}, 3, 1, 73, 10, "1" "000000200"},
        CasoCampo{"SemSacador93", kBanestes, {}, 3, 1, 93, 15, brancos(15)},
        CasoCampo{"Sacador93Juridica", kBanestes, kSacador, 3, 1, 93, 15, "2" + kInscricao},
        CasoCampo{"Sacador93Fisica", kBanestes, com(kSacador, {{"TIPO_INSCRICAO_EMPRESA", "01"}}), 3, 1, 93, 15, "1" + kInscricao},
        CasoCampo{"Titulo", kBanestes, {}, 3, 1, 108, 53,
                  "1" "01" + esquerda("NF1-1", 10) + "300425" "0000000100001" "224" "00501" "01" "A" "010325" "06" "07"},
        CasoCampo{"SemBoleto", kBanestes, {{"IMPRIME_BOLETO", 0}}, 3, 1, 143, 5, "00000"},
        CasoCampo{"Mora", kBanestes, {}, 3, 1, 161, 13, "0" "000000000050"},
        CasoCampo{"Cauda", kBanestes, {}, 3, 1, 235, 166,
                  a("Comercial Flores Ltda", 40) + a("Rua das Flores 100", 40) + a("Centro", 12) + "13010100" +
                      a("Campinas", 15) + "SP" + brancos(40) + "00" "0" "000002"},
        CasoCampo{"Instrucao24", kBanestes, com(kSacador, {{"CODIGO_INSTRUCAO_COBRANCA", "24"}}), 4, 3, 395, 6, "000004"},
        CasoCampo{"SegundoDetalhe", kBanestes,
                  com(kSacador, {{"CODIGO_INSTRUCAO_COBRANCA", "24"}, {"VALOR_MULTA_FORMATADO", "0000000250"},
                                 {"PORCENTAGEM_MULTA", 2.0}}),
                  4, 2, 1, 400,
                  "1" "02" + kInscricao + esquerda("1234567", 11) + brancos(9) + direita("0000000012000000000001001", 25) +
                      "0002500001" "1" "000000250" + brancos(6) + "0000" + brancos(15) + "1" "24" + esquerda("NF1-1", 10) +
                      "300425" "0000000100001" + a("Fundo Garantidor", 40) + a("Rua Sao Joao 5", 40) + a("Centro", 12) +
                      "90010000" + a("Porto Alegre", 15) + "RS" "02" + kInscricao + brancos(122) + "000003"},
        CasoCampo{"Instrucao24SemSacador", kBanestes, {{"CODIGO_INSTRUCAO_COBRANCA", "24"}}, 3, 2, 1, 1, "9"}),
    NomeDoCaso());

TEST_F(IndustrialTest, BanestesDailyInterestThatWouldLoseADigitStopsTheRun)
{
    adiciona({{"VALOR_MORA_DIARIA", "1000000000050"}});
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(arquivoBanco(kBanestes, 21), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.contains(QStringLiteral("1000000000050"))) << (*m_dialogs)->shown[0].text.toStdString();
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

TEST_P(AbcCampoTest, Field) { verifica(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Abc, AbcCampoTest,
    ::testing::Values(
        CasoCampo{"Header", kAbc, {}, 3, 0, 27, 74, esquerda("9988776", 20) + a(kEmpresa, 30) + "246BANCO ABCBRASIL" "050225"},
        CasoCampo{"Inicio", kAbc, {}, 3, 1, 1, 62, "1" "02" + kInscricao + esquerda("9988776", 20) + direita("0000000012000000000001001", 25)},
        CasoCampo{"NossoSemCorrespondente", kAbc, {}, 3, 1, 63, 24, zeros(11) + zeros(13)},
        CasoCampo{"NossoCorrespondente", kAbc, {{"NOSSO_NUMERO_BCOCORRESPONDENTE", "123"}}, 3, 1, 63, 24, "00000000123" + zeros(13)},
        CasoCampo{"NossoCarteira6", kAbc, {{"CARTEIRA_IMPRESSAO", "6"}, {"NOSSO_NUMERO_BCOCORRESPONDENTE", "123"}}, 3, 1, 63, 11,
                  "00002500001"},
        CasoCampo{"NossoBanco237", kAbc, {{"CODIGO_BANCO", 237}}, 3, 1, 74, 13, "0000002500001"},
        CasoCampo{"Remessa341", kAbc, {{"NOSSO_NUMERO", "123456789ab"}}, 3, 1, 63, 24, zeros(11) + "0000012345678", 341},
        CasoCampo{"Remessa341Carteira", kAbc, {}, 3, 1, 108, 1, "A", 341},
        CasoCampo{"Remessa341Banco", kAbc, {}, 3, 1, 140, 3, "224", 341},
        CasoCampo{"Remessa341Moeda", kAbc, {}, 3, 1, 394, 1, "1", 341},
        CasoCampo{"Moeda", kAbc, {}, 3, 1, 394, 1, "0"},
        CasoCampo{"BancoAbc", kAbc, {}, 3, 1, 140, 3, "246"},
        CasoCampo{"BancoTitulo237", kAbc, {{"CODIGO_BANCO", 237}}, 3, 1, 140, 3, "237"},
        CasoCampo{"SemMulta", kAbc, {}, 3, 1, 90, 18, brancos(18)},
        CasoCampo{"Multa", kAbc, {{"PORCENTAGEM_MULTA", 2.0}, {"PORCENTAGEM_MULTA_4C", "0000000020000"}}, 3, 1, 90, 18,
                  "2" "0000000020000" "01  "},
        CasoCampo{"AceiteMinusculo", kAbc, {{"ACEITE_COBRANCA", "s"}}, 3, 1, 150, 1, "N"},
        CasoCampo{"AceiteSim", kAbc, {{"ACEITE_COBRANCA", "SIM"}}, 3, 1, 150, 1, "N"},
        CasoCampo{"Instrucoes", kAbc, {}, 3, 1, 157, 4, "0000"},
        CasoCampo{"SacadorCortado", kAbc,
                  {{"IMPRIME_SACADOR_AVALISTA", 1}, {"SACADOR_AVALISTA", "  Fundo Garantidor Regional de Credito SA  "}}, 3, 1,
                  352, 30, a("Fundo Garantidor Regional de Cr", 30)},
        CasoCampo{"Sequencia", kAbc, {}, 3, 1, 395, 6, "000002"},
        CasoCampo{"Trailer", kAbc, {}, 3, 2, 1, 400, "9" + brancos(393) + "000003"},
        CasoCampo{"V2SemMulta", kAbcV2, {}, 3, 1, 90, 18, zeros(16) + brancos(2)},
        CasoCampo{"V2Correspondente", kAbcV2, {{"NOSSO_NUMERO_BCOCORRESPONDENTE", "123"}}, 3, 1, 63, 24, zeros(11) + "0000000000123"},
        CasoCampo{"V2SemCorrespondente", kAbcV2, {}, 3, 1, 63, 24, zeros(11) + brancos(13)},
        CasoCampo{"V2Remessa341", kAbcV2, {}, 3, 1, 63, 24, zeros(11) + "0000002500001", 341},
        CasoCampo{"V2Instrucoes", kAbcV2, {}, 3, 1, 140, 21, "224" "00000" "01" "A" "010325" "06" "07"},
        CasoCampo{"V2Sacador", kAbcV2, com(kSacador, {{"NOTA_SAIDA", "12345"}}), 5, 2, 1, 400, registro5(3)},
        CasoCampo{"V2Nota", kAbcV2, com(kSacador, {{"NOTA_SAIDA", "12345"}}), 5, 3, 1, 400, registro4(true, 4)},
        CasoCampo{"V2Trailer", kAbcV2, com(kSacador, {{"NOTA_SAIDA", "12345"}}), 5, 4, 1, 400, "9" + brancos(393) + "000005"}),
    NomeDoCaso());
