// The reader frame: conversions, the run's outcomes and the per-line guard,
// driven through the Bradesco card (the frame's reference reader).
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogService.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// The FrameTest cases below all run through this one card, so a change to the Bradesco columns can
// move their expected values even when the frame itself is untouched.
const Cartao& bradesco()
{
    return U_ImportaRetornoCobrancaBradesco::cartao();
}

// A 400-byte line whose first column is "0", so the card does not take it as a detail. Offsets
// count from 0: 379 is column 380 and 394 is column 395. data must be six bytes long, because
// replace() with another length would shift the columns after it.
QByteArray header(const QByteArray& data = "010125")
{
    QByteArray h(400, ' ');
    h.replace(0, 2, "02");
    h.replace(379, 6, data);
    h.replace(394, 6, "000001");
    return h;
}

// Only column 1 is filled. The sequence number stays blank, so a trailer that was read as a detail
// would show up as an extra row or an error row in the counts.
QByteArray trailer()
{
    QByteArray t(400, ' ');
    t.replace(0, 1, "9");
    return t;
}

} // namespace

// --- Conversions ----------------------------------------------------------------------

TEST(ConversoesRetorno, DatesOfSixDigitsUseTheHundredYearWindowOfTheInjectedYear)
{
    // A fixed day keeps the window from moving with the clock. For 2025 it runs from 1975 to 2074,
    // which is why "75" and "74" stand side by side in the table: one becomes 1975, the other
    // 2074.
    const int base = anoBase(QDate(2025, 3, 1));
    struct Caso {
        const char* texto;
        // An invalid QDate marks a text that must give no date. That covers zeros, an empty field,
        // too few digits, letters or a blank inside, and days the calendar lacks, such as 31
        // February.
        QDate esperada;
    } casos[] = {
        {"010175", QDate(1975, 1, 1)}, {"010174", QDate(2074, 1, 1)}, {"311299", QDate(1999, 12, 31)},
        {"290224", QDate(2024, 2, 29)}, {"000000", {}}, {"", {}}, {"310224", {}}, {"0101", {}},
        {"01AB25", {}}, {"011325", {}}, {"320125", {}}, {"0 0125", {}},
    };
    for (const Caso& c : casos) {
        const auto d = dataDDMMAA(QByteArrayView(c.texto), base);
        if (c.esperada.isValid()) {
            // ASSERT leaves the test here when there is no date, so the next line does not
            // dereference an empty optional.
            ASSERT_TRUE(d.has_value()) << c.texto;
            EXPECT_EQ(*d, c.esperada) << c.texto;
        } else {
            EXPECT_FALSE(d.has_value()) << c.texto;
        }
    }
    // Eight digits carry their own century: "01022024" is day first and gives 1 February 2024,
    // while dataAAAAMMDD below takes the year first.
    EXPECT_EQ(*dataDDMMAAAA("01022024", base), QDate(2024, 2, 1));
    EXPECT_FALSE(dataDDMMAAAA("00000000", base).has_value());
    EXPECT_FALSE(dataDDMMAAAA("31022024", base).has_value());
    EXPECT_EQ(*dataAAAAMMDD("20240318"), QDate(2024, 3, 18));
    EXPECT_FALSE(dataAAAAMMDD("00000000").has_value());
}

