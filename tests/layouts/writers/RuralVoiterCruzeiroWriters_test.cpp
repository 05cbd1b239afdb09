// The Rural, Voiter and Cruzeiro do Sul writers: one detail per title,
// numbered from the dataset.
#include "UltimosBancosFixture.h"
#include "layouts/writers/cruzeirodosul/CruzeiroDoSul.h"
#include "layouts/writers/rural/Rural.h"
#include "layouts/writers/voiter/Voiter.h"
#include "platform/db/DbError.h"

using namespace ultimos;
using testsupport::field;

namespace {

const Entrada kRural = &U_GeraRemessaCobrancaRural::GeraRemessaCobranca;
const Entrada kVoiter = &U_GeraRemessaCobrancaVoiter::GeraRemessaCobranca;
const Entrada kCruzeiro = &U_GeraRemessaCobrancaCruzeiroDoSul::GeraRemessaCobranca;

// The name has 31 characters, one more than the 30 positions it gets, so header cases built on it
// also check the cut.
const QString kNome30 = a(QStringLiteral("Kelmoran Fomento Mercantil Ltda"), 30);
// SEU_NUMERO expected for the default title. Its 25 characters fill positions 38 to 62 exactly,
// and the conversion errors use it to identify the title.
const QString kSeuNumero = QStringLiteral("0000000012000000000001001");

// A case lays mudancas over the default title and compares one slice of one line. A slice often
// spans several neighbouring fields, because a field of the wrong width then shifts what follows
// it and fails the comparison.
struct Caso {
    std::string nome;
    Entrada entrada;
    QVariantMap mudancas;
    // Index into the lines of a one-title file: 0 is the header, 1 the detail and 2 the trailer.
    // posicao, in contrast, counts from 1 as the bank layouts do.
    int linha;
    int posicao;
    int tamanho;
    QString esperado;
};

class CampoDatasetTest : public UltimosTest, public ::testing::WithParamInterface<Caso> {};
class RuralTest : public UltimosTest {};
class VoiterTest : public UltimosTest {};

} // namespace

