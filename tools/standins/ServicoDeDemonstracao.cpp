/*
 * Runs a simulated web service for the life of one object and points the process at it through the
 * environment. The constructor writes the service's address and credentials to a settings file in
 * a temporary folder, then publishes that path in KELMORAN_SETTINGS; each early return leaves a
 * reason in m_motivo and the environment untouched. The destructor reverses the environment
 * changes, so the object must outlive the session that relies on them.
 */
#include "standins/ServicoDeDemonstracao.h"
#include <QDir>
#include <QFile>
#include <QUrl>

namespace kel::plugboleto {

namespace {

const char* const kArquivoDaExecucao = "KELMORAN_SETTINGS";
const char* const kVariavelDoToken = "KELMORAN_PLUGBOLETO_TOKEN";

} // namespace

ServicoDeDemonstracao::ServicoDeDemonstracao()
{
    if (!qEnvironmentVariableIsEmpty(kArquivoDaExecucao)) {
        m_motivo = QStringLiteral("KELMORAN_SETTINGS indica o arquivo de configurações %1: valem as configurações dele e "
                                  "o PlugBoleto de demonstração não foi iniciado.")
                       .arg(QDir::toNativeSeparators(qEnvironmentVariable(kArquivoDaExecucao)));
        return;
    }
    m_pasta = std::make_unique<QTemporaryDir>();
    if (!m_pasta->isValid()) {
        m_motivo = QStringLiteral("não foi possível criar a pasta temporária das configurações do PlugBoleto de "
                                  "demonstração: %1.")
                       .arg(m_pasta->errorString());
        return;
    }
    m_servico = std::make_unique<ServicoPlugBoletoSimulado>();
    // QUrl::port() gives -1 when the address has no port, so both that and port 0 count as not
    // listening.
    if (QUrl(m_servico->endereco()).port() <= 0) {
        m_motivo = QStringLiteral("o PlugBoleto de demonstração não conseguiu escutar em 127.0.0.1.");
        m_servico.reset();
        return;
    }
    const ConfiguracaoServico c = m_servico->configuracao();
    // The folder is its owner's alone; so is the file, from its creation.
    m_arquivo = m_pasta->filePath(QStringLiteral("kelmoran.ini"));
    QFile f(m_arquivo);
    const QByteArray texto = "[plugboleto]\nEnderecoServico=" + c.EnderecoServico.toUtf8() + "\nCnpjSoftwareHouse="
                             + c.CnpjSoftwareHouse.toUtf8() + "\nTokenSoftwareHouse=" + c.TokenSoftwareHouse.toUtf8()
                             + "\nCnpjCedente=" + c.CnpjCedente.toUtf8() + '\n';
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(texto) != texto.size() || !f.flush()) {
        // The message is built before close(), which clears the error string.
        m_motivo = QStringLiteral("não foi possível gravar as configurações do PlugBoleto de demonstração em %1: %2.")
                       .arg(QDir::toNativeSeparators(m_arquivo), f.errorString());
        f.close();
        QFile::remove(m_arquivo);
        m_servico.reset();
        return;
    }
    f.close();
    // A token of the operator's own would win over the file's, and the
    // stand-in would refuse it.
    if (qEnvironmentVariableIsSet(kVariavelDoToken)) {
        // Kept for the destructor to restore; a variable set to an empty value is kept too.
        m_token = qgetenv(kVariavelDoToken);
        qunsetenv(kVariavelDoToken);
    }
    qputenv(kArquivoDaExecucao, QFile::encodeName(m_arquivo));
    m_ativo = true;
}

ServicoDeDemonstracao::~ServicoDeDemonstracao()
{
    // An inactive instance must not unset KELMORAN_SETTINGS, which may still hold the operator's
    // own path.
    if (!m_ativo)
        return;
    qunsetenv(kArquivoDaExecucao);
    if (m_token)
        qputenv(kVariavelDoToken, *m_token);
    QFile::remove(m_arquivo);
}

QString ServicoDeDemonstracao::endereco() const
{
    return m_servico ? m_servico->endereco() : QString();
}

} // namespace kel::plugboleto
