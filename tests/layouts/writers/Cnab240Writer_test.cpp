/*
 * Runs the CNAB240 writer for several banks and checks its 240-column lines by 1-based position
 * and width. A file holds a file header, a batch header, segments P, Q and R for each row, a batch
 * trailer and a file trailer, and the line indexes used throughout rely on that order. One bank
 * without special treatment is checked almost column by column, and a case table then covers what
 * changes with the bank, the layout item or a single row value. The last tests cover an empty
 * remittance, refused items and an amount that does not fit.
 */
#include "BancosFixture.h"
#include "layouts/writers/cnab240/U_GeraRemessaCobrancaCNAB240.h"
#include "platform/ui/DialogService.h"

using namespace bancostest;
using testsupport::field;

namespace {

const Entrada kCnab240 = &U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca;

class Cnab240Test : public BancoTest {
protected:
    // Lines of a file of `linhas` rows with the changes, all 240 long.
    QStringList arquivo(const QVariantMap& mudancas, int item = cnab240Febraban, int nLinhas = 1)
    {
        // Every row gets the same changes. A test that needs rows differing from each other calls
        // adiciona and gera itself.
        for (int i = 0; i < nLinhas; ++i)
            adiciona(mudancas);
        gera(kCnab240, item);
        const QStringList l = linhas();
        // Three segments for each row plus two headers and two trailers: one row gives 7 lines and
        // two give 10.
        EXPECT_EQ(l.size(), 3 * nLinhas + 4);
        for (const QString& s : l)
            EXPECT_EQ(s.size(), 240) << s.toStdString();
        return l;
    }
};

} // namespace

TEST_F(Cnab240Test, TwoRowsGiveTheBatchWithItsThreeCounters)
{
    const QStringList l = arquivo({}, cnab240Febraban, 2);
    ASSERT_EQ(l.size(), 10);
    // record types 0, 1, P, Q, R, P, Q, R, 5, 9
    QStringList tipos;
    // Detail lines all have record type 3, so the segment letter at column 14 is added to tell P,
    // Q and R apart.
    for (const QString& s : l)
        tipos << field(s, 8, 1) + (field(s, 8, 1) == u"3" ? field(s, 14, 1) : QString());
    EXPECT_EQ(tipos.join(u','), "0,1,3P,3Q,3R,3P,3Q,3R,5,9");
    // Segment numbers run on through the batch, 1 to 6 here, and do not start again at the second
    // title.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(field(l[2 + i], 9, 5), esquerda(QString::number(i + 1), 5));
    for (const QString& s : l)
        EXPECT_EQ(field(s, 1, 3), "756");
    EXPECT_EQ(field(l[8], 18, 6), "000008");   // batch: its header, 6 segments, its trailer
    // Columns 4 to 7 hold 9999 in place of a batch number and column 8 is the record type 9, so
    // they are read together.
    EXPECT_EQ(field(l[9], 4, 5), "99999");
    EXPECT_EQ(field(l[9], 18, 6), "000001");
    // The file trailer counts all ten lines, itself included, while the field before it counts the
    // single batch.
    EXPECT_EQ(field(l[9], 24, 6), "000010");
    EXPECT_EQ(field(l[9], 30, 6), "000000");
}

TEST_F(Cnab240Test, HeadersComeFromTheFirstRow)
{
    // Bank 237 takes none of the special branches, which makes it the reference for the ordinary
    // layout. Rows left unchanged carry 756.
    const QStringList l = arquivo({{"CODIGO_BANCO_REMESSA", 237}});
    const QVariantMap r = m_linhas[0];
    const QString h = l[0];
    EXPECT_EQ(field(h, 1, 17), "237" "0000" "0" + QString(9, u' '));
    EXPECT_EQ(field(h, 18, 1), "2");
    EXPECT_EQ(field(h, 19, 14), txt(r["INSCRICAO_EMPRESA"]));
    EXPECT_EQ(field(h, 33, 20), direita(txt(r["IDENTIFICACAO_EMPRESA_COBRANCA"]), 20));
    // agency 5, its digit upper-cased, account 12, its digit, "0"
    EXPECT_EQ(field(h, 53, 20), "03069" "X" "000000012345" "6" "0");
    EXPECT_EQ(field(h, 73, 30), direita("KELMORAN FOMENTO MERCANTIL LTD", 30));
    EXPECT_EQ(field(h, 103, 30), direita("BANCO COOPERATIVO DO BRASIL", 30));
    EXPECT_EQ(field(h, 143, 15), "1" "05022025140709");
    EXPECT_EQ(field(h, 158, 14), "000042" "087" "01600");
    EXPECT_EQ(field(h, 172, 69), QString(69, u' '));

    const QString b = l[1];
    EXPECT_EQ(field(b, 1, 17), "237" "0001" "1" "R" "01" "  " "045" " ");
    // The registration number is 15 wide here and 14 in the file header. That one column moves the
    // account block from 53 to 54, as the next check shows.
    EXPECT_EQ(field(b, 18, 16), "2" + esquerda(txt(r["INSCRICAO_EMPRESA"]), 15));
    EXPECT_EQ(field(b, 54, 20), "03069" "X" "000000012345" "6" " ");
    EXPECT_EQ(field(b, 184, 24), "00000042" "05022025" "00000000");
}

