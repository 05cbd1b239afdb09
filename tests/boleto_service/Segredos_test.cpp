// The service's token never reaches a message or a stored text, whatever the
// service sends back.
#include "PlugBoletoFixture.h"
#include "boleto_service/HttpSincrono.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace plugboletotest;
using kel::plugboleto::Modo;
using kel::plugboleto::RequisicaoRecebida;
using kel::plugboleto::RespostaHttp;

namespace {

const QString kToken = QString::fromLatin1(ServicoPlugBoletoSimulado::kToken);

// What a service that echoes the request's headers sends back, in the forms
// such a reply may take.
QByteArray cabecalhosCrus(const RequisicaoRecebida& r)
{
    QByteArray s = "Cabeçalhos recebidos:\n";
    for (const auto& [nome, valor] : r.cabecalhos)
        s += nome + ": " + valor + "\n";
    return s;
}

// Every character of the value written as a JSON escape.
QByteArray escapado(const QByteArray& valor)
{
    QByteArray s;
    for (char c : valor)
        s += "\\u00" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return s;
}

QByteArray cabecalhosEmJson(const RequisicaoRecebida& r)
{
    QByteArray s = "{\"_mensagem\":\"recebido:";
    for (const auto& [nome, valor] : r.cabecalhos)
        s += " " + nome + "=" + escapado(valor);
    return s + "\"}";
}

QByteArray cabecalhosCodificados(const RequisicaoRecebida& r)
{
    return "recebido=" + QUrl::toPercentEncoding(QString::fromUtf8(r.cabecalho("token-sh") + "/" + r.cabecalho("cnpj-sh")));
}

class Segredos : public PlugBoletoTest {
protected:
    // The stand-in answers every request with what the given form makes of it.
    void ecoa(int status, QByteArray (*forma)(const RequisicaoRecebida&))
    {
        servico.responde = [status, forma](const RequisicaoRecebida& r) -> std::optional<RespostaHttp> {
            return RespostaHttp{status, forma(r), "text/plain; charset=utf-8", 0};
        };
    }
};

TEST_F(Segredos, AnEchoedTokenIsMaskedInEveryAnswer)
{
    // A token with characters that percent-encoding changes.
    config.TokenSoftwareHouse = QStringLiteral("tk/9+Zq=ab");
    const struct {
        const char* nome;
        QByteArray (*forma)(const RequisicaoRecebida&);
    } formas[] = {
        {"as sent", cabecalhosCrus},
        {"JSON escapes", cabecalhosEmJson},
        {"percent-encoded", cabecalhosCodificados},
    };
    const kel::plugboleto::ClienteServico cliente(config);
    for (const auto& f : formas) {
        SCOPED_TRACE(f.nome);
        // Refused: the error's message and body.
        ecoa(400, f.forma);
        try {
            cliente.post(QStringLiteral("boletos/baixa/lote"), "[]");
            ADD_FAILURE() << "no error";
        } catch (const kel::plugboleto::ErroProtocolo& e) {
            for (const QString& texto : {e.message(), e.corpoTexto()}) {
                EXPECT_FALSE(texto.contains(config.TokenSoftwareHouse)) << texto.toStdString();
                EXPECT_FALSE(texto.contains(QString::fromLatin1(QUrl::toPercentEncoding(config.TokenSoftwareHouse))))
                    << texto.toStdString();
                EXPECT_TRUE(texto.contains(QStringLiteral("***"))) << texto.toStdString();
            }
            // the rest of the echo is left as it came
            EXPECT_TRUE(e.corpoTexto().contains(QStringLiteral("11222333000181"))) << e.corpoTexto().toStdString();
        }
        // Accepted: the body, also as JSON reads it.
        ecoa(200, f.forma);
        const QByteArray corpo = cliente.get(QStringLiteral("boletos"));
        EXPECT_FALSE(corpo.contains(config.TokenSoftwareHouse.toUtf8())) << corpo.constData();
        const QString lido = QJsonDocument::fromJson(corpo).object().value(QStringLiteral("_mensagem")).toString();
        EXPECT_FALSE(lido.contains(config.TokenSoftwareHouse)) << lido.toStdString();
    }
}

// An upload the service refuses shows its answer to the operator: without the token.
TEST_F(Segredos, TheOperatorsMessageNeverShowsTheToken)
{
    novoRetorno();
    ecoa(400, cabecalhosCrus);
    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Ocorreu o Erro"));
    kel::plugboleto::RetornoServico retorno;
    retorno.SEQUENCIAL_RETORNO = 500;
    retorno.CODIGO_EMPRESA = 1;
    retorno.CODIGO_BANCO = 237;
    retorno.SEQUENCIAL_CONTA_CORRENTE = 13;
    EXPECT_THROW(pb().EnviaArquivoRetorno(retorno, "X\r\n"), kel::ui::SilentAbort);
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_TRUE(dialogs->shown.at(0).text.contains(QStringLiteral("cnpj-sh: 11222333000181")))
        << dialogs->shown.at(0).text.toStdString();
    EXPECT_FALSE(dialogs->shown.at(0).text.contains(kToken)) << dialogs->shown.at(0).text.toStdString();
}

// A text of the service that the remittance stores (its report on the batch)
// is stored without the token.
TEST_F(Segredos, AStoredTextOfTheServiceHoldsNoToken)
{
    const int remessa = novaRemessa();
    servico.mensagem = QStringLiteral("Gerada para o token ") + kToken;
    dialogs->answerSave(QString());
    pb().GeraRemessaLote(QStringList{QStringLiteral("00123")}, remessa, Modo::Manual, 1);
    const QString guardada =
        valor(QStringLiteral("SELECT MENSAGEM FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {remessa}).toString();
    EXPECT_EQ(guardada, QStringLiteral("Gerada para o token ***"));
}

} // namespace
