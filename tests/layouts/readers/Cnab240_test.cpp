// The CNAB 240 readers (generic and Sicoob): segments T and U of one title,
// the batch date, the caucionada rule, the liquidation flags of each segment,
// and Sicoob's CNAB 400.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaCNAB240.h"
#include "layouts/readers/cnab240/U_ImportaRetornoCobrancaSicoob.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

QByteArray registro240(char tipo)
{
    QByteArray l(240, ' ');
    l.replace(0, 3, "001");
    l[7] = tipo;
    return l;
}

QByteArray lote(const QByteArray& data)
{
    QByteArray l = registro240('1');
    poe(l, 200, data);
    return l;
}

// Segment T of a title of account 10 (seu número "0000000010" + title key).
struct SegmentoT {
    int titulo = 1000;
    QByteArray ocorrencia = "06";
    // 38-57: every cut of the nosso número reads another piece of it.
    QByteArray nossoNumero = "ABCDEFGHIJKLMNOPQRST";
    QByteArray linha() const
    {
        QByteArray l = registro240('3');
        poe(l, 14, "T");
        poe(l, 16, ocorrencia);
        poe(l, 24, "000000012345");
        poe(l, 38, nossoNumero);
        poe(l, 106, "0000000010" + QByteArray::number(titulo).rightJustified(15, '0'));
        return l;
    }
};

struct SegmentoU {
    QByteArray pago = "000000000015000";
    QByteArray despesa = "000000000000250";
    QByteArray movimento = "20022024";
    QByteArray credito = "21022024";
    QByteArray linha() const
    {
        QByteArray l = registro240('3');
        poe(l, 14, "U");
        poe(l, 78, pago);
        poe(l, 108, despesa);
        poe(l, 138, movimento);
        poe(l, 146, credito);
        return l;
    }
};

class Cnab240Test : public LeitorTest {
protected:
    const Cartao& generico() { return U_ImportaRetornoCobrancaCNAB240::cartao(); }
    const Cartao& sicoob() { return U_ImportaRetornoCobrancaSicoob::cartao(); }

    QList<QVariantMap> le(const Cartao& c, const QList<QByteArray>& linhas, double banco, int item = 0)
    {
        executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
        m_contrato->cdsErros.Close();
        m_contrato->AbreErros();
        m_contrato->AbreLinhas();
        m_contrato->codigo_banco = banco;
        titulosDoBanco(banco);
        importa(c, arquivo(linhas), item);
        return gravadas();
    }
    void caucionada(bool sim)
    {
        executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET COBRANCA_CAUCIONADA = %1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10")
                    .arg(sim ? 1 : 0));
    }
};

} // namespace

TEST_F(Cnab240Test, SegmentsTAndUMakeOneLine)
{
    const auto g = le(generico(), {registro240('0'), lote("15022024"), SegmentoT().linha(), SegmentoU().linha(),
                                   registro240('5'), registro240('9')},
                      1);
    ASSERT_EQ(g.size(), 1);
    const QVariantMap& l = g[0];
    EXPECT_EQ(l["SEU_NUMERO"].toString(), QStringLiteral("0000000010000000000001000"));
    EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
    EXPECT_EQ(l["SEQUENCIAL_CONTA_ORIGINAL"].toDouble(), 10.0);
    EXPECT_EQ(l["CODIGO_OCORRENCIA"].toInt(), 6);
    EXPECT_EQ(l["DATA_MOVIMENTO"].toDateTime(), dia(2024, 2, 20));
    EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), dia(2024, 2, 21));
    EXPECT_EQ(l["VALOR_PAGO"].toDouble(), 150.0);
    EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), 2.5);
    EXPECT_TRUE(l["MOTIVO_REJEICAO"].toString().isEmpty());
    EXPECT_EQ(l["LINHA"].toInt(), 1);
    EXPECT_EQ(l["EXECUTA_RET_INSTRUCAO"].toInt(), 1);
    EXPECT_EQ(l["EXECUTA_MOV_BANCARIO"].toInt(), 1);
    EXPECT_EQ(m_contrato->ProgressaoImportacao.Position, 6);
    EXPECT_EQ(m_contrato->LinhasGravadas, 1);
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 0);
}