TEST_F(Cnab240Test, SegmentsCarryTheTitleThePayerAndTheFine)
{
    // Days, discount and discount date are set so that the optional fields carry real values and
    // not their defaults.
    const QStringList l = arquivo({{"CODIGO_BANCO_REMESSA", 237}, {"DIAS_PROTESTO", 15}, {"VALOR_DESCONTO", "0000000001000"},
                                   {"DATA_DESCONTO_240", "20042025"}, {"IMPRIME_BOLETO", 0}});
    const QVariantMap r = m_linhas[0];
    const QString p = l[2];
    EXPECT_EQ(field(p, 14, 4), "P 01");
    EXPECT_EQ(field(p, 38, 20), QString(20, u' '));          // other banks: no nosso número
    EXPECT_EQ(field(p, 58, 5), "10 11");                     // carteira "17" first 1, bank issues and distributes
    EXPECT_EQ(field(p, 63, 15), direita(txt(r["NUMERO_TITULO"]), 15));
    EXPECT_EQ(field(p, 78, 23), "30042025" + esquerda(txt(r["VALOR"]), 15));
    // Five zeros, a blank, 02, the acceptance letter at column 109 and the date from 110. The
    // acceptance cases further down read that single column.
    EXPECT_EQ(field(p, 101, 17), "00000 02A01032025");
    EXPECT_EQ(field(p, 118, 24), "2" "30042025" + esquerda("99", 15));
    // Code 1 announces a discount, followed by its date and the amount widened from 13 to 15
    // digits.
    EXPECT_EQ(field(p, 142, 24), "1" "20042025" + esquerda("1000", 15));
    EXPECT_EQ(field(p, 166, 30), QString(30, u'0'));
    EXPECT_EQ(field(p, 196, 25), txt(r["SEU_NUMERO"]));
    // Protest code 2, the 15 days in two digits and a closing 0. Without a positive number of days
    // the first three columns become 300.
    EXPECT_EQ(field(p, 221, 4), "2150");
    EXPECT_EQ(field(p, 225, 16), "   09" + QString(10, u'0') + " ");

    const QString q = l[3];
    EXPECT_EQ(field(q, 14, 4), "Q 01");
    EXPECT_EQ(field(q, 18, 16), "2" + esquerda(txt(r["CPF_CNPJ_CLIENTE"]), 15));
    EXPECT_EQ(field(q, 34, 40), direita("COMERCIAL SAO JOAO LTDA", 40));
    EXPECT_EQ(field(q, 74, 40), direita("RUA DAS FLORES 100", 40));
    EXPECT_EQ(field(q, 114, 40), direita("CENTRO", 15) + "13010100" + direita("CAMPINAS", 15) + "SP");
    // These 56 columns belong to the drawer-guarantor and stay blank unless the row asks for it:
    // type 1, registration 15 and name 40.
    EXPECT_EQ(field(q, 154, 56), QString(56, u' '));
    EXPECT_EQ(field(q, 210, 31), "000" + QString(20, u'0') + QString(8, u' '));

    const QString rr = l[4];
    EXPECT_EQ(field(rr, 14, 4), "R 01");
    EXPECT_EQ(field(rr, 18, 48), QString(48, u'0'));
    // Fine code, date and a 15-digit percentage, which is taken from the row as it stands.
    EXPECT_EQ(field(rr, 66, 24), "2" "30042025" + txt(r["PORCENTAGEM_MULTA_2C"]));
    EXPECT_EQ(field(rr, 90, 110), QString(110, u' '));
    EXPECT_EQ(field(rr, 200, 41), QString(8 + 3 + 5, u'0') + " " + QString(12, u'0') + "  0" + QString(9, u' '));

    // the batch trailer of a plain bank carries the eight totals
    EXPECT_EQ(field(l[5], 18, 6), "000005");
    // Four pairs of a 6-digit count and a 17-digit amount: 4 * 23 = 92 columns.
    EXPECT_EQ(field(l[5], 24, 92), txt(r["QTDE_COBRANCA_SIMPLES"]) + txt(r["VALOR_COBRANCA_SIMPLES"])
                                       + txt(r["QTDE_COBRANCA_VINCULADA"]) + txt(r["VALOR_COBRANCA_VINCULADA"])
                                       + txt(r["QTDE_COBRANCA_CAUCIONADA"]) + txt(r["VALOR_COBRANCA_CAUCIONADA"])
                                       + txt(r["QTDE_COBRANCA_DESCONTADA"]) + txt(r["VALOR_COBRANCA_DESCONTADA"]));
}

