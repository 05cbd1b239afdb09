/*
 * Runs the Sicoob remittance writer over rows built in memory and checks the file it leaves, field
 * by field, by column. A test adds its rows first, runs the writer for one layout item, then reads
 * the lines back. The rows stay in m_linhas, so an expected value can be taken from the row that
 * produced it. Single-field cases go through parameter tables, while whole records, the trailer
 * texts, the guarantor's name and the refusals have tests of their own.
 */
#include "BancosFixture.h"
#include "layouts/writers/sicoob/U_GeraRemessaCobrancaSicoob.h"
#include "platform/ui/DialogService.h"

using namespace bancostest;
using testsupport::field;

namespace {

const Entrada kSicoob = &U_GeraRemessaCobrancaSicoob::GeraRemessaCobranca;

// The helpers add the portfolio the Sicoob writer needs and gather the steps of a one-title file.
class SicoobTest : public BancoTest {
protected:
    // A Sicoob portfolio ("1") and the changes.
    void adicionaSicoob(QVariantMap mudancas = {})
    {
        // Only a missing key gets the default, so a test can still pass " 17 " or "01" and have it
        // reach the writer unchanged.
        if (!mudancas.contains(QStringLiteral("CARTEIRA_IMPRESSAO")))
            mudancas.insert(QStringLiteral("CARTEIRA_IMPRESSAO"), QStringLiteral("1"));
        adiciona(mudancas);
    }
    // Adds one row, runs the item and returns the lines. The widths are checked with EXPECT, which
    // does not stop the helper, so the caller still gets its list and must assert the number of
    // lines before indexing it.
    QStringList arquivo(const QVariantMap& mudancas, int item)
    {
        adicionaSicoob(mudancas);
        gera(kSicoob, item);
        const QStringList l = linhas();
        for (const QString& s : l)
            EXPECT_EQ(s.size(), item == cnab240Febraban ? 240 : 400) << s.toStdString();
        return l;
    }
};

} // namespace

TEST_F(SicoobTest, Cnab240WithSicoobsValues)
{
    // the row's bank is not looked at: every record opens with 756
    adicionaSicoob({{"CODIGO_BANCO_REMESSA", 1}});
    // Two titles give ten lines: file header, batch header, three segments for each title, batch
    // trailer and file trailer. Segment P of the first title is l[2], and its third segment is
    // l[4].
    adicionaSicoob({{"CODIGO_BANCO_REMESSA", 1}});
    gera(kSicoob, cnab240Febraban);
    const QStringList l = linhas();
    // A fatal assertion, because the lines are indexed directly from here on.
    ASSERT_EQ(l.size(), 10);
    for (const QString& s : l) {
        EXPECT_EQ(s.size(), 240);
        EXPECT_EQ(field(s, 1, 3), "756");
    }
    const QString h = l[0];
    EXPECT_EQ(field(h, 18, 15), "2" + txt(m_linhas[0]["INSCRICAO_EMPRESA"]));
    EXPECT_EQ(field(h, 33, 20), QString(20, u' '));
    // The account block is 5 + 1 + 12 + 1 + 1 = 20 characters. Its last one is "0" in the file
    // header but a blank in the batch header and in segment P, so the three cannot share one
    // expected text.
    EXPECT_EQ(field(h, 53, 20), "03069" "X" "000000012345" "6" "0");
    EXPECT_EQ(field(h, 73, 30), "KELMORAN FOMENTO MERCANTIL LTD");
    EXPECT_EQ(field(h, 103, 30), direita("SICOOB", 30));
    EXPECT_EQ(field(h, 164, 8), "081" "00000");
    EXPECT_EQ(field(h, 172, 69), QString(69, u' '));
    const QString b = l[1];
    EXPECT_EQ(field(b, 12, 5), "  040");
    EXPECT_EQ(field(b, 34, 40), QString(20, u' ') + "03069" "X" "000000012345" "6" " ");
    const QString p = l[2];
    EXPECT_EQ(field(p, 18, 20), "03069" "X" "000000012345" "6" " ");
    EXPECT_EQ(field(p, 38, 20), "0250000001" "01" "03" "4" "     ");
    EXPECT_EQ(field(p, 58, 5), "10 22");
    EXPECT_EQ(field(p, 118, 24), "2" "01052025" + esquerda("99", 15));
    EXPECT_EQ(field(p, 225, 16), "   09" + QString(10, u'0') + " ");
    EXPECT_EQ(field(l[4], 66, 9), "2" "01052025");
    // The batch counts its own header and trailer: 1 + 2 x 3 + 1 = 8. The file trailer below
    // counts one batch and all ten records.
    EXPECT_EQ(field(l[8], 18, 6), "000008");
    EXPECT_EQ(field(l[8], 24, 92), "000002" "00000000000024690" "000001" "00000000000001000" "000003"
                                   "00000000000003000" "000004" "00000000000004000");
    EXPECT_EQ(field(l[9], 18, 12), "000001" "000010");
}