TEST_F(Cnab240Test, TheNossoNumeroDependsOnTheItemAndTheBank)
{
    struct Caso {
        double banco;
        int item;
        const char* esperado;
    } casos[] = {
        {1, 0, "ABCDEFGHIJKLMNOPQRST"},
        {341, 0, "DEFGHIJKL"},
        {341, 1, "JKLMNOPQRST"},
        {104, 1, "JKLMNOPQRST"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        const auto g = le(generico(), {SegmentoT().linha(), SegmentoU().linha()}, c.banco, c.item);
        ASSERT_EQ(g.size(), 1);
        EXPECT_EQ(g[0]["NOSSO_NUMERO"].toString(), QString::fromLatin1(c.esperado));
    }
    // Sicoob reads (38, 20) always.
    const auto s = le(sicoob(), {SegmentoT().linha(), SegmentoU().linha()}, 756, 0);
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0]["NOSSO_NUMERO"].toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
}

TEST_F(Cnab240Test, TheCreditDateOfACaucionadaAccountFollowsTheMovementOrTheBatchDate)
{
    struct Caso {
        const char* nome;
        bool caucionada;
        QByteArray movimento, credito, lote;
        QDateTime esperada;
    } casos[] = {
        {"caucionada, movement date", true, "20022024", "00000000", "15022024", dia(2024, 2, 20)},
        {"caucionada, no movement: batch date", true, "00000000", "00000000", "15022024", dia(2024, 2, 15)},
        {"caucionada, zero batch date keeps the credit", true, "00000000", "21022024", "00000000", dia(2024, 2, 21)},
        {"caucionada, bad batch date keeps the credit", true, "00000000", "21022024", "3102202X", dia(2024, 2, 21)},
        {"not caucionada: no batch fallback", false, "20022024", "00000000", "15022024", {}},
        {"not caucionada: its own credit date", false, "20022024", "21022024", "15022024", dia(2024, 2, 21)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caucionada(c.caucionada);
        SegmentoU u;
        u.movimento = c.movimento;
        u.credito = c.credito;
        const auto g = le(generico(), {lote(c.lote), SegmentoT().linha(), u.linha()}, 1);
        ASSERT_EQ(g.size(), 1);
        if (c.esperada.isValid())
            EXPECT_EQ(g[0]["DATA_CREDITO"].toDateTime(), c.esperada);
        else
            EXPECT_TRUE(g[0]["DATA_CREDITO"].isNull());
    }
}

TEST_F(Cnab240Test, TheLiquidationFlagsOfEachSegment)
{
    struct Caso {
        bool sicoob;
        double banco;
        const char* ocorrencia;
        bool comU;
        int esperado;
    } casos[] = {
        // Bank 341's flag of segment T stays after a segment U whose set lacks the code.
        {false, 341, "08", true, 1},  {false, 341, "32", true, 1},  {false, 341, "02", true, 0},
        {false, 1, "08", true, 0},    {false, 1, "06", true, 1},
        {false, 1, "25", true, 1},    {false, 1, "09", true, 1},    {false, 341, "10", true, 1},
        {true, 756, "25", true, 0},   {true, 756, "17", true, 1},
        {true, 756, "08", true, 0},
        // A segment T without its U is taken out, whatever its flag.
        {false, 341, "08", false, -1}, {false, 1, "06", false, -1}, {true, 756, "06", false, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sicoob ? "sicoob " : "generic ") + std::to_string(int(c.banco)) + " " + c.ocorrencia +
                     (c.comU ? " T+U" : " T"));
        SegmentoT t;
        t.ocorrencia = c.ocorrencia;
        QList<QByteArray> linhas{t.linha()};
        if (c.comU)
            linhas << SegmentoU().linha();
        const auto g = le(c.sicoob ? sicoob() : generico(), linhas, c.banco);
        if (c.esperado < 0) {
            EXPECT_TRUE(g.isEmpty());
            continue;
        }
        ASSERT_EQ(g.size(), 1);
        EXPECT_EQ(g[0]["EXECUTA_MOV_BANCARIO"].toInt(), c.esperado);
    }
}

