// The Daycoval writers: the record counter with the invoice record, the nosso
// número areas of each member and the discount and abatement fields.
#include "RemessaIIFixture.h"
#include "layouts/writers/daycoval/Daycoval.h"

using namespace remessaii;
using testsupport::field;
namespace dc = kel::remessa::daycoval;

namespace {

// Entry points of the four writers under test, held as pointers so that one table of cases can
// send each layout variant through the same test body.
const Entrada kDaycoval = &U_GeraRemessaCobrancaDaycoval::GeraRemessaCobranca;
const Entrada kV1 = &U_GeraRemessaCobrancaDaycovalv1::GeraRemessaCobranca;
const Entrada k102018 = &U_GeraRemessaCobrancaDaycovalv102018::GeraRemessaCobranca;
const Entrada kV2 = &U_GeraRemessaCobrancaDaycovalV2::GeraRemessaCobranca;

class DaycovalTest : public RemessaIITest {};

class DaycovalCampoTest : public PosicaoTest {};

class DaycovalRecusaTest : public LayoutRecusadoTest {};

const QString kNosso = QStringLiteral("2500001");
const QString kBradesco = QStringLiteral("7700001");
// direita pads with blanks on the right, so this is "07" and 22 blanks. After the 13 digits of a
// nosso número it fills columns 71 to 107, the same 37 columns that other cases expect to be
// blank.
const QString kUso = direita(QStringLiteral("07"), 24);
// The two amounts are chosen so that an expected value shows its source: 1250 is the sum, 1000 the
// discount alone and 250 the abatement alone.
const QVariantMap kDescontoEAbatimento{{"VALOR_DESCONTO", "0000000001000"}, {"VALOR_ABATIMENTO", "0000000000250"},
                                       {"CODIGO_INSTRUCAO_COBRANCA", "04"}};

} // namespace

TEST(DaycovalTabelas, EveryRecordTiles400)
{
    for (const kel::remessa::Gerador* g : {&dc::daycoval(), &dc::daycovalv1(), &dc::daycoval_102018(), &dc::daycovalv2()})
        EXPECT_EQ(tabelasInvalidas(*g), QString());
}

TEST_P(DaycovalRecusaTest, RefusesItemsOtherThan1)
{
    // The four writers must name the bank with the same words, so the cases vary only the writer
    // and the item.
    verificaRecusa(QStringLiteral("o Banco Daycoval"));
}

INSTANTIATE_TEST_SUITE_P(Daycoval, DaycovalRecusaTest,
                         ::testing::Values(CasoLayoutRecusado{"Daycoval0", kDaycoval, cnab240Febraban},
                                           CasoLayoutRecusado{"Daycoval2", kDaycoval, cnab444},
                                           CasoLayoutRecusado{"V1_3", kV1, cnab240Autbank},
                                           CasoLayoutRecusado{"V102018_0", k102018, cnab240Febraban},
                                           CasoLayoutRecusado{"V2_2", kV2, cnab444}),
                         NomeDoCaso());

TEST_P(DaycovalCampoTest, Field)
{
    // In the nosso número cases the portfolio character is in column 108 and decides what comes
    // before it: "04" gives "0" there and 37 blanks from column 71. V102018 keeps eight digits at
    // column 63, so 123456789 becomes 12345678 and 55 becomes 00000055.
    verificaCampo();
}

