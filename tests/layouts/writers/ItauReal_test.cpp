// The Itaú CNAB 400/444 writers on the generic dataset and the writers on
// datasets of their own (Itaú on Q_ArquivoItau, Real on Q_ArquivoReal).
#include "RemessaIIbFixture.h"
#include "layouts/writers/itau/Itau.h"
#include "layouts/writers/itau/ItauJan00.h"
#include "layouts/writers/real/Real.h"
#include "platform/ui/DialogService.h"

using namespace remessaiib;
using testsupport::field;

namespace {

const Entrada kJan00 = &U_GeraRemessaCobrancaItauVersaoJan00::GeraRemessaCobranca;
const Entrada kEvolut = &U_GeraRemessaCobrancaItauVersaoJan00Evolut::GeraRemessaCobranca;
const Entrada kUbs = &U_GeraRemessaCobrancaUbsPactual::GeraRemessaCobranca;
const Entrada kItau = &U_GeraRemessaCobrancaItau::GeraRemessaCobranca;
const Entrada kReal = &U_GeraRemessaCobrancaReal::GeraRemessaCobranca;

const QString kChave = QStringLiteral("35250307526557000100550010000012341000012345");

QString brancos(int n) { return QString(n, u' '); }
QString zeros(int n) { return QString(n, u'0'); }

class ItauCampoTest : public CampoIIbTest {};
class ItauRecusaTest : public RecusaIIbTest {};

// The writers on datasets of their own: the dataset opened on a table of the rows given.
class ProprioTest : public RemessaIIbTest {
protected:
    void abreProprio(kel::db::Query& q, const QString& tabela, const std::vector<QVariantMap>& linhas)
    {
        const QStringList cols = linhas.front().keys();
        QStringList defs{QStringLiteral("ORDEM NUMBER(9)")};
        for (const QString& c : cols)
            defs << c + QStringLiteral(" VARCHAR2(4000)");
        m_conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(tabela, defs.join(u", ")));
        QStringList marcas;
        for (int i = 0; i <= cols.size(); ++i)
            marcas << QStringLiteral(":%1").arg(i + 1);
        for (int i = 0; i < int(linhas.size()); ++i) {
            QVariantList v{i};
            for (const QString& c : cols)
                v << linhas[i].value(c);
            m_conn->ExecSQL(QStringLiteral("INSERT INTO %1 (ORDEM, %2) VALUES (%3)").arg(tabela, cols.join(u", "), marcas.join(u", ")), v);
        }
        q.Close();
        q.setSQL(QStringLiteral("SELECT * FROM %1 ORDER BY ORDEM").arg(tabela));
        q.Open();
    }
    QStringList roda(Entrada e, int item)
    {
        m_form->rgLayout->setItemIndex(item);
        TF_ArquivoRemessaDetalhe* janela = m_form.get();
        e(janela);
        return linhas();
    }
};

QVariantMap linhaItau(int n)
{
    return {
        {"NUMERO_CONTA", "12345"}, {"DIGITO_CONTA_CORRENTE", "6"}, {"NOME_EMPRESA", "KELMORAN FOMENTO MERCANTIL LTD"},
        {"DATA_REMESSA", "050225"}, {"NUMERO_INSCRICAO", "07526557000100"}, {"PREFIXO_AGENCIA", "3069"},
        {"SEQUENCIAL_TITULO_RECEBER", QStringLiteral("S%1").arg(1000 + n)}, {"NUMERO_TITULO_BANCO", "1234567"},
        {"CARTEIRA", "109"}, {"TIPO_CARTEIRA", "I"}, {"CODIGO_INSTRUCAO_COBRANCA", "01"}, {"NUMERO_TITULO", "NF1-1"},
        {"DATA_VENCIMENTO", "300425"}, {"VALOR", "0000000100001"}, {"DATA_EMISSAO", "010325"}, {"DATA_DESCONTO", "000000"},
        {"DESCONTO", "0000000000000"}, {"TIPO_INSCRICAO", "02"}, {"CNPJ", "12345678000199"},
        {"RAZAO_SOCIAL", "Comercial Flores"}, {"ENDERECO", "Rua das Flores 100"}, {"BAIRRO", "Centro"}, {"CEP", "13010100"},
        {"CIDADE", "Campinas"}, {"UF", "SP"}, {"SEQUENCIAL_LINHA", QStringLiteral("%1").arg(n + 1, 6, 10, QChar(u'0'))},
        {"TOTAL_LINHAS", "000003"},
    };
}

