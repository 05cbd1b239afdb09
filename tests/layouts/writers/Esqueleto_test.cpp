// The shared frame of the CNAB 400 bank writers: standard records, the record
// builders, the numbering policies and the optional records, on a small writer
// declared here from them.
#include "RemessaIIFixture.h"
#include "layouts/writers/skeleton/Esqueleto.h"
#include "platform/ui/DialogService.h"

using namespace remessaii;
using namespace kel::remessa;
using namespace kel::remessa::esqueleto;
using testsupport::field;

namespace {

// A detail of the test writer: the title's number and the record's number.
Registro detalheTeste()
{
    // The positions run without a gap: 1, 2-11, 12-218, the client block 219-351, the guarantor
    // 352-391, three blanks 392-394 and the number 395-400. Any width changed here moves what
    // follows, and blocoCliente keeps its own start at 219, so the blank run of 207 has to end at
    // 218.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 10, bpu("NUMERO_TITULO", 10)},
        {12, 207, brancos(207)},
    }, blocoCliente(30), {
        {352, 40, sacador(40)},
        {392, 3, brancos(3)},
        {395, 6, numero()},
    }})};
}

const Registro& headerTeste()
{
    static const Registro r = headerPadrao(zc("IDENTIFICACAO_EMPRESA_COBRANCA", 20), bancoLiteral(QStringLiteral("999BANCO TESTE")));
    return r;
}
// Function statics give each record one address for the whole run. comNota hands &nota() to its
// generator, so a temporary there would leave a dangling pointer.
const Registro& detalhe() { static const Registro r = detalheTeste(); return r; }
const Registro& trailer() { static const Registro r = trailerPadrao(); return r; }
const Registro& nota() { static const Registro r = notaFiscal(FormaNota::SlotsBrancos); return r; }

const Gerador& porDataset()
{
    static const Gerador g = gerador(QStringLiteral("o Banco Teste"), Numeracao::Dataset, headerTeste(), detalhe(), trailer());
    return g;
}
const Gerador& comNota()
{
    // The invoice record is paired with the condition temNota(), tested row by row. An optional
    // record makes more lines than there are rows, so this generator counts the lines itself
    // instead of numbering from the dataset.
    static const Gerador g = gerador(QStringLiteral("o Banco Teste"), Numeracao::ContadorProprio, headerTeste(), detalhe(),
                                     trailer(), {{&nota(), temNota()}});
    return g;
}
const Gerador& semeado()
{
    static const Gerador g = comSemente(comNota());
    return g;
}

// The fixture's helpers take an entry point with this signature, so each generator gets a thin
// wrapper that passes the form on.
void entradaDataset(TF_ArquivoRemessaDetalhe*& f) { gera(*f, porDataset()); }
void entradaNota(TF_ArquivoRemessaDetalhe*& f) { gera(*f, comNota()); }
void entradaSemeada(TF_ArquivoRemessaDetalhe*& f) { gera(*f, semeado()); }

class EsqueletoTest : public RemessaIITest {};

} // namespace

TEST(EsqueletoTabelas, StandardRecordsAndBuildersTile400)
{
    // An empty text means that no position was found wrong; the record's name is printed on
    // failure, as the loop gives no other clue to which one broke.
    for (const Registro* r : {&headerTeste(), &detalhe(), &trailer()})
        EXPECT_EQ(posicoesInvalidas(*r), QString()) << r->nome.toStdString();
    for (FormaNota f : {FormaNota::Curta, FormaNota::SlotsBrancos, FormaNota::SlotsZeros})
        EXPECT_EQ(posicoesInvalidas(notaFiscal(f)), QString());
    // the fine blocks cover 90-107 in both forms
    for (FormaMulta f : {FormaMulta::MultaFibra, FormaMulta::MultaZerada}) {
        // Only the two ends of the block are looked at here: 90 to 107 is 18 positions in both
        // forms, so a writer can swap one form for the other without moving its neighbours.
        const auto c = blocoMulta(f);
        EXPECT_EQ(c.front().inicio, 90);
        EXPECT_EQ(c.back().fim(), 107);
    }
    EXPECT_EQ(tabelasInvalidas(comNota()), QString());
    EXPECT_EQ(recusaCnab240Para(QStringLiteral("o Banco Teste")), QStringLiteral("Layout \"CNAB240\" não disponível para o Banco Teste."));
}

TEST_F(EsqueletoTest, StandardHeaderAndDatasetNumbering)
{
    // The name carries accents and an ordinal sign so that the header check shows both reduced to
    // plain capitals: "1º" comes out as "1O".
    adiciona({{"NOME_EMPRESA", "Indústria São José 1º"}});
    adiciona();
    const QStringList l = arquivo(&entradaDataset);
    // Header, one detail for each of the two rows, trailer.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[0], 1, 26), "01REMESSA01COBRANCA       ");
    EXPECT_EQ(field(l[0], 27, 20), esquerda("9988776", 20));
    EXPECT_EQ(field(l[0], 47, 30), direita("INDUSTRIA SAO JOSE 1O", 30));
    EXPECT_EQ(field(l[0], 77, 18), direita("999BANCO TESTE", 18));
    EXPECT_EQ(field(l[0], 95, 6), "050225");
    EXPECT_EQ(field(l[0], 101, 294), QString(294, u' '));
    EXPECT_EQ(field(l[0], 395, 6), "000001");
    EXPECT_EQ(field(l[1], 395, 6), "000002");
    EXPECT_EQ(field(l[2], 395, 6), "000003");
    // The whole trailer is compared: 1 + 393 + 6 = 400 characters, numbered 4 after the details 2
    // and 3.
    EXPECT_EQ(l[3], "9" + QString(393, u' ') + "000004");
}