// A case gives the writer, the values changed in the row, the file line counted from 0, the first
// column counted from 1, the width and the text expected there. The width must equal the length of
// that text: Header is 15 + 20 + 30 + 18 = 83. With 1000 and 250, V1 writes 1250 at column 180 and
// zeros at 206, V2 writes 1250 and also 250 at 206, and V102018 keeps 1000 and 250 apart.
INSTANTIATE_TEST_SUITE_P(
    Daycoval, DaycovalCampoTest,
    ::testing::Values(
        CasoPosicao{"Header", kDaycoval, {}, 0, 12, 83,
                     direita("COBRANCA", 15) + direita("9988776", 20) + a("Kelmoran Fomento Mercantil Ltda", 30) +
                         direita("707DAYCOVAL SA", 18)},
        CasoPosicao{"Inicio", kDaycoval, {{"TIPO_INSCRICAO_SACADOR", "04"}}, 1, 1, 37,
                     "1" "04" "07526557000100" + direita("9988776", 20)},
        CasoPosicao{"Carteira4", kDaycoval, {}, 1, 63, 46, QString(8, u'0') + esquerda(kNosso, 13) + kUso + "4"},
        CasoPosicao{"Carteira4Bradesco", kDaycoval, {{"CODIGO_BANCO", 237}}, 1, 71, 13, esquerda(kBradesco, 13)},
        CasoPosicao{"Carteira04", kDaycoval, {{"CARTEIRA_REMESSA", "04"}}, 1, 71, 38, QString(37, u' ') + "0"},
        CasoPosicao{"CarteiraBranco4", kDaycoval, {{"CARTEIRA_REMESSA", " 4"}}, 1, 71, 37, QString(37, u' ')},
        CasoPosicao{"Meio", kDaycoval, {{"ACEITE_COBRANCA", "s"}}, 1, 140, 34, "707" "00000" "01" "S" "010325" "0000" "0000000000050"},
        CasoPosicao{"Fim", kDaycoval, {{"DIAS_PROTESTO", 5}}, 1, 382, 13, QString(10, u' ') + "05" "0"},
        CasoPosicao{"V1Soma", kV1, kDescontoEAbatimento, 1, 161, 58,
                     QString(13, u'0') + "000000" + esquerda("1250", 13) + QString(13, u'0') + QString(13, u'0')},
        CasoPosicao{"V102018Inscricao", k102018, {{"TIPO_INSCRICAO_SACADOR2", "03"}, {"INSCRICAO_EMPRESA_SACADOR", "12345678909"}},
                     1, 1, 17, "1" "03" + direita("12345678909", 14)},
        CasoPosicao{"V102018Banco707", k102018, {{"CODIGO_BANCO", 707}, {"CODIGO_INSTRUCAO_COBRANCA", "1"},
                                                  {"NOSSO_NUMERO", "123456789"}}, 1, 63, 45, "12345678" + QString(37, u' ')},
        CasoPosicao{"V102018Bradesco1", k102018, {{"CODIGO_BANCO", 237}, {"CODIGO_INSTRUCAO_COBRANCA", "1"},
                                                   {"NOSSO_NUMERO_BCOCORRESPONDENTE", "55"}}, 1, 63, 45,
                     "00000055" + esquerda(kBradesco, 13) + kUso},
        CasoPosicao{"V102018Bradesco01", k102018, {{"CODIGO_BANCO", 237}}, 1, 63, 45, QString(8, u'0') + QString(37, u' ')},
        CasoPosicao{"V102018Abatimento04", k102018, kDescontoEAbatimento, 1, 161, 58,
                     QString(13, u'0') + "000000" + esquerda("1000", 13) + QString(13, u'0') + esquerda("250", 13)},
        CasoPosicao{"V102018Abatimento4", k102018, {{"CODIGO_INSTRUCAO_COBRANCA", "4"}, {"VALOR_ABATIMENTO", "0000000000250"}}, 1,
                     206, 13, esquerda("250", 13)},
        CasoPosicao{"V102018SemAbatimento", k102018, {{"VALOR_ABATIMENTO", "0000000000250"}}, 1, 206, 13, QString(13, u'0')},
        CasoPosicao{"V102018Sacador", k102018, {}, 1, 352, 30, a("Kelmoran Fomento Mercantil Ltda", 30)},
        CasoPosicao{"V2Soma", kV2, kDescontoEAbatimento, 1, 174, 45,
                     "300425" + esquerda("1250", 13) + QString(13, u'0') + esquerda("250", 13)},
        CasoPosicao{"V2SemValores", kV2, {}, 1, 174, 19, "000000" + QString(13, u'0')}),
    NomeDoCaso());

TEST_F(DaycovalTest, InvoiceRecordAfterItsDetail)
{
    // Only this row has a NOTA_SAIDA, so only its detail is followed by a record 4.
    adiciona({{"NOTA_SAIDA", "4567"}});
    adiciona();
    const QStringList l = arquivo(kDaycoval);
    ASSERT_EQ(l.size(), 5);
    // Each item is the record type and its number. The invoice record takes number 3 and moves the
    // second detail to 4, so the numbers count lines written, not rows.
    EXPECT_EQ(tiposENumeros(l), "0000001 1000002 4000003 1000004 9000005");
    // The columns before the record number add up as 1 + 15 + 13 + 8 + 44 + 313 = 394, which holds
    // only with an access key of 44 characters.
    EXPECT_EQ(field(l[2], 1, 394), "4" + direita("4567", 15) + "0000000100000" "01032025" + txt(m_linhas[0]["CHAVE_ACESSO_NFE"]) +
                                       QString(313, u' '));
}

TEST_F(DaycovalTest, EmptyRemittanceCountsTheTrailerAsSecondRecord)
{
    const QStringList l = arquivo(kDaycoval);
    ASSERT_EQ(l.size(), 2);
    // There is no row to take a number from, yet the trailer still counts the header as 1 and
    // fills 1 + 393 + 6 = 400 columns.
    EXPECT_EQ(l[1], "9" + QString(393, u' ') + "000002");
}