QVariantMap linhaReal(int n, int total)
{
    return {
        {"AGENCIA", "3069"}, {"CONTA", "1234567"}, {"NOME_EMPRESA", "Indústria Fomento"}, {"DATA_REMESSA", "050225"},
        {"CNPJ_EMPRESA", "07526557000100"}, {"SEQUENCIAL_TITULO_RECEBER", QStringLiteral("S%1").arg(1000 + n)},
        {"NUMERO_TITULO_BANCO", "  12345"}, {"CARTEIRA", "1"}, {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", QStringLiteral("NF%1-1").arg(n)}, {"DATA_VENCIMENTO", "300425"}, {"VALOR", "0000000100001"},
        {"DATA_EMISSAO", "010325"}, {"MORA_DIARIA", "000000000033"}, {"DATA_DESCONTO", "000000"},
        {"DESCONTO", "0000000000000"}, {"ABATIMENTO", "0000000000000"}, {"TIPO_INSCRICAO", "02"}, {"CNPJ", "12345678000199"},
        {"RAZAO_SOCIAL", "Comercial Flores e Frutas do Vale do Paraiba Ltda"}, {"ENDERECO", "Rua das Flores 100"},
        {"BAIRRO", "Jardim Primavera"}, {"CEP", "13010100"}, {"CIDADE", "Sao Jose dos Campos"}, {"UF", "SP"},
        {"SEQUENCIAL_LINHA", QStringLiteral("%1").arg(2 * n, 6, 10, QChar(u'0'))}, {"QUEBRA", "\r\n8"},
        {"MENSAGEM1", n == 1 ? "JUROS POR UM DIA: *  R$ 0,33" : " "}, {"MENSAGEM2", "PROTESTO NO 03. DIA APOS VENCIMENTO"},
        {"SEQUENCIAL_LINHA2", QStringLiteral("%1").arg(2 * n + 1, 6, 10, QChar(u'0'))},
        {"QUANTIDADE_TITULOS", QStringLiteral("%1").arg(total, 6, 10, QChar(u'0'))}, {"VALOR_TOTAL", "0000000200002"},
        {"TOTAL_LINHAS", QStringLiteral("%1").arg(2 * total + 2, 6, 10, QChar(u'0'))},
    };
}

// The item-1 detail of the fixture's first row up to position 394.
QString detalheItau394()
{
    return "1" "04" "07526557000100" + esquerda("9988776", 12) + brancos(8) + direita("0000000012000000000001001", 25) +
           "02500001" + zeros(13) + "001" + brancos(21) + "I" "01" + direita("NF1-1", 10) + "300425" "0000000100001" "341" "00000" +
           "DM" "A" "010325" "06" "07" "0000000000050" "000000" + zeros(13) + zeros(13) + zeros(13) + "02" "12345678000199" +
           a("Comercial Flores Ltda", 30) + brancos(10) + a("Rua das Flores 100", 40) + a("Centro", 12) + "13010100" +
           a("Campinas", 15) + "SP" + brancos(1) + brancos(29) + brancos(4) + "300425" "00" " ";
}

} // namespace

TEST(ItauRealTabelas, EveryRecordTilesItsWidth)
{
    namespace r = kel::remessa;
    for (const r::Gerador* g : {&r::itau::itauJan00(), &r::itau::itauJan00Evolut(), &r::itau::ubsPactual(),
                                &r::itau::itauProprio(), &r::real::real()})
        EXPECT_EQ(tabelasInvalidas(*g), QString());
}

TEST_P(ItauRecusaTest, RefusesWithItsTextAndLeavesTheEarlierFile)
{
    const CasoRecusa& c = GetParam();
    adiciona();
    esperaRecusa(c.entrada, c.item, c.mensagem);
}

