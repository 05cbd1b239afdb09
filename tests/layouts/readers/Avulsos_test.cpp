// The readers of Citibank, Unibanco, Banco Rural, Pine, Prosper, Cruzeiro do
// Sul, BIC, Banco do Nordeste, Factoring NA and Credit Partners: exports and
// messages, reasons and error flags, credit dates, fields, liquidation and
// bad input.
#include "layouts/readers/ReaderFixture.h"
#include "host/LayoutExports.h"
#include "layouts/readers/banconordeste/U_ImportaRetornoCobrancaBancoNordeste.h"
#include "layouts/readers/bic/U_ImportaRetornoCobrancaBic.h"
#include "layouts/readers/citibank/U_ImportaRetornoCobrancaCitiBank.h"
#include "layouts/readers/cruzeirodosul/U_ImportaRetornoCobrancaCruzeiroDoSul.h"
#include "layouts/readers/factoringna/MotivosFactoringNa.h"
#include "layouts/readers/factoringna/U_ImportaRetornoCobrancaCreditPartners.h"
#include "layouts/readers/factoringna/U_ImportaRetornoFactoringNa.h"
#include "layouts/readers/pine/U_ImportaRetornoCobrancaPine.h"
#include "layouts/readers/prosper/U_ImportaRetornoCobrancaProsper.h"
#include "layouts/readers/rural/U_ImportaRetornoCobrancaRural.h"
#include "layouts/readers/unibanco/U_ImportaRetornoCobrancaUnibanco.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

using CartaoFn = const Cartao& (*)();
// These constants hold the address of each reader's cartao function, not its result, so no reader
// code runs during static initialisation. A test gets the Cartao by calling the constant, and two
// readers can be told apart by comparing the pointers, as the bad-input test does for Citibank.
const CartaoFn citi = U_ImportaRetornoCobrancaCitiBank::cartao;
const CartaoFn uni = U_ImportaRetornoCobrancaUnibanco::cartao;
const CartaoFn rural = U_ImportaRetornoCobrancaRural::cartao;
const CartaoFn pine = U_ImportaRetornoCobrancaPine::cartao;
const CartaoFn prosper = U_ImportaRetornoCobrancaProsper::cartao;
const CartaoFn cruzeiro = U_ImportaRetornoCobrancaCruzeiroDoSul::cartao;
const CartaoFn bic = U_ImportaRetornoCobrancaBic::cartao;
const CartaoFn nordeste = U_ImportaRetornoCobrancaBancoNordeste::cartao;
const CartaoFn factoringNa = U_ImportaRetornoFactoringNa::cartao;
const CartaoFn creditPartners = U_ImportaRetornoCobrancaCreditPartners::cartao;

// The tests of rules shared by all ten readers loop over this array: the letter in an amount and
// the bad input. A reader left out of it escapes both without any test failing.
const CartaoFn kTodos[] = {citi, uni, rural, pine, prosper, cruzeiro, bic, nordeste, factoringNa, creditPartners};

// The bank each reader's lookups go by.
double bancoTitulo(CartaoFn c)
{
    // The title bank is not always the bank of the file name: Credit Partners has 237 as its name
    // bank but 341 for titles. Demo titles filed under any other number would not be found by that
    // reader.
    return c().bancos.titulo;
}

using Campos = QList<QPair<int, QByteArray>>;

// A detail record: the title 1000 of account 10 (account key 38/10, title key
// 48/15), occurrence 06 of 15/01/25, paid 150.00, sequence 2, then `mais`.
QByteArray detalhe(const Campos& mais = {}, char tipo = '1')
{
    // The record starts as 400 blanks, so a field no call fills reads as blank, not as zeros.
    // Several date and title cases depend on that difference.
    QByteArray l(400, ' ');
    // Positions are 1-based, as in a bank layout, hence the p - 1: poe(109, "06") writes the bytes
    // at index 108 and 109. The value replaces as many bytes as it has, so the record keeps its
    // length as long as the value ends by position 400. An empty value changes nothing.
    auto poe = [&l](int p, const QByteArray& v) { l.replace(p - 1, v.size(), v); };
    poe(1, QByteArray(1, tipo));
    // Two keys in one string of 25 digits: the ten at 38-47 are the account, "0000000010", and the
    // fifteen at 48-62 are the title, "000000000001000". Tests override either half by writing at
    // 38 or at 48.
    poe(38, "0000000010000000000001000");
    poe(109, "06");
    poe(111, "150125");
    // Thirteen digits with the last two as cents, so 15000 stands for 150.00.
    poe(254, "0000000015000");
    poe(395, "000002");
    // The extra fields go in last and in order, so they overwrite the defaults above, and a later
    // entry wins over an earlier one at the same position. A test changes the occurrence simply by
    // passing {109, "02"}.
    for (const auto& [p, v] : mais)
        poe(p, v);
    return l;
}

// The fixture adds the step these readers share: before each import the demo titles are moved to
// the bank the reader searches, because one test may run several readers of different banks
// against the same titles.
class AvulsosTest : public LeitorTest {
protected:
    // Runs a reader on a file of the lines, the demo titles 1000 to 1004
    // standing as titles of the bank of its title lookup.
    QList<QVariantMap> leia(CartaoFn c, const QList<QByteArray>& linhas, int item = cnab400)
    {
        // This must come before the import, since the title lookup goes by bank and a previous
        // reader in the same test may have left the titles under another one.
        titulosDoBanco(bancoTitulo(c));
        return leArquivo(c(), linhas, item);
    }
    // Switches the check of the file name's prefix and extension for account 10. The setting is a
    // database row, so it holds for every later import of the test until it is switched again.
    void validaNome(bool sim) const
    {
        executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = %1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10")
                    .arg(sim ? 1 : 0));
    }
    // The only line a file of one detail record stores.
    QVariantMap le(CartaoFn c, const QByteArray& linha)
    {
        // The size check does not stop the test, so value(0) is used instead of an index: with
        // nothing stored it gives an empty map, and the caller's checks fail on missing values
        // rather than reading past the end of the list.
        const auto g = leia(c, {linha});
        EXPECT_EQ(g.size(), 1);
        return g.value(0);
    }
};

} // namespace

