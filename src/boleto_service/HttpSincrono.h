#pragma once
#include "core/Error.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// One HTTP request that waits for its answer on the calling (user-interface)
// thread, for the outside services the library talks to. The operator's input
// is held back meanwhile; every request has a time limit.
namespace kel::plugboleto {

// The service answered with a status outside 2xx: the status and the body.
class ErroProtocolo : public kel::core::Error {
public:
    ErroProtocolo(const QString& servico, int status, QByteArray corpo);
    int status() const { return m_status; }
    const QByteArray& corpo() const { return m_corpo; }
    QString corpoTexto() const { return QString::fromUtf8(m_corpo); }

private:
    int m_status;
    QByteArray m_corpo;
};

// No answer: the service could not be reached, did not answer in time, or
// sent more than the library accepts.
class ErroConexao : public kel::core::Error {
public:
    using Error::Error;
};

// A request with a body went out (whole or in part) and no answer that can be
// read came back: the connection was lost, the time ran out, or the answer
// passed the limit. The service may have received it and acted on it; the
// request was not sent again.
class ErroEnvioIncerto : public ErroConexao {
public:
    using ErroConexao::ErroConexao;
};

struct RequisicaoHttp {
    QByteArray metodo = "GET";                    // GET or POST
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;  // sent in this order
    QByteArray corpo;                               // POST only
    int tempoLimiteMs = 30000;                      // the whole request
    qint64 limiteResposta = 256ll * 1024 * 1024;    // bytes of the answer's body
    QString servico;                                // the service's name, for messages
    QString envio = QStringLiteral("o pedido");     // what the body is, for messages ("o lote")
    // Values sent that must never come back in a text (a token): masked in
    // the answer's body, whatever form the service echoes them in, before
    // anything reads it.
    QList<QByteArray> segredos;
};

// The body of a 2xx answer; ErroProtocolo otherwise; ErroConexao when there
// is no answer (ErroEnvioIncerto once a body went out). Either body has the
// request's secrets masked. Redirections are not followed (the headers may
// carry credentials): they count as answers outside 2xx. A request goes out
// once: when its connection closes before the answer it is not sent again.
QByteArray executa(const RequisicaoHttp& r);

// The body with every secret replaced by "***": as it stands, percent-encoded,
// and inside a JSON string however it is escaped there.
QByteArray mascaraSegredos(QByteArray corpo, const QList<QByteArray>& segredos);

// True for 127.0.0.0/8, ::1 and "localhost".
bool enderecoLocal(const QUrl& url);

} // namespace kel::plugboleto
