/*
 * Reads HTTP requests from local sockets, records them in recebidas and answers with what the
 * handler returns. novaConexao ties each socket to le, which cuts complete requests out of the
 * received bytes, calls the handler and then writes, delays or drops the answer. Bytes of an
 * unfinished request stay on their own socket, so connections do not mix. The handler runs inside
 * le, so one that blocks holds up the other connections too.
 */
#include "standins/ServidorHttpLocal.h"
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace kel::plugboleto {

namespace {

const char* motivo(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QByteArray RequisicaoRecebida::cabecalho(const QByteArray& nome) const
{
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

ServidorHttpLocal::ServidorHttpLocal(Tratador tratador, QObject* parent)
    : QObject(parent), m_servidor(new QTcpServer(this)), m_tratador(std::move(tratador))
{
    connect(m_servidor, &QTcpServer::newConnection, this, &ServidorHttpLocal::novaConexao);
}

ServidorHttpLocal::~ServidorHttpLocal() = default;

// Port 0 lets the system choose a free one. A second call keeps the port already open; if
// listening failed, the result is 0.
quint16 ServidorHttpLocal::inicia()
{
    if (!m_servidor->isListening())
        m_servidor->listen(QHostAddress::LocalHost, 0);
    return m_servidor->serverPort();
}

quint16 ServidorHttpLocal::porta() const
{
    return m_servidor->serverPort();
}

QString ServidorHttpLocal::endereco() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(porta());
}

void ServidorHttpLocal::novaConexao()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* s = m_servidor->nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { le(s); });
        // deleteLater waits for the event loop, so s is still valid in le after abort has raised
        // disconnected.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

void ServidorHttpLocal::le(QTcpSocket* s)
{
    // The bytes of a request not yet complete wait on the socket's property.
    QByteArray buffer = s->property("kel_buffer").toByteArray() + s->readAll();
    for (;;) {
        const qsizetype fim = buffer.indexOf("\r\n\r\n");
        if (fim < 0)
            break;
        const QList<QByteArray> linhas = buffer.left(fim).split('\n');
        RequisicaoRecebida r;
        const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
        r.metodo = primeira.value(0);
        r.alvo = primeira.value(1);
        qint64 tamanho = 0;
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray l = linhas.at(i).trimmed();
            const qsizetype dp = l.indexOf(':');
            if (dp <= 0)
                continue;
            const QByteArray nome = l.left(dp).trimmed();
            const QByteArray valor = l.mid(dp + 1).trimmed();
            r.cabecalhos.append({nome, valor});
            if (nome.compare("Content-Length", Qt::CaseInsensitive) == 0)
                tamanho = valor.toLongLong();
        }
        // The 4 is the blank line's CR LF CR LF. With fim at 60 and a body of 20, 84 bytes are
        // needed; with fewer, nothing is recorded and the headers are parsed again on the next
        // read.
        if (buffer.size() < fim + 4 + tamanho)
            break;
        r.corpo = buffer.mid(fim + 4, tamanho);
        buffer.remove(0, fim + 4 + tamanho);
        const QUrl url = QUrl::fromEncoded(r.alvo);
        r.caminho = url.path(QUrl::FullyDecoded);
        r.consulta = url.query(QUrl::FullyDecoded);
        r.chegada = std::chrono::steady_clock::now();
        // Recorded before the handler runs, so the handler already finds it in the list. The index
        // is kept instead of a reference, which would dangle if the list grew during a delayed
        // answer.
        recebidas.append(r);
        const qsizetype indice = recebidas.size() - 1;

        const RespostaHttp resposta = m_tratador(r);
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + motivo(resposta.status) + "\r\n";
        saida += "Content-Type: " + resposta.tipo + "\r\n";
        saida += "Content-Length: " + QByteArray::number(resposta.corpo.size()) + "\r\n";
        saida += "Connection: keep-alive\r\n\r\n";
        saida += resposta.corpo;
        const bool derruba = resposta.derruba;
        auto responde = [this, indice, derruba](QTcpSocket* alvo, const QByteArray& bytes) {
            // The list is public and may have been emptied during the wait. A dropped connection
            // gets its time stamped as well.
            if (indice < recebidas.size())
                recebidas[indice].respondida = std::chrono::steady_clock::now();
            if (derruba)
                alvo->abort();
            else
                alvo->write(bytes);
        };
        if (resposta.atrasoMs > 0) {
            // Becomes null if the client disconnects and the socket is deleted during the wait;
            // the answer is then discarded.
            QPointer<QTcpSocket> alvo(s);
            QTimer::singleShot(std::chrono::milliseconds(resposta.atrasoMs), Qt::PreciseTimer, this, [alvo, saida, responde] {
                if (alvo)
                    responde(alvo, saida);
            });
        } else {
            responde(s, saida);
            if (derruba)
                return;
        }
    }
    // Stored even when empty; otherwise bytes already handled would be put in front of the next
    // read.
    s->setProperty("kel_buffer", buffer);
}

} // namespace kel::plugboleto
