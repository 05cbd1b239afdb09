/*
 * Tests the engine that turns record tables into a remittance file, mostly with a small writer
 * declared here and without a bank's layout. A Registro lists fields as first column, width and
 * value; a Gerador joins the records with a numbering mode, the accepted layouts and optional
 * callbacks, and a run walks the rows and writes the lines. Tests add rows first, queue any dialog
 * answer and earlier file next, then run and check the lines, the message or the exception. The
 * plain tests cover table checks, value descriptions and number reading without a run.
 */
#include "WriterFixture.h"
#include "layouts/writers/bradesco/FormatoBradesco.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "core/TextUtils.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include "platform/text/TextFile.h"
#include "platform/ui/DialogService.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

using namespace writertest;
using namespace kel::remessa;
using namespace kel::remessa::campos;
using testsupport::field;

namespace {

// A small writer declared in the test: the engine's frame without a bank's layout.
struct Exemplo {
    // Each table must cover columns 1 to 400 without a gap: here 1 + 393 + 6. Tests that replace a
    // field keep this sum themselves.
    Registro header{"header", Papel::Header, 400, {{1, 1, lit("0")}, {2, 393, brancos(393)}, {395, 6, sequencial()}}};
    // 1 + 25 + 368 + 6 = 400. The blanks from column 27 are the room where later tests put a field
    // of their own.
    Registro detalhe{"detalhe", Papel::Detalhe, 400,
                     {{1, 1, lit("1")}, {2, 25, fcA(col("SEU_NUMERO"), 25)}, {27, 368, brancos(368)}, {395, 6, sequencial()}}};
    Registro opcional{"registro 7", Papel::Opcional, 400,
                      {{1, 1, lit("7")}, {2, 12, fcA(col("NOSSO_NUMERO"), 12)}, {14, 381, brancos(381)}, {395, 6, sequencial()}}};
    Registro trailer{"trailer", Papel::Trailer, 400, {{1, 1, lit("9")}, {2, 393, brancos(393)}, {395, 6, sequencial()}}};

    // The Gerador gets pointers to this object's records, so the Exemplo must outlive it. Callers
    // change the returned copy to try one rule at a time.
    Gerador gerador(Numeracao n)
    {
        Gerador g;
        g.recusaCnab240 = recusaCnab240Para(QStringLiteral("o Banco Exemplo"));
        g.recusaOutros = recusaLayoutPara(QStringLiteral("o Banco Exemplo"));
        g.itensAceitos = {cnab400};
        g.numeracao = n;
        g.header = &header;
        g.detalhe = &detalhe;
        g.trailer = &trailer;
        return g;
    }
};

class EngineTest : public WriterTest {
protected:
    // Opens the dataset on the rows added so far, then selects the layout and runs. Calling it
    // again after changing the rows starts a new run on the new data.
    void roda(const Gerador& g, int item = cnab400)
    {
        abre();
        m_form->rgLayout->setItemIndex(item);
        kel::remessa::gera(*m_form, g);
    }
    // A run that stops with one box, texto, and leaves the file there before untouched.
    void recusa(const Gerador& g, const QString& texto)
    {
        // The caller must have put the earlier file in place and queued the answer to the box. The
        // ASSERT below returns only from this method, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        EXPECT_THROW(roda(g), kel::ui::SilentAbort);
        ASSERT_EQ((*m_dialogs)->shown.size(), 1);
        EXPECT_EQ((*m_dialogs)->shown[0].text, texto);
        EXPECT_EQ(bytes(), QByteArray("anterior"));
    }
    // A member of the fixture, so it lives through the whole test and the pointers in the Gerador
    // stay valid.
    Exemplo ex;
};

} // namespace

TEST(RegistroTest, BradescoRecordsTileTheirWidth)
{
    // Built with the detalheSacador table; the 444 wide detail comes out of the Formato and is
    // checked along with the three tables given.
    const auto f = bradesco::Formato::de(bradesco::header(QStringLiteral("237BRADESCO")), bradesco::detalheSacador(),
                                         bradesco::trailer());
    for (const Registro* r : {&f.header, &f.detalhe, &f.detalhe444, &f.trailer})
        EXPECT_EQ(posicoesInvalidas(*r), QString()) << r->nome.toStdString();
    // The plain detail is not part of the Formato above, so it needs a check of its own.
    EXPECT_EQ(posicoesInvalidas(bradesco::detalhe()), QString());
    EXPECT_EQ(f.detalhe444.largura, 444);
}