TEST_F(Cnab240Test, AFailedSegmentTLeavesItsSegmentUOutAndTheOtherTitlesWhole)
{
    auto falha = std::make_unique<ContratoTituloFalho>(m_conn.get());
    falha->ListaRetorno = &m_lista;
    falha->HojeDatas = QDate(2025, 6, 1);
    falha->falhaEm = 1001;
    m_contrato = std::move(falha);
    QList<QByteArray> linhas{lote("15022024")};
    const QByteArray pagos[] = {"000000000010000", "000000000020000", "000000000030000"};
    for (int i = 0; i < 3; ++i) {
        SegmentoT t;
        t.titulo = 1000 + i;
        SegmentoU u;
        u.pago = pagos[i];
        linhas << t.linha() << u.linha();
    }
    const auto g = le(generico(), linhas, 1);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0]["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    EXPECT_EQ(g[0]["LINHA"].toInt(), 1);
    EXPECT_EQ(g[0]["VALOR_PAGO"].toDouble(), 100.0);   // its own segment U, not the failed title's
    EXPECT_EQ(g[1]["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1002.0);
    EXPECT_EQ(g[1]["LINHA"].toInt(), 3);
    EXPECT_EQ(g[1]["VALOR_PAGO"].toDouble(), 300.0);
    const auto e = erros();
    ASSERT_EQ(e.size(), 2);   // the failed T (file line 4) and its U (line 5)
    EXPECT_EQ(e[0]["LINHA"].toInt(), 4);
    EXPECT_TRUE(e[0]["MENSAGEM"].toString().contains(QStringLiteral("ORA-03113")));
    EXPECT_EQ(e[1]["LINHA"].toInt(), 5);
    EXPECT_EQ(e[1]["MENSAGEM"].toString(), QStringLiteral("Segmento U sem o segmento T do título gravado; não importado."));
    EXPECT_EQ(m_contrato->LinhasIgnoradas, 2);
    EXPECT_EQ(m_contrato->LinhasGravadas, 2);
}

TEST_F(Cnab240Test, ASegmentUWithoutItsTAndOtherSegmentsChangeNoLine)
{
    QByteArray outro = registro240('3');
    poe(outro, 14, "Y");
    SegmentoU segundo;
    segundo.pago = "000000000099900";
    const auto g = le(generico(), {SegmentoU().linha(), SegmentoT().linha(), SegmentoU().linha(), outro, segundo.linha()}, 1);
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0]["DATA_MOVIMENTO"].toDateTime(), dia(2024, 2, 20));   // as its own U completed it
    EXPECT_EQ(g[0]["VALOR_PAGO"].toDouble(), 150.0);
    // The first U and a second U of a completed title belong to no stored T.
    const auto e = erros();
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0]["LINHA"].toInt(), 1);
    EXPECT_EQ(e[1]["LINHA"].toInt(), 5);
    EXPECT_EQ(e[1]["MENSAGEM"].toString(), QStringLiteral("Segmento U sem o segmento T do título gravado; não importado."));
}

