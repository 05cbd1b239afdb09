#pragma once
#include "boleto_service/ClienteServico.h"
#include "standins/ServidorHttpLocal.h"
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// A stand-in of the boleto web service on 127.0.0.1, speaking its protocol:
// boletos by integration id, remittance, write-off and alteration batches
// with their protocols, return upload and its result by token. Tests prepare
// its answers and read the requests it received; the host stand-in's demo
// serves the windows with it as it stands (ServicoDeDemonstracao.h).
namespace kel::plugboleto {

class ServicoPlugBoletoSimulado {
public:
    ServicoPlugBoletoSimulado();
    ~ServicoPlugBoletoSimulado();

    // Settings that point at this stand-in, with its identification values.
    ConfiguracaoServico configuracao() const;
    static inline const char* const kCnpjSh = "11222333000181";
    static inline const char* const kToken = "0123456789abcdef0123456789abcdef";
    static inline const char* const kCnpjCedente = "99888777000166";

    // What GET boletos?IdIntegracao= gives for each id.
    QHash<QString, QJsonObject> boletos;
    // Ids that a batch refuses, with the error text.
    QHash<QString, QString> falhas;
    // The service's report on a remittance file it made.
    QString situacao = QStringLiteral("GERADA");
    QString mensagem = QStringLiteral("Remessa gerada com sucesso");
    // The bank file of a remittance batch; empty: one line per accepted id.
    QByteArray arquivoRemessa;
    // Protocols whose result is not ready yet (both lists come back empty).
    QSet<QString> pendentes;
    // "_dados" of the result of an uploaded return, by its token; an
    // unknown token answers 404.
    QHash<QString, QJsonObject> retornos;
    // Forced answers: of the keys that begin the path after "/api/v1/",
    // the longest answers the request.
    QHash<QString, RespostaHttp> forcadas;
    // When set, it answers every request it gives a value for, before the
    // protocol and the forced answers (a service that misbehaves).
    std::function<std::optional<RespostaHttp>(const RequisicaoRecebida&)> responde;
    // When set, it sees (and may change) every answer after the service
    // handled the request: what the request did stays done (a batch
    // registered, a protocol handed out) whatever answer goes back — a
    // connection dropped, an error status, a late answer.
    std::function<void(const RequisicaoRecebida&, RespostaHttp&)> depois;
    // The results of the batches handed out so far are gone: asking for
    // their protocols answers 404, as a service that no longer knows them.
    void esqueceProtocolos();
    // How many times the service registered, wrote off or altered each id
    // (by the path of the batch after "/api/v1/").
    int vezes(const QString& caminho, const QString& id) const;

    // Files uploaded, decoded, by the token given back.
    QHash<QString, QByteArray> arquivosRecebidos;
    // The protocols handed out, in order.
    QStringList protocolos;
    // Ids of every batch received (as read from its body), in order.
    QList<QStringList> lotes;

    QList<RequisicaoRecebida>& recebidas();
    QString endereco() const;

private:
    RespostaHttp trata(const RequisicaoRecebida& r);
    RespostaHttp processa(const RequisicaoRecebida& r);
    QJsonObject resultado(const QStringList& ids);
    std::unique_ptr<ServidorHttpLocal> m_servidor;
    QHash<QString, QJsonObject> m_resultados;
    QList<QPair<QString, QStringList>> m_lotesPorCaminho;
    int m_contador = 0;
};

} // namespace kel::plugboleto