INSTANTIATE_TEST_SUITE_P(
    Itau, ItauRecusaTest,
    ::testing::Values(CasoRecusa{"Jan00_0", kJan00, 0, "Layout \"CNAB240\" não disponível para o Banco Itaú."},
                      CasoRecusa{"Jan00_3", kJan00, 3, "Layout não disponível para o Banco Itaú."},
                      CasoRecusa{"Evolut0", kEvolut, 0, "Layout \"CNAB240\" não disponível para o Banco Itaú."},
                      CasoRecusa{"Evolut3", kEvolut, 3, "Layout não disponível para o Banco Itaú."},
                      CasoRecusa{"Ubs0", kUbs, 0, "Layout \"CNAB240\" não disponível para o Banco Itaú."},
                      CasoRecusa{"Ubs2", kUbs, 2, "Layout não disponível para o Banco Itaú."}),
    NomeDoCaso());

TEST_P(ItauCampoTest, Field) { verifica(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Itau, ItauCampoTest,
    ::testing::Values(
        CasoCampo{"Header", kJan00, {}, 3, 0, 1, 400,
                  "01REMESSA01COBRANCA       " + esquerda("9988776", 12) + brancos(8) +
                      direita("Kelmoran Fomento Mercantil Ltda", 30) + "341" "BANCO ITAU SA  " "050225" + brancos(294) + "000001"},
        CasoCampo{"HeaderComAcentos", kJan00, {{"NOME_EMPRESA", "Indústria São José"}}, 3, 0, 47, 30, direita("Indústria São José", 30)},
        CasoCampo{"Detalhe", kJan00, {}, 3, 1, 1, 400, detalheItau394() + "000002"},
        CasoCampo{"UltimosDez", kJan00, {{"NUMERO_TITULO", "123456789012"}}, 3, 1, 111, 10, "3456789012"},
        CasoCampo{"AceiteMinusculo", kJan00, {{"ACEITE_COBRANCA", "s"}}, 3, 1, 150, 1, "N"},
        CasoCampo{"Sacador", kJan00, {{"IMPRIME_SACADOR_AVALISTA", 1}}, 3, 1, 352, 30, " " + a("Fundo Garantidor", 29)},
        CasoCampo{"ClienteAcentuado", kJan00, {{"RAZAO_SOCIAL_CLIENTE", "ação Ltda"}}, 3, 1, 235, 30, direita("ACAO LTDA", 30)},
        CasoCampo{"Abatimento", kJan00, {{"VALOR_ABATIMENTO", " 500"}}, 3, 1, 206, 13, "0000000000500"},
        CasoCampo{"Trailer", kJan00, {}, 3, 2, 1, 400, "9" + brancos(393) + "000003"},
        CasoCampo{"Header444", kJan00, {}, 3, 0, 1, 444,
                  "01REMESSA01COBRANCA       " + esquerda("9988776", 12) + brancos(8) +
                      direita("Kelmoran Fomento Mercantil Ltda", 30) + "341" "BANCO ITAU SA  " "050225" + brancos(8) +
                      "MX" "0000042" + brancos(321) + "000001", 246, 2},
        CasoCampo{"Header444Mae", kJan00, {{"NOME_EMPRESA_MAE", "Holding Mãe SA"}}, 3, 0, 47, 30, direita("Holding Mãe SA", 30), 246, 2},
        CasoCampo{"Detalhe444", kJan00, {}, 3, 1, 1, 444, detalheItau394() + kChave + "000002", 246, 2},
        CasoCampo{"Trailer444", kJan00, {}, 3, 2, 1, 444, "9" + brancos(437) + "000003", 246, 2},
        CasoCampo{"EvolutHeader444", kEvolut, {}, 3, 0, 101, 300, brancos(8) + "MX" "0000042" + brancos(277) + "000001", 246, 2},
        CasoCampo{"EvolutDetalhe444", kEvolut, {}, 3, 1, 1, 444, detalheItau394() + "000002" + kChave, 246, 2},
        CasoCampo{"EvolutTrailer444", kEvolut, {}, 3, 2, 1, 400, "9" + brancos(393) + "000003", 246, 2},
        CasoCampo{"EvolutDetalhe", kEvolut, {}, 3, 1, 1, 400, detalheItau394() + "000002"},
        CasoCampo{"UbsHeader", kUbs, {}, 3, 0, 1, 26, "01REMESSA18CAUCAO RECEBIV "},
        CasoCampo{"UbsNosso", kUbs, {}, 3, 1, 63, 8, zeros(8)},
        CasoCampo{"UbsNumero", kUbs, {{"NUMERO_TITULO", "1234567890"}}, 3, 1, 111, 10, "1234567890"},
        CasoCampo{"UbsAbatimento", kUbs, {{"VALOR_ABATIMENTO", "0000000000500"}}, 3, 1, 206, 13, zeros(13)}),
    NomeDoCaso());

TEST_F(ProprioTest, EvolutItem1EndsWithTheTrailersLine)
{
    adiciona();
    arquivoBanco(kEvolut, 341, 1);
    const QByteArray b = bytes();
    EXPECT_TRUE(b.endsWith("000003\r\n"));
    EXPECT_EQ(b.size(), 3 * 402);
}

TEST_F(ProprioTest, UbsTitleNumberLongerThanItsFieldStopsTheRun)
{
    adiciona({{"NUMERO_TITULO", "123456789012"}});
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(arquivoBanco(kUbs, 341, 1), kel::ui::SilentAbort);
    EXPECT_EQ(arquivosNoDiretorio(), 0);
}

TEST_F(ProprioTest, Jan00EmptyRemittanceHasHeaderAndTrailer)
{
    const QStringList l = arquivoBanco(kJan00, 341, 1);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1], "9" + brancos(393) + "000000");
}