// Each case checks one field of one line in a one-row file, so a failure points straight at the
// rule that changed.
struct CasoVariante {
    const char* nome;
    QVariantMap mudancas;
    int item;
    int linha;       // 0 file header, 1 batch header, 2 P, 3 Q, 4 R, 5 batch trailer
    int posicao;
    int tamanho;
    QString esperado;
};

class Cnab240VarianteTest : public Cnab240Test, public ::testing::WithParamInterface<CasoVariante> {};

TEST_P(Cnab240VarianteTest, FieldByBankAndItem)
{
    const CasoVariante& c = GetParam();
    const QStringList l = arquivo(c.mudancas, c.item);
    // Guards the index below, since the helper reports a wrong line count without stopping the
    // test.
    ASSERT_GT(l.size(), c.linha);
    EXPECT_EQ(field(l[c.linha], c.posicao, c.tamanho), c.esperado);
}

const QVariantMap kItau{{"CODIGO_BANCO_REMESSA", 341}};
// A const at namespace scope is local to its source file, so this map does not collide with the
// writer entry of the same name in the Banco do Brasil tests.
const QVariantMap kBrasil{{"CODIGO_BANCO_REMESSA", 1}};
const QVariantMap kOutro{{"CODIGO_BANCO_REMESSA", 237}};

// The changes replace single values of the default row. Cases that do not set CODIGO_BANCO_REMESSA
// therefore run as bank 756, while those built on the maps above change only the bank. For bank
// 756 the nosso número is composed as 0250000001, 01, a two-digit code, 4 and five blanks, and
// TIPO_COBRANCA 2 turns that code from 03 into 01. A guarantor name of 45 letters is cut to 40,
// and a zero fine sets the code to 0 but keeps the date.
INSTANTIATE_TEST_SUITE_P(
    Bancos, Cnab240VarianteTest,
    ::testing::Values(
        // Itaú: no agreement, its own account block, fixed fields
        CasoVariante{"ItauConvenio", kItau, 0, 0, 33, 20, QString(20, u' ')},
        CasoVariante{"ItauContaArquivo", kItau, 0, 0, 53, 20, "0" "3069" " " "0000000" "12345" " " "0"},
        CasoVariante{"ItauContaLote", kItau, 0, 1, 54, 20, "0" "3069" " " "0000000" "12345" " " " "},
        CasoVariante{"ItauContaP", kItau, 0, 2, 18, 20, "0" "3069" " " "0000000" "12345" " " " "},
        CasoVariante{"ItauFinalHeader", kItau, 0, 0, 172, 69, QString(54, u' ') + "000" + QString(12, u' ')},
        CasoVariante{"ItauServicoLote", kItau, 0, 1, 12, 2, "00"},
        CasoVariante{"ItauCarteiraP", kItau, 0, 2, 58, 5, "00000"},
        CasoVariante{"ItauTituloP", kItau, 0, 2, 63, 15, direita("NF1-1", 10) + "     "},
        CasoVariante{"ItauJurosP", kItau, 0, 2, 118, 24, "0" "30042025" + esquerda("50", 15)},
        CasoVariante{"ItauDescontoP", kItau, 0, 2, 142, 1, "0"},
        CasoVariante{"ItauFinalP", kItau, 0, 2, 225, 16, "  " + QString(13, u'0') + " "},
        CasoVariante{"ItauNomeQ", kItau, 0, 3, 34, 40, direita("COMERCIAL SAO JOAO LTDA", 30) + QString(10, u' ')},
        CasoVariante{"ItauFinalQ", kItau, 0, 3, 210, 31, "000" + QString(28, u' ')},
        CasoVariante{"ItauTotais", kItau, 0, 5, 24, 92, "000002" "00000000000024690" "000001" "00000000000001000" + QString(46, u'0')},
        // Banco do Brasil: nosso número with item 0 only, no totals
        CasoVariante{"BrasilNossoNumeroItem0", kBrasil, 0, 2, 38, 20, direita("250000001", 20)},
        CasoVariante{"BrasilNossoNumeroItem1", kBrasil, 1, 2, 38, 20, QString(20, u' ')},
        CasoVariante{"BrasilTotais", kBrasil, 0, 5, 24, 92, QString(92, u' ')},
        CasoVariante{"BrasilConvenio", kBrasil, 0, 1, 34, 20, direita("9988776", 20)},
        // Sicoob: its nosso número, no agreement
        CasoVariante{"SicoobNossoNumero", {}, 0, 2, 38, 20, "0250000001" "01" "03" "4" "     "},
        CasoVariante{"SicoobNossoNumeroModalidade", {{"TIPO_COBRANCA", 2}}, 0, 2, 38, 20, "0250000001" "01" "01" "4" "     "},
        CasoVariante{"SicoobConvenio", {}, 0, 0, 33, 20, QString(20, u' ')},
        // item 1: the agreement in the account block of every record that has one
        CasoVariante{"Item1ContaArquivo", kOutro, 1, 0, 53, 20, esquerda("9988776", 20)},
        CasoVariante{"Item1ContaLote", kOutro, 1, 1, 54, 20, esquerda("9988776", 20)},
        CasoVariante{"Item1ContaP", kOutro, 1, 2, 18, 20, esquerda("9988776", 20)},
        // protest, acceptance, drawer-guarantor, fine
        CasoVariante{"ProtestoZero", kOutro, 0, 2, 221, 3, "300"},
        CasoVariante{"ProtestoNegativo", {{"DIAS_PROTESTO", -5}}, 0, 2, 221, 3, "300"},
        CasoVariante{"ProtestoQuinze", {{"DIAS_PROTESTO", 15}}, 0, 2, 221, 3, "215"},
        CasoVariante{"AceiteMinusculo", {{"ACEITE_COBRANCA", "sim"}}, 0, 2, 109, 1, "A"},
        CasoVariante{"AceiteOutro", {{"ACEITE_COBRANCA", "N"}}, 0, 2, 109, 1, "N"},
        CasoVariante{"AceiteVazio", {{"ACEITE_COBRANCA", QVariant()}}, 0, 2, 109, 1, "N"},
        CasoVariante{"SemJuros", {{"PORCENTAGEM_MORA_DIARIA", 0.0}}, 0, 2, 118, 1, "0"},
        CasoVariante{"SacadorAvalista", {{"IMPRIME_SACADOR_AVALISTA", 1}, {"SACADOR_AVALISTA", QString(45, u'b')}}, 0, 3, 154, 56,
                     "2" "098765432000110" + QString(40, u'B')},
        CasoVariante{"SemMulta", {{"PORCENTAGEM_MULTA", 0.0}, {"PORCENTAGEM_MULTA_2C", QString(15, u'0')}}, 0, 4, 66, 24,
                     "0" "30042025" + QString(15, u'0')},
        CasoVariante{"Correspondente", {{"BANCO_CORRESPONDENTE", 237}, {"NOSSO_NUMERO_BCOCORRESPONDENTE", "09ab"}}, 0, 3, 210, 23,
                     "237" + esquerda("09AB", 20)}),
    NomeDoCaso());

