/*
 * Checks four 400-column remittance writers, two for Sicredi and two for Caixa, by comparing
 * columns of the lines they produce. A test may first store a message text for the bank, then adds
 * rows with the defaults that bank needs, and then runs one writer. The run helper checks the
 * width and the sequence number of each line, so the tests look only at record order and field
 * content. Text and rows must be in place before the run. The last group checks that layouts a
 * writer does not offer are refused with the right message.
 */
#include "BancosFixture.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaCaixa.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaCaixaV2.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaSicredi.h"
#include "layouts/writers/sicredi_caixa/U_GeraRemessaCobrancaSicrediv1.h"
#include "platform/ui/DialogService.h"

using namespace bancostest;
using testsupport::field;

namespace {

// All four entry points have the same type, so helpers and case tables can take any of them as a
// value.
const Entrada kSicredi = &U_GeraRemessaCobrancaSicredi::GeraRemessaCobranca;
const Entrada kSicrediv1 = &U_GeraRemessaCobrancaSicrediv1::GeraRemessaCobranca;
const Entrada kCaixa = &U_GeraRemessaCobrancaCaixa::GeraRemessaCobranca;
const Entrada kCaixaV2 = &U_GeraRemessaCobrancaCaixaV2::GeraRemessaCobranca;

class SicrediCaixaTest : public BancoTest {
protected:
    // Stores the message text that the writers print in record 2 for this bank code, 748 or 104 in
    // these tests. It has to be called before the run. Without it the message columns come out
    // blank.
    void modelo(int banco, const QString& texto)
    {
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, OBSERVACAO_BOLETO) VALUES (:1, 'Banco', :2)"),
                        {banco, texto});
    }
    // A Sicredi row: species of one character, date of the bank's form, a
    // beneficiary code of five digits.
    void adicionaSicredi(QVariantMap mudancas = {})
    {
        const QVariantMap base{{"ESPECIE_BOLETO", "A"}, {"DATA_REMESSA", "20250205"}, {"CODIGO_CEDENTE", "23456"}};
        // Defaults go in only where the test gave no key, so the test's value wins. A key given
        // with a null value counts as given and stays null.
        for (auto it = base.begin(); it != base.end(); ++it)
            if (!mudancas.contains(it.key()))
                mudancas.insert(it.key(), it.value());
        adiciona(mudancas);
    }
    // A Caixa row: a beneficiary code of six digits.
    void adicionaCaixa(QVariantMap mudancas = {})
    {
        if (!mudancas.contains(QStringLiteral("CODIGO_EMPRESA_BANCO")))
            mudancas.insert(QStringLiteral("CODIGO_EMPRESA_BANCO"), QStringLiteral("123456"));
        adiciona(mudancas);
    }
    // Runs the 400 layout and checks what holds for all four writers: 400 columns and a number in
    // 395 to 400 that rises by one per line, whatever the record type. Line index 0 must carry
    // 000001. The checks do not stop the test, so the caller asserts the line count itself.
    QStringList escreve(Entrada entrada)
    {
        gera(entrada, cnab400);
        const QStringList l = linhas();
        for (int i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].size(), 400) << l[i].toStdString();
            EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6));
        }
        return l;
    }
    // Joins the first character of each line, so that the order of the records can be compared as
    // one short text such as 0112679.
    static QString tipos(const QStringList& l)
    {
        QString t;
        for (const QString& s : l)
            t += s.left(1);
        return t;
    }
};

} // namespace