TEST(ConversoesRetorno, NumbersAndAmountsAreStrictAndAmountsExactCents)
{
    struct Caso {
        const char* texto;
        // 0 is the answer both for a true zero and for a refused text, so a caller can't tell them
        // apart by this value. A comma is the decimal mark, a sign and an exponent are read, and a
        // point is refused, so "1.000,00" gives 0 and not 1000.
        double numero;
    } casos[] = {
        {"0000000012345", 12345}, {"", 0}, {"12A", 0}, {"1 2", 0}, {"1.5", 0}, {"1,5", 1.5}, {"-2", -2},
        {"+7", 7}, {"1E2", 100}, {"2e-1", 0.2}, {"E5", 0}, {"-", 0}, {"1,", 1}, {"1.000,00", 0},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(numero(QByteArrayView(c.texto)), c.numero) << c.texto;
    // valor() takes the digits as cents: 12345 becomes 123.45. EXPECT_EQ, unlike the
    // EXPECT_DOUBLE_EQ above, allows no rounding slack, so the result must be the very double the
    // literal gives.
    EXPECT_EQ(valor("0000000012345"), 123.45);
    EXPECT_EQ(valor("0000000000001"), 0.01);
    EXPECT_EQ(valor("9999999999999"), 99999999999.99);
    EXPECT_EQ(valor("12A"), 0);
    EXPECT_EQ(valor(""), 0);
    // Long runs of digits (read eight at a time): every digit counts, and one
    // character that is no digit, wherever it stands, makes the field 0.
    EXPECT_EQ(numero("12345678"), 12345678.0);
    // Nine digits are one group of eight and one left over; the fifteen below are a group and
    // seven more. A slip between group and remainder shows here first.
    EXPECT_EQ(numero("123456789"), 123456789.0);
    EXPECT_EQ(numero("123456789012345"), 123456789012345.0);
    // Above 2^53, about 9.0e15, a double can't hold every whole number. The literal rounds to the
    // nearest one, and the digits read must land on that same double.
    EXPECT_EQ(numero("999999999999999999"), 999999999999999999.0);
    EXPECT_EQ(numero("1234567890123456789"), 1234567890123456789.0);
    EXPECT_EQ(valor("0000000150025"), 1500.25);
    // The runs have 15, 13, 10 and 18 digits, so the odd character falls in turn on every place of
    // a full group of eight and of remainders of 7, 5 and 2 digits.
    for (const QByteArray run : {QByteArray("123456789012345"), QByteArray("1234567890123"), QByteArray("1234567890"),
                                 QByteArray("123456789012345678")})
        for (int i = 0; i < run.size(); ++i)
            for (char outro : {'A', ':', '/', ' ', '.'}) {
                // A fresh copy each time keeps exactly one wrong character in the text. '/' and
                // ':' are the characters just before '0' and just after '9', so a range check that
                // is off by one would let them through.
                QByteArray t = run;
                t[i] = outro;
                EXPECT_EQ(numero(t), 0.0) << t.constData();
                EXPECT_EQ(valor(t), 0.0) << t.constData();
            }
}

TEST(ConversoesRetorno, PositionsBeyondTheLineGiveWhatExists)
{
    // Positions count from 1, and the result is cut at the end of the line and trimmed. On these
    // seven characters, 5/10 covers "C  " and gives "C", 6/10 covers only blanks, and 8/3 starts
    // past the end. Null and empty QStrings compare equal, so either passes as QString().
    const QByteArray linha = "  ABC  ";
    EXPECT_EQ(texto(linha, 1, 7), QStringLiteral("ABC"));
    EXPECT_EQ(texto(linha, 5, 10), QStringLiteral("C"));
    EXPECT_EQ(texto(linha, 6, 10), QString());
    EXPECT_EQ(texto(linha, 3, 2), QStringLiteral("AB"));
    EXPECT_EQ(texto(linha, 8, 3), QString());
    // The single byte C9 becomes one character. Read as UTF-8 it would be malformed, and the five
    // columns would not give five letters.
    EXPECT_EQ(texto(QByteArray("\xC9tica"), 1, 5), QStringLiteral("Ética"));   // Windows-1252
}

TEST(ConversoesRetorno, LinesEndAtCrLfLfOrCr)
{
    // An empty input has no lines at all, not one empty line.
    EXPECT_TRUE(divideLinhas("").isEmpty());
    const auto l = divideLinhas("a\r\nb\nc\rd");
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0], QByteArrayView("a"));
    EXPECT_EQ(l[3], QByteArrayView("d"));
    // CR LF counts as one end and the last end opens no further line, so this gives "a", "" and
    // "b". Skipping the empty line would shift the number of every line after it.
    EXPECT_EQ(divideLinhas("a\r\n\r\nb\r\n").size(), 3);
}