// Each reader goes through the same three refusals in turn: a file name outside the pattern, the
// CNAB240 item and the CNAB444 item. The name check is on for the first and off for the other two,
// so that each refusal has a single cause.
TEST_F(AvulsosTest, ExportsMessagesAndBanks)
{
    // One row per reader with the texts it must show. The CNAB240 sentences are compared to the
    // letter, so their small differences count: the one of Banco do Nordeste has no full stop, and
    // Credit Partners names Bradesco.
    struct Caso {
        CartaoFn cartao;
        const char* exportacao;
        const char* nomeBanco;     // of the file-name message
        const char* cnab240;
        // In nine rows the four numbers are equal. Credit Partners alone mixes them, and it is the
        // row that would reveal two of these fields being swapped.
        Bancos bancos;
    } casos[] = {
        {citi, "ex_importa_retorno_cobranca_citibank", "CitiBank", "Layout \"CNAB240\" não disponível para o CitiBank.",
         {745, 745, 745, 745}},
        {uni, "ex_importa_retorno_cobranca_unibanco", "Unibanco", "Layout \"CNAB240\" não disponível para o Unibanco.",
         {409, 409, 409, 409}},
        {rural, "ex_importa_retorno_cobranca_rural", "Rural", "Layout \"CNAB240\" não disponível para o Rural.", {453, 453, 453, 453}},
        {pine, "ex_importa_retorno_cobranca_pine", "Pine S/A", "Layout \"CNAB240\" não disponível para o Pine S/A.",
         {643, 643, 643, 643}},
        {prosper, "ex_importa_retorno_cobranca_prosper", "Prosper", "Layout \"CNAB240\" não disponível para o Prosper.",
         {638, 638, 638, 638}},
        {cruzeiro, "ex_importa_retorno_cobranca_cruzeirodosul", "Cruzeiro do Sul",
         "Layout \"CNAB240\" não disponível para o Banco Cruzeiro do Sul.", {229, 229, 229, 229}},
        {bic, "ex_importa_retorno_cobranca_bic", "BIC", "Layout \"CNAB240\" não disponível para o Bic.", {320, 320, 320, 320}},
        {nordeste, "ex_importa_retorno_cobranca_banconordeste", "Nordeste", "Layout \"CNAB240\" não disponível para o Banco Nordeste",
         {4, 4, 4, 4}},
        {factoringNa, "ex_importa_retorno_cobranca_factoring_na", "Bradesco",
         "Layout \"CNAB240\" não disponível para o Factoring NA.", {237, 237, 237, 237}},
        {creditPartners, "ex_importa_retorno_cobranca_creditpartners", "Bradesco",
         "Layout \"CNAB240\" não disponível para o Bradesco.", {237, 341, 0, 0}},
    };
    // The names the host exports are fetched once. A reader whose card is right but whose export
    // is not registered there fails on the contains check below.
    const QStringList exportacoes = kel::host::exportsRetorno();
    // The content is a valid detail record, so only the name XX0101A.RET can be the cause of the
    // refusal.
    const QString recusado = arquivo({detalhe()}, QStringLiteral("XX0101A.RET"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.exportacao);
        const Cartao& cartao = c.cartao();
        EXPECT_EQ(cartao.exportacao, QString::fromUtf8(c.exportacao));
        EXPECT_TRUE(exportacoes.contains(cartao.exportacao));
        EXPECT_EQ(cartao.bancos.nome, c.bancos.nome);
        EXPECT_EQ(cartao.bancos.titulo, c.bancos.titulo);
        EXPECT_EQ(cartao.bancos.conta, c.bancos.conta);
        EXPECT_EQ(cartao.bancos.liquidacao, c.bancos.liquidacao);
        // The card lists CNAB400 as its single item, which is why the other two layout items must
        // be refused further down.
        EXPECT_EQ(cartao.itens, QList<int>{cnab400});
        // A refused file name: the bank's message, nothing stored.
        validaNome(true);
        (*m_dialogs)->shown.clear();
        (*m_dialogs)->answerMessage(1);
        // A refusal shows its message and then throws SilentAbort. The dialogs are cleared and
        // given an answer beforehand, so the message counted next belongs to this import.
        EXPECT_THROW(importa(cartao, recusado), kel::ui::SilentAbort);
        // An assertion that stops the test, because the next check indexes the first message.
        ASSERT_EQ((*m_dialogs)->shown.size(), 1);
        EXPECT_EQ((*m_dialogs)->shown[0].text, QStringLiteral("Nome do arquivo fora do padrão para o Banco ") +
                                                  QString::fromUtf8(c.nomeBanco) +
                                                  QStringLiteral(".\rVerifique os prefixos e extensões de retorno, cadastrados no Banco."));
        // Item 0: the CNAB240 message; item 2: refused as well; nothing stored.
        validaNome(false);
        (*m_dialogs)->shown.clear();
        (*m_dialogs)->answerMessage(1);
        // The layout item is the only thing wrong here: the name check is off and the record is
        // the one other tests import successfully.
        EXPECT_THROW(leia(c.cartao, {detalhe()}, cnab240), kel::ui::SilentAbort);
        ASSERT_EQ((*m_dialogs)->shown.size(), 1);
        EXPECT_EQ((*m_dialogs)->shown[0].text, QString::fromUtf8(c.cnab240));
        (*m_dialogs)->answerMessage(1);
        // For CNAB444 only the abort is checked, not the wording of its message.
        EXPECT_THROW(leia(c.cartao, {detalhe()}, cnab444), kel::ui::SilentAbort);
        // Placed after the three attempts, this one check covers them all: none may leave a stored
        // line.
        EXPECT_TRUE(gravadas().isEmpty());
    }
}

