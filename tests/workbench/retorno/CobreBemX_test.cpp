// The outside boleto component on the return side: a fake that hands back
// occurrences, and the platform without the component.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include "workbench/retorno/CobreBemXRetorno.h"
#include <QFile>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// What the account object had been given when it was asked to load. It belongs to the test because
// the fake is handed over in a unique_ptr and may be gone when the checks run.
struct Recebido {
    QString agencia, conta, diretorio, arquivo, layout;
};

// Stands in for the installed component: it notes its input and returns two fixed occurrences
// without opening the file.
class ContaFalsa : public kel::retorno::ContaCorrenteRetornoCobreBemX {
public:
    explicit ContaFalsa(Recebido& r) : m_r(r) {}
    void CarregaArquivosRetorno() override
    {
        // The layout doubles as proof of a call; the refusal test relies on it staying empty.
        m_r = {CodigoAgencia, NumeroContaCorrente, ArquivoRetorno.Diretorio, ArquivoRetorno.Arquivo, ArquivoRetorno.Layout};
        kel::retorno::OcorrenciaCobrancaCobreBemX pago;
        pago.NumeroControle = QStringLiteral("0000000010000000000001000");
        pago.ContaCorrente = QStringLiteral("12345");
        pago.NossoNumero = QStringLiteral("00000001000");
        pago.CodigoOcorrencia = QStringLiteral("06");
        pago.DataOcorrencia = QStringLiteral("15/01/2027");
        pago.DataCredito = QStringLiteral("16/01/2027");
        // Both charges end up in one column: 1.5 + 0.25 is the VALOR_DESPESA of 1.75 expected
        // below.
        pago.ValorTaxaCobranca = 1.5;
        pago.ValorOutrasDespesas = 0.25;
        pago.ValorPago = 150;
        pago.Pagamento = true;
        kel::retorno::OcorrenciaCobrancaCobreBemX recusado = pago;
        recusado.CodigoOcorrencia = QStringLiteral("03");
        recusado.DataOcorrencia.clear();
        recusado.DataCredito.clear();
        recusado.MotivosOcorrencia = {{QStringLiteral("Primeiro motivo")}, {QStringLiteral("Segundo motivo")}};
        recusado.Pagamento = false;
        // The order decides the stored LINHA: the paid occurrence is 1, the refused one 2.
        OcorrenciasCobranca = {pago, recusado};
    }

private:
    Recebido& m_r;
};

class CobreBemX : public CaminhoRetornoTest {
protected:
    void SetUp() override
    {
        // Without this flag on account 10 the import would not go through the component.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    }
    // The factory is shared by the whole process. Left set, it would give the next test a lambda
    // that refers to a local variable of a finished one.
    void TearDown() override { kel::retorno::FabricaContaCorrenteRetornoCobreBemX() = {}; }
};

TEST_F(CobreBemX, TheComponentsOccurrencesBecomeLines)
{
    Recebido recebido;
    kel::retorno::FabricaContaCorrenteRetornoCobreBemX() = [&recebido] { return std::make_unique<ContaFalsa>(recebido); };
    // The file holds one detail but two lines are expected, so the stored lines must come from the
    // component and not from the file's own records.
    const QString arquivo = arquivoRetorno({DetalheRetorno()});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_EQ(d.utiliza_cobrebemx, 1);
            importa(d, arquivo);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 2);
        });
    });
    EXPECT_EQ(recebido.layout, QStringLiteral("CNAB400"));
    EXPECT_EQ(recebido.arquivo, QStringLiteral("CB0101A.RET"));
    // Takes the part before the first hyphen, so the check holds with or without a check digit
    // behind the account number.
    EXPECT_EQ(recebido.conta.section(QLatin1Char('-'), 0, 0), QStringLiteral("12345"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                    "AND SEQUENCIAL_CONTA_CORRENTE = 10 AND SEU_NUMERO = '0000000010000000000001000'").toInt(), 2);
    EXPECT_EQ(valor("SELECT VALOR_DESPESA FROM TORVA_FIN.ARQUIVO_RETORNO WHERE LINHA = 1").toDouble(), 1.75);
    EXPECT_EQ(valor("SELECT EXECUTA_MOV_BANCARIO FROM TORVA_FIN.ARQUIVO_RETORNO WHERE LINHA = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT TO_CHAR(DATA_MOVIMENTO, 'DD/MM/YYYY') FROM TORVA_FIN.ARQUIVO_RETORNO WHERE LINHA = 1").toString(),
              QStringLiteral("15/01/2027"));
    // An empty date text must be stored as NULL, not as some default day.
    EXPECT_TRUE(valor("SELECT DATA_MOVIMENTO FROM TORVA_FIN.ARQUIVO_RETORNO WHERE LINHA = 2").isNull());
    EXPECT_EQ(valor("SELECT EXECUTA_MOV_BANCARIO FROM TORVA_FIN.ARQUIVO_RETORNO WHERE LINHA = 2").toInt(), 0);
    // Several reasons are joined with a comma and a space, in the order the component gave them.
    EXPECT_EQ(valor("SELECT MOTIVO_REJEICAO FROM TORVA_FIN.ARQUIVO_RETORNO WHERE LINHA = 2").toString(),
              QStringLiteral("Primeiro motivo, Segundo motivo"));
    EXPECT_EQ(valor("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO").toInt(), 2);
}