TEST(RegistroTest, BradescoHeaderPrintsAsItsTable)
{
    // Each line gives first and last column, width and value, so the arithmetic can be checked by
    // eye: 118 + 277 - 1 = 394. A changed position, literal or column shows up as a changed line.
    EXPECT_EQ(descreve(bradesco::header(QStringLiteral("237BRADESCO"))),
              QStringLiteral("001-001   1  \"0\"\n"
                             "002-002   1  \"1\"\n"
                             "003-009   7  \"REMESSA\"\n"
                             "010-011   2  \"01\"\n"
                             "012-026  15  \"COBRANCA       \"\n"
                             "027-046  20  FC(CODIGO_EMPRESA_BANCO, N, 20)\n"
                             "047-076  30  FC(limpa(upper(NOME_EMPRESA)), A, 30)\n"
                             "077-094  18  \"237BRADESCO       \"\n"
                             "095-100   6  FC(DATA_REMESSA, N, 6)\n"
                             "101-108   8  brancos\n"
                             "109-110   2  \"MX\"\n"
                             "111-117   7  FC(NUMERO_REMESSA, N, 7)\n"
                             "118-394 277  brancos\n"
                             "395-400   6  sequencial\n"));
    const QString d = descreve(bradesco::detalhe());
    EXPECT_TRUE(d.contains(QStringLiteral("148-149   2  ESPECIE_BOLETO: \"DM\" -> \"01\", \"NP\" -> \"02\", outro -> \"99\"\n")));
    // The order differs from the company name in the header: here the value is cut to 40 and then
    // cleaned, there it is cleaned before it is cut.
    EXPECT_TRUE(d.contains(QStringLiteral("235-274  40  limpa(FC(upper(RAZAO_SOCIAL_CLIENTE), A, 40))\n")));
    EXPECT_TRUE(d.contains(QStringLiteral("066-066   1  se PORCENTAGEM_MULTA_CHAR > 0: \"2\"; senão zeros\n")));
}

TEST(RegistroTest, BradescoWriterReadsItsColumns)
{
    const auto f = bradesco::Formato::de(bradesco::header(QStringLiteral("237BRADESCO")), bradesco::detalhe(),
                                         bradesco::trailer());
    const Gerador g = bradesco::gerador(f, QStringLiteral("o Banco Bradesco"), Numeracao::Dataset);
    // Both lists are sorted because the order of reading does not matter. Comparing them whole
    // catches a column too many as well as one too few, and a name listed twice.
    QStringList cols = g.colunasLidas();
    cols.sort();
    QStringList esperadas = {
        "CARTEIRA_IMPRESSAO", "PREFIXO_AGENCIA", "CONTA_CORRENTE", "DIGITO_CONTA_CORRENTE", "CODIGO_EMPRESA_BANCO",
        "NOME_EMPRESA", "DATA_REMESSA", "NUMERO_REMESSA", "SEU_NUMERO", "PORCENTAGEM_MULTA_CHAR", "NOSSO_NUMERO",
        "IMPRIME_BOLETO", "CODIGO_INSTRUCAO_COBRANCA", "NUMERO_TITULO", "DATA_VENCIMENTO", "VALOR", "ESPECIE_BOLETO",
        "ACEITE_COBRANCA", "DATA_EMISSAO", "INSTRUCAO_1", "INSTRUCAO_2", "VALOR_MORA_DIARIA", "DATA_DESCONTO",
        "POSSUE_APENAS_INST_ABATIMENTO", "TIPO_COBRANCA", "VALOR_DESCONTO", "VALOR_ABATIMENTO",
        "TIPO_INSCRICAO_CLIENTE", "CPF_CNPJ_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "ENDERECO_CLIENTE_FORMATADO",
        "CIDADE_CLIENTE", "UF_CLIENTE", "CEP_CLIENTE", "IMPRIME_SACADOR_AVALISTA", "SACADOR_AVALISTA",
        "SEQUENCIAL_LINHA", "TOTAL_LINHAS", "LAYOUT_REMESSA", "CHAVE_ACESSO_NFE"};
    esperadas.sort();
    EXPECT_EQ(cols, esperadas);
}