// Each row puts a string of reason codes into one detail record and compares the joined text,
// including stray separators. These are part of the expected result, so trimming or skipping empty
// texts in the join would break the cases.
TEST_F(AvulsosTest, ReasonCodesAreDescribedAndJoined)
{
    // The codes are two characters each, starting at position p. A separator goes in once some
    // text is already there, even when the next code has none. Pine shows both sides: "0645" gives
    // "LIQUIDAÇÃO NORMAL, " because 45 follows a text, while "4506" gives no leading comma because
    // nothing came before. Outer blanks go before the split: " 0206" reads as 02 and 06.
    struct Caso {
        CartaoFn cartao;
        const char* ocorrencia;
        int p;
        QByteArray codigos;
        const char* esperado;
    } casos[] = {
        // Citibank: lists of the occurrences 6, 10, 15, 17; the rejection list for any other.
        {citi, "15", 302, "0801", "Em cartório, "},
        {citi, "02", 302, "09", "Nosso Número duplicado"},
        {citi, "10", 302, "09", "Comandada pelo Banco"},
        {citi, "06", 302, "0105", "Por saldo, Compensação Convencional"},
        {citi, "06", 302, "0501", "Compensação Convencional, Por saldo"},
        {citi, "17", 302, "05", ""},
        {citi, "00", 302, "15", "Caracter stica da cobrança incompleta"},
        {citi, "03", 302, "48", "Falta Sigla da UF do sacado ( os.350)"},
        // Unibanco: one list whatever the occurrence.
        {uni, "06", 380, "081099", "Nosso número inválido, Carteira inválida, Outros Motivos"},
        {uni, "02", 380, "081099", "Nosso número inválido, Carteira inválida, Outros Motivos"},
        {uni, "03", 380, "000800", "Nosso número inválido, "},
        {uni, "03", 380, "010203", ""},
        {uni, "03", 380, "      ", ""},
        {uni, "03", 380, "60", "Movimento pata título não cadastrado"},
        // Pine: one table; a code without text leaves its separator.
        {pine, "06", 302, "064509", "LIQUIDAÇÃO NORMAL, , BAIXA AUTOMÁTICA"},
        {pine, "06", 302, "4506", "LIQUIDAÇÃO NORMAL"},
        {pine, "06", 302, "0645", "LIQUIDAÇÃO NORMAL, "},
        {pine, "06", 302, " 0206", "ENTRADA CONFIRMADA, LIQUIDAÇÃO NORMAL"},
        {pine, "02", 302, "", ""},
        // Prosper: occurrence 3 only.
        {prosper, "06", 378, "0102", ""},
        {prosper, "03", 378, "0102", "Motivo de rejeição 01, Motivo de rejeição 02"},
        // BIC: the one code of 135, exactly.
        {bic, "03", 135, "08", "Vencimento não validado"},
        {bic, "03", 135, " 8", ""},
        {bic, "06", 135, "99", "Título rejeitado pelo banco"},
        {bic, "03", 135, "20", ""},
        // Factoring NA: the column of occurrence 39, else 3, else none.
        {factoringNa, "03", 319, "012902", "CEP Inválido, , Estado Inválido"},
        {factoringNa, "03", 319, "0112", "CEP Inválido, Código de Ocorrência Inválido"},
        {factoringNa, "39", 319, "0112", "CEP Inválido, Código da Instrução/Ocorrência Inválido"},
        {factoringNa, "39", 319, "06", "Nosso Número Inválido"},
        {factoringNa, "03", 319, "06", ""},
        {factoringNa, "06", 319, "0102", ""},
        {factoringNa, "02", 319, "01", ""},
        // Credit Partners: the factoring columns with more codes and occurrences.
        {creditPartners, "75", 378, "5354", "Título Recomprado, Título Faturizado"},
        {creditPartners, "05", 378, "62", "Baixa por ter sido Recomprado"},
        {creditPartners, "42", 378, "57", "Título Aceito"},
        {creditPartners, "72", 378, "57", ""},
        {creditPartners, "03", 378, "44", ""},
        {creditPartners, "39", 378, "44", "Prorrogação para Mesma Data ou Anterior"},
        {creditPartners, "03", 378, "3601", "Dados Fiscais Inválidos, CEP Inválido"},
        // Cruzeiro do Sul reads no reasons.
        {cruzeiro, "03", 319, "0102", ""},
    };
    // Every case is an import of its own with one record, so no reason text can come from the case
    // before it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " " + c.ocorrencia + " [" + c.codigos.toStdString() + "]");
        // The occurrence is passed along with the codes because in several readers it chooses the
        // list: in Citibank code 09 means one thing under occurrence 02 and another under 10.
        const QVariantMap l = le(c.cartao, detalhe({{109, c.ocorrencia}, {c.p, c.codigos}}));
        EXPECT_EQ(l["MOTIVO_REJEICAO"].toString(), QString::fromUtf8(c.esperado));
        // The occurrence is stored as a number, so "06" becomes 6. Checking it here shows that the
        // override at 109 really reached the reader.
        EXPECT_EQ(l["CODIGO_OCORRENCIA"].toInt(), QByteArray(c.ocorrencia).toInt());
    }
}