TEST_F(EsqueletoTest, ClientBlockAndGuarantor)
{
    // The flag brings the guarantor's name into 352-391. The client name has accents and an
    // apostrophe, and the apostrophe must become a blank: "ACUCAR D OESTE".
    adiciona({{"IMPRIME_SACADOR_AVALISTA", 1}, {"RAZAO_SOCIAL_CLIENTE", "Açúcar d'Oeste"}});
    const QStringList l = arquivo(&entradaDataset);
    ASSERT_EQ(l.size(), 3);
    const QString d = l[1];
    EXPECT_EQ(field(d, 219, 16), "02" "12345678000199");
    // The field is 40 wide but blocoCliente(30) lets the name use 30, so the last 10 positions
    // stay blank.
    EXPECT_EQ(field(d, 235, 40), direita("ACUCAR D OESTE", 30) + QString(10, u' '));
    EXPECT_EQ(field(d, 275, 40), direita("RUA DAS FLORES 100", 40));
    EXPECT_EQ(field(d, 315, 12), direita("CENTRO", 12));
    EXPECT_EQ(field(d, 327, 8), "13010100");
    EXPECT_EQ(field(d, 335, 17), direita("CAMPINAS", 15) + "SP");
    EXPECT_EQ(field(d, 352, 40), direita("FUNDO GARANTIDOR", 40));
}

TEST_F(EsqueletoTest, CounterNumbersOptionalRecords)
{
    adiciona({{"NOTA_SAIDA", "12345"}});
    adiciona({{"VALOR_TOTAL_NOTA_FORMATADO", "0000000999999"}});   // no invoice: no record
    const QStringList l = arquivo(&entradaNota);
    // Header, detail, its invoice record, the second detail, trailer. The second row has a total
    // but no invoice number, and so adds one line only.
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(field(l[1], 1, 1), "1");
    const QString n = l[2];
    EXPECT_EQ(field(n, 1, 1), "4");
    EXPECT_EQ(field(n, 2, 15), direita("12345", 15));
    EXPECT_EQ(field(n, 17, 13), "0000000100000");
    EXPECT_EQ(field(n, 30, 8), "01032025");
    EXPECT_EQ(field(n, 38, 44), txt(m_linhas[0]["CHAVE_ACESSO_NFE"]));
    // An empty slot is 80 wide like the filled one at 2-81: 15 blanks for the number, 13 zeros for
    // the value, 52 blanks for date and key (8 + 44). SlotsBrancos still writes the value as
    // zeros.
    EXPECT_EQ(field(n, 82, 80), QString(15, u' ') + QString(13, u'0') + QString(52, u' '));
    EXPECT_EQ(field(n, 162, 80), QString(15, u' ') + QString(13, u'0') + QString(52, u' '));
    EXPECT_EQ(field(n, 242, 153), QString(153, u' '));
    QStringList numeros;
    for (const QString& s : l)
        numeros << field(s, 395, 6);
    // The second detail gets 000004 although it is row 2, because the invoice record took 000003.
    EXPECT_EQ(numeros, QStringList({"000001", "000002", "000003", "000004", "000005"}));
}

TEST_F(EsqueletoTest, EmptyRemittanceWithASeededCounterWritesHeaderAndTrailer)
{
    const QStringList l = arquivo(&entradaSemeada);
    ASSERT_EQ(l.size(), 2);
    // With no rows the seeded counter still counts the header, so the trailer is 2; dataset
    // numbering gives 000000 for the same empty remittance.
    EXPECT_EQ(field(l[1], 395, 6), "000002");
}

TEST_F(EsqueletoTest, EmptyRemittanceByDatasetNumbersTheTrailerZero)
{
    const QStringList l = arquivo(&entradaDataset);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(field(l[1], 395, 6), "000000");
}

TEST_F(EsqueletoTest, SeededCounterStartsFromTheFirstRow)
{
    adiciona({{"NOTA_SAIDA", "1"}});
    adiciona();
    const QStringList l = arquivo(&entradaSemeada);
    ASSERT_EQ(l.size(), 5);
    // Line index 3 is the second detail, after header 1, detail 2 and invoice 3.
    EXPECT_EQ(field(l[3], 395, 6), "000004");
    EXPECT_EQ(field(l[4], 395, 6), "000005");
}

TEST_F(EsqueletoTest, RefusalsNameTheParty)
{
    adiciona();
    esperaRecusa(&entradaDataset, cnab240Febraban, QStringLiteral("Layout \"CNAB240\" não disponível para o Banco Teste."));
}

TEST_F(EsqueletoTest, ItemsOtherThanTheAcceptedOnesAreRefused)
{
    adiciona();
    esperaRecusa(&entradaDataset, cnab444, QStringLiteral("Layout não disponível para o Banco Teste."));
}

TEST_F(EsqueletoTest, AnInvoiceKeyWiderThanItsFieldStopsTheRunAndLeavesNoFile)
{
    adiciona({{"NOTA_SAIDA", "1"}, {"CHAVE_ACESSO_NFE", QString(45, u'1')}});
    // A fatal assertion inside a helper only leaves the helper; the macro ends the test here as
    // well, before anything relies on the earlier file.
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior("anterior"));
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(gera(&entradaNota, cnab400), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(QStringLiteral("O registro registro 4 da linha 3 do arquivo ficou com 401")))
        << (*m_dialogs)->shown[0].text.toStdString();
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    // The count of one shows that the stopped run left no partial file beside the earlier one.
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}
