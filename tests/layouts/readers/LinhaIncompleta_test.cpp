// Details cut short, as an interrupted transfer leaves them: a line that ends
// before a field its reader reads as a number, a date or an occurrence code is
// left out with an error row naming it, its length and the record's width; a
// line cut after the last field its reader reads, or only where it reads texts
// or nothing, is read as it stands. The other lines are stored as usual.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/bradescoformato/U_ImportaRetornoCobrancaBocomBBM.h"
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaBrasil.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaCNAB240.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaSicoob.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

QByteArray seuNumero(int titulo)
{
    return "0000000010" + QByteArray::number(titulo).rightJustified(15, '0');
}

QByteArray pago(int centavos, int largura)
{
    return QByteArray::number(centavos).rightJustified(largura, '0');
}

QByteArray cabecalho400(const QByteArray& banco, int largura = 400)
{
    return registroCom({{1, "02RETORNO"}, {77, banco}, {395, "000001"}}, largura);
}

QByteArray trailer400(int largura = 400)
{
    return registroCom({{1, "9"}}, largura);
}

// Bradesco's format (its own reader and the 444 one), title by title.
QByteArray bradesco(int titulo, int centavos, int sequencia, int largura = 400)
{
    DetalheBradesco d;
    d.seuNumero = seuNumero(titulo);
    d.nossoNumero = QByteArray::number(titulo).rightJustified(11, '0');
    d.pago = pago(centavos, 13);
    d.sequencia = QByteArray::number(sequencia).rightJustified(6, '0');
    d.largura = largura;
    return d.linha();
}

QByteArray brasil(int titulo, int centavos, int sequencia)
{
    return registroCom({{1, "7"},
                        {23, "00012345"},
                        {39, seuNumero(titulo)},
                        {64, QByteArray::number(titulo).rightJustified(17, '0')},
                        {81, "11"},
                        {87, "00"},
                        {109, "06"},
                        {111, "150125"},
                        {176, "160125"},
                        {189, "0000000000000"},
                        {254, pago(centavos, 13)},
                        {395, QByteArray::number(sequencia).rightJustified(6, '0')}});
}

QByteArray registro240(char tipo, std::initializer_list<std::pair<int, QByteArray>> campos = {})
{
    QByteArray l = registroCom(campos, 240);
    poe(l, 1, "237");
    poe(l, 8, QByteArray(1, tipo));
    return l;
}

QByteArray segmentoT(int titulo)
{
    return registro240('3', {{14, "T"}, {16, "06"}, {24, "000000012345"}, {38, "ABCDEFGHIJKLMNOPQRST"}, {106, seuNumero(titulo)}});
}

QByteArray segmentoU(int centavos)
{
    return registro240('3', {{14, "U"}, {78, pago(centavos, 15)}, {108, pago(250, 15)}, {138, "20022024"}, {146, "21022024"}});
}

// A card of this frame whose line ends with a text: the occurrence and the
// amount come first, the free text at 300-339 after them.
const Cartao& textoNoFim()
{
    static const Cartao c = [] {
        Cartao k;
        k.bancos = Bancos::todos(237);
        TipoRegistro r;
        r.filtro = tipos({QStringLiteral("1")});
        r.campos = {texto(SEU_NUMERO, 38, 25), numero(CODIGO_OCORRENCIA, 109, 2), valor(VALOR_PAGO, 254, 13),
                    texto(MOTIVO_REJEICAO, 300, 40)};
        r.dadosTitulo = false;
        r.liquidacao = Liquidacao::nenhuma();
        k.registros = {r};
        return k;
    }();
    return c;
}

QByteArray comTexto(int titulo, int centavos)
{
    return registroCom({{1, "1"}, {38, seuNumero(titulo)}, {109, "06"}, {254, pago(centavos, 13)},
                        {300, "TEXTO LIVRE DO BANCO ATE A POSICAO 339"}});
}

struct Formato {
    const char* nome;
    const Cartao& (*cartao)();
    int item;
    int largura;                // of its records
    QList<QByteArray> linhas;   // the whole file: titles 1000 (150,00) and 1001 (200,00)
};

