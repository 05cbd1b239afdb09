#include "boleto_service/HttpSincrono.h"
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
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
            throw ErroProtocolo(r.servico, codigo, mascaraSegredos(std::move(corpo), r.segredos));
        return mascaraSegredos(std::move(corpo), r.segredos);
    }
    if (erro != QNetworkReply::NoError)
        throw ErroConexao(QStringLiteral("Não foi possível falar com o %1 em %2: %3")
                              .arg(r.servico, r.url.toDisplayString(QUrl::RemoveQuery), textoErro));
    return mascaraSegredos(std::move(corpo), r.segredos);
}

} // namespace kel::plugboleto