TEST_F(Cnab240Test, EmptyRemittanceGivesHeadersAndTrailersOnly)
{
    gera(kCnab240, cnab240Febraban);
    const QStringList l = linhas();
    // No rows is a valid input here: the batch counts its own two lines and the file all four.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[0], 8, 1), "0");
    EXPECT_EQ(field(l[1], 8, 1), "1");
    EXPECT_EQ(field(l[2], 8, 1), "5");
    EXPECT_EQ(field(l[2], 18, 6), "000002");
    EXPECT_EQ(field(l[3], 24, 6), "000004");
}

TEST_F(Cnab240Test, ItemsTwoAndThreeAreRefused)
{
    adiciona();
    // A row is present, so the refusal is tied to the item, since even a remittance without rows
    // is written for a supported one.
    esperaRecusa(kCnab240, cnab444, QStringLiteral("Layout não disponível para o Banco informado."));
}

TEST_F(Cnab240Test, ItemThreeIsRefused)
{
    adiciona();
    esperaRecusa(kCnab240, cnab240Autbank, QStringLiteral("Layout não disponível para o Banco informado."));
}

TEST_F(Cnab240Test, AmountTooWideStopsTheRunNamingTheTitle)
{
    adiciona();
    // The amount has 16 digits and the field in segment P takes 15. The first row is fine, so the
    // message must identify the second title.
    adiciona({{"VALOR", "1234567890123456"}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    // The answer to the dialog has to be queued before this call, because the message is shown
    // while gera is running. SilentAbort then ends the run, and exactly one message may have
    // appeared.
    EXPECT_THROW(gera(kCnab240, cnab240Febraban), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    const QString msg = (*m_dialogs)->shown[0].text;
    EXPECT_TRUE(msg.contains(QStringLiteral("1234567890123456"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("segmento P"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(m_linhas[1]["SEU_NUMERO"].toString())) << msg.toStdString();
    // The earlier file must survive the aborted run, with nothing left beside it.
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}
