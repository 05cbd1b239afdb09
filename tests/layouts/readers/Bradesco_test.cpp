// The Bradesco reader: every field of a detail record, the credit-date rule,
// the reasons and the liquidation test.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/bradesco/MotivosBradesco.h"
#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "host/LayoutExports.h"
#include "platform/module/Exports.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QProgressBar>

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

// Short name for the card under test, which the imports below pass to the reader.
const Cartao& bradesco()
{
    return U_ImportaRetornoCobrancaBradesco::cartao();
}

QByteArray header(const QByteArray& data)
{
    QByteArray h(400, ' ');
    h.replace(0, 2, "02");
    // Offset 379 is position 380 counted from 1, where this reader looks for the header date. Six
    // characters replace six, so the record stays 400 long.
    h.replace(379, 6, data);
    return h;
}

class BradescoTest : public LeitorTest {
protected:
    // Imports the lines and returns the single stored row. The item selects the layout: 1 for
    // CNAB400, 2 for CNAB444. A test that calls it more than once must empty the table in between,
    // or the count of one fails.
    QVariantMap le(const QList<QByteArray>& linhas, int item = 1)
    {
        importa(bradesco(), arquivo(linhas), item);
        const auto g = gravadas();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. If nothing was stored, value(0) gives an empty map instead of reading
        // past the end.
        EXPECT_EQ(g.size(), 1);
        return g.value(0);
    }
};

} // namespace

TEST_F(BradescoTest, EveryFieldOfADetailRecordComesFromItsPosition)
{
    DetalheBradesco d;
    d.ocorrencia = "06";
    d.movimento = "150125";
    d.despesa1 = "0000000000150";
    d.despesa2 = "0000000000225";
    d.pago = "0000000015000";
    d.credito = "160125";
    d.sequencia = "000002";
    const QByteArray linha = d.linha();
    const QVariantMap l = le({linha});

    EXPECT_TRUE(l["CODIGO_EMPRESA_BANCO"].isNull());
    EXPECT_EQ(l["SEU_NUMERO"].toString(), texto(linha, 38, 25));
    EXPECT_EQ(l["NOSSO_NUMERO"].toString(), texto(linha, 71, 11));
    // The 25 characters of SEU_NUMERO at 38 hold two keys: the first ten are the account and the
    // next fifteen the title. Positions count from 1, so the title starts at 48.
    EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), numero(apara(fatia(linha, 48, 15))));
    EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), numero(apara(fatia(linha, 38, 10))));
    EXPECT_EQ(l["SEQUENCIAL_CONTA_ORIGINAL"].toDouble(), 10.0);
    EXPECT_EQ(l["CODIGO_OCORRENCIA"].toInt(), 6);
    EXPECT_EQ(l["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
    EXPECT_EQ(l["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
    // The sum of both expense fields, each with two implied decimals: 1.50 + 2.25.
    EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), 3.75);
    EXPECT_EQ(l["VALOR_PAGO"].toDouble(), 150.0);
    EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), dia(2025, 1, 16));
    EXPECT_TRUE(l["MOTIVO_REJEICAO"].toString().isEmpty());
    // The file holds a single line, yet LINHA is 2: the number comes from the record's own
    // sequence field, not from its place in the file.
    EXPECT_EQ(l["LINHA"].toInt(), 2);
    EXPECT_EQ(l["EXECUTA_RET_INSTRUCAO"].toInt(), 1);
    EXPECT_EQ(l["EXECUTA_MOV_BANCARIO"].toInt(), 1);
    // Completed from the title, the account and the company.
    EXPECT_EQ(l["CODIGO_EMPRESA"].toInt(), 1);
    EXPECT_EQ(l["NUMERO_TITULO"].toString(), QStringLiteral("NF1000-1"));
    EXPECT_EQ(l["VALOR_BRUTO"].toDouble(), 150.0);
    EXPECT_EQ(l["NUMERO_CONTA_CORRENTE"].toDouble(), 12345.0);
    EXPECT_EQ(l["DESCRICAO_OCORRENCIA"].toString(), QStringLiteral("Liquidação"));
    EXPECT_EQ(l["SEQUENCIAL_RETORNO"].toInt(), 500);
    EXPECT_EQ(l["CONCILIADO"].toString(), QStringLiteral("S"));
    EXPECT_TRUE(l["OBS_IMPORTACAO"].isNull());
}