// One expected field of a one-title file. The line index starts at 0 (file header, batch header,
// the three segments, the two trailers), while the column starts at 1.
struct CasoSicoob240 {
    const char* nome;
    QVariantMap mudancas;
    int linha;
    int posicao;
    int tamanho;
    QString esperado;
};

class Sicoob240Test : public SicoobTest, public ::testing::WithParamInterface<CasoSicoob240> {};

TEST_P(Sicoob240Test, Field)
{
    const CasoSicoob240& c = GetParam();
    const QStringList l = arquivo(c.mudancas, cnab240Febraban);
    // Seven lines are four headers and trailers plus three segments. Without this stop a short
    // file would be indexed past its end.
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

// The "S" replaces the company's name and inscription by the guarantor's. The eleven-digit
// inscription then has type "1" and is zero-filled to 14 digits in the file header and to 15 in
// the batch header.
const QVariantMap kEmNomeDoSacador{{"TIPO_CNPJ_REMESSA", "S"}, {"SACADOR_AVALISTA", "Avalista Paulista Ltda"}};

// The flag must be exactly "S": "s" and " S" keep the company. Ten days of protest give "2" and
// "10", while zero and null both give "300". A zero monthly rate, even as thirteen zero digits,
// clears the interest date, and a zero daily rate sets the code before it to "0". A name of 45
// letters is cut to 40 and put in capitals.
INSTANTIATE_TEST_SUITE_P(
    Sicoob, Sicoob240Test,
    ::testing::Values(
        // remitting in the drawer-guarantor's name
        CasoSicoob240{"SacadorHeaderArquivo", kEmNomeDoSacador, 0, 18, 15, "1" "00012345678909"},
        CasoSicoob240{"SacadorHeaderLote", kEmNomeDoSacador, 1, 18, 16, "1" "000012345678909"},
        CasoSicoob240{"SacadorNomeArquivo", kEmNomeDoSacador, 0, 73, 30, direita("AVALISTA PAULISTA LTDA", 30)},
        CasoSicoob240{"SacadorNomeLote", kEmNomeDoSacador, 1, 74, 30, direita("AVALISTA PAULISTA LTDA", 30)},
        CasoSicoob240{"SMinusculoNaoTroca", {{"TIPO_CNPJ_REMESSA", "s"}}, 0, 18, 15, "2" "07526557000100"},
        CasoSicoob240{"SComBrancoNaoTroca", {{"TIPO_CNPJ_REMESSA", " S"}}, 1, 74, 30, "KELMORAN FOMENTO MERCANTIL LTD"},
        // protest: "2" or "3", then the days in two digits
        CasoSicoob240{"ProtestoZero", {{"DIAS_PROTESTO", 0}}, 2, 221, 3, "300"},
        CasoSicoob240{"ProtestoDez", {{"DIAS_PROTESTO", 10}}, 2, 221, 3, "210"},
        CasoSicoob240{"ProtestoVazio", {{"DIAS_PROTESTO", QVariant()}}, 2, 221, 3, "300"},
        // interest date only with a monthly rate
        CasoSicoob240{"SemJurosMes", {{"PORCENTAGEM_MORA_MES", QString(13, u'0')}}, 2, 119, 8, "00000000"},
        CasoSicoob240{"SemJurosDia", {{"PORCENTAGEM_MORA_DIARIA", 0.0}}, 2, 118, 1, "0"},
        // the correspondent's number: blanks when empty, zero-padded otherwise
        CasoSicoob240{"SemCorrespondente", {}, 3, 210, 31, "000" + QString(28, u' ')},
        CasoSicoob240{"Correspondente", {{"BANCO_CORRESPONDENTE", 237}, {"NOSSO_NUMERO_BCOCORRESPONDENTE", "12345678901"}}, 3, 210, 31,
                      "237" + esquerda("12345678901", 20) + QString(8, u' ')},
        // the fine: code and date only with a percentage
        CasoSicoob240{"SemMulta", {{"PORCENTAGEM_MULTA", 0.0}}, 4, 66, 9, "0" "00000000"},
        CasoSicoob240{"NomeDoPagador", {{"RAZAO_SOCIAL_CLIENTE", QString(45, u'n')}}, 3, 34, 40, QString(40, u'N')}),
    NomeDoCaso());

TEST_F(SicoobTest, Cnab240PortfolioOfTwoCharactersStopsTheRun)
{
    // P 58 holds the whole trimmed portfolio: "17" does not fit
    adicionaSicoob({{"CARTEIRA_IMPRESSAO", " 17 "}});
    // The helper's own fatal failures would only leave the helper, so this wrapper ends the test
    // with them. The dialog's answer must be queued before the run, since the writer asks in the
    // middle of it.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(kSicoob, cnab240Febraban), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    const QString msg = (*m_dialogs)->shown[0].text;
    EXPECT_TRUE(msg.contains(QStringLiteral("segmento P"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("58"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(m_linhas[0]["SEU_NUMERO"].toString())) << msg.toStdString();
    // The earlier file keeps its content: a run that stops must not replace or shorten it.
    EXPECT_EQ(bytes(), QByteArray("anterior"));
}

TEST_F(SicoobTest, Cnab400Records)
{
    adicionaSicoob({{"CARTEIRA_IMPRESSAO", "01"}});
    adicionaSicoob({{"IMPRIME_SACADOR_AVALISTA", 1}, {"SACADOR_AVALISTA", QString(41, u'a')}, {"DIAS_PROTESTO", 5}});
    gera(kSicoob, cnab400);
    // The raw bytes are needed to see the encoding, which decoded lines would hide. Offset 11 here
    // is column 12 of the record. The expected literal is split after \xC7 because a following A
    // would be read as one more hexadecimal digit.
    const QByteArray arquivo = bytes();
    // "COBRANÇA" with the cedilla as one byte of Windows-1252
    EXPECT_EQ(arquivo.mid(11, 8), QByteArray("COBRAN\xC7" "A"));
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 4);
    for (const QString& s : l)
        EXPECT_EQ(s.size(), 400);
    const QVariantMap r = m_linhas[0];
    const QString h = l[0];
    EXPECT_EQ(field(h, 1, 26), QStringLiteral("01REMESSA01COBRANÇA") + QString(7, u' '));
    // The header carries 00123456 and 7, the detail 00012345 and 6: these are two different
    // numbers, not one number padded in two ways.
    EXPECT_EQ(field(h, 27, 20), "3069" "X" "00123456" "7" + QString(6, u' '));
    EXPECT_EQ(field(h, 47, 30), "KELMORAN FOMENTO MERCANTIL LTD");
    EXPECT_EQ(field(h, 77, 31), "756BANCOOBCED" "     " "050225" "0000042");
    EXPECT_EQ(field(h, 108, 293), QString(287, u' ') + "000001");

    const QString d = l[1];
    EXPECT_EQ(field(d, 1, 17), "1" "02" + txt(r["INSCRICAO_EMPRESA"]));
    EXPECT_EQ(field(d, 18, 20), "3069" "X" "00012345" "6" "000000");
    EXPECT_EQ(field(d, 38, 25), txt(r["SEU_NUMERO"]));
    EXPECT_EQ(field(d, 63, 12), esquerda(txt(r["NOSSO_NUMERO"]), 12));
    EXPECT_EQ(field(d, 75, 34), "01" "00" "   " " " "   " "019" "0" "00000" "0" "000000" "    " "2" "01");
    EXPECT_EQ(field(d, 109, 31), "01" + direita("NF1-1", 10) + "300425" + txt(r["VALOR"]));
    EXPECT_EQ(field(d, 140, 21), "756" "3069" "X" "01" "1" "010325" "00" "00");
    // 0.033 % a day gives 0.99 % a month, with four decimals; a fine of 2 %
    EXPECT_EQ(field(d, 161, 13), "009900" "020000" " ");
    EXPECT_EQ(field(d, 174, 45), "000000" + QString(13, u'0') + "9" + QString(12, u'0') + QString(13, u'0'));
    EXPECT_EQ(field(d, 219, 16), "02" + esquerda(txt(r["CPF_CNPJ_CLIENTE"]), 14));
    EXPECT_EQ(field(d, 235, 40), direita("COMERCIAL SAO JOAO LTDA", 40));
    EXPECT_EQ(field(d, 275, 77), direita("RUA DAS FLORES 100", 37) + direita("CENTRO", 15) + "13010100"
                                     + direita("CAMPINAS", 15) + "SP");
    EXPECT_EQ(field(d, 352, 49), QString(40, u' ') + "00" " " "000002");

    // The second title prints its guarantor, so column 82 changes from blank to "A" and the name
    // fills 352 to 391. The 41 letters are cut to 40, which keeps the protest days at 392.
    const QString d2 = l[2];
    EXPECT_EQ(field(d2, 82, 1), "A");
    EXPECT_EQ(field(d2, 352, 40), QString(40, u'A'));
    EXPECT_EQ(field(d2, 392, 2), "05");
    EXPECT_EQ(field(d2, 395, 6), "000003");
    EXPECT_EQ(l[3], "9" + QString(393, u' ') + "000004");
}

// The two instruction codes of the first row and the 200 characters they should give in the
// trailer.
struct CasoTrailer {
    const char* nome;
    QString instrucao1;
    QString instrucao2;
    QString esperado;
};

class SicoobTrailerTest : public SicoobTest, public ::testing::WithParamInterface<CasoTrailer> {};

TEST_P(SicoobTrailerTest, MessageLinesByTheFirstRow)
{
    const CasoTrailer& c = GetParam();
    // The rows differ in their codes on purpose: the second has "02" twice, so a trailer taken
    // from the last row would stay blank in the case that expects text.
    adicionaSicoob({{"INSTRUCAO_1", c.instrucao1}, {"INSTRUCAO_2", c.instrucao2}});
    adicionaSicoob({{"INSTRUCAO_1", "02"}, {"INSTRUCAO_2", "02"}});
    gera(kSicoob, cnab400);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[3], 1, 194), "9" + QString(193, u' '));
    EXPECT_EQ(field(l[3], 195, 200), c.esperado);
    EXPECT_EQ(field(l[3], 395, 6), "000004");
}

// Both codes must be exactly "01". One "01" is not enough, and "1" does not count as "01". The
// text is two messages of 40 characters each, and 120 blanks complete the 200.
INSTANTIATE_TEST_SUITE_P(
    Sicoob, SicoobTrailerTest,
    ::testing::Values(CasoTrailer{"Ambas01", "01", "01",
                                  QStringLiteral("Após vencimento cobrar multa de 2% e    Juros de mora de 0,3% ao dia            ")
                                      + QString(120, u' ')},
                      CasoTrailer{"Uma01", "01", "02", QString(200, u' ')},
                      CasoTrailer{"SemZero", "1", "01", QString(200, u' ')}),
    NomeDoCaso());

// Here the inscription type has two digits, "01", where the 240 layout writes one.
TEST_F(SicoobTest, Cnab400InTheDrawerGuarantorsName)
{
    const QStringList l = arquivo({{"TIPO_CNPJ_REMESSA", "S"}, {"SACADOR_AVALISTA", "Avalista Paulista Ltda"}}, cnab400);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(field(l[0], 47, 30), direita("AVALISTA PAULISTA LTDA", 30));
    EXPECT_EQ(field(l[1], 2, 16), "01" "00012345678909");
}

// Runs item cnab444 with a row present, so the refusal comes from the layout and not from an empty
// remittance.
TEST_F(SicoobTest, ItemsTwoAndThreeAreRefused)
{
    adicionaSicoob();
    esperaRecusa(kSicoob, cnab444, QStringLiteral("Layout não disponível para o Banco informado."));
}

TEST_F(SicoobTest, ItemThreeIsRefused)
{
    adicionaSicoob();
    esperaRecusa(kSicoob, cnab240Autbank, QStringLiteral("Layout não disponível para o Banco informado."));
}