TEST_P(CampoDatasetTest, Field)
{
    const Caso& c = GetParam();
    adiciona(c.mudancas);
    const QStringList l = arquivoDoBanco(c.entrada, 999);
    // Stops on a wrong count, because the next line indexes the list and an extra record would
    // make linha point at a different one.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

// Rural trims NOSSO_NUMERO first, then keeps its last 8 characters or fills with zeros on the
// left: 2500001 becomes 02500001, 12345678abc becomes 45678ABC, and 123456789 between blanks
// becomes 23456789. The title number is cut from the other side, nf12345678901 giving NF12345678.
// IMPRIME_BOLETO 0 turns the code at 148 from 01 into 21, and ACEITE_COBRANCA N turns the A at 150
// into B.
INSTANTIATE_TEST_SUITE_P(
    Rural, CampoDatasetTest,
    ::testing::Values(
        // "9" at 2; no remittance date; the name of Q_Parametros and the bank of Q_Banco
        Caso{"Header", kRural, {}, 0, 1, 115,
             "09REMESSA01COBRANCA       " + esquerda("9988776", 14) + QString(6, u' ') + kNome30 + "453"
                 "RURAL          " + QString(15, u' ') + "CD0V01"},
        Caso{"HeaderFim", kRural, {}, 0, 116, 285, QString(279, u' ') + "000001"},
        Caso{"Inicio", kRural, {{"DIAS_PROTESTO", 5}, {"MOEDA", 9}}, 1, 1, 37,
             "1" + QString(16, u' ') + esquerda("9988776", 14) + "05" "09" "2" " "},
        Caso{"SeuNumero", kRural, {{"SEU_NUMERO", "ab12"}}, 1, 38, 25, direita("AB12", 25)},
        Caso{"Nosso7", kRural, {{"NOSSO_NUMERO", "2500001"}}, 1, 63, 8, "02500001"},
        Caso{"Nosso11", kRural, {{"NOSSO_NUMERO", "12345678abc"}}, 1, 63, 8, "45678ABC"},
        Caso{"NossoAparado", kRural, {{"NOSSO_NUMERO", " 123456789 "}}, 1, 63, 8, "23456789"},
        Caso{"Empresa", kRural, {}, 1, 71, 37,
             "0001234567" "  " "02" + QString(14, u'0') + QString(9, u' ')},
        Caso{"CarteiraTitulo", kRural, {{"NUMERO_TITULO", "nf12345678901"}}, 1, 108, 19, "1" "01" "NF12345678" "300425"},
        Caso{"BancoAgencia", kRural, {{"PREFIXO_AGENCIA", 12}}, 1, 127, 24,
             "0000000100001" "453" "0012" " " "01" "A"},
        Caso{"SemBoletoSemAceite", kRural, {{"IMPRIME_BOLETO", 0}, {"ACEITE_COBRANCA", "N"}}, 1, 148, 3, "21B"},
        Caso{"Valores", kRural, {{"VALOR_DESCONTO", "0000000000250"}, {"VALOR_ABATIMENTO", "0000000000500"}}, 1, 151, 68,
             "010325" "0000" "0000000000050" "000000" "0000000000250" + QString(13, u'0') + "0000000000500"},
        Caso{"Cliente", kRural, {}, 1, 219, 176,
             "02" "12345678000199" + a("Comercial Flores Ltda", 40) + a("Rua das Flores 100", 40) + QString(12, u' ')
                 + "13010100" + a("Campinas", 15) + "SP" "1" + QString(42, u' ')},
        Caso{"Trailer", kRural, {}, 2, 1, 400, "9" + QString(393, u' ') + "000003"}),
    NomeDoCaso());

// Voiter keeps the last 10 characters of a long title number, so ABCDEFGHIJKL becomes CDEFGHIJKL,
// where Rural keeps the first 10. The address loses its accent and is cut at 52 characters, which
// puts the postal code at 327. Amounts arrive as text and are trimmed before the zero fill: 500
// between blanks gives 0000000000500. DIAS_PROTESTO is left-aligned in three positions, without a
// leading zero.
INSTANTIATE_TEST_SUITE_P(
    Voiter, CampoDatasetTest,
    ::testing::Values(
        // the name is neither upper-cased nor cleaned
        Caso{"Header", kVoiter, {}, 0, 1, 100,
             "01REMESSA01COBRANCA       " + esquerda("9988776", 18) + "  " + QStringLiteral("Kelmoran Fomento Mercantil Ltd")
                 + "653" "VOITER         " "050225"},
        Caso{"Inicio", kVoiter, {}, 1, 1, 70,
             "1" "02" "07526557000100" + esquerda("9988776", 18) + "  " + kSeuNumero + "02500001"},
        Caso{"Carteira", kVoiter, {}, 1, 71, 40, QString(13, u' ') + "1  " + QString(21, u' ') + "I" "01"},
        Caso{"TituloLongo", kVoiter, {{"NUMERO_TITULO", "ABCDEFGHIJKL"}}, 1, 111, 10, "CDEFGHIJKL"},
        Caso{"TituloCurto", kVoiter, {{"NUMERO_TITULO", "NF12-1"}}, 1, 111, 10, "NF12-1    "},
        Caso{"Valor", kVoiter, {}, 1, 121, 40,
             "300425" "0000000100001" + QString(8, u' ') + "DM" "A" "010325" "06" "07"},
        Caso{"Mora150", kVoiter, {{"VALOR_MORA_DIARIA", "0000000000150"}}, 1, 161, 13, "0000000000150"},
        Caso{"MoraZero", kVoiter, {{"VALOR_MORA_DIARIA", "0"}}, 1, 161, 13, "0000000000000"},
        Caso{"Descontos", kVoiter, {{"VALOR_DESCONTO", "0000000000250"}, {"VALOR_ABATIMENTO", " 500 "}}, 1, 174, 45,
             "000000" "0000000000250" + QString(13, u' ') + "0000000000500"},
        Caso{"Endereco52", kVoiter, {{"ENDERECO_CLIENTE", QStringLiteral("Avenida dos Bandeirantes Paulistas Número 1234 Bloco B7")}}, 1, 275, 60,
             QStringLiteral("AVENIDA DOS BANDEIRANTES PAULISTAS NUMERO 1234 BLOCO") + "13010100"},
        Caso{"SemSacador", kVoiter, {}, 1, 352, 43, QString(40, u' ') + "0  "},
        Caso{"Sacador", kVoiter, {{"IMPRIME_SACADOR_AVALISTA", 1}, {"DIAS_PROTESTO", 5}}, 1, 352, 43,
             a("Fundo Garantidor", 40) + "5  "}),
    NomeDoCaso());

// Here NOSSO_NUMERO fills 12 positions, 2500001 becoming 000002500001, and an 11-digit
// registration is left-aligned in 14 positions with blanks after it. The protest days are two
// digits, 05, unlike the Voiter form. The Header and Trailer cases compare the full 400
// characters, so a stray character in a blank area fails them too.
INSTANTIATE_TEST_SUITE_P(
    CruzeiroDoSul, CampoDatasetTest,
    ::testing::Values(
        Caso{"Header", kCruzeiro, {}, 0, 1, 400,
             "0" + QString(25, u' ') + esquerda("1234567", 12) + QString(8, u' ') + kNome30 + QString(18, u' ') + "050225"
                 + QString(8, u' ') + esquerda("9988776", 12) + QString(274, u' ') + "000001"},
        Caso{"InscricaoPessoa", kCruzeiro, {{"INSCRICAO_EMPRESA", "12345678909"}}, 1, 1, 37,
             "1" "  " "12345678909   " + esquerda("1234567", 12) + QString(8, u' ')},
        Caso{"SeuNumero", kCruzeiro, {{"SEU_NUMERO", " ab12 "}}, 1, 38, 25, direita("AB12", 25)},
        Caso{"Banco237", kCruzeiro, {}, 1, 63, 58,
             "000002500001" + QString(8, u' ') + "237" + QString(21, u' ') + "01" "01" "5001      "},
        Caso{"Valor", kCruzeiro, {}, 1, 121, 40, "300425" "0000000100001" + QString(8, u' ') + "DM" "A" "010325" "06" "07"},
        Caso{"Quantias", kCruzeiro,
             {{"VALOR_MORA_DIARIA", "0000000000150"}, {"VALOR_DESCONTO", "250"}, {"VALOR_ABATIMENTO", "0000000000500"}},
             1, 161, 58, "0000000000150" "000000" "0000000000250" + QString(13, u' ') + "0000000000500"},
        Caso{"QuantiasZero", kCruzeiro, {{"VALOR_MORA_DIARIA", "0"}}, 1, 161, 13, QString(13, u'0')},
        Caso{"Cliente", kCruzeiro, {}, 1, 219, 133,
             "02" "12345678000199" + a("Comercial Flores Ltda", 30) + QString(10, u' ') + a("Rua das Flores 100", 40)
                 + a("Centro", 12) + "13010100" + a("Campinas", 15) + "SP"},
        Caso{"Fim", kCruzeiro, {{"IMPRIME_SACADOR_AVALISTA", 1}, {"DIAS_PROTESTO", 5}}, 1, 352, 49,
             a("Fundo Garantidor", 30) + "    " "300425" "05" " " "000002"},
        Caso{"Trailer", kCruzeiro, {}, 2, 1, 400, "9" + QString(393, u' ') + "000003"}),
    NomeDoCaso());

TEST_F(RuralTest, CompanyNameOfTheParametersIsCutAndCleaned)
{
    // The cut at 30 characters falls right after DE, so no padding can hide a wrong width. The
    // bank number 237 must reach both the header and the detail.
    parametros(QStringLiteral("Indústria São José Comércio de Alimentos"), 237);
    adiciona();
    const QStringList l = arquivoDoBanco(kRural, 999);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[0], 47, 33), "INDUSTRIA SAO JOSE COMERCIO DE" "237");
    EXPECT_EQ(field(l[1], 140, 3), "237");
}

