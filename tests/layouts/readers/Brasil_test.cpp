// The Banco do Brasil readers (the bank's own, details of type "7", and FIDCS
// EXODUS, type "1"): fields, the motive texts per occurrence, the caucionada
// credit date with the header date, and FIDCS's liquidation set.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/brasil/MotivosBrasil.h"
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaBrasil.h"
#include "layouts/readers/brasil/U_ImportaRetornoCobrancaFIDCSEXODUS.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

const Cartao& brasil() { return U_ImportaRetornoCobrancaBrasil::cartao(); }
const Cartao& fidcs() { return U_ImportaRetornoCobrancaFIDCSEXODUS::cartao(); }

QByteArray header(const QByteArray& data)
{
    QByteArray h(400, ' ');
    poe(h, 1, "02");
    poe(h, 95, data);
    return h;
}

struct Detalhe {
    QByteArray ocorrencia = "06";
    QByteArray motivo = "01";
    QByteArray tipos = "12";
    QByteArray movimento = "150125";
    QByteArray credito = "160125";
    // The bank's own record (type "7").
    QByteArray brasil() const
    {
        QByteArray l(400, ' ');
        poe(l, 1, "7");
        poe(l, 23, "00012345");
        poe(l, 39, "0000000010000000000001000");
        poe(l, 64, "12345670000001000");
        poe(l, 81, tipos);
        poe(l, 87, motivo);
        comum(l);
        return l;
    }
    // FIDCS EXODUS's record (type "1").
    QByteArray exodus() const
    {
        QByteArray l(400, ' ');
        poe(l, 1, "1");
        poe(l, 18, "00000012345");
        poe(l, 38, "0000000010000000000001000");
        poe(l, 63, "123456700001000");
        poe(l, 87, motivo);
        comum(l);
        return l;
    }
    void comum(QByteArray& l) const
    {
        poe(l, 109, ocorrencia);
        poe(l, 111, movimento);
        poe(l, 176, credito);
        poe(l, 189, "0000000000250");
        poe(l, 254, "0000000015000");
        poe(l, 395, "000002");
    }
};

class BrasilTest : public LeitorTest {
protected:
    void SetUp() override
    {
        LeitorTest::SetUp();
        titulosDoBanco(1);
    }
    QVariantMap le(const Cartao& c, const QList<QByteArray>& linhas) { return leUnica(c, linhas); }
};

} // namespace