// During an import the reader parses the bytes the import read and stores,
// not the file as it may have changed since.
TEST_F(BradescoTest, TheReaderParsesTheBytesTheImportHolds)
{
    DetalheBradesco lido;
    lido.pago = "0000000015000";
    DetalheBradesco depois;
    depois.pago = "0000000099900";
    // The file on disk says 999.00 while the held bytes say 150.00, so the stored amount shows
    // which of the two was parsed.
    const QString caminho = arquivo({depois.linha()});
    QByteArray guardado = lido.linha();
    guardado.append("\r\n");
    // Must be set before the import, which is when the reader takes its bytes.
    m_contrato->ConteudoImportado = guardado;
    importa(bradesco(), caminho);
    const auto g = gravadas();
    ASSERT_EQ(g.size(), 1);
    EXPECT_DOUBLE_EQ(g[0]["VALOR_PAGO"].toDouble(), 150.0);
}

TEST_F(BradescoTest, TheCreditDateFollowsItsRule)
{
    // An invalid esperada stands for a credit date that must be null. The cases give three rules:
    // a caucionada account takes the movement date instead of the credit date, a blank in the
    // chosen field falls back to the header date, and "000000" counts as filled in, so it gives no
    // date and no fallback.
    struct Caso {
        const char* nome;
        QByteArray credito;
        QByteArray movimento;
        bool caucionada;
        bool comCabecalho;
        QDateTime esperada;
    } casos[] = {
        {"credit date read", "160125", "150125", false, true, dia(2025, 1, 16)},
        {"blank takes the header date", "      ", "150125", false, true, dia(2025, 1, 10)},
        {"blank without header", "      ", "150125", false, false, {}},
        {"zeros are not replaced", "000000", "150125", false, true, {}},
        {"caucionada reads the movement date", "160125", "150125", true, true, dia(2025, 1, 15)},
        {"caucionada with blank movement takes the header", "160125", "      ", true, true, dia(2025, 1, 10)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with an empty table, since le expects exactly one row; AbreLinhas then
        // opens the lines again after the direct delete.
        executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
        // Written in every case, also with 0, because the flag stays in the database from one case
        // to the next.
        executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET COBRANCA_CAUCIONADA = %1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10")
                    .arg(c.caucionada ? 1 : 0));
        m_contrato->AbreLinhas();
        DetalheBradesco d;
        d.credito = c.credito;
        d.movimento = c.movimento;
        QList<QByteArray> linhas;
        // The header goes before the detail: its date applies only to lines that follow it.
        if (c.comCabecalho)
            linhas << header("100125");
        linhas << d.linha();
        const QVariantMap l = le(linhas);
        if (c.esperada.isValid())
            EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), c.esperada);
        else
            EXPECT_TRUE(l["DATA_CREDITO"].isNull());
    }
}

// Both dates come from the same field, so zeros there must empty the two of them.
TEST_F(BradescoTest, ZeroMovementDateLeavesMovementAndOperationEmpty)
{
    DetalheBradesco d;
    d.movimento = "000000";
    const QVariantMap l = le({d.linha()});
    EXPECT_TRUE(l["DATA_MOVIMENTO"].isNull());
    EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
}