TEST_F(RuralTest, ParametersWithoutRowsGiveEmptyFields)
{
    // The datasets are closed and reopened around the new SQL so that they hold its result. WHERE
    // 1 = 0 keeps the column but returns no row, which tests an empty result and not an unknown
    // field name.
    m_form->Q_Parametros.Close();
    m_form->Q_Parametros.setSQL(QStringLiteral("SELECT 'x' AS RAZAO_SOCIAL FROM DUAL WHERE 1 = 0"));
    m_form->Q_Parametros.Open();
    m_form->Q_Banco.Close();
    m_form->Q_Banco.setSQL(QStringLiteral("SELECT 1 AS CODIGO_BANCO FROM DUAL WHERE 1 = 0"));
    m_form->Q_Banco.Open();
    adiciona();
    const QStringList l = arquivoDoBanco(kRural, 999);
    ASSERT_EQ(l.size(), 3);
    // A missing name becomes blanks and a missing bank number becomes zeros, so the fields after
    // them keep their positions.
    EXPECT_EQ(field(l[0], 47, 33), QString(30, u' ') + "000");
    EXPECT_EQ(field(l[1], 140, 3), "000");
}

struct CasoMora {
    std::string nome;
    QVariant mora;
    QString mensagem;
};

class VoiterMoraTest : public UltimosTest, public ::testing::WithParamInterface<CasoMora> {};

// The conversion error names the column, the value and the title, in plain Portuguese.
TEST_P(VoiterMoraTest, DailyInterestThatIsNoNumberStopsTheRunAndLeavesNoFile)
{
    adiciona({{"VALOR_MORA_DIARIA", GetParam().mora}});
    try {
        geraDoBanco(kVoiter, 999);
        // FAIL returns from the test, so a run that wrongly succeeds ends here. An exception of
        // another type is not caught below and fails the test as well.
        FAIL() << "sem erro";
    } catch (const kel::db::ConversionError& e) {
        EXPECT_EQ(e.message(), GetParam().mensagem);
    }
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

// Text that is no number and empty text get different messages. Empty is not taken as zero: a
// title without interest has to carry 0, which the MoraZero case accepts.
INSTANTIATE_TEST_SUITE_P(
    Voiter, VoiterMoraTest,
    ::testing::Values(
        CasoMora{"Letras", "12a",
                 QStringLiteral("O valor '12a' da coluna VALOR_MORA_DIARIA não é um número válido (título %1).").arg(kSeuNumero)},
        CasoMora{"Vazia", "",
                 QStringLiteral("A coluna VALOR_MORA_DIARIA está vazia e deveria conter um número (título %1).").arg(kSeuNumero)}),
    NomeDoCaso());

TEST_F(VoiterTest, TwoTitlesAreNumberedByTheDataset)
{
    adiciona();
    adiciona();
    const QStringList l = arquivoDoBanco(kVoiter, 999);
    // Header, two details and trailer share one numbering that starts at 1 in the header, so the
    // details carry 2 and 3 and the trailer 4.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[1], 395, 6), "000002");
    EXPECT_EQ(field(l[2], 395, 6), "000003");
    EXPECT_EQ(field(l[3], 395, 6), "000004");
}
