#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that stands in for an outside service
// in the tests, the benchmarks and the host stand-in's demo: it records every request
// as it arrived and answers through a handler. It runs on the thread that
// creates it; the library's requests wait in an event loop, so both meet.
namespace kel::plugboleto {

struct RequisicaoRecebida {
    QByteArray metodo;
    QByteArray alvo;                                  // as sent: path and query, percent-encoded
    QString caminho;                                  // path, decoded
    QString consulta;                                 // query, decoded
    QList<QPair<QByteArray, QByteArray>> cabecalhos;  // in the order received
    QByteArray corpo;
    std::chrono::steady_clock::time_point chegada;    // when it was read whole
    std::chrono::steady_clock::time_point respondida; // when its answer was written
    QByteArray cabecalho(const QByteArray& nome) const;  // first with that name (any case), or empty
};

struct RespostaHttp {
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "application/json; charset=utf-8";
    int atrasoMs = 0;   // wait before answering
    // Close the connection instead of answering (after the wait): the
    // request was read whole and handled, and no answer comes.
    bool derruba = false;
};

class ServidorHttpLocal : public QObject {
public:
    using Tratador = std::function<RespostaHttp(const RequisicaoRecebida&)>;

    explicit ServidorHttpLocal(Tratador tratador, QObject* parent = nullptr);
    ~ServidorHttpLocal() override;

    // Listens on 127.0.0.1 at a free port; returns the port.
    quint16 inicia();
    quint16 porta() const;
    QString endereco() const;   // "http://127.0.0.1:<port>"

    QList<RequisicaoRecebida> recebidas;

private:
    void novaConexao();
    void le(QTcpSocket* s);
    QTcpServer* m_servidor;
    Tratador m_tratador;
};

} // namespace kel::plugboleto