// The cases of the previous test only sample the tables. The totals here notice a text added to or
// lost from any column.
TEST_F(AvulsosTest, TheReasonTablesHoldEveryText)
{
    EXPECT_EQ(motivosFactoring().total(), 28 + 29);
    EXPECT_EQ(motivosCreditPartners().total(), 43 + 31 + 4 + 2 + 1);
    // descreve takes the occurrence and then the two-character code, and gives a pointer to the
    // text, or null where that column lacks the code. Code 34 shows that the columns are separate:
    // it has a text under occurrence 39 and none under 3.
    EXPECT_EQ(*motivosFactoring().descreve(39, u"34"), QStringLiteral("Instrução não Autorizada pela Agência Bancária"));
    EXPECT_EQ(motivosFactoring().descreve(3, u"34"), nullptr);
    EXPECT_EQ(*motivosCreditPartners().descreve(3, u"33"), QStringLiteral("Homologação de Pré-Impresso não Realizada"));
    EXPECT_EQ(motivosCreditPartners().descreve(3, u"45"), nullptr);
}

// Rural and Nordeste report errors as a row of flags, one character per error, instead of codes. A
// "1" adds the text of its place in the row, and the texts are joined in that order.
TEST_F(AvulsosTest, ErrorFlagsBecomeTexts)
{
    // A flag field of `n` characters with "1" at the given line positions.
    auto flags = [](int inicio, int n, std::initializer_list<int> posicoes, char fundo = '0') {
        // The positions given are those of the line, so the start of the field is taken off: with
        // a start of 334, position 394 becomes index 60, the last of 61. A position outside the
        // field would index beyond the array.
        QByteArray f(n, fundo);
        for (int p : posicoes)
            f[p - inicio] = '1';
        return f;
    };
    // Two leading blanks and then a "1" at 336. The expected text is that of the first flag, not
    // the third, because the blanks are trimmed off before the flags are counted, which shifts the
    // remaining ones to the left.
    QByteArray doisBrancos = flags(334, 61, {336});
    doisBrancos[0] = doisBrancos[1] = ' ';
    // The same shift in Nordeste: the flag stands at 281, but after the leading blank is dropped
    // it counts as the first and gives "Falta valor do IOC".
    QByteArray nordesteBranco = flags(280, 77, {281});
    nordesteBranco[0] = ' ';
    struct Caso {
        CartaoFn cartao;
        int p;
        QByteArray campo;
        const char* esperado;
    } casos[] = {
        {rural, 334, flags(334, 61, {334, 394}), "CÓDIGO MOEDA INVÁLIDO, DEPOSITÁRIA NÃO CADASTRADA"},
        {rural, 334, flags(334, 61, {338}), "PROIBIDO PROTESTAR - TÍTULO NÃO VENCIDO"},
        {rural, 334, flags(334, 61, {353, 354}), "FALTA VENCIMENTO DESCONTO, DATA VENCIMENTO DESCONTO INVÁLIDA"},
        {rural, 334, flags(334, 61, {357}), ""},
        {rural, 334, flags(334, 61, {}), ""},
        {rural, 334, flags(334, 61, {}, ' '), ""},
        {rural, 334, doisBrancos, "CÓDIGO MOEDA INVÁLIDO"},
        {nordeste, 280, "101" + QByteArray(74, '0'), "Falta valor do IOC, Código do serviço inválido"},
        {nordeste, 280, QByteArray(76, '0') + "1", "Dias vencidos superior ao prazo de devolução"},
        {nordeste, 280, flags(280, 77, {280 + 31}), "Falta estado"},
        {nordeste, 280, flags(280, 77, {280 + 32, 280 + 53}), "Estado inválido, Estado inválido"},
        {nordeste, 280, nordesteBranco, "Falta valor do IOC"},
        {nordeste, 280, QByteArray(77, '0'), ""},
    };
    // Two flags may share a text, as the 33rd and 54th of Nordeste do. Both are written, so
    // "Estado inválido" appears twice: repeated texts are not merged.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " [" + c.campo.toStdString() + "]");
        EXPECT_EQ(le(c.cartao, detalhe({{c.p, c.campo}}))["MOTIVO_REJEICAO"].toString(), QString::fromUtf8(c.esperado));
    }
    // A line without flags after one with flags: empty.
    const auto g = leia(nordeste, {detalhe({{280, "1"}}), detalhe({{280, QByteArray(77, '0')}})});
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0]["MOTIVO_REJEICAO"].toString(), QStringLiteral("Falta valor do IOC"));
    // A null QString compares equal to an empty one, so the check accepts either form of no text.
    EXPECT_EQ(g[1]["MOTIVO_REJEICAO"].toString(), QString());
}