TEST(RegistroTest, DeclarationErrorsAreFound)
{
    // The fields cover 1 to 4 and 6 to 10, leaving column 5 free; the error names the field after
    // the gap.
    const Registro lacuna{"x", Papel::Detalhe, 10, {{1, 4, zeros(4)}, {6, 5, zeros(5)}}};
    EXPECT_TRUE(posicoesInvalidas(lacuna).contains(QStringLiteral("6-10")));
    // The fields join up but end at column 9 of a record 10 wide, and the last column covered is
    // what the error gives.
    const Registro curto{"x", Papel::Detalhe, 10, {{1, 4, zeros(4)}, {5, 5, zeros(5)}}};
    EXPECT_TRUE(posicoesInvalidas(curto).contains(QStringLiteral("9")));
    EXPECT_THROW(verificaDeclaracao(curto), std::logic_error);
    // a replacement may not cut a field in two
    const Registro base{"x", Papel::Detalhe, 10, {{1, 4, zeros(4)}, {5, 6, zeros(6)}}};
    // Columns 3 to 6 would take the end of the field 1 to 4 and the start of 5 to 10.
    EXPECT_THROW(substitui(base, {{3, 4, zeros(4)}}), std::logic_error);
    // The two new fields, 5 to 7 and 8 to 10, together take the place of the whole field 5 to 10,
    // so three fields remain and the width is unchanged.
    const Registro r = substitui(base, {{5, 3, lit("abc")}, {8, 3, lit("def")}});
    EXPECT_EQ(posicoesInvalidas(r), QString());
    EXPECT_EQ(r.campos.size(), 3u);
}

TEST_F(EngineTest, OwnCounterNumbersOptionalRecords)
{
    Gerador g = ex.gerador(Numeracao::ContadorProprio);
    // The optional record is written only from the callback, so it is named here to make it known
    // to the Gerador.
    g.extras = {&ex.opcional};
    // The callback runs once per row and takes over the writing of the detail, so it must write
    // ex.detalhe itself; the header and trailer still come from the frame.
    g.detalhes = [this](Contexto&, Escritor& e) {
        e.escreve(ex.detalhe);
        e.escreve(ex.opcional);
    };
    adiciona();
    adiciona();
    roda(g);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 6);
    const QString tipos = QString(l[0][0]) + l[1][0] + l[2][0] + l[3][0] + l[4][0] + l[5][0];
    EXPECT_EQ(tipos, "017179");
    // The numbers run 1 to 6 across all records although there are only two rows, which is the
    // point of the writer's own counter.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6));
    EXPECT_EQ(field(l[4], 2, 12), direita(m_linhas[1]["NOSSO_NUMERO"].toString(), 12));
}

