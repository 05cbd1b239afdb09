// The BIC, correspondent-bank and Credit Partners writers: records after the
// detail, numbered by the writer's counter.
#include "UltimosBancosFixture.h"
#include "layouts/writers/bic/Bic.h"
#include "layouts/writers/correspondente/CorrespondenteAutBank.h"
#include "layouts/writers/creditpartners/CreditPartners.h"

using namespace ultimos;
using testsupport::field;

namespace {

// The writers are reached through pointers to their entry methods, so a case can name its writer
// as plain data and one test body serves the three of them.
const Entrada kBic = &U_GeraRemessaCobrancaBic::GeraRemessaCobranca;
const Entrada kCorrespondente = &U_GeraRemessaCobrancaCorrespondenteAutBank::GeraRemessaCobranca;
const Entrada kCreditPartners = &U_GeraRemessaCobrancaCreditPartners::GeraRemessaCobranca;

// The title's own number in its full width of 25 characters. The detail of the three writers
// carries it at positions 38 to 62, so it has to agree with the row that the fixture adds when a
// case changes nothing.
const QString kSeuNumero = QStringLiteral("0000000012000000000001001");

// One expected field of one generated file. `linha` is an index from 0, so 0 is the header, while
// `posicao` counts from 1 as the layouts do: position 395 with size 6 is the line number that
// closes a 400-character line.
struct Caso {
    std::string nome;
    Entrada entrada;
    qint64 banco;   // the remittance's bank (the dataset's parameter)
    // Columns to replace in the single row of the case; an empty map takes the fixture's row
    // unchanged.
    QVariantMap mudancas;
    int linhas;     // lines of the file
    int linha;
    int posicao;
    int tamanho;
    QString esperado;
};

// Shared by three instantiations below. Their prefixes (Bic, Correspondente, CreditPartners) keep
// the test names apart, which is why case names such as "Header" or "Titulo" can be used again
// from one table to the next.
class CampoContadorTest : public UltimosTest, public ::testing::WithParamInterface<Caso> {};
class CorrespondenteTest : public UltimosTest {};
class CreditPartnersTest : public UltimosTest {};

// `multa` is an amount, while `mora` is the daily interest already formatted as text; `esperado`
// shows which of the two the function went by.
struct CasoJuros {
    std::string nome;
    double multa;
    QString mora;
    QString esperado;
};

// Derives from the plain gtest class because the function under test takes two values and returns
// text: no row, window or file is needed.
class JurosBicTest : public ::testing::TestWithParam<CasoJuros> {};

// The same 2.5 % fine in the three forms that the rows carry: the number, four digits with two
// decimals (0250) and thirteen digits with four decimals (25000 / 10000 = 2.5). They have to
// change together, since the BIC and Credit Partners cases expect the four-digit form and the bank
// 623 case the thirteen-digit one.
const QVariantMap kMulta{{"PORCENTAGEM_MULTA", 2.5}, {"PORCENTAGEM_MULTA_CHAR", "0250"},
                         {"PORCENTAGEM_MULTA_4C", "0000000025000"}};

QVariantMap com(QVariantMap base, const QVariantMap& mais)
{
    // `base` arrives by value, so the constant handed in stays as it was. Inserting under a key
    // that is already there replaces its value, so `mais` wins over `base`.
    for (auto it = mais.begin(); it != mais.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

TEST_P(CampoContadorTest, Field)
{
    const Caso& c = GetParam();
    adiciona(c.mudancas);
    const QStringList l = arquivoDoBanco(c.entrada, c.banco);
    // The count has to be a fatal check: with fewer lines than expected, the index on the next
    // line could run past the end of the list.
    ASSERT_EQ(l.size(), c.linhas);
    EXPECT_EQ(field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

// A BIC title takes two lines, the detail "1" and a record "2" that repeats its positions 2 to 70,
// so one title gives four lines with header and trailer. Portfolio 09 turns positions 143 to 147
// into 00900, but just while the slip is printed; with IMPRIME_BOLETO at 0 they stay 00000.
// MultaDez shows the fine replacing the daily interest: 10.00 is 1000 cents, a thirtieth is 33,
// and the writer fills it with zeros to 13 digits.
INSTANTIATE_TEST_SUITE_P(
    Bic, CampoContadorTest,
    ::testing::Values(
        Caso{"Header", kBic, 320, {}, 4, 0, 1, 400,
             "01REMESSA02COBRANCA       " + esquerda("9988776", 10) + QString(7, u' ') + "306"
                 + a("Kelmoran Fomento Mercantil Ltda", 30) + "320" "BICBANCO       " "050225" "01600" "BPI" "0000042"
                 + QString(279, u' ') + "000001"},
        Caso{"Inicio", kBic, 320, {}, 4, 1, 1, 70,
             "1" "02" "007526557000100" + esquerda("9988776", 10) + QString(9, u' ') + kSeuNumero + "02500001"},
        Caso{"Titulo", kBic, 320, {{"TIPO_COBRANCA", 4}}, 4, 1, 71, 80,
             QString(37, u' ') + "4" "01" "00000NF1-1" "300425" "0000000100001" "320" "00000" "DM" "A"},
        Caso{"Carteira09", kBic, 320, {{"CARTEIRA_IMPRESSAO", "09"}}, 4, 1, 143, 5, "00900"},
        Caso{"Carteira09SemBoleto", kBic, 320, {{"CARTEIRA_IMPRESSAO", "09"}, {"IMPRIME_BOLETO", 0}}, 4, 1, 143, 5, "00000"},
        Caso{"EspecieNula", kBic, 320, {{"ESPECIE_BOLETO", QVariant()}}, 4, 1, 148, 2, "01"},
        Caso{"Instrucoes", kBic, 320, {{"INSTRUCAO_1", " 6 "}}, 4, 1, 151, 10, "010325" "06" "07"},
        Caso{"MoraSemMulta", kBic, 320, {}, 4, 1, 161, 13, "0000000000050"},
        Caso{"MultaDez", kBic, 320, {{"VALOR_MULTA", 10.0}}, 4, 1, 161, 13, "0000000000033"},
        Caso{"Cliente", kBic, 320, {}, 4, 1, 219, 134,
             "02" "012345678000199" + a("Comercial Flores Ltda", 40) + a("Rua das Flores 100", 40) + a("Centro", 12)
                 + "13010100" + a("Campinas", 15) + "SP"},
        Caso{"SemMulta", kBic, 320, {{"MOEDA", 9}}, 4, 1, 353, 48, "3" + QString(19, u'0') + QString(19, u' ') + "00" "9" "000002"},
        Caso{"ComMulta", kBic, 320, kMulta, 4, 1, 353, 20, "2" "300425" + esquerda("0250", 13)},
        Caso{"Registro2", kBic, 320, {}, 4, 2, 1, 400,
             "2" "02" "007526557000100" + esquerda("9988776", 10) + QString(9, u' ') + kSeuNumero + "02500001"
                 + QString(77, u' ') + "00" + QString(15, u'0') + QString(230, u' ') + "000003"},
        Caso{"Trailer", kBic, 320, {}, 4, 3, 1, 400, "9" + QString(393, u' ') + "000004"}),
    NomeDoCaso());

// The bank of the remittance selects the variant. Bank 212 adds an assignment record after the
// detail, hence four lines where the others have three. It also takes the header's bank text from
// DESC_BANCO_CORRESPONDENTE, which 623 ignores and 341 leaves blank. For 341 the title number
// loses its last digit before it is filled up: 123456789 becomes 0000012345678. Position 394 stays
// 1 for 212 even when MOEDA is 9, while bank 999 writes the 9.
INSTANTIATE_TEST_SUITE_P(
    Correspondente, CampoContadorTest,
    ::testing::Values(
        Caso{"Header212", kCorrespondente, 212, {}, 4, 0, 1, 400,
             "01REMESSA01COBRANCA       " + direita("9988776", 20) + a("Kelmoran Fomento Mercantil Ltda", 30)
                 + direita("623BANCO PAN", 18) + "050225" + QString(294, u' ') + "000001"},
        Caso{"Header212Correspondente", kCorrespondente, 212, {{"DESC_BANCO_CORRESPONDENTE", "748SICREDI"}}, 4, 0, 77, 18,
             direita("748SICREDI", 18)},
        Caso{"Header623", kCorrespondente, 623, {{"DESC_BANCO_CORRESPONDENTE", "748SICREDI"}}, 3, 0, 77, 18,
             direita("623BANCO PAN", 18)},
        Caso{"Header341", kCorrespondente, 341, {}, 3, 0, 27, 68,
             esquerda("9988776", 20) + a("Kelmoran Fomento Mercantil Ltda", 30) + QString(18, u' ')},
        Caso{"Identificacao212", kCorrespondente, 212, {}, 4, 1, 1, 62,
             "1" "02" "07526557000100" + direita("9988776", 20) + kSeuNumero},
        Caso{"Identificacao341", kCorrespondente, 341, {}, 3, 1, 18, 20, esquerda("9988776", 20)},
        Caso{"Original6", kCorrespondente, 212, {{"CARTEIRA_IMPRESSAO", "6"}}, 4, 1, 63, 46,
             "00002500001" + QString(16, u' ') + QString(18, u' ') + "6"},
        Caso{"Multa623", kCorrespondente, 623, kMulta, 3, 1, 63, 45,
             QString(11, u'0') + QString(16, u' ') + "2" "0000000025000" "01" "  "},
        Caso{"Carteira623Vazia", kCorrespondente, 623, {{"CARTEIRA_IMPRESSAO", ""}}, 3, 1, 63, 46,
             QString(11, u'0') + QString(16, u' ') + QString(18, u' ') + " "},
        Caso{"Itau", kCorrespondente, 341, {{"NOSSO_NUMERO", "123456789"}}, 3, 1, 63, 46,
             "00000000" "0000012345678" + QString(24, u' ') + "A"},
        Caso{"Itau394", kCorrespondente, 341, {}, 3, 1, 394, 1, "1"},
        Caso{"Original394", kCorrespondente, 212, {{"MOEDA", 9}}, 4, 1, 394, 1, "1"},
        Caso{"Outro394", kCorrespondente, 999, {{"MOEDA", 9}}, 3, 1, 394, 1, "9"},
        Caso{"OutroTitulo237", kCorrespondente, 999, {{"CODIGO_BANCO", 237}, {"CARTEIRA_IMPRESSAO", "6"}}, 3, 1, 63, 80,
             "02500001" "0000002500001" + QString(24, u' ') + "6" "01" + direita("NF1-1", 10) + "300425" "0000000100001" "237"},
        Caso{"OutroTitulo33", kCorrespondente, 999, {{"CODIGO_BANCO", 33}}, 3, 1, 63, 80,
             "00000000" + QString(13, u' ') + QString(24, u' ') + "1" "01" + direita("NF1-1", 10) + "300425" "0000000100001" "033"},
        Caso{"Valores", kCorrespondente, 999, {}, 3, 1, 143, 76,
             "00000" "01" "A" "010325" "06" "07" "0000000000050" "000000" + QString(13, u'0') + QString(13, u'0')
                 + QString(13, u'0')},
        Caso{"Cliente", kCorrespondente, 999, {{"IMPRIME_SACADOR_AVALISTA", 1}, {"DIAS_PROTESTO", 5}}, 3, 1, 219, 176,
             "02" "12345678000199" + a("Comercial Flores Ltda", 30) + QString(10, u' ') + a("Rua das Flores 100", 40)
                 + a("Centro", 12) + "13010100" + a("Campinas", 15) + "SP" + a("Fundo Garantidor", 30) + QString(10, u' ')
                 + "05" "0"},
        Caso{"Cessao", kCorrespondente, 212, {}, 4, 2, 1, 400,
             "20" "Credito cedido ao Banco Original S/A" + QString(356, u' ') + "000003"}),
    NomeDoCaso());

// These cases pass 0 as the bank. The registration types come out exchanged: a row with 01 is
// written as 02, for the company and for the client alike, and an empty company type also gives
// 02. The title number takes nine positions: 12345678 is written with its digit as 123456781, and
// without NOSSO_NUMERO_CREDIT_PARTNERS it is filled on the left to 012345678. With no slip
// printed, position 83 changes from 2 to 1 and the number gives way to zeros and blanks.
INSTANTIATE_TEST_SUITE_P(
    CreditPartners, CampoContadorTest,
    ::testing::Values(
        Caso{"Header", kCreditPartners, 0, {}, 3, 0, 1, 400,
             "01REMESSA01FATURIZACAO    0001" "00" "123456" + QString(8, u' ') + a("Kelmoran Fomento Mercantil Ltda", 30)
                 + "999" + a("Banco Paulista SA", 15) + "050225" + QString(280, u' ') + "V.2.6" "000000042" "000001"},
        Caso{"EmpresaPessoa", kCreditPartners, 0, {{"TIPO_INSCRICAO_EMPRESA", "01"}}, 3, 1, 1, 37,
             "1" "02" "07526557000100" "0001" "00" "123456" + QString(8, u' ')},
        Caso{"EmpresaCnpj", kCreditPartners, 0, {}, 3, 1, 2, 2, "01"},
        Caso{"EmpresaVazia", kCreditPartners, 0, {{"TIPO_INSCRICAO_EMPRESA", QVariant()}}, 3, 1, 2, 2, "02"},
        Caso{"Nosso", kCreditPartners, 0, {{"NOSSO_NUMERO", "12345678"}}, 3, 1, 38, 57,
             kSeuNumero + "123456781" + QString(8, u' ') + "   " "2" "001" "00004321"},
        Caso{"NossoSemDigito", kCreditPartners, 0, {{"NOSSO_NUMERO", "12345678"}, {"NOSSO_NUMERO_CREDIT_PARTNERS", QVariant()}},
             3, 1, 63, 17, "012345678" + QString(8, u' ')},
        Caso{"SemBoleto", kCreditPartners, 0, {{"IMPRIME_BOLETO", 0}}, 3, 1, 63, 21, "00" + QString(15, u' ') + "   " "1"},
        Caso{"Titulo", kCreditPartners, 0, {}, 3, 1, 95, 124,
             QString(14, u' ') + "01" + direita("NF1-1", 10) + "300425" "0000000100001" "00000000" "DM" " " "010325" "00" "00"
                 "0000000000050" "000000" + QString(13, u'0') + QString(13, u'0') + QString(13, u'0')},
        Caso{"ClientePessoa", kCreditPartners, 0, {{"TIPO_INSCRICAO_CLIENTE", "01"}}, 3, 1, 219, 133,
             "02" "12345678000199" + a("Comercial Flores Ltda", 40) + a("Rua das Flores 100", 40) + a("Centro", 12)
                 + "13010100" + a("Campinas", 15) + "SP"},
        Caso{"SemSacador", kCreditPartners, 0, {}, 3, 1, 352, 49, QString(34, u' ') + "00000000" " " "000002"},
        Caso{"Sacador", kCreditPartners, 0, {{"IMPRIME_SACADOR_AVALISTA", 1}}, 3, 1, 352, 34,
             a("Fundo Garantidor", 18) + "02" "98765432000110"}),
    NomeDoCaso());

TEST_F(CorrespondenteTest, OriginalWithTwoTitlesNumbersDetailsAndAssignments)
{
    adiciona();
    adiciona();
    const QStringList l = arquivoDoBanco(kCorrespondente, 212);
    ASSERT_EQ(l.size(), 6);
    const QStringList tipos{"0", "1", "2", "1", "2", "9"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(field(l[i], 1, 1), tipos[i]) << i;
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << i;
    }
    // Index 4 is the second title's assignment, so the text is written again for a later title and
    // not just once for the file.
    EXPECT_EQ(field(l[4], 3, 36), "Credito cedido ao Banco Original S/A");
}

TEST_F(CorrespondenteTest, CounterStartsFromTheFirstRowsNumber)
{
    adiciona();
    adiciona();
    m_ajustes << QStringLiteral("UPDATE REMESSA_BANCOS SET SEQUENCIAL_LINHA = '000005' WHERE ORDEM = 0")
              << QStringLiteral("UPDATE REMESSA_BANCOS SET SEQUENCIAL_LINHA = '000006' WHERE ORDEM = 1");
    const QStringList l = arquivoDoBanco(kCorrespondente, 341);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[1], 395, 6), "000005");
    EXPECT_EQ(field(l[2], 395, 6), "000006");
    EXPECT_EQ(field(l[3], 395, 6), "000007");
}

// An empty remittance gives a header and a trailer, as every other writer,
// instead of stopping on the counter that no row gives.
TEST_F(CorrespondenteTest, EmptyRemittanceOfBancoOriginalWritesHeaderAndTrailer)
{
    // No row was added, so neither a detail nor an assignment record may appear, although bank 212
    // writes both for a title. The trailer still counts the header and gets 000002.
    const QStringList l = arquivoDoBanco(kCorrespondente, 212);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(field(l[0], 1, 26), "01REMESSA01COBRANCA       ");
    EXPECT_EQ(l[1], "9" + QString(393, u' ') + "000002");
}

TEST_F(CreditPartnersTest, InvoiceAndFineFollowTheDetail)
{
    // The first title has an invoice and a fine, the second has neither. The expected types 0, 1,
    // 4, 3, 1, 9 fix the order, invoice before fine, and show that both records depend on the row
    // they follow.
    adiciona(com(kMulta, {{"NOTA_SAIDA", "123"}}));
    adiciona();
    const QStringList l = arquivoDoBanco(kCreditPartners, 0);
    ASSERT_EQ(l.size(), 6);
    const QStringList tipos{"0", "1", "4", "3", "1", "9"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(field(l[i], 1, 1), tipos[i]) << i;
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << i;
    }
    // The whole record is compared, so a shifted field can't hide behind a right one. The invoice
    // amount here is 0000000100000 while the title's amount in the detail is 0000000100001; the
    // difference of one tells the two columns apart.
    EXPECT_EQ(l[2], "4" + direita("NF1-1", 10) + direita("123", 9) + direita("1", 3) + QString(50, u' ')
                        + "35250307526557000100550010000012341000012345" + QString(44, u' ') + "010325"
                        + a("Kelmoran Fomento Mercantil Ltda", 40) + "07526557000100" "90010000" "0000000100000"
                        + QString(152, u' ') + "000003");
    EXPECT_EQ(l[3], "3" + direita("NF1-1", 10) + "0250" + QString(379, u' ') + "000004");
    // The detail after the optional records belongs to the second title, so the writer has moved
    // on by one row and not by one row per line.
    EXPECT_EQ(field(l[4], 111, 10), direita("NF2-1", 10));
}

TEST_F(CreditPartnersTest, FineWithoutInvoice)
{
    // Without an invoice number, record 3 follows the detail directly and takes number 3. The
    // numbering leaves no gap for the record that was not written.
    adiciona(kMulta);
    const QStringList l = arquivoDoBanco(kCreditPartners, 0);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[2], 1, 15), "3" + direita("NF1-1", 10) + "0250");
    EXPECT_EQ(field(l[2], 395, 6), "000003");
}

TEST_P(JurosBicTest, DailyInterest)
{
    // A fine above zero gives bare digits: 150.00 is 15000 cents and a thirtieth of it is 500;
    // 10.00 gives 1000 / 30 = 33 without its fraction. With a fine of 0 the interest text comes
    // back unchanged, still 13 digits long. Filling the short results up to the field's width is
    // left to the writer.
    EXPECT_EQ(kel::remessa::bic::JurosDiariosBic(GetParam().multa, GetParam().mora), GetParam().esperado);
}

// A fine's thirtieth in cents takes the place of the daily interest.
INSTANTIATE_TEST_SUITE_P(
    Bic, JurosBicTest,
    ::testing::Values(CasoJuros{"Multa150", 150.0, "0000000000050", "500"},
                      CasoJuros{"Multa10", 10.0, "0000000000050", "33"},
                      CasoJuros{"Multa4500", 4500.0, "0000000000050", "15000"},
                      CasoJuros{"Multa1", 1.0, "0000000000050", "3"},
                      CasoJuros{"SemMulta", 0.0, "0000000000050", "0000000000050"}),
    NomeDoCaso());