// A segment U whose amount paid the transfer damaged takes its segment T out,
// on the readers that flag the bank movement at T too; each line tells why.
// A letter in the charges of the next title's U does the same; the title
// between them stays whole.
TEST_F(Cnab240Test, ADamagedAmountOfSegmentUTakesItsSegmentTOut)
{
    struct Leitor {
        const char* nome;
        bool sicoob;
        double banco;
    } leitores[] = {{"generic 1", false, 1}, {"generic 341", false, 341}, {"Sicoob", true, 756}};
    for (const Leitor& r : leitores) {
        SCOPED_TRACE(r.nome);
        QList<QByteArray> linhas{lote("15022024")};
        const QByteArray pagos[] = {"0000000001A0000", "000000000020000", "000000000030000"};
        for (int i = 0; i < 3; ++i) {
            SegmentoT t;
            t.titulo = 1000 + i;
            SegmentoU u;
            u.pago = pagos[i];
            if (i == 2)
                u.despesa = "00000000000002X";
            linhas << t.linha() << u.linha();
        }
        const auto g = le(r.sicoob ? sicoob() : generico(), linhas, r.banco);
        ASSERT_EQ(g.size(), 1);
        EXPECT_EQ(g[0]["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1001.0);
        EXPECT_EQ(g[0]["VALOR_PAGO"].toDouble(), 200.0);
        const auto e = erros();
        ASSERT_EQ(e.size(), 4);
        EXPECT_EQ(e[0]["LINHA"].toInt(), 3);
        EXPECT_EQ(e[0]["MENSAGEM"].toString(),
                  QStringLiteral("Linha não importada: a linha 3 tem o valor pago (posições 78 a 92) danificado: o caractere da "
                                 "posição 88 não é um algarismo. O segmento T do título, na linha 2, também não foi importado."));
        EXPECT_EQ(e[1]["LINHA"].toInt(), 2);
        EXPECT_EQ(e[1]["MENSAGEM"].toString(),
                  QStringLiteral("Linha não importada: o segmento U do título, na linha 3, não foi importado."));
        EXPECT_EQ(e[2]["LINHA"].toInt(), 7);
        EXPECT_EQ(e[2]["MENSAGEM"].toString(),
                  QStringLiteral("Linha não importada: a linha 7 tem o valor da despesa (posições 108 a 122) danificado: o "
                                 "caractere da posição 122 não é um algarismo. O segmento T do título, na linha 6, também não "
                                 "foi importado."));
        EXPECT_EQ(e[3]["LINHA"].toInt(), 6);
        EXPECT_EQ(m_contrato->LinhasGravadas, 1);
        EXPECT_EQ(m_contrato->LinhasIgnoradas, 4);
    }
}

TEST_F(Cnab240Test, TheFileNameMessageNamesTheBankCode)
{
    executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    m_contrato->codigo_banco = 341;
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(importa(generico(), arquivo({SegmentoT().linha()}, QStringLiteral("XX.TXT")), 0), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_EQ((*m_dialogs)->shown[0].text,
              QStringLiteral("Nome do arquivo fora do padrão para o Banco 341.\rVerifique os prefixos e extensões de retorno, "
                             "cadastrados no Banco."));
    EXPECT_TRUE(gravadas().isEmpty());
}

TEST_F(Cnab240Test, SicoobCnab400ReadsItsRecordAndTheHeaderDateForCaucionada)
{
    caucionada(true);
    QByteArray h(400, ' ');
    poe(h, 1, "02");
    poe(h, 95, "100125");
    QByteArray d(400, ' ');
    poe(d, 1, "1");
    poe(d, 32, "012345");
    poe(d, 38, "0000000010000000000001000");
    poe(d, 63, "00000001000");
    poe(d, 109, "06");
    poe(d, 111, "      ");
    poe(d, 176, "000000");
    poe(d, 189, "0000000000125");
    poe(d, 254, "0000000015000");
    poe(d, 395, "000002");
    const auto g = le(sicoob(), {h, d}, 756, 1);
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0]["NOSSO_NUMERO"].toString(), QStringLiteral("00000001000"));
    EXPECT_EQ(g[0]["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    EXPECT_EQ(g[0]["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
    EXPECT_TRUE(g[0]["DATA_MOVIMENTO"].isNull());
    EXPECT_EQ(g[0]["DATA_CREDITO"].toDateTime(), dia(2025, 1, 10));
    EXPECT_EQ(g[0]["VALOR_DESPESA"].toDouble(), 1.25);
    EXPECT_EQ(g[0]["VALOR_PAGO"].toDouble(), 150.0);
    EXPECT_EQ(g[0]["LINHA"].toInt(), 2);
    // CNAB 240 lines are not read with the CNAB 400 item, nor CNAB 400 lines with item 0.
    EXPECT_TRUE(le(sicoob(), {lote("15022024"), SegmentoT().linha(), SegmentoU().linha()}, 756, 1).isEmpty());
    EXPECT_TRUE(le(sicoob(), {h, d}, 756, 0).isEmpty());
}

TEST_F(Cnab240Test, TheLookupsTakeTheWindowsBankAndItsAccountNumber)
{
    struct Caso {
        const Cartao& (*cartao)();
        double banco;
    } casos[] = {
        {U_ImportaRetornoCobrancaCNAB240::cartao, 1},
        {U_ImportaRetornoCobrancaCNAB240::cartao, 341},
        {U_ImportaRetornoCobrancaSicoob::cartao, 756},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        ContratoRegistraBuscas* buscas = registraBuscas(c.banco);
        SegmentoT t;
        QByteArray linha = t.linha();
        // (24, 12) reads "000000012345"; (31, 5) of bank 341 reads "12345" too,
        // so a digit before position 31 tells the two apart.
        poe(linha, 24, "900000012345");
        le(c.cartao(), {linha, SegmentoU().linha()}, c.banco);
        ASSERT_EQ(buscas->bancosTitulo.size(), 1);
        ASSERT_EQ(buscas->contas.size(), 1);
        EXPECT_EQ(buscas->bancosTitulo[0], c.banco);
        EXPECT_EQ(buscas->contas[0].banco, c.banco);
        EXPECT_EQ(buscas->contas[0].numero, c.banco == 341 ? 12345.0 : 900000012345.0);
        EXPECT_EQ(buscas->contas[0].identificacao, QStringLiteral("0000000010000000000001000"));
    }
}

TEST_F(Cnab240Test, ItemsThatAreNotCnab240AreToldAndReadNothing)
{
    for (int item : {cnab444, cnab240Autbank}) {
        (*m_dialogs)->shown.clear();
        (*m_dialogs)->answerMessage(1);
        m_contrato->codigo_banco = 1;
        EXPECT_THROW(importa(generico(), arquivo({SegmentoT().linha(), SegmentoU().linha()}), item), kel::ui::SilentAbort);
        EXPECT_EQ((*m_dialogs)->shown.size(), 1);
    }
    EXPECT_TRUE(gravadas().isEmpty());
}