TEST(ConversoesRetorno, LinesOfEveryEndAreSplitAlike)
{
    const struct {
        const char* nome;
        QByteArray bytes;
        // The expected lines follow from reading left to right. In "a\r\r\nb" the first CR ends
        // "a", and the CR LF after it ends an empty line. "\r\n\n\r" holds three ends and so three
        // empty lines.
        QList<QByteArray> linhas;
    } casos[] = {
        {"cr", "a\rbb\rc", {"a", "bb", "c"}},
        {"lf", "a\nbb\nc", {"a", "bb", "c"}},
        {"cr lf", "a\r\nbb\r\nc", {"a", "bb", "c"}},
        {"mixed", "a\nbb\r\nc\rd\r\ne", {"a", "bb", "c", "d", "e"}},
        {"cr at the end", "a\rb\r", {"a", "b"}},
        {"lf at the end", "a\nb\n", {"a", "b"}},
        {"cr lf at the end", "a\r\nb\r\n", {"a", "b"}},
        {"a lone cr before cr lf", "a\r\r\nb", {"a", "", "b"}},
        {"lf then cr", "a\n\rb", {"a", "", "b"}},
        {"empty lines of each end", "\r\n\n\r", {"", "", ""}},
        {"one cr", "\r", {""}},
        {"no end", "abc", {"abc"}},
        // A UTF-8 byte-order mark at the file's start is no part of its first line.
        {"a byte-order mark first", "\xEF\xBB\xBF" "a\r\nbb", {"a", "bb"}},
        {"a byte-order mark and an empty first line", "\xEF\xBB\xBF" "\r\na", {"", "a"}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"a byte-order mark on a later line", "a\r\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", {"\xEF\xBB\xBF" "a"}},
        {"two bytes of a byte-order mark", "\xEF\xBB" "a", {"\xEF\xBB" "a"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QList<QByteArrayView> linhas = divideLinhas(c.bytes);
        // The sizes must agree before the loop, which indexes both lists by the same i.
        ASSERT_EQ(linhas.size(), c.linhas.size());
        for (qsizetype i = 0; i < linhas.size(); ++i)
            EXPECT_EQ(linhas[i], QByteArrayView(c.linhas[i])) << i;
    }
    // A return of CR ends alone, line after line, splits as its CR LF form.
    QByteArray cr, crlf;
    for (int i = 0; i < 5000; ++i) {
        // Each number is padded on the left with '1' to 400 bytes, the length of a return line, so
        // 42 becomes 398 ones followed by "42".
        const QByteArray linha = QByteArray::number(i).rightJustified(400, '1');
        cr += linha + "\r";
        crlf += linha + "\r\n";
    }
    // The pieces are views into cr and crlf, not copies, so both buffers must stay alive and
    // unchanged until the comparison below. That comparison goes by the bytes of each line, not by
    // their addresses.
    const QList<QByteArrayView> deCr = divideLinhas(cr);
    EXPECT_EQ(deCr.size(), 5000);
    EXPECT_EQ(deCr, divideLinhas(crlf));
}

TEST(MotivosRetorno, CodesAreCutInPiecesAndJoinedByEitherRule)
{
    // The seven characters are cut as "08", " 0", " 0" and "0", then trimmed. The last piece is
    // shorter than two characters and is still kept.
    EXPECT_EQ(cortaCodigos(QStringLiteral("08 0 00"), 2),
              (QList<QString>{QStringLiteral("08"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_TRUE(cortaCodigos(QString(), 2).isEmpty());
    // Code 01 stands both under occurrence 3 and under any occurrence. The entry of the occurrence
    // itself wins, and the general one answers only where the occurrence has none, as for
    // occurrence 5 below.
    const TabelaMotivos t{{3, {{"01", "Um"}, {"02", "Dois"}}}, {TabelaMotivos::QualquerOcorrencia, {{"01", "Qualquer"}}}};
    QString r;
    junta(r, t.descreve(3, u"99"), Juncao::Descricao);
    EXPECT_EQ(r, QString());
    // Descricao gives an unknown code an empty place, but puts a separator only after text that is
    // already there. The first 99 therefore leaves r empty, "Um" goes in without a comma, the
    // second 99 makes "Um, " and 02 makes "Um, , Dois".
    junta(r, t.descreve(3, u"01"), Juncao::Descricao);
    junta(r, t.descreve(3, u"99"), Juncao::Descricao);
    junta(r, t.descreve(3, u"02"), Juncao::Descricao);
    EXPECT_EQ(r, QStringLiteral("Um, , Dois"));
    QString a;
    // Adiciona passes over an unknown code without a separator, so 99 leaves no trace between the
    // two texts.
    junta(a, t.descreve(3, u"01"), Juncao::Adiciona);
    junta(a, t.descreve(3, u"99"), Juncao::Adiciona);
    junta(a, t.descreve(5, u"01"), Juncao::Adiciona);
    EXPECT_EQ(a, QStringLiteral("Um, Qualquer"));
    EXPECT_EQ(t.substitui(3, QStringLiteral("02"), QStringLiteral("Outro")).descreve(3, u"02")->toStdString(), "Outro");
}

namespace {



// A small card for lines of 15 characters: type in column 1, occurrence in 2/2, three reason codes
// of two characters in 4/6 and a six-digit date from column 10. "103010299010150" reads as type 1,
// occurrence 3, codes 01, 02 and 99, and 01/01/50.
Cartao cartaoMotivos(const TabelaMotivos& tabela)
{
    Cartao c;
    TipoRegistro r;
    r.filtro = tipos({QStringLiteral("1")});
    r.campos = {numero(CODIGO_OCORRENCIA, 2, 2), motivos(4, 6, 2, tabela), data6(DATA_MOVIMENTO, 10)};
    c.registros = {r};
    return c;
}

} // namespace

// A run keeps the reasons it joined and the dates it read for the lines after:
// each line still gets the text of its own occurrence and table, and each date
// the year of the window it is read in.
TEST(MotivosRetorno, WhatARunKeepsGivesEveryLineItsOwnText)
{
    const TabelaMotivos tabela{{3, {{"01", "Um"}, {"02", "Dois"}}}, {TabelaMotivos::QualquerOcorrencia, {{"01", "Qualquer"}}}};
    // substitui() returns a changed table and leaves its source as it was. The cases below depend
    // on that, since c1 must still say "Um" after c2 has said "Outro".
    const TabelaMotivos outra = tabela.substitui(3, QStringLiteral("01"), QStringLiteral("Outro"));
    const Cartao c1 = cartaoMotivos(tabela), c2 = cartaoMotivos(outra);
    ServicosSemBusca srv(237);
    // All cases share this one Execucao on purpose. A new one for each case would have nothing
    // kept from earlier lines, and the test would prove nothing.
    Execucao exec;
    exec.anoBase = 1975;
    struct Caso {
        const Cartao* cartao;
        QByteArray linha;
        // The order of the cases matters. The second repeats the first, the third changes only the
        // occurrence, the fourth only the table, and the fifth goes back to the first card. Blank
        // pieces add nothing, so "  01  " gives "Um", while the unknown 99 still leaves its
        // separator.
        const char* motivo;
    } casos[] = {
        {&c1, "103010299010150", "Um, Dois, "},
        {&c1, "103010299010150", "Um, Dois, "},
        {&c1, "105010299010150", "Qualquer, , "},
        {&c2, "103010299010150", "Outro, Dois, "},
        {&c1, "103010299010150", "Um, Dois, "},
        {&c1, "103  01  010150", "Um"},
        {&c1, "103 0 1  010150", ""},
    };
    for (const Caso& k : casos) {
        Linha l(k.linha, 1, exec, srv, *k.cartao);
        // A null result means that no record type of the card matched, and then the fields read
        // below would say nothing.
        ASSERT_NE(interpreta(*k.cartao, l), nullptr);
        EXPECT_EQ(l.le(MOTIVO_REJEICAO).toString(), QString::fromUtf8(k.motivo)) << k.linha.constData();
        EXPECT_EQ(l.le(DATA_MOVIMENTO).toDateTime().date(), QDate(2050, 1, 1));
    }
    // The same six digits under another base year: "50" was 2050 in the window from 1975 and is
    // 1950 in the one from 1940. A date kept by its text alone would come back as 2050.
    exec.anoBase = 1940;
    Linha l(casos[0].linha, 1, exec, srv, c1);
    interpreta(c1, l);
    EXPECT_EQ(l.le(DATA_MOVIMENTO).toDateTime().date(), QDate(1950, 1, 1));
}

// --- Outcomes of a run ------------------------------------------------------------------

class FrameTest : public LeitorTest {};

TEST_F(FrameTest, AnEmptyFileReadsNothingAndReturnsNormally)
{
    // Stale values from an imagined earlier run. Without them the zeros below could be mere
    // starting values and would not prove a reset.
    m_contrato->ProgressaoImportacao.setMax(7);
    m_contrato->ProgressaoImportacao.setPosition(3);
    importa(bradesco(), arquivo({}));
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, 0);
    EXPECT_TRUE(gravadas().isEmpty());
    EXPECT_TRUE((*m_dialogs)->shown.isEmpty());
}

TEST_F(FrameTest, ARefusedFileNameShowsOneMessageAndStoresNothing)
{
    // Turns on the file name check for account 10; the name given below fits none of its prefixes.
    executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    const QString caminho = arquivo({DetalheBradesco().linha()}, QStringLiteral("XX0101A.RET"));
    (*m_dialogs)->answerMessage(1);
    // The refusal leaves importa() as SilentAbort after its message has been shown. The answer to
    // that message has to be queued before the call.
    EXPECT_THROW(importa(bradesco(), caminho), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_EQ((*m_dialogs)->shown[0].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ((*m_dialogs)->shown[0].text, QStringLiteral("Nome do arquivo fora do padrão para o Banco Bradesco.\r"
                                                          "Verifique os prefixos e extensões de retorno, cadastrados no Banco."));
    EXPECT_TRUE(gravadas().isEmpty());
    // The file has one line, so a Max of 0 shows that the name is refused before progress is set
    // up.
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
}

TEST_F(FrameTest, LayoutItemsNotReadAreToldAndEndTheRun)
{
    // The file itself holds a good detail line, so only the chosen layout item can cause the
    // refusal.
    const QString caminho = arquivo({DetalheBradesco().linha()});
    struct Caso {
        int item;
        QString mensagem;
    } casos[] = {
        {0, QStringLiteral("Layout \"CNAB240\" não disponível para o Bradesco.")},
        {3, QStringLiteral("Layout \"CNAB240 Autbank\" não disponível para o Bradesco.")},
    };
    // One dialog recorder serves both rounds. It is cleared and given a new answer each time, or
    // the second round would count the first message too.
    for (const Caso& c : casos) {
        (*m_dialogs)->shown.clear();
        (*m_dialogs)->answerMessage(1);
        EXPECT_THROW(importa(bradesco(), caminho, c.item), kel::ui::SilentAbort);
        ASSERT_EQ((*m_dialogs)->shown.size(), 1);
        EXPECT_EQ((*m_dialogs)->shown[0].text, c.mensagem);
    }
    EXPECT_TRUE(gravadas().isEmpty());
}

TEST_F(FrameTest, TheImportsCheckAloneReadsNothing)
{
    // With this flag set the run returns normally, with no exception, and Max stays 0 although the
    // file has three lines.
    m_contrato->ApenasVerificacao = true;
    importa(bradesco(), arquivo({header(), DetalheBradesco().linha(), trailer()}));
    EXPECT_TRUE(gravadas().isEmpty());
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 0);
}

TEST_F(FrameTest, ProgressCountsEveryLineAndOnlyDetailsBecomeLines)
{
    DetalheBradesco d2;
    d2.sequencia = "000003";
    int passos = 0;
    // Counts the change notices of the progress, whatever their values.
    m_contrato->ProgressaoImportacao.aoMudar = [&](int, int) { ++passos; };
    importa(bradesco(), arquivo({header(), DetalheBradesco().linha(), d2.linha(), trailer()}));
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Max, 4);
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, 4);
    // One notice for each of the four lines, header and trailer included, and two more besides.
    EXPECT_EQ(passos, 2 + 4);
    const auto linhas = gravadas();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0]["LINHA"].toInt(), 2);
    EXPECT_EQ(linhas[1]["LINHA"].toInt(), 3);
    EXPECT_EQ(m_contrato->LinhasArquivo, 4);
    EXPECT_EQ(m_contrato->LinhasGravadas, 2);
    // Header and trailer count in LinhasArquivo but not as ignored, so stored and ignored lines
    // need not add up to the lines of the file.
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
    EXPECT_EQ(m_contrato->cdsRetorno.RecordCount(), 2);
    // No change may stay pending in the dataset once the run has ended.
    EXPECT_EQ(m_contrato->cdsRetorno.ChangeCount(), 0);
}

namespace {

// A contract whose title lookup fails for one key read from the file.
class ContratoFalhaTitulo : public kel::retorno::ContratoRetorno {
public:
    using ContratoRetorno::ContratoRetorno;
    // -1 matches none of the title keys in these files, so the lookup works as usual until a test
    // sets a key.
    double falhaEm = -1;
    double LocalizaSequencialTitulo(double banco, double chave, const QString& nn, double seqConta) override
    {
        // Comparing doubles with == is sound here because the keys are whole numbers small enough
        // to be held exactly.
        if (chave == falhaEm)
            throw kel::db::DbError(QStringLiteral("ORA-03113: fim de arquivo no canal de comunicação"));
        return ContratoRetorno::LocalizaSequencialTitulo(banco, chave, nn, seqConta);
    }
};

} // namespace

TEST_F(FrameTest, AFailingLookupLeavesOutItsLineWithAnErrorRowAndTheOthersStay)
{
    // This contract takes the place of the fixture's own, so list, bank and day are set again
    // here. It must be complete before the move: afterwards falha is null, and m_contrato is not
    // used to reach falhaEm.
    auto falha = std::make_unique<ContratoFalhaTitulo>(m_conn.get());
    falha->ListaRetorno = &m_lista;
    falha->codigo_banco = 237;
    falha->HojeDatas = QDate(2025, 6, 1);
    falha->falhaEm = 1003;
    m_contrato = std::move(falha);

    QList<QByteArray> linhas{header()};
    for (int i = 1; i <= 5; ++i) {
        DetalheBradesco d;
        // Ten digits and a title key padded to fifteen make the 25 characters of the field. For i
        // = 4 the key is 1003, the one that fails.
        d.seuNumero = "0000000010" + QByteArray::number(1000 + i - 1).rightJustified(15, '0');
        d.sequencia = QByteArray::number(i + 1).rightJustified(6, '0');
        linhas << d.linha();
    }
    // Title keys 1000 to 1004 on file lines 2 to 6: the lookup of key 1003 (line 5) fails.
    importa(bradesco(), arquivo(linhas));
    const auto g = gravadas();
    ASSERT_EQ(g.size(), 4);
    EXPECT_EQ(g[0]["LINHA"].toInt(), 2);
    EXPECT_EQ(g[1]["LINHA"].toInt(), 3);
    EXPECT_EQ(g[2]["LINHA"].toInt(), 4);
    EXPECT_EQ(g[3]["LINHA"].toInt(), 6);
    const auto e = erros();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0]["LINHA"].toInt(), 5);
    // The error row carries the text of the exception, so the user can see the cause without a
    // dialog; none is shown, as checked below.
    EXPECT_TRUE(e[0]["MENSAGEM"].toString().contains(QStringLiteral("ORA-03113"))) << e[0]["MENSAGEM"].toString().toStdString();
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 1);
    EXPECT_EQ(m_contrato->LinhasGravadas, 4);
    EXPECT_TRUE((*m_dialogs)->shown.isEmpty());
}