TEST_F(BrasilTest, TheFieldsOfBothReaders)
{
    const QVariantMap b = le(brasil(), {Detalhe().brasil()});
    EXPECT_EQ(b["SEU_NUMERO"].toString(), QStringLiteral("0000000010000000000001000"));
    EXPECT_EQ(b["NOSSO_NUMERO"].toString(), QStringLiteral("12345670000001000"));
    EXPECT_EQ(b["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    EXPECT_EQ(b["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
    EXPECT_EQ(b["TIPO_COBRANCA1"].toInt(), 1);
    EXPECT_EQ(b["TIPO_COBRANCA2"].toInt(), 2);
    EXPECT_EQ(b["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
    EXPECT_EQ(b["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
    EXPECT_EQ(b["VALOR_DESPESA"].toDouble(), 2.5);
    EXPECT_EQ(b["VALOR_PAGO"].toDouble(), 150.0);
    EXPECT_EQ(b["DATA_CREDITO"].toDateTime(), dia(2025, 1, 16));
    EXPECT_EQ(b["MOTIVO_REJEICAO"].toString(), QStringLiteral("Liquidação Normal"));
    EXPECT_EQ(b["LINHA"].toInt(), 2);

    const QVariantMap f = le(fidcs(), {Detalhe().exodus()});
    EXPECT_EQ(f["NOSSO_NUMERO"].toString(), QStringLiteral("123456700001000"));
    EXPECT_EQ(f["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
    EXPECT_EQ(f["SEQUENCIAL_CONTA_CORRENTE"].toDouble(), 10.0);
    EXPECT_TRUE(f["TIPO_COBRANCA1"].isNull() || f["TIPO_COBRANCA1"].toInt() == 0);
    EXPECT_TRUE(f["DATA_OPERACAO"].isNull());
    EXPECT_TRUE(f["MOTIVO_REJEICAO"].toString().isEmpty());
    EXPECT_EQ(f["DATA_CREDITO"].toDateTime(), dia(2025, 1, 16));
}

TEST_F(BrasilTest, EachReaderSkipsTheOthersRecordType)
{
    EXPECT_TRUE(leArquivo(brasil(), {Detalhe().exodus()}).isEmpty());
    EXPECT_TRUE(leArquivo(fidcs(), {Detalhe().brasil()}).isEmpty());
}

TEST_F(BrasilTest, BlankCollectionKindsAreZero)
{
    Detalhe d;
    d.tipos = "  ";
    const QVariantMap l = le(brasil(), {d.brasil()});
    EXPECT_EQ(l["TIPO_COBRANCA1"].toInt(), 0);
    EXPECT_EQ(l["TIPO_COBRANCA2"].toInt(), 0);
}

TEST_F(BrasilTest, TheMotiveTextDependsOnTheOccurrence)
{
    struct Caso {
        const char* ocorrencia;
        const char* motivo;
        QString esperado;
    } casos[] = {
        {"03", "01", QStringLiteral("Identificacao invalida")},
        {"06", "01", QStringLiteral("Liquidação Normal")},
        {"15", "09", QStringLiteral("Liquidação em Cartório")},
        {"02", "01", QString()},
        {"04", "01", QString()},
        {"02", "11", QStringLiteral("Por Via Convencional")},
        {"03", "11", QStringLiteral("Inexistencia de margem para desconto")},
        {"09", "00", QStringLiteral("Solicitada pelo Cliente")},
        {"10", "00", QStringLiteral("Solicitada pelo Cliente")},
        {"20", "00", QStringLiteral("Solicitada pelo Cliente")},
        {"72", "52", QStringLiteral("Reembolso de titulo Vendor ou Descontado")},
        {"03", "66", QString()},
        {"03", "68", QString()},
        {"03", " 5", QString()},
        {"03", "  ", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ocorrencia) + " [" + c.motivo + "]");
        Detalhe d;
        d.ocorrencia = c.ocorrencia;
        d.motivo = c.motivo;
        EXPECT_EQ(le(brasil(), {d.brasil()})["MOTIVO_REJEICAO"].toString(), c.esperado);
    }
    EXPECT_EQ(motivosBrasil().total(), 5 + 76 + 5 * 6 + 3 * 12 + 2);
}

TEST_F(BrasilTest, TheCreditDateOfACaucionadaAccount)
{
    struct Caso {
        const char* nome;
        bool caucionada;
        QByteArray movimento, credito;
        QByteArray cabecalho;   // empty: no header line
        QDateTime esperada;
    } casos[] = {
        {"movement date", true, "150125", "160125", "100125", dia(2025, 1, 15)},
        {"no movement: header date", true, "000000", "160125", "100125", dia(2025, 1, 10)},
        {"zero header keeps the credit", true, "000000", "160125", "000000", dia(2025, 1, 16)},
        {"no header keeps the credit", true, "000000", "160125", "", dia(2025, 1, 16)},
        {"no header, zero credit", true, "000000", "000000", "", {}},
        {"not caucionada", false, "150125", "160125", "100125", dia(2025, 1, 16)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        contaCaucionada(c.caucionada);
        Detalhe d;
        d.movimento = c.movimento;
        d.credito = c.credito;
        for (bool exodus : {false, true}) {
            QList<QByteArray> linhas;
            if (!c.cabecalho.isEmpty())
                linhas << header(c.cabecalho);
            linhas << (exodus ? d.exodus() : d.brasil());
            const QVariantMap l = le(exodus ? fidcs() : brasil(), linhas);
            if (c.esperada.isValid())
                EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), c.esperada) << exodus;
            else
                EXPECT_TRUE(l["DATA_CREDITO"].isNull()) << exodus;
        }
    }
}

TEST_F(BrasilTest, TheLiquidationRuleOfEachReader)
{
    const QSet<int> exodus{1, 2, 3, 4, 5, 6, 32, 33, 67, 68, 69, 77, 79, 80, 82, 83, 84};
    for (int o : {1, 2, 3, 6, 7, 8, 9, 15, 32, 33, 67, 68, 69, 84, 85, 99}) {
        SCOPED_TRACE(o);
        Detalhe d;
        d.ocorrencia = QByteArray::number(o).rightJustified(2, '0');
        EXPECT_EQ(le(fidcs(), {d.exodus()})["EXECUTA_MOV_BANCARIO"].toInt(), exodus.contains(o) ? 1 : 0);
        // Banco do Brasil's own instruction table: occurrence 6 liquidates.
        EXPECT_EQ(le(brasil(), {d.brasil()})["EXECUTA_MOV_BANCARIO"].toInt(), o == 6 ? 1 : 0);
    }
}

TEST_F(BrasilTest, TheCnab240MessageOfEachReader)
{
    (*m_dialogs)->answerMessage(1);
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(importa(brasil(), arquivo({Detalhe().brasil()}), cnab240), kel::ui::SilentAbort);
    EXPECT_THROW(importa(fidcs(), arquivo({Detalhe().exodus()}), cnab240), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 2);
    EXPECT_EQ((*m_dialogs)->shown[0].text, QStringLiteral("Layout \"CNAB240\" não disponível para o Banco do Brasil."));
    EXPECT_EQ((*m_dialogs)->shown[1].text, QStringLiteral("Layout \"CNAB240\" não disponível para a Factoring FIDCS EXODUS."));
    EXPECT_EQ(brasil().mensagemNome, fidcs().mensagemNome);
    EXPECT_EQ(brasil().mensagemNome, QStringLiteral("Nome do arquivo fora do padrão para o Banco do Brasil.\rVerifique os prefixos e "
                                                    "extensões de retorno, cadastrados no Banco."));
}
