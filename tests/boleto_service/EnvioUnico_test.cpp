// A request goes out once: a connection that closes after the service read
// the request gets no second copy of it from the HTTP stack, and the caller
// hears that the service may hold what was sent. The return upload goes
// through the same client (the mail queue's downloads: Notificacao_test).
#include "PlugBoletoFixture.h"
#include "boleto_service/HttpSincrono.h"
#include "platform/db/DbError.h"
#include <QTcpServer>
#include <sqlite3.h>

using namespace plugboletotest;
using kel::plugboleto::RequisicaoRecebida;
using kel::plugboleto::RespostaHttp;

namespace {

struct Caso {
    const char* nome;
    QByteArray metodo;
    bool derruba;      // the server closes the connection once it read the request
    int vezes;         // how many times the server reads it
    bool podeTerRecebido;
};

class UmaVez : public ::testing::TestWithParam<Caso> {};

// Every method, a connection dropped after the request was read: one copy
// reaches the server. Only a body sent tells the caller the service may hold
// it; a request that found nobody, or a GET, says it could not talk.
TEST_P(UmaVez, TheServerReadsTheRequestOnce)
{
    const Caso& c = GetParam();
    kel::plugboleto::ServidorHttpLocal servidor([&](const RequisicaoRecebida&) {
        RespostaHttp r;
        r.corpo = "{}";
        r.derruba = c.derruba;
        return r;
    });
    servidor.inicia();
    kel::plugboleto::RequisicaoHttp r;
    r.metodo = c.metodo;
    r.url = QUrl(servidor.endereco() + QStringLiteral("/api/v1/remessas/lote"));
    r.corpo = "[\"00123\"]";
    r.servico = QStringLiteral("PlugBoleto");
    r.envio = QStringLiteral("o lote");
    r.tempoLimiteMs = 10000;
    QString mensagem;
    bool incerto = false;
    try {
        kel::plugboleto::executa(r);
    } catch (const kel::plugboleto::ErroConexao& e) {
        mensagem = e.message();
        incerto = dynamic_cast<const kel::plugboleto::ErroEnvioIncerto*>(&e) != nullptr;
    }
    EXPECT_EQ(servidor.recebidas.size(), c.vezes);
    if (c.derruba) {
        EXPECT_FALSE(mensagem.isEmpty());
    }
    EXPECT_EQ(mensagem.contains(QStringLiteral("o PlugBoleto pode ter recebido o lote")), c.podeTerRecebido) << mensagem.toStdString();
    EXPECT_EQ(incerto, c.podeTerRecebido);
    if (c.derruba && c.metodo == "POST") {
        EXPECT_EQ(servidor.recebidas.at(0).corpo, r.corpo);
    }
}

INSTANTIATE_TEST_SUITE_P(Requisicoes, UmaVez,
                         ::testing::Values(Caso{"post_derrubado", "POST", true, 1, true},
                                           Caso{"get_derrubado", "GET", true, 1, false},
                                           Caso{"post_respondido", "POST", false, 1, false},
                                           Caso{"get_respondido", "GET", false, 1, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

// Nobody listens: nothing went out, and the message says so.
TEST(UmaVezSemServidor, APostThatFindsNobodySaysItCouldNotTalk)
{
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost, 0));
    const quint16 porta = fechado.serverPort();
    fechado.close();
    kel::plugboleto::RequisicaoHttp r;
    r.metodo = "POST";
    r.url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/remessas/lote").arg(porta));
    r.corpo = "[1]";
    r.servico = QStringLiteral("PlugBoleto");
    try {
        kel::plugboleto::executa(r);
        FAIL() << "no error";
    } catch (const kel::plugboleto::ErroEnvioIncerto& e) {
        FAIL() << e.message().toStdString();
    } catch (const kel::plugboleto::ErroConexao& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível falar com o PlugBoleto"))) << e.message().toStdString();
    }
}

class UploadUnico : public PlugBoletoTest {
protected:
    void envia()
    {
        kel::plugboleto::RetornoServico r;
        r.SEQUENCIAL_RETORNO = 500;
        r.CODIGO_EMPRESA = 1;
        r.CODIGO_BANCO = 237;
        r.SEQUENCIAL_CONTA_CORRENTE = 13;
        pb().EnviaArquivoRetorno(r, "02RETORNO01\r\n");
    }
    int uploads()
    {
        int n = 0;
        for (const auto& r : servico.recebidas())
            n += r.metodo == "POST" && r.caminho == QStringLiteral("/api/v1/retornos");
        return n;
    }
};

// The connection dropped once the service took the file: it took it once,
// no token is stored, and the operator reads that the service may hold it.
TEST_F(UploadUnico, ADroppedUploadReachesTheServiceOnce)
{
    novoRetorno();
    servico.depois = [](const RequisicaoRecebida& r, RespostaHttp& a) { a.derruba = r.metodo == "POST"; };
    try {
        envia();
        FAIL() << "no error";
    } catch (const kel::plugboleto::ErroConexao& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("o PlugBoleto pode ter recebido o arquivo de retorno"))) << e.message().toStdString();
    }
    EXPECT_EQ(uploads(), 1);
    EXPECT_EQ(servico.arquivosRecebidos.size(), 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT TOKEN_RETORNO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 500")).isNull());
}

// The database refuses the token after the service took the file: the
// message names the token the service gave, never "nada foi gravado".
TEST_F(UploadUnico, ATokenTheDatabaseCouldNotStoreIsNamed)
{
    novoRetorno();
    db->registerFunction(QStringLiteral("TORVA.FALHA_TESTE"), 0, [](kel::db::Connection&, const QVariantList&) -> QVariant {
        throw kel::db::DiskIoError(QStringLiteral("banco.db"));
    });
    ASSERT_EQ(sqlite3_exec(db->handle(),
                           "CREATE TRIGGER falha_teste BEFORE UPDATE OF TOKEN_RETORNO_PLUGBOLETO ON TORVA_FIN__RETORNO "
                           "BEGIN SELECT TORVA__FALHA_TESTE(); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    try {
        envia();
        FAIL() << "no error";
    } catch (const kel::core::Error& e) {
        const QString m = e.message();
        ASSERT_EQ(servico.protocolos.size(), 1);
        EXPECT_TRUE(m.contains(QStringLiteral("token ") + servico.protocolos.at(0))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("houve um erro de leitura ou gravação no disco"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << m.toStdString();
    }
    EXPECT_EQ(uploads(), 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT TOKEN_RETORNO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 500")).isNull());
}

} // namespace