// One title whose boleto the company prints gives no message record, hence three lines.
TEST_F(SicrediCaixaTest, SicrediHeaderDetailAndTrailer)
{
    adicionaSicredi({{"NUMERO_TITULO", "X123456789012"}});
    const QStringList l = escreve(kSicredi);
    ASSERT_EQ(l.size(), 3);
    const QVariantMap r = m_linhas[0];
    const QString h = l[0];
    EXPECT_EQ(field(h, 1, 26), "01REMESSA01COBRANCA       ");
    EXPECT_EQ(field(h, 27, 19), "54321" + txt(r["INSCRICAO_EMPRESA"]));
    EXPECT_EQ(field(h, 46, 31), QString(31, u' '));
    EXPECT_EQ(field(h, 77, 18), direita("748SICREDI", 18));
    // The date has eight digits, taken from the row's DATA_REMESSA, where the Caixa header has
    // six. The remittance number has seven digits here and five there.
    EXPECT_EQ(field(h, 95, 23), "20250205" + QString(8, u' ') + "0000042");
    EXPECT_EQ(field(h, 391, 4), "2.00");

    const QString d = l[1];
    // The pieces add up to 1 + 2 + 1 + 12 + 3 + 28 = 47, so the next check starts at column 48.
    EXPECT_EQ(field(d, 1, 47), "1" "AA" "A" + QString(12, u' ') + "AAA" + QString(28, u' '));
    // the company prints the boleto: nosso número, instruction date, "N", "B"
    EXPECT_EQ(field(d, 48, 27), "250000001" + QString(6, u' ') + "20250205" " N B");
    EXPECT_EQ(field(d, 75, 20), "0000" "    " + QString(10, u'0') + "02");
    EXPECT_EQ(field(d, 97, 14), QString(12, u' ') + "01");
    // the title number from its second character
    EXPECT_EQ(field(d, 111, 10), "1234567890");
    EXPECT_EQ(field(d, 121, 19), "300425" + txt(r["VALOR"]));
    EXPECT_EQ(field(d, 140, 21), QString(9, u' ') + "A" "S" "010325" "00" "00");
    EXPECT_EQ(field(d, 161, 58), txt(r["VALOR_MORA_DIARIA"]) + "000000" + QString(39, u'0'));
    EXPECT_EQ(field(d, 219, 16), "2" "0" + txt(r["CPF_CNPJ_CLIENTE"]));
    EXPECT_EQ(field(d, 235, 80), direita("COMERCIAL SAO JOAO LTDA", 40) + direita("RUA DAS FLORES 100", 40));
    EXPECT_EQ(field(d, 315, 20), "00000" "000000" " " "13010100");
    // City and state are blank because the company prints. The next test has the bank print and
    // finds them filled.
    EXPECT_EQ(field(d, 335, 60), "01234" + QString(14, u'0') + QString(41, u' '));
    EXPECT_EQ(l[2], "91748" "23456" + QString(384, u' ') + "000003");
}

TEST_F(SicrediCaixaTest, SicrediRecordsOfARowInOrder)
{
    modelo(748, QStringLiteral("Pedido <numero pedido>"));
    adicionaSicredi({{"CODIGO_INSTRUCAO_COBRANCA", "02"}});
    adicionaSicredi({{"IMPRIME_BOLETO", 0}, {"IMPRIME_SACADOR_AVALISTA", 1}, {"VALOR_DESCONTO", "0000000000300"},
                     {"DATA_DESCONTO", "200425"}});
    const QStringList l = escreve(kSicredi);
    ASSERT_EQ(l.size(), 7);
    // The first title gives only its detail. The second gives a detail, then 2 for the message
    // (the bank prints), 6 for the guarantor and 7 for the discount, always before the next title
    // or the trailer.
    EXPECT_EQ(tipos(l), "0112679");
    const QVariantMap r = m_linhas[1];
    // the bank prints: no nosso número in the detail; city, state and customer code
    EXPECT_EQ(field(l[2], 48, 27), QString(27, u' '));
    EXPECT_EQ(field(l[2], 335, 60), direita("CAMPINAS", 25) + "SP" "01234" + QString(28, u' '));
    const QString m = l[3];
    EXPECT_EQ(field(m, 1, 21), "2" + QString(11, u' ') + "250000002");
    // The row has no order number, so the tag is replaced by nothing and "Pedido " is padded to
    // the first line of 80. The other three lines stay blank.
    EXPECT_EQ(field(m, 22, 320), direita("Pedido ", 80) + QString(240, u' '));
    // The message record takes the whole title number, NF2-1, while records 6 and 7 drop its first
    // character and zero-fill F2-1 to ten.
    EXPECT_EQ(field(m, 342, 53), esquerda("NF2-1", 10) + QString(43, u' '));
    const QString s = l[4];
    EXPECT_EQ(field(s, 1, 45), "6" + direita("250000002", 15) + esquerda("F2-1", 10) + "01234" + txt(r["INSCRICAO_EMPRESA"]));
    EXPECT_EQ(field(s, 46, 116), direita("FUNDO GARANTIDOR", 41) + direita("AV BRASIL 500", 45) + direita("PORTO ALEGRE", 20)
                                     + "90010000" "RS");
    const QString ds = l[5];
    // The parts are 1 + 15 + 10 + 14 + 6 + 13 = 59 columns, and the zeros that follow begin at
    // column 60.
    EXPECT_EQ(field(ds, 1, 59), "7" + direita("250000002", 15) + esquerda("F2-1", 10) + txt(r["INSCRICAO_EMPRESA"]) + "200425"
                                    + esquerda("300", 13));
    EXPECT_EQ(field(ds, 60, 38), QString(38, u'0'));
    EXPECT_EQ(field(l[6], 1, 5), "91748");
}

