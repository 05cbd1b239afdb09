/*
 * Compares the short paths of the writer engine with the plain ones they stand for, requiring
 * equal results. Shaping a text while appending it is set against appending and then shaping in
 * place; a column read directly is set against the same column behind a one-part join; and reads
 * of a fixed row are set against reads of the dataset's current row. The generator tests run a
 * whole remittance from the fixture's rows and look at the lines written. Since two equal results
 * could both be wrong, some known values are checked too.
 */
#include "WriterFixture.h"
#include "layouts/writers/engine/Campos.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "platform/ui/DialogService.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

using namespace writertest;
using namespace kel::remessa;
using namespace kel::remessa::campos;

namespace {

// Texts with what the shaping rules look at: blanks and control characters at
// either end and inside, accents, lower case, a character outside the basic
// plane, lengths about the widths used.
const QStringList kTextos = {
    QString(),
    QStringLiteral(" "),
    QStringLiteral("\t\r\n"),
    QStringLiteral("a"),
    QStringLiteral("  abc  "),
    QStringLiteral("\tção\n"),
    QStringLiteral("0012"),
    QStringLiteral(" 12,50 "),
    QStringLiteral("aé ÿœ x"),
    QStringLiteral("º ª"),
    QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"),
    QStringLiteral("  nome  com  espaços  "),
    QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
};

} // namespace

// Appending a text shaped gives what appending it and shaping it in place gives,
// for every kind, width and cut, whether the line has room at its end or not.
TEST(AnexaFormatadoTest, MatchesShapingInPlace)
{
    // 13 texts, 4 kinds, 9 widths and the two switches make 1872 comparisons. Widths -1 and 0 are
    // the edges, and 40 is longer than the longest text, so both padding and cutting are reached.
    for (const QString& t : kTextos)
        for (QChar tipo : {QChar(u'A'), QChar(u'N'), QChar(u' '), QChar(u'X')})
            for (int n : {-1, 0, 1, 2, 3, 5, 8, 12, 40})
                for (bool cortar : {true, false})
                    for (bool folga : {true, false}) {
                        QString esperado = QStringLiteral("PRE");
                        esperado += t;
                        // Shaping starts at index 3, just after "PRE". The prefix is there to show
                        // that text already on the line is left alone.
                        TF_ArquivoRemessaDetalhe::FormataCampoEm(esperado, 3, tipo, n, cortar);
                        QString obtido = QStringLiteral("PRE");
                        // 100 is more than the longest result, 3 + 40 characters, so with room the
                        // append needs no new buffer. Without it the string still rests on the
                        // literal's constant data and must allocate.
                        if (folga)
                            obtido.reserve(100);
                        anexaFormatado(obtido, t, tipo, n, cortar);
                        EXPECT_EQ(obtido, esperado) << t.toStdString() << " " << char(tipo.unicode()) << " " << n << " "
                                                    << cortar << " " << folga;
                    }
}

namespace {

// A record whose fields each come twice: from the column itself and from the
// same column behind a join of one part (a value the blocks cannot read in
// place), so that each line shows both ways side by side.
class FormasDiretasTest : public WriterTest {
protected:
    // A join of one part yields the same text as the column, but as a composed value, which takes
    // it off the direct path.
    static Valor indireto() { return junta({col(QStringLiteral("SEU_NUMERO"))}); }
    static Valor direto() { return col(QStringLiteral("SEU_NUMERO")); }

    // These records are fixture members because gerador() stores their addresses; they must
    // outlive each call of gera.
    Registro header{"header", Papel::Header, 400, {{1, 1, lit("0")}, {2, 393, brancos(393)}, {395, 6, sequencial()}}};
    // Every pair has equal widths side by side: 2 and 27, 52 and 62, 72 and 97, 122 and 142. The
    // last ends at 161, and the blanks 162-394 bring the record to the number. A new pair has to
    // come out of those blanks.
    Registro detalhe{"detalhe", Papel::Detalhe, 400,
                     {{1, 1, lit("1")},
                      {2, 25, fcA(direto(), 25)},
                      {27, 25, fcA(indireto(), 25)},
                      {52, 10, fcN(direto(), 10)},
                      {62, 10, fcN(indireto(), 10)},
                      {72, 25, fcA(upper(direto()), 25)},
                      {97, 25, fcA(upper(indireto()), 25)},
                      {122, 20, nome(direto(), 20)},
                      {142, 20, nome(indireto(), 20)},
                      {162, 233, brancos(233)},
                      {395, 6, sequencial()}}};
    Registro trailer{"trailer", Papel::Trailer, 400, {{1, 1, lit("9")}, {2, 393, brancos(393)}, {395, 6, sequencial()}}};

