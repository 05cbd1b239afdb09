#include "boleto_service/HttpSincrono.h"
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kel::plugboleto {

namespace {

QString corpoResumido(const QByteArray& corpo)
{
    QString s = QString::fromUtf8(corpo.left(2000)).trimmed();
    if (corpo.size() > 2000)
        s += QStringLiteral("...");
    return s;
}

} // namespace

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
    QNetworkAccessManager rede;
    QNetworkRequest pedido(r.url);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& [nome, valor] : r.cabecalhos)
        pedido.setRawHeader(nome, valor);

    QNetworkReply* resposta = r.metodo == "POST" ? rede.post(pedido, r.corpo)
                                                  : rede.sendCustomRequest(pedido, r.metodo);
    bool excedeuTempo = false;
    bool excedeuTamanho = false;
    QByteArray corpo;
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, resposta, [&] {
        excedeuTempo = true;
        resposta->abort();
    });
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
    const QString textoErro = resposta->errorString();
    resposta->deleteLater();

    if (excedeuTempo)
        throw ErroConexao(QStringLiteral("O %1 não respondeu em %2 segundos (%3).")
                              .arg(r.servico)
                              .arg(r.tempoLimiteMs / 1000.0, 0, 'f', r.tempoLimiteMs % 1000 ? 1 : 0)
                              .arg(r.url.toDisplayString(QUrl::RemoveQuery)));
    if (excedeuTamanho)
        throw ErroConexao(QStringLiteral("A resposta do %1 passou do limite de %2 bytes; nada foi lido dela.")
                              .arg(r.servico)
                              .arg(r.limiteResposta));
    if (status.isValid() && status.toInt() > 0) {
        const int codigo = status.toInt();
        if (codigo < 200 || codigo > 299)
            throw ErroProtocolo(r.servico, codigo, corpo);
        return corpo;
    }
    if (erro != QNetworkReply::NoError)
        throw ErroConexao(QStringLiteral("Não foi possível falar com o %1 em %2: %3")
                              .arg(r.servico, r.url.toDisplayString(QUrl::RemoveQuery), textoErro));
    return corpo;
}

} // namespace kel::plugboleto