TEST_F(FrameTest, ALineTheStoreRefusesIsLeftOutWithAnErrorRow)
{
    // A key the table already holds makes the insert of the second line fail.
    const double proximo = m_conn->ExecSQLScalar(QStringLiteral("SELECT TORVA_FIN.SQ_ARQUIVO_RETORNO.NEXTVAL FROM DUAL")).toDouble();
    // NEXTVAL has used up proximo, so the three details take proximo + 1, + 2 and + 3 and the
    // second meets this row. That holds only while the sequence rises by one and the ids are drawn
    // in file order. Return 499 keeps the row out of gravadas().
    executa(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO) VALUES (%1, 499)")
                .arg(proximo + 2));
    DetalheBradesco d2, d3;
    d2.sequencia = "000003";
    d3.sequencia = "000004";
    importa(bradesco(), arquivo({header(), DetalheBradesco().linha(), d2.linha(), d3.linha()}));
    const auto g = gravadas();
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0]["LINHA"].toInt(), 2);
    EXPECT_EQ(g[1]["LINHA"].toInt(), 4);
    ASSERT_EQ(erros().size(), 1);
    EXPECT_EQ(erros()[0]["LINHA"].toInt(), 3);
    // The refused line must leave the dataset as well as the table.
    EXPECT_EQ(m_contrato->cdsRetorno.RecordCount(), 2);
}