// The dates at the different positions differ on purpose, so the stored credit date reveals which
// field was read: 15/01 is the movement date at 111, 20/01 the reader's own credit field and 10/01
// the header.
TEST_F(AvulsosTest, CreditDates)
{
    // A header record of type "02" with the date 10/01/25 at position 296. It is built by index,
    // not through the detail helper, so its offsets are one less than the positions: 295 here is
    // position 296.
    const QByteArray cabecalho02 = [] {
        QByteArray h(400, ' ');
        h.replace(0, 2, "02");
        h.replace(295, 6, "100125");
        return h;
    }();
    // An invalid QVariant in movimento or credito expects no date. The Pine row with both 386 and
    // 296 filled gives them different days, 20/01 and 21/01, to prove that 296 is not the one
    // used.
    struct Caso {
        CartaoFn cartao;
        bool caucionada;
        const char* ocorrencia;
        Campos campos;
        bool comCabecalho;
        QVariant movimento;
        QVariant credito;
    } casos[] = {
        // Citibank: 111 for a caucionada account, else 296.
        {citi, true, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {citi, false, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 20)},
        {citi, false, "06", {{296, "000000"}}, false, dia(2025, 1, 15), QVariant()},
        // Unibanco and Prosper: always the movement date.
        {uni, false, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {prosper, false, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {prosper, false, "06", {{111, "000000"}}, false, QVariant(), QVariant()},
        // Rural, Nordeste and Credit Partners: 296, caucionada or not.
        {rural, true, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 20)},
        {nordeste, true, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 20)},
        {creditPartners, true, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 20)},
        // Pine: 111 for a caucionada account, else 386.
        {pine, true, "06", {{386, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {pine, false, "06", {{386, "200125"}, {296, "210125"}}, false, dia(2025, 1, 15), dia(2025, 1, 20)},
        {pine, true, "06", {{111, "000000"}, {386, "200125"}}, false, QVariant(), QVariant()},
        // BIC: 111 for a caucionada account, else 293.
        {bic, true, "06", {{293, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {bic, false, "06", {{293, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 20)},
        // Cruzeiro do Sul: the movement date for the settlements 6, 7, 8 only.
        {cruzeiro, false, "06", {}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {cruzeiro, false, "07", {}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {cruzeiro, false, "08", {}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {cruzeiro, false, "09", {}, false, dia(2025, 1, 15), QVariant()},
        {cruzeiro, false, "02", {}, false, dia(2025, 1, 15), QVariant()},
        {cruzeiro, false, "06", {{111, "000000"}}, false, QVariant(), QVariant()},
        // Factoring NA: 296, or 111 when that is "000000"; blanks take the "02" header's date.
        {factoringNa, false, "06", {{296, "000000"}}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {factoringNa, false, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 20)},
        {factoringNa, true, "06", {{296, "200125"}}, false, dia(2025, 1, 15), dia(2025, 1, 15)},
        {factoringNa, false, "06", {{111, "      "}}, true, QVariant(), dia(2025, 1, 10)},
        {factoringNa, false, "06", {{111, "      "}}, false, QVariant(), QVariant()},
        {factoringNa, false, "06", {{111, "000000"}, {296, "000000"}}, true, QVariant(), QVariant()},
    };
    // Zeros and blanks are different inputs for Factoring NA. With 111 and 296 blank the header's
    // 10/01 is taken; with both as "000000" there is no date, even though the header is there.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + (c.caucionada ? " caucionada " : " ") + c.ocorrencia);
        // Set for every case, also when false, because the account keeps the value of the previous
        // case in the database.
        contaCaucionada(c.caucionada);
        Campos campos = c.campos;
        // Appended last, the occurrence takes precedence over the "06" that the detail helper
        // writes. The copy is needed because the case itself is const.
        campos.append({109, c.ocorrencia});
        QList<QByteArray> linhas;
        if (c.comCabecalho)
            linhas << cabecalho02;
        linhas << detalhe(campos);
        const auto g = leia(c.cartao, linhas);
        // One stored line even when the file has two: the header supplies its date but is not
        // stored itself.
        ASSERT_EQ(g.size(), 1);
        EXPECT_EQ(g[0]["DATA_MOVIMENTO"], c.movimento);
        EXPECT_EQ(g[0]["DATA_CREDITO"], c.credito);
    }
}

// A reader goes through a file line by line, so a flag set by one line's account could survive
// into a line whose account is not found. That would show as 15/01 instead of 20/01 on the second
// line.
TEST_F(AvulsosTest, TheCaucionadaFlagOfALineNeverReachesTheNext)
{
    // Line 1: the caucionada account 10; line 2: an account key that names no
    // account. Line 2 reads its own credit date, not the movement date.
    contaCaucionada(true);
    // These are the four readers whose credit date depends on the flag, each with the position of
    // the date it uses for an ordinary account. The others give the same date either way and could
    // not show the effect.
    struct Caso {
        CartaoFn cartao;
        int pCredito;
    } casos[] = {{citi, 296}, {pine, 386}, {bic, 293}, {factoringNa, 296}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString());
        const QByteArray primeira = detalhe({{c.pCredito, "200125"}});
        // Writing ten nines at 38 replaces just the account half of the key. The title half at 48
        // stays 1000, so the two lines differ in nothing but the account.
        const QByteArray segunda = detalhe({{38, "9999999999"}, {c.pCredito, "200125"}});
        const auto g = leia(c.cartao, {primeira, segunda});
        ASSERT_EQ(g.size(), 2);
        EXPECT_EQ(g[0]["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
        // The first line has to show the movement date. Without that, the second line's own date
        // would prove nothing, since the flag might never have been on.
        EXPECT_EQ(g[0]["DATA_CREDITO"], dia(2025, 1, 15));
        EXPECT_EQ(g[1]["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 0.0);
        EXPECT_EQ(g[1]["DATA_CREDITO"], dia(2025, 1, 20));
    }
}

TEST_F(AvulsosTest, AmountsNumbersAndIdentifications)
{
    struct Caso {
        CartaoFn cartao;
        Campos campos;
        const char* campo;
        // The type of this value decides how it is compared: a number as double, text as string,
        // and an invalid QVariant as nothing stored. The company codes are therefore written as
        // text; as a double, the twenty digits of Citibank would lose their last ones, and the
        // leading zeros would go.
        QVariant esperado;
    } casos[] = {
        // Charges: 176 + 189, 176 alone, 189 alone, none.
        {citi, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 3.75},
        {uni, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 3.75},
        {bic, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 3.75},
        {nordeste, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 3.75},
        {rural, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 1.50},
        {prosper, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 1.50},
        {cruzeiro, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 1.50},
        {factoringNa, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 1.50},
        {pine, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 2.25},
        {creditPartners, {{176, "0000000000150"}, {189, "0000000000225"}}, "VALOR_DESPESA", 0.0},
        {creditPartners, {{241, "0000000000150"}}, "VALOR_DESCONTO", 1.50},
        // The bank's number of each layout.
        {citi, {{63, "XX123456789012YY"}}, "NOSSO_NUMERO", QStringLiteral("123456789012")},
        {uni, {{63, "1234567890YY"}}, "NOSSO_NUMERO", QStringLiteral("1234567890")},
        {rural, {{63, "1234567YY"}}, "NOSSO_NUMERO", QStringLiteral("1234567")},
        {pine, {{63, "12345678901234YY"}}, "NOSSO_NUMERO", QStringLiteral("12345678901234")},
        {prosper, {{63, "123456789012YY"}}, "NOSSO_NUMERO", QStringLiteral("123456789012")},
        {cruzeiro, {{63, "123456789012YY"}}, "NOSSO_NUMERO", QStringLiteral("123456789012")},
        {bic, {{127, "12345678YY"}}, "NOSSO_NUMERO", QStringLiteral("12345678")},
        {nordeste, {{63, "12345678YY"}}, "NOSSO_NUMERO", QStringLiteral("12345678")},
        {factoringNa, {{63, "12345678901234567YY"}}, "NOSSO_NUMERO", QStringLiteral("12345678901234567")},
        {creditPartners, {{63, "12345678901234567YY"}}, "NOSSO_NUMERO", QStringLiteral("12345678901234567")},
        // Seu número at 117 in Pine and Cruzeiro do Sul.
        {pine, {{117, "ABC1234567"}}, "SEU_NUMERO", QStringLiteral("ABC1234567")},
        {cruzeiro, {{117, "ABC1234567"}}, "SEU_NUMERO", QStringLiteral("ABC1234567")},
        // The company's code at the bank, as read (every digit of 20).
        {citi, {{18, "12345678901234567890"}}, "CODIGO_EMPRESA_BANCO", QStringLiteral("12345678901234567890")},
        {citi, {{18, "ABC"}}, "CODIGO_EMPRESA_BANCO", QStringLiteral("ABC")},
        {prosper, {{18, "001234567890"}}, "CODIGO_EMPRESA_BANCO", QStringLiteral("001234567890")},
        {bic, {{18, "0012345678"}}, "CODIGO_EMPRESA_BANCO", QStringLiteral("0012345678")},
        {creditPartners, {{24, "004321"}}, "CODIGO_EMPRESA_BANCO", QStringLiteral("004321")},
        {uni, {{18, "12345678901"}}, "CODIGO_EMPRESA_BANCO", QVariant()},
        {nordeste, {{18, "12345678901"}}, "CODIGO_EMPRESA_BANCO", QVariant()},
        {factoringNa, {{18, "12345678901"}}, "CODIGO_EMPRESA_BANCO", QVariant()},
        // The record's sequence.
        {rural, {{395, "000123"}}, "LINHA", 123},
        // Credit Partners: the title's number and due date from the file (before its details).
        {creditPartners, {{117, "NF-77     "}, {48, "000000000000000"}, {63, "                 "}}, "NUMERO_TITULO", QStringLiteral("NF-77")},
    };
    // A letter in an amount: the line is told and never stored.
    for (CartaoFn c : kTodos) {
        SCOPED_TRACE(c().exportacao.toStdString() + " letter in the amount paid");
        EXPECT_TRUE(leia(c, {detalhe({{254, "00000000012A5"}})}).isEmpty());
        // The line is told by its place in the file, 1, and not by the sequence in the record,
        // which the detail helper sets to 2.
        EXPECT_EQ(linhasDanificadas(), QSet<int>{1});
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " " + c.campo);
        // The Credit Partners title number case zeroes the title key and blanks the bank's number,
        // so that no title is found. With one found, the title's own details could replace the
        // "NF-77" taken from the file.
        const QVariantMap l = le(c.cartao, detalhe(c.campos));
        // No value may arrive as null or as empty text; both count as nothing stored. The double
        // comparison allows for rounding, and it reads a null as 0, so the row expecting 0.0
        // charges passes with either.
        if (c.esperado.isNull())
            EXPECT_TRUE(l[c.campo].isNull() || l[c.campo].toString().isEmpty()) << l[c.campo].toString().toStdString();
        else if (c.esperado.typeId() == QMetaType::Double || c.esperado.typeId() == QMetaType::Int)
            EXPECT_DOUBLE_EQ(l[c.campo].toDouble(), c.esperado.toDouble());
        else
            EXPECT_EQ(l[c.campo].toString(), c.esperado.toString());
    }
}

// The readers find the title in different ways: Citibank copies the key, eight of them look it up,
// and Cruzeiro do Sul takes the details from a second key. Credit Partners, which searches by
// identifier, has its own test.
TEST_F(AvulsosTest, TitlesAndAccounts)
{
    // Citibank takes the file's key as the title, unchecked.
    QVariantMap l = le(citi, detalhe({{48, "000000000012345"}}));
    // No demo title has the number 12345, so storing it shows that no lookup took place. A blank
    // key gives 0, and the line is stored all the same.
    EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 12345.0);
    EXPECT_EQ(le(citi, detalhe({{48, "               "}}))["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 0.0);
    // The readers with a title lookup find the demo title 1000 by its key, and account 10.
    for (CartaoFn c : {uni, rural, pine, prosper, cruzeiro, bic, nordeste, factoringNa}) {
        SCOPED_TRACE(c().exportacao.toStdString());
        l = le(c, detalhe());
        EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
        EXPECT_EQ(l["SEQUENCIAL_CONTA_ORIGINAL"].toDouble(), 10.0);
        EXPECT_EQ(l["EXECUTA_RET_INSTRUCAO"].toInt(), 1);
    }
    // Cruzeiro do Sul: the title found stays on the line; its details come
    // from the key at 117-126 (title 1001, due 20/01/2027).
    l = le(cruzeiro, detalhe({{117, "0000001001"}}));
    // The record carries two title keys: 1000 at 48 and 1001 at 117. The line keeps 1000 as its
    // title while its due date is that of 1001. With 1000 in both places the date changes to
    // 15/01/2027, which confirms its source.
    EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    EXPECT_EQ(l["DATA_VENCIMENTO"], dia(2027, 1, 20));
    l = le(cruzeiro, detalhe({{117, "0000001000"}}));
    EXPECT_EQ(l["DATA_VENCIMENTO"], dia(2027, 1, 15));
}

TEST_F(AvulsosTest, CreditPartnersFindsTitlesByTheFundsIdentifierFirst)
{
    // Title 1002 gets the identifier, while the bank's number in the cases leads to 1000.
    // Whichever title is stored tells which of the two searches succeeded.
    executa(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET IDENTIFICADOR_TITULO_BANCO = 777 WHERE SEQUENCIAL_TITULO_RECEBER = 1002"));
    // Only a number other than zero counts as an identifier: blanks, zeros and "ABC" store null
    // and go straight to the bank's number. When that fails too, the title is 0 and the line is
    // still stored, since the helper expects one line.
    struct Caso {
        QByteArray identificador;
        QByteArray nossoNumero;
        double titulo;
        QVariant gravado;   // IDENTIFICADOR_TITULO_BANCO of the line
    } casos[] = {
        {"000000777", "00000001000      ", 1002, 777.0},   // the identifier wins over the nosso número
        {"000000778", "00000001000      ", 1000, 778.0},   // no title carries it: the nosso número
        {"         ", "00000001000      ", 1000, QVariant()},
        {"000000000", "00000001000      ", 1000, QVariant()},
        {"ABC      ", "00000001000      ", 1000, QVariant()},
        {"ABC      ", "99999999999      ", 0, QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("[" + c.identificador.toStdString() + "] [" + c.nossoNumero.toStdString() + "]");
        // The identifier sits at 189, where several other readers have a charge amount. That is
        // why the charges are checked below: 777 there must not turn into 7.77.
        const QVariantMap l = le(creditPartners, detalhe({{189, c.identificador}, {63, c.nossoNumero}}));
        EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), c.titulo);
        if (c.gravado.isNull())
            EXPECT_TRUE(l["IDENTIFICADOR_TITULO_BANCO"].isNull());
        else
            EXPECT_EQ(l["IDENTIFICADOR_TITULO_BANCO"].toDouble(), c.gravado.toDouble());
        // No account is read: both keys as a new line has them, no charges.
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 0.0);
        EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), 0.0);
    }
}

// The files mix record types to show which readers accept more than type 1: Citibank and BIC store
// three lines of five, the others one. Only the number of lines is compared, not which ones they
// are.
TEST_F(AvulsosTest, DetailRecordTypes)
{
    struct Caso {
        CartaoFn cartao;
        const char* tipos;   // the types of the lines of the file
        int gravadas;
    } casos[] = {
        {citi, "17829", 3}, {bic, "17809", 3}, {uni, "17809", 1}, {rural, "1789", 1},
        {pine, "1789", 1},  {prosper, "1789", 1}, {cruzeiro, "1789", 1}, {nordeste, "1789", 1},
        {factoringNa, "1789", 1}, {creditPartners, "1789", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " " + c.tipos);
        QList<QByteArray> linhas;
        // Walks the string up to its closing zero, turning each character into a full record of
        // that type. Apart from the type the records are equal, so nothing else can decide whether
        // a line is stored.
        for (const char* t = c.tipos; *t; ++t)
            linhas << detalhe({}, *t);
        EXPECT_EQ(leia(c.cartao, linhas).size(), c.gravadas);
        // The progress counts every line of the file, the skipped ones included; otherwise the bar
        // would stop short of its end.
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, linhas.size());
    }
}

// EXECUTA_MOV_BANCARIO is 1 where the occurrence liquidates the title. BIC shows the difference
// between the two sources: instruction 9 is marked for its bank 320, yet occurrence 09 gives 0
// because it is not in the reader's own set.
TEST_F(AvulsosTest, Liquidation)
{
    // Fixed sets (whatever the bank's instructions say) and the bank's instruction.
    // Instruction 9 liquidates in every bank of these readers (BIC's included:
    // its fixed set decides alone).
    for (int banco : {745, 409, 453, 643, 638, 229, 320, 4})
        liquidaNoBanco(banco, 9);
    // The readers that go by the bank have a pair of rows: 09, which the loop above marked, must
    // give 1, and 06, which it did not mark, must give 0. A reader that took 06 as liquidation by
    // itself would fail the second.
    struct Caso {
        CartaoFn cartao;
        const char* ocorrencia;
        int mov;
    } casos[] = {
        {bic, "06", 1}, {bic, "07", 1}, {bic, "08", 1}, {bic, "15", 1}, {bic, "09", 0}, {bic, "17", 0},
        {factoringNa, "05", 1}, {factoringNa, "36", 1}, {factoringNa, "37", 1}, {factoringNa, "53", 1},
        {factoringNa, "06", 0}, {factoringNa, "09", 0},
        {creditPartners, "05", 1}, {creditPartners, "36", 1}, {creditPartners, "37", 1}, {creditPartners, "43", 1},
        {creditPartners, "72", 1}, {creditPartners, "06", 0}, {creditPartners, "09", 0},
        {citi, "09", 1}, {citi, "06", 0}, {uni, "09", 1}, {uni, "06", 0}, {rural, "09", 1}, {rural, "06", 0},
        {pine, "09", 1}, {pine, "06", 0}, {prosper, "09", 1}, {prosper, "06", 0}, {cruzeiro, "09", 1},
        {cruzeiro, "06", 0}, {nordeste, "09", 1}, {nordeste, "06", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cartao().exportacao.toStdString() + " " + c.ocorrencia);
        EXPECT_EQ(le(c.cartao, detalhe({{109, c.ocorrencia}}))["EXECUTA_MOV_BANCARIO"].toInt(), c.mov);
    }
}

// Every line of a file must end in one of three ways: stored, told with an error row, or skipped
// because it is no detail record. The counters have to agree with that, and no input may let an
// exception out of the import.
TEST_F(AvulsosTest, BadInputIsStoredOrToldAndCounted)
{
    // A mixed line of 440 characters with "1A-" every seven. The last piece starts at index 434
    // and ends at 436, so the line does not grow.
    QByteArray misto(440, ' ');
    for (int i = 0; i < misto.size(); i += 7)
        misto.replace(i, 3, "1A-");
    const QList<QByteArray> corpos = {QByteArray(399, 'X'), QByteArray(443, '9'), QByteArray(399, '\xC7'), misto.mid(1),
                                      QByteArray(59, '9'), QByteArray(14, 'X'), QByteArray()};
    for (CartaoFn c : kTodos) {
        SCOPED_TRACE(c().exportacao.toStdString());
        // A file without lines is a valid import: no exception, a progress maximum of 0 and
        // nothing stored.
        EXPECT_NO_THROW(leia(c, {}));
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
        EXPECT_EQ(m_contrato->LinhasGravadas, 0);
        QList<QByteArray> linhas;
        for (const QByteArray& corpo : corpos)
            linhas << "1" + corpo;
        // Four lines that are no detail records: an empty one, a lone "9", 400 blanks and raw
        // bytes. The length 4 is given because the data starts with a zero byte, where a plain C
        // string would end.
        linhas << "" << "9" << QByteArray(400, ' ') << QByteArray("\x00\x01\x02\xFF", 4);
        QList<QVariantMap> g;
        ASSERT_NO_THROW(g = leia(c, linhas));
        // Empty and unreadable lines count in the file's total and in the progress, so both reach
        // 11.
        EXPECT_EQ(m_contrato->LinhasArquivo, linhas.size());
        EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, linhas.size());
        EXPECT_EQ(g.size(), m_contrato->LinhasGravadas);
        EXPECT_EQ(erros().size(), m_contrato->LinhasIgnoradas);
        // The sum is the seven detail lines only. The four others are neither stored nor ignored,
        // so they must not appear in either counter.
        EXPECT_EQ(m_contrato->LinhasGravadas + m_contrato->LinhasIgnoradas, corpos.size());
        // The lines cut short (60, 15 and 1 characters) end before the fields
        // read as numbers: each is told; so are the lines of letters, accents
        // and the mixed one, whose amounts are no numbers. Citibank stores the
        // file's title key as the title: fifteen nines do not fit the column,
        // and the whole line of nines is told too.
        EXPECT_EQ(linhasIncompletas(), (QSet<int>{5, 6, 7}));
        // The sets are the same for all ten readers. The line of nines that Citibank also refuses
        // is in neither of them, because its fields are complete and numeric; its error shows only
        // in the counter below.
        EXPECT_EQ(linhasDanificadas(), (QSet<int>{1, 3, 4}));
        EXPECT_EQ(m_contrato->LinhasIgnoradas, c == citi ? 7 : 6);
        for (const QVariantMap& e : erros())
            EXPECT_TRUE(e["MENSAGEM"].toString().startsWith(QStringLiteral("Linha não importada: "))) << e["MENSAGEM"].toString().toStdString();
    }
}

// An error in a database lookup must cost one line, not the file. The contract used here fails on
// purpose for one title, and the lines before and after it have to be stored as usual.
TEST_F(AvulsosTest, AFailingLineIsToldAndTheOthersStay)
{
    // The title lookup of the third detail fails: lines 1, 2, 4 stay, the third gets an error row.
    auto falho = std::make_unique<ContratoTituloFalho>(m_conn.get());
    // This contract is made by hand instead of by the fixture, so it needs its list, its date and
    // its open datasets before the first import. It works on the fixture's connection, which lets
    // the usual helper count what it stored.
    falho->ListaRetorno = &m_lista;
    falho->HojeDatas = QDate(2025, 6, 1);
    // The number of the title whose lookup fails. The files hold 1001 to 1004 in order, which
    // makes it the third line.
    falho->falhaEm = 1003;
    falho->AbreLinhas();
    falho->AbreErros();
    falho->AbreLog();
    // Three of the readers that look the title up by its key. Citibank could not serve here, since
    // it does no lookup that might fail.
    for (CartaoFn c : {uni, pine, factoringNa}) {
        SCOPED_TRACE(c().exportacao.toStdString());
        // The contract and the database are shared by the three rounds. Removing the stored lines
        // and reopening the errors lets each round count only its own.
        executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
        falho->cdsErros.Close();
        falho->AbreErros();
        falho->AbreLinhas();
        QList<QByteArray> linhas;
        // The title number is padded to the fifteen digits of the key, so 1001 becomes
        // "000000000001001". Without the zeros it would stand at the left of the field with old
        // digits after it and name another title.
        for (int t = 1001; t <= 1004; ++t)
            linhas << detalhe({{48, QByteArray::number(t).rightJustified(15, '0')}});
        falho->ArquivoImportado = arquivo(linhas);
        falho->LayoutArquivo = cnab400;
        titulosDoBanco(bancoTitulo(c));
        // The import runs directly on this contract, not through the fixture's helper, which would
        // use the fixture's own contract and never meet the failing lookup.
        kel::retorno::leitor::importa(c(), *falho);
        EXPECT_EQ(gravadas().size(), 3);
        // The same contract serves three imports and must show 3 after each one, so an import has
        // to start its counters anew instead of adding to the previous total.
        EXPECT_EQ(falho->LinhasGravadas, 3);
        EXPECT_EQ(falho->LinhasIgnoradas, 1);
        ASSERT_EQ(falho->cdsErros.RecordCount(), 1);
        falho->cdsErros.First();
        // The error row holds the line's place in the file. All four records carry the sequence
        // 000002 at 395, so a 3 cannot have come from the record.
        EXPECT_EQ(falho->cdsErros.FieldByName(QStringLiteral("LINHA")).AsInteger(), 3);
    }
}