TEST_F(ProprioTest, ItauWritesItsOwnDatasetForItem0)
{
    abreProprio(m_form->Q_ArquivoItau, QStringLiteral("ITAU_PROPRIO"), {linhaItau(1)});
    const QStringList l = roda(kItau, 0);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], "01REMESSA01COBRANCA       " "0504" "00" "12345" "6" + brancos(8) + "KELMORAN FOMENTO MERCANTIL LTD" +
                        "341" "BANCO ITAU SA  " "050225" + brancos(294) + "000001");
    EXPECT_EQ(l[1], "1" "02" "07526557000100" "3069" "00" "12345" "6" + brancos(4) + "0000" + direita("S1001", 25) +
                        "1234567 " + zeros(13) + "109" + brancos(21) + "I" "01" + direita("NF1-1", 10) + "300425" "0000000100001" +
                        "341" "00000" "01" "N" "010325" "81" "05" + brancos(13) + "000000" + zeros(13) + zeros(13) + zeros(13) +
                        "02" "12345678000199" + direita("Comercial Flores", 40) + direita("Rua das Flores 100", 40) +
                        direita("Centro", 12) + "13010100" + direita("Campinas", 15) + "SP" + brancos(34) + brancos(6) + "05" " " +
                        "000002");
    EXPECT_EQ(l[2], "9" + brancos(393) + "000003");
}

TEST_F(ProprioTest, ItauRefusesAnItemForWhichItsDatasetIsNotOpened)
{
    // Q_ArquivoItau still holds the rows of another remittance
    abreProprio(m_form->Q_ArquivoItau, QStringLiteral("ITAU_OUTRA"), {linhaItau(1)});
    arquivoAnterior("arquivo anterior\r\n");
    (*m_dialogs)->answerMessage(1);
    EXPECT_THROW(roda(kItau, 1), kel::ui::SilentAbort);
    ASSERT_EQ((*m_dialogs)->shown.size(), 1);
    EXPECT_EQ((*m_dialogs)->shown[0].text, QStringLiteral("Layout não disponível para o Banco Itaú."));
    EXPECT_EQ(bytes(), QByteArray("arquivo anterior\r\n"));
}