TEST_F(FrameTest, TheAbatementSettingStopsTheImportOnceWithItsMessage)
{
    executa(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'I', INSTRUCAO_ABATIMENTO_COBRANCA = NULL"));
    DetalheBradesco d2;
    d2.sequencia = "000003";
    (*m_dialogs)->answerMessage(1);
    // Two details would meet the same setting. A single message and an exception that reaches the
    // test show that SilentAbort passes through the per-line guard instead of becoming an error
    // row for each line.
    EXPECT_THROW(importa(bradesco(), arquivo({header(), DetalheBradesco().linha(), d2.linha()})), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(QStringLiteral("Nos parametros financeiros foi informado")));
    EXPECT_TRUE((*m_dialogs)->shown[0].text.endsWith(QStringLiteral("na aba \"Cobrança, quadro Arquivos Remessa/Retorno, campo Forma de Desconto")));
    EXPECT_TRUE(gravadas().isEmpty());
    // The abort comes while a line is being handled, and the dataset must not be left in an insert
    // or edit state.
    EXPECT_EQ(m_contrato->cdsRetorno.State(), kel::data::DataSetState::Browse);
}

// A line cut before the last field read as a number (here in the reasons, and
// one character short of its sequence number) is told, not stored; a longer
// line is read with what its fields hold.
TEST_F(FrameTest, ShortLinesAreToldAndLongLinesAreReadWithWhatTheyHold)
{
    DetalheBradesco curta;
    QByteArray l318 = curta.linha().left(318);
    DetalheBradesco d399;
    d399.motivos = "08000000000000000000";
    d399.ocorrencia = "03";
    // Cutting the last character leaves "00020" in the sequence field, which would read as 20
    // instead of 200. That is why a line one character short is told and not stored.
    d399.sequencia = "000200";
    QByteArray l399 = d399.linha().left(399);
    QByteArray l401 = DetalheBradesco().linha() + "X";
    importa(bradesco(), arquivo({l318, l399, l401}));
    const auto g = gravadas();
    ASSERT_EQ(g.size(), 1);
    // The stored row is the third line of the file, yet LINHA is 2, the sequence number it
    // carries. The incomplete lines below are told by their place in the file, 1 and 2.
    EXPECT_EQ(g[0]["LINHA"].toInt(), 2);
    EXPECT_EQ(g[0]["VALOR_PAGO"].toDouble(), 150.0);
    EXPECT_EQ(linhasIncompletas(), (QSet<int>{1, 2}));
    EXPECT_EQ(m_contrato->LinhasGravadas, 1);
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 2);
}