// The files, each as the bank sends it whole.
const Formato& formato(int i)
{
    static const Formato formatos[] = {
        {"Bradesco", U_ImportaRetornoCobrancaBradesco::cartao, cnab400, 400,
         {cabecalho400("237"), bradesco(1000, 15000, 2), bradesco(1001, 20000, 3), trailer400()}},
        {"Bocom BBM 444", U_ImportaRetornoCobrancaBocomBBM::cartao, cnab444, 444,
         {cabecalho400("107", 444), bradesco(1000, 15000, 2, 444), bradesco(1001, 20000, 3, 444), trailer400(444)}},
        {"Banco do Brasil", U_ImportaRetornoCobrancaBrasil::cartao, cnab400, 400,
         {cabecalho400("001"), brasil(1000, 15000, 2), brasil(1001, 20000, 3), trailer400()}},
        {"CNAB 240", U_ImportaRetornoCobrancaCNAB240::cartao, cnab240, 240,
         {registro240('0'), registro240('1'), segmentoT(1000), segmentoU(15000), segmentoT(1001), segmentoU(20000),
          registro240('5'), registro240('9')}},
        // The generic reader reads its records as CNAB 240 on the "CNAB 400" item too.
        {"CNAB 240 on item 1", U_ImportaRetornoCobrancaCNAB240::cartao, cnab400, 240,
         {registro240('0'), registro240('1'), segmentoT(1000), segmentoU(15000), segmentoT(1001), segmentoU(20000),
          registro240('5'), registro240('9')}},
        {"texts at the end", textoNoFim, cnab400, 400,
         {cabecalho400("237"), comTexto(1000, 15000), comTexto(1001, 20000), trailer400()}},
    };
    return formatos[i];
}

enum { Bradesco, Bocom444, Brasil, Cnab240, Cnab240Item1, TextoNoFim };

struct Caso {
    const char* nome;
    int formato;
    int linha;       // the file's line that is cut (1-based)
    int tamanho;     // the characters left of it
    bool fim;        // the file ends there (a transfer cut short)
    // What is stored: each title's amount paid in cents, by SEU_NUMERO's title;
    // an error row for the cut line when `guardada` is false.
    bool guardada;
    QList<std::pair<int, int>> pagos;
    // The line stored before it that the cut line takes out with it (a cut
    // segment U's segment T), with its own error row; 0 for none.
    int retirada = 0;
};

const Caso kCasos[] = {
    // (a) cut where a number, a date or an occurrence code stands: left out.
    {"Bradesco: the last line at 150", Bradesco, 3, 150, true, false, {{1000, 15000}}},
    {"Bradesco: in the occurrence", Bradesco, 3, 109, true, false, {{1000, 15000}}},
    {"Bradesco: in the movement date", Bradesco, 3, 113, true, false, {{1000, 15000}}},
    {"Bradesco: in the amount paid", Bradesco, 3, 260, true, false, {{1000, 15000}}},
    {"Bradesco: in the sequence number", Bradesco, 3, 399, true, false, {{1000, 15000}}},
    {"Bradesco: a line in the middle", Bradesco, 2, 150, false, false, {{1001, 20000}}},
    {"444: in the amount paid", Bocom444, 3, 260, true, false, {{1000, 15000}}},
    {"Banco do Brasil: at 150", Brasil, 3, 150, true, false, {{1000, 15000}}},
    {"Banco do Brasil: in the one-digit kind of collection", Brasil, 3, 81, true, false, {{1000, 15000}}},
    {"CNAB 240: segment T in the title key", Cnab240, 5, 120, true, false, {{1000, 15000}}},
    {"CNAB 240: segment T in the occurrence", Cnab240, 5, 16, true, false, {{1000, 15000}}},
    // A cut segment U takes its title's segment T out with it.
    {"CNAB 240: segment U in the amount paid", Cnab240, 6, 90, true, false, {{1000, 15000}}, 5},
    {"CNAB 240: segment U in the credit date", Cnab240, 6, 150, true, false, {{1000, 15000}}, 5},
    {"CNAB 240: the first segment U in the movement date", Cnab240, 4, 140, false, false, {{1001, 20000}}, 3},
    {"CNAB 240 on item 1: segment T in the title key", Cnab240Item1, 5, 120, true, false, {{1000, 15000}}},
    {"CNAB 240 on item 1: segment U in the amount paid", Cnab240Item1, 6, 90, true, false, {{1000, 15000}}, 5},
    {"texts at the end: in the amount paid", TextoNoFim, 3, 260, true, false, {{1000, 15000}}},
    // (b) cut right after the last field the reader reads: read whole.
    {"Bradesco: the whole 400", Bradesco, 3, 400, true, true, {{1000, 15000}, {1001, 20000}}},
    {"444: after the last field read (400)", Bocom444, 3, 400, true, true, {{1000, 15000}, {1001, 20000}}},
    {"Banco do Brasil: the whole 400", Brasil, 3, 400, true, true, {{1000, 15000}, {1001, 20000}}},
    {"CNAB 240: segment T after the title key (130)", Cnab240, 5, 130, false, true, {{1000, 15000}, {1001, 20000}}},
    {"CNAB 240: segment U after the credit date (153)", Cnab240, 6, 153, true, true, {{1000, 15000}, {1001, 20000}}},
    // (c) short only where texts or nothing are read: read as it stands.
    {"444: where nothing is read", Bocom444, 3, 420, true, true, {{1000, 15000}, {1001, 20000}}},
    {"CNAB 240: segment T where nothing is read", Cnab240, 5, 200, false, true, {{1000, 15000}, {1001, 20000}}},
    {"CNAB 240: segment U where nothing is read", Cnab240, 6, 200, true, true, {{1000, 15000}, {1001, 20000}}},
    {"texts at the end: in the free text", TextoNoFim, 3, 320, true, true, {{1000, 15000}, {1001, 20000}}},
    {"texts at the end: before the free text", TextoNoFim, 3, 280, true, true, {{1000, 15000}, {1001, 20000}}},
};