TEST_F(ProprioTest, RealWritesADetailAndAMessageRecordPerTitleForAnyItem)
{
    abreProprio(m_form->Q_ArquivoReal, QStringLiteral("REAL_PROPRIO"), {linhaReal(1, 2), linhaReal(2, 2)});
    for (int item : {0, 1, 3}) {
        const QStringList l = roda(kReal, item);
        ASSERT_EQ(l.size(), 6) << item;
        EXPECT_TRUE((*m_dialogs)->shown.empty());
        const QString tipos = QStringLiteral("018189");
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(l[i].size(), 400) << i;
            EXPECT_EQ(l[i].left(1), tipos.mid(i, 1)) << i;
            EXPECT_EQ(field(l[i], 395, 6), esquerda(QString::number(i + 1), 6)) << i;
        }
        EXPECT_EQ(field(l[0], 1, 108), "01REMESSA01COBRANCA       " "0" "3069" "0" "1234567" + brancos(7) +
                                           direita("INDUSTRIA FOMENTO", 30) + "356" "BANCO REAL     " "050225" "01600BPI");
        EXPECT_EQ(field(l[1], 1, 111), "1" "02" "07526557" "0001" "00" "0" "3069" "0" "1234567" + brancos(7) +
                                           direita("S1001", 25) + "00" "  12345" "1" "00" "0" + zeros(13) + brancos(7) +
                                           zeros(9) + brancos(3) + "1" "01" "N");
        EXPECT_EQ(field(l[1], 150, 245), "A" "010325" "00" "  " "0" "000000000033" "000000" + zeros(13) + zeros(13) + zeros(13) +
                                             "02" "12345678000199" + QStringLiteral("Comercial Flores e Frutas do Vale do Par") +
                                             direita("Rua das Flores 100", 40) + "Jardim Prima" "13010100" "Sao Jose dos Ca" +
                                             "SP" + brancos(40) + "0" "07");
        EXPECT_EQ(l[2], "8" "1" "0" "3069" "0" "1234567" + direita("NF1-1", 10) + direita("JUROS POR UM DIA: *  R$ 0,33", 69) +
                            "3" + direita("PROTESTO NO 03. DIA APOS VENCIMENTO", 69) + "3" + brancos(210) + brancos(16) + "000" +
                            "000003");
        EXPECT_EQ(field(l[4], 26, 70), brancos(69) + "3");
        EXPECT_EQ(l[5], "9" "000002" "0000000200002" + brancos(374) + "000006");
    }
}

TEST_F(ProprioTest, RealSplitsAnElevenDigitCompanyInscription)
{
    QVariantMap r = linhaReal(1, 1);
    r.insert("CNPJ_EMPRESA", "12345678901");
    abreProprio(m_form->Q_ArquivoReal, QStringLiteral("REAL_CPF"), {r});
    const QStringList l = roda(kReal, 1);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(field(l[1], 4, 14), "12345678" "0901" "00");
}

TEST_F(ProprioTest, ItauTakesNumbersWithoutTheBlankOfTheSign)
{
    QVariantMap r = linhaItau(1);
    r.insert("CODIGO_INSTRUCAO_COBRANCA", " 01");
    r.insert("VALOR", " 0000000100001");
    r.insert("DESCONTO", " 0000000000000");
    r.insert("DIGITO_CONTA_CORRENTE", " 6");
    r.insert("SEQUENCIAL_LINHA", " 000002");
    r.insert("TOTAL_LINHAS", " 000003");
    abreProprio(m_form->Q_ArquivoItau, QStringLiteral("ITAU_SINAL"), {r});
    const QStringList l = roda(kItau, 0);
    ASSERT_EQ(l.size(), 3);
    for (const QString& s : l)
        EXPECT_EQ(s.size(), 400);
    EXPECT_EQ(field(l[0], 38, 1), "6");
    EXPECT_EQ(field(l[1], 29, 1), "6");
    EXPECT_EQ(field(l[1], 109, 2), "01");
    EXPECT_EQ(field(l[1], 127, 13), "0000000100001");
    EXPECT_EQ(field(l[1], 395, 6), "000002");
    EXPECT_EQ(field(l[2], 395, 6), "000003");
}
