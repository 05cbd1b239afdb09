#include "boleto_service/HttpSincrono.h"
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace kel::plugboleto {

namespace {

QString corpoResumido(const QByteArray& corpo)
{
    QString s = QString::fromUtf8(corpo.left(2000)).trimmed();
    if (corpo.size() > 2000)
        s += QStringLiteral("...");
    return s;
}

const QByteArray kMascara = "***";

// A JSON string literal that begins at corpo[inicio] (a '"'): its end, just
// past the closing quote, or -1.
qsizetype fimDoLiteral(const QByteArray& corpo, qsizetype inicio)
{
    for (qsizetype i = inicio + 1; i < corpo.size(); ++i) {
        if (corpo[i] == '\\')
            ++i;
        else if (corpo[i] == '"')
            return i + 1;
    }
    return -1;
}

// The body of a request, handed to the network once. Qt's HTTP stack sends a
// request again by itself when its connection closes before the answer
// (whatever the method: it rewinds the body and writes it on a new
// connection), so a batch the service had already taken would reach it twice.
// This body cannot be rewound: such a resend ends the request with
// ContentReSendError instead. A request without a body goes with an empty one
// for the same reason.
class CorpoUnico : public QIODevice {
public:
    explicit CorpoUnico(const QByteArray& corpo) : m_corpo(corpo) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_corpo.size(); }
    bool reset() override
    {
        m_reenvio = true;
        return false;
    }
    bool seek(qint64 posicao) override
    {
        if (posicao < m_entregues) {
            m_reenvio = true;
            return false;
        }
        return QIODevice::seek(posicao);
    }
    // Some byte of the body went to the network, or the stack tried to send it again.
    bool saiu() const { return m_entregues > 0 || m_reenvio; }

protected:
    qint64 readData(char* dados, qint64 maximo) override
    {
        const qint64 inicio = pos();
        const qint64 n = std::min<qint64>(maximo, m_corpo.size() - inicio);
        if (n <= 0)
            return 0;
        std::memcpy(dados, m_corpo.constData() + inicio, size_t(n));
        m_entregues = std::max(m_entregues, inicio + n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray m_corpo;
    qint64 m_entregues = 0;
    bool m_reenvio = false;
};

} // namespace

QByteArray mascaraSegredos(QByteArray corpo, const QList<QByteArray>& segredos)
{
    QList<QByteArray> formas;
    for (const QByteArray& s : segredos) {
        if (s.isEmpty())
            continue;
        formas << s;
        const QByteArray codificado = QUrl::toPercentEncoding(QString::fromUtf8(s));
        if (codificado != s)
            formas << codificado;
    }
    if (formas.isEmpty())
        return corpo;
    for (const QByteArray& f : formas)
        corpo.replace(f, kMascara);
    // A JSON string may write any character as an escape ("\u0074" for "t"):
    // each literal with an escape is read as JSON reads it.
    if (!corpo.contains('\\'))
        return corpo;
    QByteArray saida;
    saida.reserve(corpo.size());
    qsizetype i = 0;
    while (i < corpo.size()) {
        const qsizetype aspas = corpo.indexOf('"', i);
        if (aspas < 0)
            break;
        const qsizetype fim = fimDoLiteral(corpo, aspas);
        if (fim < 0)
            break;
        saida += QByteArrayView(corpo).sliced(i, aspas - i);
        const QByteArrayView literal = QByteArrayView(corpo).sliced(aspas, fim - aspas);
        bool trocado = false;
        if (literal.contains('\\')) {
            const QJsonDocument d = QJsonDocument::fromJson("[" + literal.toByteArray() + "]");
            QString texto = d.isArray() ? d.array().at(0).toString() : QString();
            for (const QByteArray& s : segredos)
                if (!s.isEmpty() && texto.contains(QString::fromUtf8(s))) {
                    texto.replace(QString::fromUtf8(s), QString::fromLatin1(kMascara));
                    trocado = true;
                }
            if (trocado) {
                const QByteArray lista = QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact);
                saida += QByteArrayView(lista).sliced(1, lista.size() - 2);
            }
        }
        if (!trocado)
            saida += literal;
        i = fim;
    }
    saida += QByteArrayView(corpo).sliced(i);
    return saida;
}

ErroProtocolo::ErroProtocolo(const QString& servico, int status, QByteArray corpo)
    : Error(QStringLiteral("O %1 respondeu com o código HTTP %2: %3").arg(servico).arg(status).arg(corpoResumido(corpo))),
      m_status(status),
      m_corpo(std::move(corpo))
{
}

bool enderecoLocal(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress a;
    return a.setAddress(host) && a.isLoopback();
}

QByteArray executa(const RequisicaoHttp& r)
{
    const bool temCorpo = r.metodo != "GET";
    CorpoUnico envio(temCorpo ? r.corpo : QByteArray());
    QNetworkAccessManager rede;
    QNetworkRequest pedido(r.url);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The body is read from the device as it goes out, never from a copy the
    // stack could send again; one protocol (HTTP/1.1) on one connection.
    pedido.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [nome, valor] : r.cabecalhos)
        pedido.setRawHeader(nome, valor);

    QNetworkReply* resposta = rede.sendCustomRequest(pedido, r.metodo, &envio);
    bool excedeuTempo = false;
    bool excedeuTamanho = false;
    bool pedidoEnviado = false;
    QByteArray corpo;
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, resposta, [&] {
        excedeuTempo = true;
        resposta->abort();
    });
    QObject::connect(resposta, &QNetworkReply::requestSent, resposta, [&] { pedidoEnviado = true; });
    QObject::connect(resposta, &QNetworkReply::readyRead, resposta, [&] {
        corpo += resposta->readAll();
        if (corpo.size() > r.limiteResposta) {
            excedeuTamanho = true;
            resposta->abort();
        }
    });
    QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    limite.start(r.tempoLimiteMs);
    if (!resposta->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    limite.stop();
    if (!excedeuTamanho && resposta->isOpen())
        corpo += resposta->readAll();

    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError erro = resposta->error();
    const QString textoErro = erro == QNetworkReply::ContentReSendError
                                  ? QStringLiteral("a conexão foi fechada antes da resposta")
                                  : resposta->errorString();
    // The reply reads the body: it goes before the body does.
    delete resposta;

    // Once the body went out, what the service did with it is not known.
    const bool incerto = temCorpo && (envio.saiu() || pedidoEnviado);
    const QString recebeu = QStringLiteral("o %1 pode ter recebido %2 e já tê-lo processado; nada foi enviado de novo.")
                                .arg(r.servico, r.envio);
    if (excedeuTempo) {
        const QString texto = QStringLiteral("O %1 não respondeu em %2 segundos (%3)")
                                  .arg(r.servico)
                                  .arg(r.tempoLimiteMs / 1000.0, 0, 'f', r.tempoLimiteMs % 1000 ? 1 : 0)
                                  .arg(r.url.toDisplayString(QUrl::RemoveQuery));
        if (incerto)
            throw ErroEnvioIncerto(texto + QStringLiteral(": ") + recebeu);
        throw ErroConexao(texto + u'.');
    }
    if (excedeuTamanho) {
        const QString texto = QStringLiteral("A resposta do %1 passou do limite de %2 bytes; nada foi lido dela")
                                  .arg(r.servico)
                                  .arg(r.limiteResposta);
        if (incerto)
            throw ErroEnvioIncerto(texto + QStringLiteral(": ") + recebeu);
        throw ErroConexao(texto + u'.');
    }
    if (status.isValid() && status.toInt() > 0) {
        const int codigo = status.toInt();
        if (codigo < 200 || codigo > 299)
            throw ErroProtocolo(r.servico, codigo, mascaraSegredos(std::move(corpo), r.segredos));
        return mascaraSegredos(std::move(corpo), r.segredos);
    }
    if (erro != QNetworkReply::NoError) {
        if (incerto)
            throw ErroEnvioIncerto(QStringLiteral("A conexão com o %1 em %2 caiu depois do envio, sem resposta (%3): ")
                                       .arg(r.servico, r.url.toDisplayString(QUrl::RemoveQuery), textoErro)
                                   + recebeu);
        throw ErroConexao(QStringLiteral("Não foi possível falar com o %1 em %2: %3")
                              .arg(r.servico, r.url.toDisplayString(QUrl::RemoveQuery), textoErro));
    }
    return mascaraSegredos(std::move(corpo), r.segredos);
}

} // namespace kel::plugboleto