TEST_F(BradescoTest, TheLaterHeaderDateHoldsForTheLinesAfterIt)
{
    DetalheBradesco a, b;
    a.credito = "      ";
    b.credito = "      ";
    b.sequencia = "000004";
    // The header date is state carried from line to line: the first detail sees the 10th, and the
    // second header replaces it with the 20th for the detail after it.
    importa(bradesco(), arquivo({header("100125"), a.linha(), header("200125"), b.linha()}));
    const auto g = gravadas();
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0]["DATA_CREDITO"].toDateTime(), dia(2025, 1, 10));
    EXPECT_EQ(g[1]["DATA_CREDITO"].toDateTime(), dia(2025, 1, 20));
}

TEST_F(BradescoTest, TheCaucionadaFlagOfOneLineNeverReachesTheNext)
{
    // Only the first line belongs to this account. If its flag were kept, the second line would
    // get its movement date, the 15th, instead of its credit date, the 16th.
    executa(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET COBRANCA_CAUCIONADA = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    DetalheBradesco a, b;
    b.seuNumero = "0000099999000000000001000";   // an account that does not exist
    // The identification is changed together with the account number, so that the account cannot
    // be found by either.
    b.identificacao = "00000000009999999";
    b.sequencia = "000003";
    importa(bradesco(), arquivo({a.linha(), b.linha()}));
    const auto g = gravadas();
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0]["DATA_CREDITO"].toDateTime(), dia(2025, 1, 15));   // movement date: caucionada
    EXPECT_EQ(g[1]["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 0.0);
    EXPECT_EQ(g[1]["DATA_CREDITO"].toDateTime(), dia(2025, 1, 16));   // its own credit date
}

TEST_F(BradescoTest, ReasonsAreJoinedForTheOccurrencesOfTheTable)
{
    // The reason field is cut into two-character codes. A blank pair is skipped, but an unknown
    // code still counts as an empty text, and a separator is added whenever there is text already.
    // So "080000" gives the first text and two bare separators, while "0008" gives just the text,
    // as nothing stood before it. Repeated codes are repeated in the result.
    struct Caso {
        const char* ocorrencia;
        const char* motivos;
        QString esperado;
    } casos[] = {
        {"03", "080000", QStringLiteral("Nosso número inválido, , ")},
        {"03", "0008", QStringLiteral("Nosso número inválido")},
        {"03", "9908", QStringLiteral("Nosso número inválido")},
        {"02", "0000", QStringLiteral("Ocorrência aceita, Ocorrência aceita")},
        {"06", "000000", QString()},
        {"28", "0308", QStringLiteral("Tarifa de sustação, Custas de protesto")},
        {"30", "15", QStringLiteral("Característica da cobrança imcopátivel")},
        {"02", "53", QStringLiteral("Nº de inscrição do Sacador/avalista inválidos  (CPF/CGC)")},
        {"10", "00", QStringLiteral("Baixa Comandada")},
        {"35", "  82", QStringLiteral("Tentativas esgotadas, pendente")},
        {"03", "08 8", QStringLiteral("Nosso número inválido, ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ocorrencia) + " " + c.motivos);
        executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
        m_contrato->AbreLinhas();
        DetalheBradesco d;
        d.ocorrencia = c.ocorrencia;
        // Padding to the full 20 characters keeps the fields after the reasons in place.
        d.motivos = QByteArray(c.motivos).leftJustified(20, ' ');
        const QVariantMap l = le({d.linha()});
        EXPECT_EQ(l["MOTIVO_REJEICAO"].toString(), c.esperado);
    }
}

TEST_F(BradescoTest, TheReasonTablesHoldTheBanksTexts)
{
    // The total is a guard against entries lost or added by accident; the texts below are compared
    // to the letter, with their odd punctuation and double spaces.
    EXPECT_EQ(motivosBradesco().total(), 125);
    EXPECT_EQ(*motivosBradesco().descreve(3, u"07"), QStringLiteral("Agência/conta/Digito - |Inválido"));
    EXPECT_EQ(*motivosBradesco().descreve(2, u"73"), QStringLiteral("Débito não agendado -  Data de vencimento inválida"));
    EXPECT_EQ(*motivosBradesco().descreve(32, u"86"), QStringLiteral("Seu número inválido"));
    // Codes match exactly and are not padded with zeros: "8" is not "08". An unknown code or an
    // occurrence without a table gives a null pointer, which callers must check before reading the
    // text.
    EXPECT_EQ(motivosBradesco().descreve(3, u"8"), nullptr);
    EXPECT_EQ(motivosBradesco().descreve(6, u"00"), nullptr);
}

TEST_F(BradescoTest, TheLiquidationFollowsTheBanksInstruction)
{
    // Only occurrence 06 is expected to trigger the bank movement; 02 and 03 are stored as lines
    // with 0.
    for (auto [ocorrencia, esperado] : {std::pair{"06", 1}, std::pair{"02", 0}, std::pair{"03", 0}}) {
        executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
        m_contrato->AbreLinhas();
        DetalheBradesco d;
        d.ocorrencia = ocorrencia;
        EXPECT_EQ(le({d.linha()})["EXECUTA_MOV_BANCARIO"].toInt(), esperado) << ocorrencia;
    }
}

TEST_F(BradescoTest, Cnab444IsReadLikeCnab400)
{
    DetalheBradesco d400, d444;
    d444.largura = 444;
    QByteArray l444 = d444.linha();
    // Fills the 44 extra characters with digits, so that a reader that took anything from beyond
    // position 400 would show different values.
    l444.replace(400, 44, QByteArray(44, '7'));
    const QVariantMap a = le({d400.linha()}, 1);
    // The first row is already copied into a, so the table can be emptied before the second
    // import.
    executa(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO"));
    m_contrato->AbreLinhas();
    const QVariantMap b = le({l444}, 2);
    for (const char* f : {"SEU_NUMERO", "NOSSO_NUMERO", "SEQUENCIAL_TITULO_RECEBER", "CODIGO_OCORRENCIA", "DATA_MOVIMENTO",
                          "DATA_CREDITO", "VALOR_PAGO", "VALOR_DESPESA", "LINHA", "EXECUTA_MOV_BANCARIO"})
        EXPECT_EQ(a[f], b[f]) << f;
}

TEST_F(BradescoTest, TheExportRunsTheReaderOnTheWindow)
{
    EXPECT_TRUE(kel::host::exportsRetorno().contains(QStringLiteral("ex_importa_retorno_cobranca_bradesco")));
    // The export is found by name as an untyped function, so this cast must match its real
    // signature: it takes the address of a variable holding the window pointer, not the pointer
    // itself.
    auto* exportacao = reinterpret_cast<void (*)(TF_ArquivoRetornoDetalhe**)>(
        kel::module::findExport("ex_importa_retorno_cobranca_bradesco").function);
    // Fatal, because the pointer is called further down.
    ASSERT_NE(exportacao, nullptr);
    auto janela = std::make_unique<TF_ArquivoRetornoDetalhe>(nullptr, m_conn.get());
    // The window gets its list, bank, file and layout before the export runs, since the export
    // receives nothing but the window.
    janela->ListaRetorno = &m_lista;
    janela->codigo_banco = 237;
    janela->AbreLinhas();
    janela->ArquivoImportado = arquivo({DetalheBradesco().linha()});
    janela->rgLayout->setItemIndex(1);
    // A plain copy of the pointer whose address can be passed; janela keeps the ownership.
    TF_ArquivoRetornoDetalhe* variavel = janela.get();
    exportacao(&variavel);
    EXPECT_EQ(gravadas().size(), 1);
    // The bar is scaled to the number of lines, one here, and must have reached its end when the
    // import is over.
    EXPECT_EQ(janela->barraProgressao->maximum(), 1);
    EXPECT_EQ(janela->barraProgressao->value(), 1);
}
