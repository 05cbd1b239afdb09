#pragma once
#include "standins/ServicoPlugBoletoSimulado.h"
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// The boleto service's stand-in for one run of the demo: it listens on
// 127.0.0.1 at a free port, and the library in this process is pointed at it
// for that run only. The settings that point at it (its address and its
// identification, the token among them) go into a settings file of the run,
// owner-only in a private temporary folder, named to the library by
// KELMORAN_SETTINGS; the demo's own settings file is not touched and keeps
// every other setting. When the run ends, KELMORAN_SETTINGS and the token's
// variable are as they were and the file is gone.
namespace kel::plugboleto {

class ServicoDeDemonstracao {
public:
    ServicoDeDemonstracao();
    ~ServicoDeDemonstracao();
    ServicoDeDemonstracao(const ServicoDeDemonstracao&) = delete;
    ServicoDeDemonstracao& operator=(const ServicoDeDemonstracao&) = delete;

    // False when the stand-in serves nothing: the operator named a settings
    // file of their own (their settings decide), or it could not start.
    bool ativo() const { return m_ativo; }
    // Why it is not active, in Portuguese.
    const QString& motivo() const { return m_motivo; }
    // "http://127.0.0.1:<port>/api/v1/"
    QString endereco() const;
    QString arquivoDeConfiguracao() const { return m_arquivo; }
    ServicoPlugBoletoSimulado& servico() { return *m_servico; }

private:
    std::unique_ptr<ServicoPlugBoletoSimulado> m_servico;
    std::unique_ptr<QTemporaryDir> m_pasta;
    QString m_arquivo;
    std::optional<QByteArray> m_token;   // the token's variable before the run
    bool m_ativo = false;
    QString m_motivo;
};

} // namespace kel::plugboleto