class LinhaIncompletaTest : public LeitorTest {};

} // namespace

TEST_F(LinhaIncompletaTest, ALineCutBeforeANumberADateOrAnOccurrenceIsLeftOutWithItsErrorRow)
{
    for (const Caso& k : kCasos) {
        SCOPED_TRACE(k.nome);
        const Formato& f = formato(k.formato);
        QList<QByteArray> linhas = f.linhas;
        linhas[k.linha - 1].truncate(k.tamanho);
        if (k.fim)
            linhas = linhas.mid(0, k.linha);
        QList<QVariantMap> g;
        ASSERT_NO_THROW(g = leArquivo(f.cartao(), linhas, f.item));

        QList<std::pair<int, int>> pagos;
        for (const QVariantMap& l : g)
            pagos.append({l["SEU_NUMERO"].toString().right(15).toInt(), qRound(l["VALOR_PAGO"].toDouble() * 100)});
        EXPECT_EQ(pagos, k.pagos);
        EXPECT_EQ(m_contrato->LinhasGravadas, g.size());

        const int largura = f.largura;
        const QList<QVariantMap> e = erros();
        if (k.guardada) {
            EXPECT_TRUE(e.isEmpty()) << e.value(0)["MENSAGEM"].toString().toStdString();
            EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
            continue;
        }
        ASSERT_EQ(e.size(), k.retirada ? 2 : 1);
        EXPECT_EQ(e[0]["LINHA"].toInt(), k.linha);
        QString mensagem = QStringLiteral("Linha não importada: a linha %1 está incompleta (tem %2 caracteres, e o registro tem %3).")
                               .arg(k.linha)
                               .arg(k.tamanho)
                               .arg(largura);
        if (k.retirada) {
            mensagem += QStringLiteral(" O segmento T do título, na linha %1, também não foi importado.").arg(k.retirada);
            EXPECT_EQ(e[1]["LINHA"].toInt(), k.retirada);
            EXPECT_EQ(e[1]["MENSAGEM"].toString(),
                      QStringLiteral("Linha não importada: o segmento U do título, na linha %1, está incompleto.").arg(k.linha));
        }
        EXPECT_EQ(e[0]["MENSAGEM"].toString(), mensagem);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, e.size());
    }

    // A line cut after its last field, or only in a text, gives every field it
    // carries as the whole line gives it; a text beyond the end is empty.
    {
        SCOPED_TRACE("segment U at 153");
        QList<QByteArray> linhas = formato(Cnab240).linhas.mid(0, 6);
        linhas[5].truncate(153);
        const QList<QVariantMap> g = leArquivo(formato(Cnab240).cartao(), linhas, cnab240);
        ASSERT_EQ(g.size(), 2);
        EXPECT_EQ(g[1]["DATA_MOVIMENTO"].toDateTime(), dia(2024, 2, 20));
        EXPECT_EQ(g[1]["DATA_CREDITO"].toDateTime(), dia(2024, 2, 21));
        EXPECT_DOUBLE_EQ(g[1]["VALOR_DESPESA"].toDouble(), 2.5);
        EXPECT_EQ(g[1]["EXECUTA_MOV_BANCARIO"].toInt(), 1);
    }
    for (const auto& [tamanho, texto] : {std::pair<int, const char*>{320, "TEXTO LIVRE DO BANCO"}, {280, ""}}) {
        SCOPED_TRACE(tamanho);
        QList<QByteArray> linhas = formato(TextoNoFim).linhas.mid(0, 3);
        linhas[2].truncate(tamanho);
        const QList<QVariantMap> g = leArquivo(textoNoFim(), linhas, cnab400);
        ASSERT_EQ(g.size(), 2);
        EXPECT_EQ(g[1]["MOTIVO_REJEICAO"].toString(), QString::fromLatin1(texto));
        EXPECT_EQ(g[1]["CODIGO_OCORRENCIA"].toInt(), 6);
    }
}