TEST_F(FrameTest, BadInputNeverCrashesAndNoLineIsDroppedSilently)
{
    // Binary bytes, letters in an amount, UTF-8 accents, a title that does not exist.
    QByteArray binario;
    // 37 is odd, so the first 256 steps run through every byte value, CR and LF among them. The
    // block therefore falls into several lines, and it is the same on every run.
    for (int i = 0; i < 600; ++i)
        binario.append(char((i * 37 + 11) % 256));
    DetalheBradesco letras;
    letras.pago = "00000001500A0";
    DetalheBradesco utf8;
    // Each accented letter is two bytes here. Read as Windows-1252 they become two characters,
    // "Ã£", so the later columns keep their places.
    utf8.seuNumero = QByteArray("S\xC3\xA3o Jo\xC3\xA3o 0000000001000");
    DetalheBradesco inexistente;
    inexistente.seuNumero = "0000000010000000000009999";
    inexistente.nossoNumero = "00000009999";
    importa(bradesco(), arquivo({binario, letras.linha(), utf8.linha(), inexistente.linha()}));
    const auto g = gravadas();
    // Every line that is a detail record is a line or an error row.
    EXPECT_EQ(g.size() + erros().size(), size_t(m_contrato->LinhasGravadas + m_contrato->LinhasIgnoradas));
    // The letter in the amount paid: the line is told, never stored as 0.
    const int linhaLetras = int(divideLinhas(binario).size()) + 1;
    EXPECT_TRUE(linhasDanificadas().contains(linhaLetras));
    for (const QVariantMap& l : g)
        EXPECT_NE(l["SEU_NUMERO"].toString(), QString::fromLatin1(letras.seuNumero));
    // The block's own lines may or may not give rows, so the two rows of interest are taken from
    // the end: the accented one, then the one without a title.
    ASSERT_GE(g.size(), 2);
    EXPECT_TRUE(g[g.size() - 2]["SEU_NUMERO"].toString().startsWith(QStringLiteral("SÃ£o")));
    const QVariantMap& sem = g.last();
    // A title that is not found does not refuse the line. It is stored with title 0 and a note in
    // OBS_IMPORTACAO.
    EXPECT_EQ(sem["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 0.0);
    EXPECT_EQ(sem["OBS_IMPORTACAO"].toString(), QStringLiteral("Chave Tít(0) não encontrado!"));
}

// The accounts, their return settings and the company's parameters are read
// once per run: a second run of the same contract sees them as they stand then.
TEST_F(FrameTest, EachRunReadsTheAccountsSettingsAndParametersAfresh)
{
    DetalheBradesco d2;
    d2.sequencia = "000003";
    // Both runs read these same lines, so any difference between their rows comes from the
    // settings changed in between.
    const QList<QByteArray> linhas{header(), DetalheBradesco().linha(), d2.linha(), trailer()};
    auto primeira = leArquivo(bradesco(), linhas);
    ASSERT_EQ(primeira.size(), 2);
    for (const auto& l : primeira) {
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toInt(), 10);
        EXPECT_EQ(l["CODIGO_TIPO_BAIXA"].toInt(), 1);
        EXPECT_EQ(l["CONTA_ACRESCIMO1"].toInt(), 3101);
        EXPECT_EQ(l["NUMERO_CONTA_CORRENTE"].toInt(), 12345);
    }
    // Both changes are made after the first run has read the old values. Values kept over from
    // that run would show as 10, 1 and 3101 again.
    executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE_RETORNO SET SEQUENCIAL_CONTA_LIQUIDACAO = 13, CODIGO_TIPO_BAIXA = 2 "
                           "WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    executa(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET REC_ACRESCIMO1 = 3202 WHERE CODIGO_EMPRESA = 1"));
    auto segunda = leArquivo(bradesco(), linhas);
    ASSERT_EQ(segunda.size(), 2);
    for (const auto& l : segunda) {
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toInt(), 13) << "the liquidation account of the new settings";
        // The liquidation account takes the place of the account found, and the one found, 10, is
        // kept in this field.
        EXPECT_EQ(l["SEQUENCIAL_CONTA_ORIGINAL"].toInt(), 10);
        EXPECT_EQ(l["CODIGO_TIPO_BAIXA"].toInt(), 2);
        EXPECT_EQ(l["CONTA_ACRESCIMO1"].toInt(), 3202);
        EXPECT_EQ(l["NUMERO_CONTA_CORRENTE"].toInt(), 77777) << "the number of the liquidation account";
    }
}
