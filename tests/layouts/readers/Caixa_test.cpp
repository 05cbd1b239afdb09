// The Caixa readers (Caixa and CaixaV2): the account number of the header
// line, read before the lines; the fields; the reason of three characters.
#include "layouts/readers/ReaderFixture.h"
#include "layouts/readers/caixa/MotivosCaixa.h"
#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixa.h"
#include "layouts/readers/caixa/U_ImportaRetornoCobrancaCaixaV2.h"

using namespace readertest;
using namespace kel::retorno::leitor;

namespace {

const Cartao& caixa() { return U_ImportaRetornoCobrancaCaixa::cartao(); }
const Cartao& caixaV2() { return U_ImportaRetornoCobrancaCaixaV2::cartao(); }

QByteArray header(const QByteArray& conta5, const QByteArray& conta7)
{
    QByteArray h(400, ' ');
    poe(h, 1, "0");
    poe(h, 6, conta5);
    poe(h, 31, conta7);
    return h;
}

struct Detalhe {
    QByteArray ocorrencia = "06";
    QByteArray motivo = "   ";
    QByteArray movimento = "150125";
    QByteArray linha() const
    {
        QByteArray l(400, ' ');
        poe(l, 1, "1");
        poe(l, 21, "7654321");
        poe(l, 57, "14000000000001000");
        poe(l, 80, motivo);
        poe(l, 109, ocorrencia);
        poe(l, 111, movimento);
        poe(l, 117, "0000001000");
        poe(l, 176, "0000000000250");
        poe(l, 189, "0000000009999");
        poe(l, 241, "0000000000100");
        poe(l, 254, "0000000015000");
        poe(l, 294, "170125");
        poe(l, 296, "0125");   // characters 296-301 differ from 294-299
        poe(l, 395, "000002");
        return l;
    }
};

class CaixaTest : public LeitorTest {
protected:
    void SetUp() override
    {
        LeitorTest::SetUp();
        m_contas = registraBuscas(104);
        titulosDoBanco(104);
    }
    QVariantMap le(const Cartao& c, const QList<QByteArray>& linhas)
    {
        m_contas->contas.clear();
        return leUnica(c, linhas);
    }
    ContratoRegistraBuscas* m_contas = nullptr;
};

} // namespace

TEST_F(CaixaTest, TheFieldsOfBothReaders)
{
    for (const Cartao* c : {&caixa(), &caixaV2()}) {
        SCOPED_TRACE(c->exportacao.toStdString());
        const QVariantMap l = le(*c, {header("12345", "7654321"), Detalhe().linha()});
        EXPECT_EQ(l["SEU_NUMERO"].toString(), QStringLiteral("0000001000"));
        EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toDouble(), 1000.0);
        EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QStringLiteral("14000000000001000"));
        EXPECT_EQ(l["DATA_MOVIMENTO"].toDateTime(), dia(2025, 1, 15));
        if (c == &caixaV2())
            EXPECT_EQ(l["DATA_OPERACAO"].toDateTime(), dia(2025, 1, 15));
        else
            EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
        EXPECT_EQ(l["VALOR_DESPESA"].toDouble(), 2.5);   // 189-201 not read
        EXPECT_EQ(l["VALOR_DESCONTO"].toDouble(), 1.0);
        EXPECT_EQ(l["VALOR_PAGO"].toDouble(), 150.0);
        EXPECT_EQ(l["DATA_CREDITO"].toDateTime(), dia(2025, 1, 17));
        EXPECT_EQ(l["LINHA"].toInt(), 2);
        EXPECT_TRUE(l["CODIGO_EMPRESA_BANCO"].isNull());
        ASSERT_EQ(m_contas->contas.size(), 1);
        if (c == &caixa()) {
            EXPECT_EQ(m_contas->contas[0].numero, 12345.0);
            EXPECT_EQ(m_contas->contas[0].identificacao, QStringLiteral("654321"));
        } else {
            EXPECT_EQ(m_contas->contas[0].numero, 7654321.0);
            EXPECT_EQ(m_contas->contas[0].identificacao, QStringLiteral("7654321"));
        }
    }
}

TEST_F(CaixaTest, TheHeaderAccountNumber)
{
    struct Caso {
        const char* nome;
        const Cartao& (*cartao)();
        QList<QByteArray> cabecalhos;
        bool depois;   // the header comes after the detail
        double esperado;
    } casos[] = {
        {"letters", caixa, {header("ABCDE", "0000001")}, false, 0},
        {"letters V2", caixaV2, {header("00001", "ABCDEFG")}, false, 0},
        {"no header", caixa, {}, false, 0},
        {"the last header wins", caixa, {header("00001", ""), header("00002", "")}, false, 2},
        {"a header after the details counts", caixaV2, {header("", "0000009")}, true, 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<QByteArray> linhas = c.cabecalhos;
        if (c.depois)
            linhas.prepend(Detalhe().linha());
        else
            linhas.append(Detalhe().linha());
        le(c.cartao(), linhas);
        ASSERT_EQ(m_contas->contas.size(), 1);
        EXPECT_EQ(m_contas->contas[0].numero, c.esperado);
    }
}

TEST_F(CaixaTest, TheReasonIsTheCodeOfCharacters81To82)
{
    struct Caso {
        const char* ocorrencia;
        const char* motivo;
        QString esperado;
    } casos[] = {
        {"03", "001", QStringLiteral("Movimento sem Beneficiário Correspondente")},
        {"03", " 01", QString()},
        {"03", "099", QString()},
        {"06", "012", QStringLiteral("Movimento duplicado")},
        {"03", "A13", QStringLiteral("Entrada Inválida para Cobrança Caucionada (Beneficiário não possui conta Caução)")},
        {"03", "   ", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ocorrencia) + " [" + c.motivo + "]");
        Detalhe d;
        d.ocorrencia = c.ocorrencia;
        d.motivo = c.motivo;
        EXPECT_EQ(le(caixa(), {d.linha()})["MOTIVO_REJEICAO"].toString(), c.esperado);
    }
    EXPECT_EQ(motivosCaixa().total(), 25);
}

TEST_F(CaixaTest, NoMovementDateLeavesBothDatesNull)
{
    Detalhe d;
    d.movimento = "000000";
    const QVariantMap l = le(caixaV2(), {d.linha()});
    EXPECT_TRUE(l["DATA_MOVIMENTO"].isNull());
    EXPECT_TRUE(l["DATA_OPERACAO"].isNull());
}

TEST_F(CaixaTest, TheMessages)
{
    EXPECT_EQ(caixa().mensagemNome, QStringLiteral("Nome do arquivo fora do padrão para o Banco Caixa.\rVerifique os prefixos e "
                                                   "extensões de retorno, cadastrados no Banco."));
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(importa(caixaV2(), arquivo({Detalhe().linha()}), cnab240), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_EQ((*m_dialogs)->shown[0].text, QStringLiteral("Layout \"CNAB240\" não disponível para o banco Caixa."));
}