TEST_F(EngineTest, Cnab240CountsBatchLinesAndSegments)
{
    // Each line is 1 type character + 6 for a number + 233 blanks = 240, so the first 7 characters
    // show which counter was used.
    auto r240 = [](const char* nome, Papel p, Valor tipo, Valor numero) {
        return Registro{nome, p, 240, {{1, 1, std::move(tipo)}, {2, 6, std::move(numero)}, {8, 233, brancos(233)}}};
    };
    const Registro headerArq = r240("header de arquivo", Papel::Header, lit("0"), numeroLinha(6));
    const Registro headerLote = r240("header de lote", Papel::HeaderLote, lit("1"), numeroLinha(6));
    const Registro segP = r240("segmento P", Papel::Segmento, lit("P"),
                               [](Contexto& c) { return esquerda(QString::number(c.segmento), 6); });
    const Registro segQ = r240("segmento Q", Papel::Segmento, lit("Q"),
                               [](Contexto& c) { return esquerda(QString::number(c.segmento), 6); });
    // Reads the line count of the batch while the trailer itself is being written, and that line
    // is already included.
    const Registro trailerLote = r240("trailer de lote", Papel::TrailerLote, lit("5"),
                                      [](Contexto& c) { return esquerda(QString::number(c.linhasLote), 6); });
    const Registro trailerArq = r240("trailer de arquivo", Papel::Trailer, lit("9"), numeroLinha(6));
    Gerador g;
    g.itensAceitos = {cnab240Febraban};
    g.numeracao = Numeracao::Cnab240;
    // No header, detail or trailer is set on this Gerador; the three callbacks write everything,
    // and the records they use are listed here.
    g.extras = {&headerArq, &headerLote, &segP, &segQ, &trailerLote, &trailerArq};
    g.cabecalho = [&](Contexto&, Escritor& e) {
        e.escreve(headerArq);
        e.escreve(headerLote);
    };
    // Runs per row and writes two segments, so two rows give four segment lines.
    g.detalhes = [&](Contexto&, Escritor& e) {
        e.escreve(segP);
        e.escreve(segQ);
    };
    g.rodape = [&](Contexto&, Escritor& e) {
        e.escreve(trailerLote);
        e.escreve(trailerArq);
    };
    adiciona();
    adiciona();
    roda(g, cnab240Febraban);
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 8);
    QStringList inicio;
    for (const QString& s : l) {
        EXPECT_EQ(s.size(), 240);
        inicio << s.left(7);
    }
    // The segment number goes on from one row to the next, 1 to 4. The batch trailer shows 6 =
    // batch header + 4 segments + itself, and the file trailer shows its own line, 8, which counts
    // the two file records as well.
    EXPECT_EQ(inicio, QStringList({"0000001", "1000002", "P000001", "Q000002", "P000003", "Q000004", "5000006",
                                   "9000008"}));
}