TEST_F(SicrediCaixaTest, SicrediFieldCases)
{
    // The fine of 2.0 is written as 0200, two decimals without a separator. The inscription type
    // "01" shrinks to its last digit.
    adicionaSicredi({{"COBRANCA_REGISTRADA", 0}, {"PORCENTAGEM_MULTA", 2.0}, {"TIPO_INSCRICAO_CLIENTE", "01"}});
    adicionaSicredi({{"PROTESTAR", 1}, {"DIAS_PROTESTO", 5}, {"PORCENTAGEM_MULTA", 0.0}});
    const QStringList l = escreve(kSicredi);
    ASSERT_EQ(l.size(), 4);
    // unregistered collection
    EXPECT_EQ(field(l[1], 2, 2), "C ");
    EXPECT_EQ(field(l[1], 150, 1), " ");
    EXPECT_EQ(field(l[1], 157, 4), "    ");
    EXPECT_EQ(field(l[1], 93, 4), "0200");
    EXPECT_EQ(field(l[1], 219, 1), "1");
    // protest
    EXPECT_EQ(field(l[2], 157, 4), "0605");
    EXPECT_EQ(field(l[2], 93, 4), "0000");
}

TEST_F(SicrediCaixaTest, SicrediObservationOfFiveHundredCharacters)
{
    QString texto;
    // Each block is a digit and eight letters, so the text has 450 characters. The changing digit
    // makes a shifted or repeated slice visible.
    for (int i = 0; i < 50; ++i)
        texto += QStringLiteral("%1abcdefgh").arg(i % 10);
    modelo(748, texto);
    adicionaSicredi({{"IMPRIME_BOLETO", 0}});
    const QStringList l = escreve(kSicredi);
    ASSERT_EQ(l.size(), 4);
    // The record has room for four lines of 80, so the text is cut after 320 characters and no
    // second message record follows.
    EXPECT_EQ(field(l[2], 22, 320), texto.left(320));
}

// The customer code keeps its last five digits: 1234567 gives 34567, and 12 is filled to 00012.
// The detail takes the whole title number, unlike the other Sicredi writer. A row without a
// guarantor and with a null inscription gets fourteen zeros.
TEST_F(SicrediCaixaTest, Sicrediv1Differences)
{
    adicionaSicredi({{"CODIGO_CLIENTE", 1234567}, {"INSCRICAO_EMPRESA_SACADOR", "11222333000144"}, {"IMPRIME_SACADOR_AVALISTA", 1}});
    adicionaSicredi({{"CODIGO_CLIENTE", 12}, {"INSCRICAO_EMPRESA_SACADOR", QVariant()}});
    const QStringList l = escreve(kSicrediv1);
    // a message record after every detail, whoever prints the boleto
    EXPECT_EQ(tipos(l), "0126129");
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(field(l[1], 111, 10), esquerda("NF1-1", 10));
    EXPECT_EQ(field(l[1], 335, 19), "34567" "11222333000144");
    EXPECT_EQ(field(l[2], 22, 320), QString(320, u' '));
    // record 6 keeps the title number from its second character
    EXPECT_EQ(field(l[3], 17, 29), esquerda("F1-1", 10) + "34567" "11222333000144");
    EXPECT_EQ(field(l[4], 335, 19), "00012" + QString(14, u'0'));
}