    // Returned by value, so a test can change its copy; the copy still points to the fixture's
    // records.
    Gerador gerador()
    {
        Gerador g;
        g.recusaCnab240 = recusaCnab240Para(QStringLiteral("o Banco Exemplo"));
        g.recusaOutros = recusaLayoutPara(QStringLiteral("o Banco Exemplo"));
        g.itensAceitos = {cnab400};
        g.numeracao = Numeracao::Dataset;
        g.header = &header;
        g.detalhe = &detalhe;
        g.trailer = &trailer;
        return g;
    }
};

} // namespace

TEST_F(FormasDiretasTest, ColumnReadInPlaceIsShapedAsTheComposedValue)
{
    const QStringList& textos = kTextos;
    // One row for each text, in the order of kTextos, so that text i is found on line i + 1, after
    // the header.
    for (const QString& t : textos)
        adiciona({{QStringLiteral("SEU_NUMERO"), t}});
    abre();
    m_form->rgLayout->setItemIndex(cnab400);
    kel::remessa::gera(*m_form, gerador());
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), textos.size() + 2);
    for (int i = 0; i < textos.size(); ++i) {
        const QString& d = l[i + 1];
        const std::string caso = textos[i].toStdString();
        // mid counts from 0 while the table counts from 1: positions 2-26 are mid(1, 25), and
        // their twin at 27 is mid(26, 25).
        EXPECT_EQ(d.mid(1, 25), d.mid(26, 25)) << caso;
        EXPECT_EQ(d.mid(51, 10), d.mid(61, 10)) << caso;
        EXPECT_EQ(d.mid(71, 25), d.mid(96, 25)) << caso;
        EXPECT_EQ(d.mid(121, 20), d.mid(141, 20)) << caso;
    }
    // and the texts come through: the trimmed, padded, upper-cased forms
    EXPECT_EQ(l[1 + textos.indexOf(QStringLiteral("  abc  "))].mid(1, 25), QStringLiteral("abc").leftJustified(25));
    // fcN fills with zeros on the left: "0012" in 10 positions becomes "0000000012".
    EXPECT_EQ(l[1 + textos.indexOf(QStringLiteral("0012"))].mid(51, 10), QStringLiteral("0000000012"));
    // The tab and line feed at the ends are dropped, and upper keeps the accents: "ÇÃO" and 22
    // blanks.
    EXPECT_EQ(l[1 + textos.indexOf(QStringLiteral("\tção\n"))].mid(71, 25), QStringLiteral("ÇÃO").leftJustified(25));
}

// An amount read in place is checked and padded as the composed one.
TEST_F(FormasDiretasTest, AmountReadInPlaceIsCheckedAsTheComposedValue)
{
    for (const QString& valor : {QStringLiteral(" 1250 "), QStringLiteral("0"), QStringLiteral("12345678901234"),
                                 QStringLiteral("12#4"), QStringLiteral("-125")}) {
        for (bool emLugar : {true, false}) {
            // The amount is at 2-14, either as the column or behind the join. The record is local
            // to the pass, and g keeps only its address, so it has to live until gera returns.
            Registro d{"detalhe", Papel::Detalhe, 400,
                       {{1, 1, lit("1")},
                        {2, 13, quantia(emLugar ? col(QStringLiteral("VALOR")) : junta({col(QStringLiteral("VALOR"))}), 13)},
                        {15, 380, brancos(380)},
                        {395, 6, sequencial()}}};
            Gerador g = gerador();
            g.detalhe = &d;
            m_linhas.clear();
            adiciona({{QStringLiteral("VALOR"), valor}});
            (*m_dialogs)->shown.clear();
            abre();
            m_form->rgLayout->setItemIndex(cnab400);
            const std::string caso = valor.toStdString() + (emLugar ? " em lugar" : " composto");
            // Two texts must be refused, both ways: the one of 14 digits, too long for 13
            // positions, and the one with "#". The size is taken before trimming, so a new padded
            // text of more than 13 characters would be sorted into this branch.
            if (valor.size() > 13 || valor.contains(u'#')) {
                (*m_dialogs)->answerMessage(1);
                EXPECT_THROW(kel::remessa::gera(*m_form, g), kel::ui::SilentAbort) << caso;
                ASSERT_EQ((*m_dialogs)->shown.size(), 1) << caso;
                EXPECT_TRUE((*m_dialogs)->shown[0].text.startsWith(QStringLiteral("O valor '%1' não cabe nas 13 posições")
                                                                        .arg(valor.trimmed())))
                    << caso;
                continue;
            }
            kel::remessa::gera(*m_form, g);
            // " 1250 " becomes "0000000001250". value(1) gives an empty text when the line is
            // absent, so a short file fails the comparison instead of reading past the list.
            EXPECT_EQ(linhas().value(1).mid(1, 13), valor.trimmed().rightJustified(13, u'0')) << caso;
        }
    }
}