TEST_F(EngineTest, FieldShorterThanDeclaredIsRefused)
{
    // A value that comes out shorter would move every later field left.
    Registro curto = ex.detalhe;
    // primeiros cuts to 25 characters but does not pad, unlike the fcA it replaces.
    curto = substitui(curto, {{2, 25, primeiros(col("SEU_NUMERO"), 25)}});
    Gerador g = ex.gerador(Numeracao::Dataset);
    g.detalhe = &curto;
    adiciona();
    adiciona({{"SEU_NUMERO", "123"}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    ASSERT_NO_FATAL_FAILURE(recusa(g, QStringLiteral("O registro detalhe da linha 3 do arquivo ficou com 378 caracteres "
                                                     "em vez de 400: o campo das posições 2 a 26 tem 3 caracteres em vez "
                                                     "de 25 (título 123). O arquivo de remessa não foi gerado.")));
    // Only the earlier file is there, so the refused run has left no partial or temporary file.
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

// A field counts the characters the file holds: a value whose UTF-16 units
// fill the field while a character outside the basic plane makes one "?"
// of two of them (a function's text not read from a column) is short in
// the file, and is refused as any short field is; the same value read from a
// column is one character and is written padded to its width.
TEST_F(EngineTest, FieldsAreCountedAsTheFileHoldsThem)
{
    // One character outside the basic plane, held by QString as two UTF-16 units.
    const QString emoji = QStringLiteral("\U0001F600");
    // "AB", the two units and 21 blanks make 25 units for QString, but only 24 characters in the
    // file, hence 399 for the whole line in the message below.
    Registro proprio = substitui(ex.detalhe, {{2, 25, Valor([emoji](Contexto&) { return (QStringLiteral("AB") + emoji)
                                                                                           .leftJustified(25, u' '); })}});
    Gerador g = ex.gerador(Numeracao::Dataset);
    g.detalhe = &proprio;
    adiciona({{"SEU_NUMERO", "123"}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    (*m_dialogs)->answerMessage(1);
    ASSERT_NO_FATAL_FAILURE(recusa(g, QStringLiteral("O registro detalhe da linha 2 do arquivo ficou com 399 caracteres "
                                                     "em vez de 400: o campo das posições 2 a 26 tem 24 caracteres em vez "
                                                     "de 25 (título 123). O arquivo de remessa não foi gerado.")));

    // The row of the refused run must go, or the second run would write it too.
    m_linhas.clear();
    adiciona({{"SEU_NUMERO", QStringLiteral("AB") + emoji}});
    roda(ex.gerador(Numeracao::Dataset));
    const QByteArray arquivo = bytes();
    const QList<QByteArray> l = arquivo.split('\n');
    // Three lines, each ended by a line feed, split into four pieces, the last of them empty.
    ASSERT_EQ(l.size(), 4);
    // Splitting at the line feed leaves the carriage return on each piece, so a line of 400 has
    // 401 bytes.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(l[i].size(), 401) << l[i].toStdString();
    // The single "?" is counted as one character, so 22 blanks follow it to fill the 25.
    EXPECT_EQ(l[1].mid(1, 25), "AB?" + QByteArray(22, ' '));
}

TEST_F(EngineTest, NegativeNetAmountIsRefusedNamingTheTitle)
{
    // The net amount takes columns 27 to 39, and the blanks shrink to 355 so that the record still
    // ends at 400.
    const Registro liquido = substitui(ex.detalhe, {{27, 13, fcN(valorLiquido("VALOR", "VALOR_DESCONTO", "VALOR_ABATIMENTO"), 13)},
                                                     {40, 355, brancos(355)}});
    Gerador g = ex.gerador(Numeracao::Dataset);
    g.detalhe = &liquido;
    // 100000 - 5000 - 2000 = 93000, padded with zeros to 13 digits.
    adiciona({{"VALOR", "0000000100000"}, {"VALOR_DESCONTO", "0000000005000"}, {"VALOR_ABATIMENTO", "0000000002000"}});
    roda(g);
    EXPECT_EQ(field(linhas().value(1), 27, 13), "0000000093000");

    m_linhas.clear();
    // 1000 - 800 - 300 = -100, and the field has no place for a sign.
    adiciona({{"VALOR", "0000000001000"}, {"VALOR_DESCONTO", "0000000000800"}, {"VALOR_ABATIMENTO", "0000000000300"}});
    // Removes the file of the first run, so that a count of zero at the end speaks only for the
    // refused one.
    QFile::remove(m_form->nome_arquivo);
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(roda(g), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_TRUE((*m_dialogs)->shown[0].text.contains(m_linhas[0]["SEU_NUMERO"].toString()));
    EXPECT_TRUE((*m_dialogs)->shown[0].text.contains(QStringLiteral("negativo")));
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

TEST_F(EngineTest, MissingDirectoryFailsWithoutAnyFile)
{
    m_form->nome_arquivo = m_dir.filePath(QStringLiteral("nao_existe/CB150301.REM"));
    adiciona();
    EXPECT_THROW(roda(ex.gerador(Numeracao::Dataset)), kel::text::TextFileError);
    // Folders are listed too: the run may neither leave a file nor create the folder that does not
    // exist.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
}

TEST_F(EngineTest, MissingColumnInABranchNotTakenStopsBeforeTheFile)
{
    // No row takes the branch that reads the misspelt column: the engine still
    // refuses the writer at the start, naming the column, and leaves the earlier file.
    const Registro r = substitui(ex.detalhe, {{27, 10, se(flag("IMPRIME_BOLETO"), fcA(col("COLUNA_QUE_NAO_HA"), 10),
                                                          brancos(10))},
                                              {37, 358, brancos(358)}});
    Gerador g = ex.gerador(Numeracao::Dataset);
    g.detalhe = &r;
    // Columns that no field declares can be added to the writer by name. One of these exists and
    // one does not, and only the latter joins the misspelt column in the message.
    g.colunas = {QStringLiteral("OUTRA_QUE_NAO_HA"), QStringLiteral("SEU_NUMERO")};
    // With 0 the condition is false for the only row, so a check made while writing would not
    // reach the misspelt column.
    adiciona({{"IMPRIME_BOLETO", 0}});
    ASSERT_NO_FATAL_FAILURE(arquivoAnterior());
    // EXPECT_THROW would prove the type only; the exception is caught here because its text has to
    // name both columns.
    try {
        roda(g);
        FAIL() << "no error";
    } catch (const kel::db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("COLUNA_QUE_NAO_HA, OUTRA_QUE_NAO_HA"))) << e.message().toStdString();
    }
    // The error goes out as an exception without a box, unlike a refusal caused by the data of a
    // title.
    EXPECT_EQ((*m_dialogs)->shown.size(), 0);
    EXPECT_EQ(bytes(), QByteArray("anterior"));
    EXPECT_EQ(arquivosNoDiretorio(), 1);
}

TEST_F(EngineTest, ReadingAnUndeclaredColumnIsAProgrammingError)
{
    // a function that reads a column without naming it
    const Registro r = substitui(ex.detalhe, {{27, 10, [](Contexto& c) { return direita(c.linha.texto("NOSSO_NUMERO"), 10); }},
                                              {37, 358, brancos(358)}});
    Gerador g = ex.gerador(Numeracao::Dataset);
    g.detalhe = &r;
    adiciona();
    // The column exists in the row, so it is the lack of a declaration that raises the error, and
    // it does so before a file is left behind.
    EXPECT_THROW(roda(g), std::logic_error);
    EXPECT_EQ(arquivosNoDiretorio(), 0);

    // declared with calcula it is read
    const Registro declarado = substitui(ex.detalhe, {{27, 10, calcula({"NOSSO_NUMERO"}, [](Contexto& c) {
                                                          // The body is the same as above; the only difference
                                                          // is the list of columns given to calcula, which
                                                          // makes the read allowed.
                                                          return direita(c.linha.texto("NOSSO_NUMERO"), 10);
                                                      })},
                                                      {37, 358, brancos(358)}});
    g.detalhe = &declarado;
    roda(g);
    EXPECT_EQ(field(linhas().value(1), 27, 10), direita(m_linhas[0]["NOSSO_NUMERO"].toString(), 10));
}

TEST_F(EngineTest, WriterWithoutLayoutTestWritesForEveryItem)
{
    Gerador g = ex.gerador(Numeracao::Dataset);
    g.itensAceitos = {};
    // With no accepted item and this flag set, the selected layout plays no part in the decision.
    g.semTesteLayout = true;
    adiciona();
    // -1 is a radio group with nothing selected, which must not stop this writer either.
    for (int item : {0, 1, 2, 3, -1}) {
        roda(g, item);
        EXPECT_EQ(linhas().size(), 3) << item;
    }
    EXPECT_EQ((*m_dialogs)->shown.size(), 0);
}

TEST_F(EngineTest, RunStateStartsAfreshOnEveryRun)
{
    // a writer that counts its titles in the run's context: a second run of the
    // same (static) writer starts again from zero
    const Registro t = substitui(ex.trailer, {{2, 6, [](Contexto& c) { return esquerda(QString::number(c.contadores.value("titulos")), 6); }},
                                              {8, 387, brancos(387)}});
    Gerador g = ex.gerador(Numeracao::ContadorProprio);
    g.trailer = &t;
    g.detalhes = [this](Contexto& c, Escritor& e) {
        // The counter lives in the context of the run, not in the lambda or the Gerador, and the
        // trailer reads it after the last row.
        ++c.contadores["titulos"];
        e.escreve(ex.detalhe);
    };
    adiciona();
    adiciona();
    roda(g);
    EXPECT_EQ(field(linhas().value(3), 2, 6), "000002");
    // The same Gerador runs again on the same two rows; a count kept between runs would show
    // 000004.
    roda(g);
    EXPECT_EQ(field(linhas().value(3), 2, 6), "000002");
}

TEST(CamposTest, UpperCasingReachesAccentedLettersAndKeepsTheLength)
{
    // ß and µ stay as they are: the capital of ß would be two letters and make a field longer, and
    // that of µ is a Greek letter. ÷ lies among the accented letters but has no capital.
    EXPECT_EQ(maiusculas(QStringLiteral("açaí à la carte ÿ œ ß µ º ª ÷")), QStringLiteral("AÇAÍ À LA CARTE Ÿ Œ ß µ º ª ÷"));
}

TEST(CamposTest, ValuesKnowTheirColumns)
{
    const Valor v = se(somaDesconto(), quantia(soma({"VALOR_DESCONTO", "VALOR_ABATIMENTO"}), 13),
                       nome("SACADOR_AVALISTA", 40));
    // The columns of the condition come first, then those of both branches in order. Listing the
    // branch that is not taken is what lets the engine refuse an unknown column at the start.
    EXPECT_EQ(v.colunas, QStringList({"POSSUE_APENAS_INST_ABATIMENTO", "TIPO_COBRANCA", "VALOR_DESCONTO",
                                      "VALOR_ABATIMENTO", "SACADOR_AVALISTA"}));
    // The description is built from the parts, so it shows nome spelled out as upper case, cut to
    // 40 and then cleaned.
    EXPECT_EQ(v.descricao, QStringLiteral("se POSSUE_APENAS_INST_ABATIMENTO = 0 e TIPO_COBRANCA = 2: "
                                          "quantia(VALOR_DESCONTO + VALOR_ABATIMENTO, 13); "
                                          "senão limpa(FC(upper(SACADOR_AVALISTA), A, 40))"));
}

struct CasoLeitura {
    const char* nome;
    const char* coluna;
    // A default QVariant puts a null in the column.
    QVariant valor;
    double esperado;   // NaN: conversion error
};

class LeituraTest : public EngineTest, public ::testing::WithParamInterface<CasoLeitura> {};

TEST_P(LeituraTest, NumericRead)
{
    const CasoLeitura& c = GetParam();
    adiciona({{c.coluna, c.valor}});
    abre();
    kel::db::DataSet& ds = m_form->qryRemessaCNAB400;
    ds.First();
    LinhaDados linha(ds);
    // NaN is not equal even to itself, so the expected failure has to be recognised with isnan and
    // not by comparing.
    if (std::isnan(c.esperado)) {
        try {
            linha.numero(QLatin1String(c.coluna));
            FAIL() << "no conversion error";
        } catch (const kel::db::ConversionError& e) {
            // The message must name both the column and the title, so that the user can find the
            // value to correct.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.coluna)));
            EXPECT_TRUE(e.message().contains(m_linhas[0]["SEU_NUMERO"].toString()));
        }
    } else {
        EXPECT_DOUBLE_EQ(linha.numero(QLatin1String(c.coluna)), c.esperado);
    }
}

// The comma is the decimal separator in a text column, so "12.5" is an error and not 12.5. Null
// depends on the type of the column: in a text column it is an error, in a numeric one it reads as
// 0.
INSTANTIATE_TEST_SUITE_P(
    Colunas, LeituraTest,
    ::testing::Values(CasoLeitura{"TextoDigitos", "VALOR", "0000000001250", 1250},
                      CasoLeitura{"TextoVirgula", "VALOR", "12,5", 12.5},
                      CasoLeitura{"TextoPonto", "VALOR", "12.5", std::nan("")},
                      CasoLeitura{"TextoVazio", "VALOR", QVariant(), std::nan("")},
                      CasoLeitura{"NumeroNulo", "TIPO_COBRANCA", QVariant(), 0},
                      CasoLeitura{"Numero", "TIPO_COBRANCA", 2, 2}),
    NomeDoCaso());

// Texts of digits alone are read without the general conversion: wherever
// that reading gives a number it is the conversions' own, and it gives none
// for anything else (which goes through them).
TEST(CamposTest, DigitTextsReadAsTheConversionsReadThem)
{
    // Holds both sides of the limit of 15 digits, plus signs, blanks and exponents that the
    // general conversion may take, and digits of other scripts, which are digits to Unicode but
    // not between '0' and '9'.
    const QString textos[] = {"0", "007", "0000000001250", "123456789012345", "999999999999999", "1234567890123456",
                              "", " 12", "12 ", "-1", "+1", "12,5", "1e3", "1.0", "\u0661\u0662", "\uFF11", "12a",
                              "99999999999999999999"};
    for (const QString& t : textos) {
        const std::optional<qint64> d = soDigitos(t);
        double f = 0;
        qint64 i = 0;
        const bool eFloat = kel::text::TryStrToFloat(t, f), eInt = kel::text::TryStrToInt(t, i);
        const bool soAscii = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        // Up to 15 digits the number fits a double exactly, as it stays below 2 to the power 53;
        // with 16 digits the text is left to the general conversion.
        EXPECT_EQ(d.has_value(), soAscii && t.size() <= 15) << t.toStdString();
        if (d) {
            // When the short way gives a number, both conversions must accept the same text, or
            // the two ways of reading would disagree.
            ASSERT_TRUE(eFloat && eInt) << t.toStdString();
            EXPECT_EQ(double(*d), f) << t.toStdString();
            EXPECT_EQ(*d, i) << t.toStdString();
        }
    }
}

// Names are upper-cased, cut and padded and cleaned in one step, and a
// cleaning of an upper-cased value is one look-up per character: swept over
// every character the rules may change, each way of writing a value gives
// what the rules give one after the other.
TEST_F(EngineTest, NamesAndCleaningAreTheirRulesOneAfterTheOther)
{
    Contexto ctx(*m_form, m_form->qryRemessaCNAB400, cnab400, Numeracao::Dataset);
    const QString antes = QStringLiteral("registro ");
    // Writes onto a line that already has text, as in a record, and checks that this text stays
    // unchanged. EXPECT is used because ASSERT cannot return from a lambda that gives back a
    // value.
    const auto escrito = [&](const Valor& v) {
        QString linha = antes;
        v.escreve(ctx, linha);
        EXPECT_TRUE(linha.startsWith(antes));
        return linha.mid(antes.size());
    };
    // The length of a piece of the sweep; the widths tested below lie just under, at and just over
    // it.
    constexpr int kPedaco = 37;
    // every character, a piece at a time, and symbols the cleaning turns into
    // blanks where the trim would take them
    QStringList textos = {QStringLiteral("\"Indústria São José 1º\""), QStringLiteral("£ preço ÿ œ"),
                          QStringLiteral("«Maçã» ±"), QStringLiteral("\t¿Qué?\n")};
    // Starts at 1, leaving out the null character. The blanks added around each piece make the
    // trim matter in every text.
    for (char16_t de = 1; de < 0x2200; de += kPedaco) {
        QString pedaco;
        for (char16_t u = de; u < de + kPedaco; ++u)
            pedaco += QChar(u);
        textos << QStringLiteral("  ") + pedaco + QStringLiteral(" \t");
    }
    int casos = 0;
    for (const QString& t : textos) {
        const Valor v([t](Contexto&) { return t; });
        // 0 is an empty field and 1 and 10 cut the text, while the widths near the piece length
        // test the edge between cutting and padding.
        for (int n : {0, 1, 10, kPedaco - 1, kPedaco, kPedaco + 3}) {
            // The rules in their order: upper case, cut or pad to n, remove accents, and upper
            // case again for letters that the cleaning brings out in lower case.
            const QString nomeEsperado = maiusculas(kel::core::RemoveAcentos(
                TF_ArquivoRemessaDetalhe::FormataCampo(maiusculas(t), u'A', n, true)));
            // A value can be called for its text or told to write itself onto a line; both ways
            // are compared with the same expected text.
            ASSERT_EQ(nome(v, n)(ctx), nomeEsperado) << t.toStdString() << " " << n;
            ASSERT_EQ(escrito(nome(v, n)), nomeEsperado) << t.toStdString() << " " << n;
            ++casos;
        }
        const QString limpoMaiusculo = maiusculas(kel::core::RemoveAcentos(maiusculas(t)));
        ASSERT_EQ(limpa(upper(v))(ctx), limpoMaiusculo) << t.toStdString();
        ASSERT_EQ(escrito(limpa(upper(v))), limpoMaiusculo) << t.toStdString();
        // Without upper the cleaning alone must leave the case of the letters as RemoveAcentos
        // does.
        ASSERT_EQ(escrito(limpa(v)), kel::core::RemoveAcentos(t)) << t.toStdString();
    }
    // Keeps the sweep from shrinking unnoticed: 4 texts and 236 pieces at 6 widths give 1440
    // cases.
    EXPECT_GT(casos, 1000);
}