// A remittance, another bank's return or a file of blanks never reaches the
// component: refused with its reason, nothing stored, nothing concluded.
TEST_F(CobreBemX, AFileThatIsNoReturnOfTheBankIsRefusedBeforeTheComponentReadsIt)
{
    Recebido recebido;
    kel::retorno::FabricaContaCorrenteRetornoCobreBemX() = [&recebido] { return std::make_unique<ContaFalsa>(recebido); };
    // Builds a 400-character line with a given start and, when p is above 0, a second value at
    // position p counted from 1. With p at 77, the code 341 fills positions 77 to 79.
    const auto linha = [](const QByteArray& inicio, int p = 0, const QByteArray& v = {}) {
        QByteArray l(400, ' ');
        l.replace(0, inicio.size(), inicio);
        if (p > 0)
            l.replace(p - 1, v.size(), v);
        return l + "\r\n";
    };
    const struct {
        QByteArray conteudo;
        const char* motivo;
    } casos[] = {
        {linha("01REMESSA01COBRANCA") + DetalheRetorno().linha() + "\r\n", "é um arquivo de remessa (CNAB 400)"},
        {linha("02RETORNO01COBRANCA", 77, "341BANCO ITAU SA") + DetalheRetorno().linha() + "\r\n",
         "o cabeçalho (linha 1) é de um retorno do banco 341, e este leitor lê retornos do banco 237."},
        {linha("") + linha(""), "o arquivo está vazio ou só tem espaços em branco."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        const QString arquivo = dir.filePath(QStringLiteral("CB0101A.RET"));
        QFile f(arquivo);
        // All cases reuse one file name, so the content of the previous case has to be cut off
        // first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        // Closing writes out the buffer before the window reads the file.
        f.close();
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                dialogs->answerOpen(arquivo);
                // One message is all a refusal may show: a completion box or a processing question
                // would find no answer queued.
                dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(c.motivo));
                d.B_ImportarArquivo->click();
                EXPECT_EQ(d.cdsRetorno.RecordCount(), 0);
            });
        });
        EXPECT_FALSE(dialogs->pending());
        for (const auto& m : dialogs->shown)
            EXPECT_FALSE(m.text.contains(QStringLiteral("concluído"))) << m.text.toStdString();
        // The same object serves all cases, so it has to stay empty through the whole loop.
        EXPECT_TRUE(recebido.layout.isEmpty());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO").toInt(), 0);
        // The return's row may exist, since novoRetorno() stores it; what must be absent is a file
        // attached to it.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE ARQUIVO_RETORNO IS NOT NULL").toInt(), 0);
    }
}

// No factory is set here, which relies on TearDown() clearing it after the other tests. The file
// has the same shape as the one imported above, so the refusal is due to the absent component.
TEST_F(CobreBemX, WithoutTheComponentNothingIsImported)
{
    const QString arquivo = arquivoRetorno({DetalheRetorno()});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            dialogs->answerOpen(arquivo);
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("não está instalado"));
            d.B_ImportarArquivo->click();
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 0);
        });
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO").toInt(), 0);
    EXPECT_FALSE(dialogs->pending());
}

} // namespace