// The reads of a record's fixed row give what the reads of the dataset's
// current row give, texts, numbers and integers alike, refusals included.
TEST_F(FormasDiretasTest, FixedRowReadsAsTheCurrentRow)
{
    // Texts that stress conversion: leading zeros, blanks on either side, a letter, empty, a
    // comma, a sign, and 16 nines, which exceed both a 32-bit integer and the whole numbers a
    // double holds exactly.
    const QStringList valores = {QStringLiteral("0000000125"), QStringLiteral(" 12"), QStringLiteral("12 "),
                                 QStringLiteral("12a"), QString(), QStringLiteral("1,5"), QStringLiteral("-3"),
                                 QStringLiteral("   "), QStringLiteral("9999999999999999"), QStringLiteral("7")};
    // Indexed together with valores, so it needs at least as many entries, ten.
    const QVariantList flags = {0, 1, 2, 1, 0, 1, 3, 1, 0, 1};
    for (int i = 0; i < valores.size(); ++i)
        adiciona({{QStringLiteral("VALOR"), valores[i]},
                  {QStringLiteral("IMPRIME_BOLETO"), flags[i]},
                  {QStringLiteral("PREFIXO_AGENCIA"), 1000 + i}});
    abre();
    kel::db::DataSet& ds = m_form->qryRemessaCNAB400;
    LinhaDados l(ds);
    const Coluna valor(QStringLiteral("VALOR")), flag(QStringLiteral("IMPRIME_BOLETO")),
        agencia(QStringLiteral("PREFIXO_AGENCIA"));
    // A refused conversion becomes a text in the list, so both ways must refuse the same reads
    // with the same message. Another kind of exception is not caught and fails the test.
    const auto le = [](const auto& f) -> QString {
        try {
            return f();
        } catch (const kel::db::ConversionError& e) {
            return QStringLiteral("erro: ") + e.message();
        }
    };
    const auto leituras = [&] {
        QStringList r;
        for (const Coluna* c : {&valor, &flag, &agencia}) {
            // 17 significant digits tell any two different doubles apart.
            r << le([&] { return QString::number(l.numero(*c), 'g', 17); });
            r << le([&] { return QString::number(l.inteiro(*c)); });
            // Declared outside the call so that it outlives the view, which may lie on it;
            // toString makes a copy at once.
            QString convertido;
            r << l.vista(*c, convertido).toString() << l.texto(*c);
        }
        return r;
    };
    ds.First();
    (void)leituras();   // (the columns looked up once)
    int linhas = 0;
    for (; !ds.Eof(); ds.Next(), ++linhas) {
        const QStringList corrente = leituras();
        // The row is fixed only for the second set of reads and released before ds.Next(), so the
        // next pass again starts from the dataset's current row.
        l.fixa();
        const QStringList fixa = leituras();
        l.solta();
        EXPECT_EQ(fixa, corrente) << linhas;
        // Index 3 is the texto of VALOR, the fourth read of the first column. It ties the results
        // to the row's real value, blanks included.
        EXPECT_EQ(corrente[3], valores[linhas]) << linhas;
    }
    // Without this count, a dataset that opened empty would skip the loop and pass.
    EXPECT_EQ(linhas, valores.size());
}
