#pragma once
#include "boleto_service/HttpSincrono.h"
#include "core/Error.h"
#include <QByteArray>
#include <QString>

namespace kel::plugboleto {

inline const char* const kNomeServico = "PlugBoleto";

// Settings of the boleto web service. The installation settings hold them in
// the group [plugboleto] (see config/kelmoran.ini.example); the token may come
// from the environment variable KELMORAN_PLUGBOLETO_TOKEN instead. The library
// has no built-in value for any of them.
struct ConfiguracaoServico {
    QString EnderecoServico;     // scheme, host and the path prefix "/api/v1/"
    QString CnpjSoftwareHouse;   // header "cnpj-sh"
    QString TokenSoftwareHouse;  // header "token-sh"; never logged or shown
    QString CnpjCedente;         // header "cnpj-cedente"
    // Plain http to a host other than this machine; off unless the setting
    // PermitirHttp=1 asks for it (the token would travel in clear).
    bool PermitirHttp = false;
    int TempoLimiteMs = 60000;                     // per request
    qint64 LimiteResposta = 256ll * 1024 * 1024;   // bytes of an answer

    // Reads the installation settings. kel::core::Error naming the setting
    // (never its value) when one is missing.
    static ConfiguracaoServico daInstalacao();
};

// The configured HTTP client of the service (CriaClienteServico): every
// request carries Content-Type "application/json" and the headers "cnpj-sh",
// "token-sh" and "cnpj-cedente", in this order.
class ClienteServico {
public:
    // kel::core::Error when a setting is missing or the address is refused.
    explicit ClienteServico(ConfiguracaoServico configuracao);

    // path is appended to EnderecoServico as it stands (its variable parts
    // already percent-encoded by the caller).
    QByteArray get(const QString& caminho) const;
    // envio names the body in the message of a send whose outcome is unknown.
    QByteArray post(const QString& caminho, const QByteArray& corpo, const QString& envio = QStringLiteral("o lote")) const;

    const ConfiguracaoServico& configuracao() const { return m_cfg; }
    QUrl url(const QString& caminho) const;

private:
    QByteArray executa(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo, const QString& envio) const;
    ConfiguracaoServico m_cfg;
    QString m_base;
};

// A part of a URL (an id, a protocol, a token) percent-encoded.
QString parteUrl(const QString& valor);

} // namespace kel::plugboleto