TEST_F(SicrediCaixaTest, SicrediNossoNumeroIsItsFirstNineCharacters)
{
    adicionaSicredi({{"NOSSO_NUMERO", "251234567890"}, {"IMPRIME_BOLETO", 1}});
    const QStringList l = escreve(kSicredi);
    ASSERT_EQ(l.size(), 3);
    // Twelve characters go in and nine come out. The "890" at the end is dropped, and the six
    // columns after the number stay blank.
    EXPECT_EQ(field(l[1], 48, 15), "251234567" + QString(6, u' '));
}

TEST_F(SicrediCaixaTest, SicrediShortNossoNumeroStopsTheRunNamingTheTitle)
{
    // written as it is, a number of eight characters would move every later field
    adicionaSicredi({{"NOSSO_NUMERO", "25123456"}});
    // The earlier file must exist before the run, so that the checks at the end can show it was
    // left alone.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kSicredi, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    const QString msg = (*m_dialogs)->shown[0].text;
    EXPECT_TRUE(msg.contains(QStringLiteral("detalhe"))) << msg.toStdString();
    // The message gives the column range of the whole block, 27 columns from 48 to 74, and not
    // only of the number that is short.
    EXPECT_TRUE(msg.contains(QStringLiteral("48 a 74"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(txt(m_linhas[0]["SEU_NUMERO"]))) << msg.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    // One file in the directory means the stopped run left no partial file beside the earlier one.
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

// With the guarantor printed and its inscription empty, the company's own inscription takes its
// place in records 1, 6 and 7. Each record has it at another column: 340, 32 and 27.
TEST_F(SicrediCaixaTest, Sicrediv1DrawerGuarantorWithoutItsOwnInscription)
{
    adicionaSicredi({{"IMPRIME_SACADOR_AVALISTA", 1}, {"INSCRICAO_EMPRESA_SACADOR", QString()},
                     {"VALOR_DESCONTO", "0000000000100"}});
    const QStringList l = escreve(kSicrediv1);
    EXPECT_EQ(tipos(l), "012679");
    ASSERT_EQ(l.size(), 6);
    const QString empresa = txt(m_linhas[0]["INSCRICAO_EMPRESA"]);
    EXPECT_EQ(field(l[1], 340, 14), empresa);
    EXPECT_EQ(field(l[3], 32, 14), empresa);
    EXPECT_EQ(field(l[4], 27, 14), empresa);
}

TEST_F(SicrediCaixaTest, Sicrediv1WrapsTheObservation)
{
    const QString longa = QStringLiteral("Pagavel em qualquer agencia ate o vencimento, depois apenas nas agencias da cooperativa de credito");
    // The text covers three cases at once: a line longer than 80, a line of blanks only, and more
    // lines than the record can hold.
    modelo(748, longa + QStringLiteral("\r\n   \r\nJuros de mora\r\nMulta\r\nLinha cinco"));
    adicionaSicredi();
    const QStringList l = escreve(kSicrediv1);
    ASSERT_EQ(l.size(), 4);
    // The long line breaks at a space: it has 75 characters up to "da", and the next word would
    // take it to 87. Its rest uses the second of the four lines, the blank line is skipped, and so
    // the fifth text no longer fits and is left out.
    const QStringList esperadas{
        QStringLiteral("Pagavel em qualquer agencia ate o vencimento, depois apenas nas agencias da"),
        QStringLiteral("cooperativa de credito"), QStringLiteral("Juros de mora"), QStringLiteral("Multa")};
    QString esperado;
    for (const QString& e : esperadas)
        esperado += direita(e, 80);
    EXPECT_EQ(field(l[2], 22, 320), esperado);
}

TEST_F(SicrediCaixaTest, Sicrediv1ShortObservation)
{
    modelo(748, QStringLiteral("Não receber após o vencimento"));
    adicionaSicredi();
    const QStringList l = escreve(kSicrediv1);
    ASSERT_EQ(l.size(), 4);
    // Accents are removed but the case is kept, and the three unused lines are blank.
    EXPECT_EQ(field(l[2], 22, 320), direita("Nao receber apos o vencimento", 80) + QString(240, u' '));
}

TEST_F(SicrediCaixaTest, CaixaRecords)
{
    modelo(104, QStringLiteral("NF <numero nota><valor abatimento>"));
    // Only the first title has an abatement, and only the second has a message record. This shows
    // whether values of one title reach the message of the other.
    adicionaCaixa({{"VALOR_ABATIMENTO", "0000000001550"}});
    adicionaCaixa({{"IMPRIME_BOLETO", 0}, {"PROTESTAR", 2}, {"DIAS_DEVOLUCAO", 30}, {"VALOR_MULTA_FORMATADO", "0000000000"}});
    const QStringList l = escreve(kCaixa);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(tipos(l), "01129");
    const QVariantMap r = m_linhas[0];
    const QString h = l[0];
    EXPECT_EQ(field(h, 1, 46), "01REMESSA01COBRANCA       " "3069" "123456" + QString(10, u' '));
    EXPECT_EQ(field(h, 47, 30), "KELMORAN FOMENTO MERCANTIL LTD");
    EXPECT_EQ(field(h, 77, 24), direita("104C ECON FEDERAL", 18) + "050225");
    EXPECT_EQ(field(h, 101, 294), QString(289, u' ') + "00042");

    const QString d = l[1];
    EXPECT_EQ(field(d, 1, 31), "1" "02" + txt(r["INSCRICAO_EMPRESA"]) + "3069" "123456" "20" "00");
    EXPECT_EQ(field(d, 32, 25), txt(r["SEU_NUMERO"]));
    // the company prints, registered collection
    EXPECT_EQ(field(d, 57, 17), "14" + esquerda(txt(r["NOSSO_NUMERO"]), 15));
    EXPECT_EQ(field(d, 74, 37), QString(33, u' ') + "01" "01");
    EXPECT_EQ(field(d, 111, 50), direita("NF1-1", 10) + "300425" + txt(r["VALOR"]) + "104" "00000" "01" "S" "010325" "02" "00");
    EXPECT_EQ(field(d, 161, 58), txt(r["VALOR_MORA_DIARIA"]) + "000000" + QString(26, u'0') + "0000000001550");
    EXPECT_EQ(field(d, 219, 16), "02" + txt(r["CPF_CNPJ_CLIENTE"]));
    EXPECT_EQ(field(d, 235, 117), direita("COMERCIAL SAO JOAO LTDA", 40) + direita("RUA DAS FLORES 100", 40)
                                      + direita("CENTRO", 12) + "13010100" + direita("CAMPINAS", 15) + "SP");
    // The fine's date comes with its value. When the formatted value is all zeros, as in the
    // second title, the date is zeros too.
    EXPECT_EQ(field(d, 352, 16), "010525" "0000000250");
    EXPECT_EQ(field(d, 368, 27), direita("FUNDO GARANTIDOR", 22) + "00" "30" "9");

    // the bank prints: "11" and fifteen zeros, then the message record
    const QString d2 = l[2];
    EXPECT_EQ(field(d2, 28, 2), "11");
    EXPECT_EQ(field(d2, 57, 17), "11" + QString(15, u'0'));
    EXPECT_EQ(field(d2, 157, 2), "02");
    EXPECT_EQ(field(d2, 392, 2), "30");
    EXPECT_EQ(field(d2, 352, 6), "000000");
    const QString m = l[3];
    // Here r is still the first row. It serves because both titles belong to the same company.
    EXPECT_EQ(field(m, 1, 27), "2" "02" + txt(r["INSCRICAO_EMPRESA"]) + "3069" "123456");
    EXPECT_EQ(field(m, 28, 29), QString(29, u' '));
    EXPECT_EQ(field(m, 57, 17), "11" + QString(15, u'0'));
    EXPECT_EQ(field(m, 74, 69), QString(33, u' ') + "01" "01" + QString(29, u' ') + "104");
    // no invoice, no abatement on this title
    EXPECT_EQ(field(m, 143, 252), direita("NF ", 240) + QString(12, u' '));
}

TEST_F(SicrediCaixaTest, CaixaObservationWithAbatementInSixSlices)
{
    // The 250 letters already exceed the 240 columns of the message, so the abatement phrase that
    // replaces the tag falls outside and the record ends with letters.
    modelo(104, QString(250, u'x') + QStringLiteral("<valor abatimento>"));
    adicionaCaixa({{"IMPRIME_BOLETO", 0}, {"COBRANCA_REGISTRADA", 0}, {"VALOR_ABATIMENTO", "0000000001550"}});
    const QStringList l = escreve(kCaixa);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[1], 57, 17), "21" + QString(15, u'0'));
    EXPECT_EQ(field(l[1], 150, 1), " ");
    EXPECT_EQ(field(l[1], 107, 2), "02");
    EXPECT_EQ(field(l[2], 143, 240), QString(240, u'x'));
}

TEST_F(SicrediCaixaTest, CaixaAbatementPhrase)
{
    modelo(104, QStringLiteral("<valor abatimento>"));
    adicionaCaixa({{"IMPRIME_BOLETO", 0}, {"VALOR_ABATIMENTO", "0000000123450"}});
    const QStringList l = escreve(kCaixa);
    ASSERT_EQ(l.size(), 4);
    // The thirteen digits are cents: 123450 becomes 1.234,50, with a point for thousands and a
    // comma for decimals. The phrase brings its own leading blank, which separates it from any
    // text before the tag.
    EXPECT_EQ(field(l[2], 143, 240), direita(" Conceder Abatimento de 1.234,50 sobre o Valor do Titulo", 240));
}

// The header has the beneficiary code in seven digits and "007" after the date. The detail fills
// it to ten digits, over the columns where the other Caixa writer puts 3069 and the code. The
// message record keeps that older form, so the two records of one title differ at column 18.
TEST_F(SicrediCaixaTest, CaixaV2Differences)
{
    adicionaCaixa({{"IMPRIME_BOLETO", 0}});
    const QStringList l = escreve(kCaixaV2);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[0], 27, 20), "3069" "0123456" + QString(9, u' '));
    EXPECT_EQ(field(l[0], 95, 300), "050225" "007" + QString(286, u' ') + "00042");
    EXPECT_EQ(field(l[1], 18, 10), "0000123456");
    EXPECT_EQ(field(l[1], 74, 33), "    " "300425" "0" + QString(22, u' '));
    EXPECT_EQ(field(l[2], 18, 10), "3069" "123456");
}