// A cut segment U takes its title's segment T out of the return: a line
// without the amounts and dates of its segment U is never stored, also where
// the card flags the bank movement already at segment T (Sicoob; the generic
// card on bank 341), which would post it as a liquidation of 0,00. The titles
// around it are stored whole and keep their numbers.
TEST_F(LinhaIncompletaTest, ACutSegmentUTakesItsTitlesSegmentTOut)
{
    struct Cartao240 {
        const char* nome;
        const Cartao& (*cartao)();
        double banco;
    };
    const Cartao240 cartoes[] = {
        {"generic", U_ImportaRetornoCobrancaCNAB240::cartao, 237},
        {"generic on 341 (movement at T)", U_ImportaRetornoCobrancaCNAB240::cartao, 341},
        {"Sicoob (movement at T)", U_ImportaRetornoCobrancaSicoob::cartao, 756},
    };
    for (const Cartao240& c : cartoes) {
        SCOPED_TRACE(c.nome);
        m_contrato->codigo_banco = c.banco;
        titulosDoBanco(c.banco);
        // Titles 1000, 1001 (its segment U cut in the amount paid) and 1002.
        QList<QByteArray> linhas = formato(Cnab240).linhas;
        linhas.insert(6, segmentoT(1002));
        linhas.insert(7, segmentoU(30000));
        linhas[5].truncate(90);
        const QList<QVariantMap> g = leArquivo(c.cartao(), linhas, cnab240);

        ASSERT_EQ(g.size(), 2);
        EXPECT_EQ(g[0]["SEU_NUMERO"].toString(), QString::fromLatin1(seuNumero(1000)));
        EXPECT_EQ(g[1]["SEU_NUMERO"].toString(), QString::fromLatin1(seuNumero(1002)));
        EXPECT_DOUBLE_EQ(g[0]["VALOR_PAGO"].toDouble(), 150.0);
        EXPECT_DOUBLE_EQ(g[1]["VALOR_PAGO"].toDouble(), 300.0);
        EXPECT_EQ(g[1]["DATA_MOVIMENTO"].toDateTime(), dia(2024, 2, 20));
        EXPECT_EQ(g[0]["EXECUTA_MOV_BANCARIO"].toInt(), 1);
        EXPECT_EQ(g[1]["EXECUTA_MOV_BANCARIO"].toInt(), 1);
        // The third title keeps the number it has in the whole file.
        EXPECT_EQ(g[0]["LINHA"].toInt(), 1);
        EXPECT_EQ(g[1]["LINHA"].toInt(), 3);

        // The window's lines are the stored ones: the withdrawn line is no row
        // waiting to be applied either.
        kel::data::ClientDataSet& ds = m_contrato->cdsRetorno;
        EXPECT_EQ(ds.RecordCount(), 2);
        EXPECT_EQ(ds.ChangeCount(), 0);
        for (ds.First(); !ds.Eof(); ds.Next())
            EXPECT_NE(ds.FieldByName(QStringLiteral("SEU_NUMERO")).AsString(), QString::fromLatin1(seuNumero(1001)));

        const QList<QVariantMap> e = erros();
        ASSERT_EQ(e.size(), 2);
        EXPECT_EQ(e[0]["LINHA"].toInt(), 6);
        EXPECT_EQ(e[0]["MENSAGEM"].toString(),
                  QStringLiteral("Linha não importada: a linha 6 está incompleta (tem 90 caracteres, e o registro tem 240). "
                                 "O segmento T do título, na linha 5, também não foi importado."));
        EXPECT_EQ(e[1]["LINHA"].toInt(), 5);
        EXPECT_EQ(e[1]["MENSAGEM"].toString(),
                  QStringLiteral("Linha não importada: o segmento U do título, na linha 6, está incompleto."));
        EXPECT_EQ(m_contrato->LinhasGravadas, 2);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, 2);
    }
}