// A writer, an item it does not offer, and the full text of the refusal.
struct CasoRecusa {
    const char* nome;
    Entrada entrada;
    int item;
    QString mensagem;
};

class SicrediCaixaRecusaTest : public SicrediCaixaTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(SicrediCaixaRecusaTest, RefusedBeforeTheFile)
{
    const CasoRecusa& c = GetParam();
    // A Caixa row serves the Sicredi cases too, since the item is refused before the row's fields
    // matter.
    adicionaCaixa();
    esperaRecusa(c.entrada, c.item, c.mensagem);
}

// Item 0 gets a message that names the CNAB240 layout, while items 2 and 3 get the general one.
// Both Caixa writers give the same text for their general refusal.
INSTANTIATE_TEST_SUITE_P(
    Layout, SicrediCaixaRecusaTest,
    ::testing::Values(CasoRecusa{"SicrediItem0", kSicredi, 0, "Layout \"CNAB240\" não disponível para o Banco Sicredi."},
                      CasoRecusa{"SicrediItem2", kSicredi, 2, "Layout não disponível para o Banco Santander Banespa."},
                      CasoRecusa{"Sicrediv1Item0", kSicrediv1, 0, "Layout \"CNAB240\" não disponível para o Banco Sicredi."},
                      CasoRecusa{"Sicrediv1Item3", kSicrediv1, 3, "Layout não disponível para o Banco Santander Banespa."},
                      CasoRecusa{"CaixaItem0", kCaixa, 0, "Layout \"CNAB240\" não disponível para o Banco Caixa."},
                      CasoRecusa{"CaixaItem3", kCaixa, 3, "Layout não disponível para o Banco Caixa."},
                      CasoRecusa{"CaixaV2Item2", kCaixaV2, 2, "Layout não disponível para o Banco Caixa."}),
    NomeDoCaso());
