/*
 * Reads the settings of the boleto service, checks them, and turns each call into one HTTP
 * request. daInstalacao fills a ConfiguracaoServico from the installation settings; the
 * constructor checks whatever configuration it is given and derives the base address from it.
 * After that, get and post go through the private executa, which builds the request from the
 * stored settings and hands it to the namespace's HTTP function. Failures in the settings are
 * thrown as kel::core::Error before a client exists, so no request starts from an incomplete
 * configuration.
 */
#include "boleto_service/ClienteServico.h"
#include "core/Settings.h"

namespace kel::plugboleto {

namespace {

const char* const kGrupo = "plugboleto";

// A blank setting counts as missing. With a null variavel the message leaves out the hint about
// the environment variable.
QString obrigatoria(const char* chave, const char* variavel, kel::core::Kind tipo = kel::core::Kind::Plain)
{
    const auto v = kel::core::setting(QString::fromLatin1(kGrupo), QString::fromLatin1(chave), variavel,
                                      kel::core::Blanks::Trimmed, tipo);
    if (!v || v->trimmed().isEmpty())
        throw kel::core::Error(
            QStringLiteral("O PlugBoleto não está configurado: falta a configuração %1 no grupo [%2] do arquivo de "
                           "configurações da instalação%3.")
                .arg(QLatin1String(chave), QLatin1String(kGrupo),
                     variavel ? QStringLiteral(" (ou a variável de ambiente %1)").arg(QLatin1String(variavel))
                              : QString()));
    return v->trimmed();
}

// Repeats the blank check because a configuration can also be filled by hand, without
// daInstalacao. The messages name the setting and not its value, which may be the token.
void exigePreenchida(const QString& valor, const char* nome)
{
    if (valor.trimmed().isEmpty())
        throw kel::core::Error(QStringLiteral("O PlugBoleto não está configurado: falta a configuração %1.")
                                   .arg(QLatin1String(nome)));
    // A header value cannot hold a line break.
    if (valor.contains(u'\r') || valor.contains(u'\n'))
        throw kel::core::Error(QStringLiteral("A configuração %1 do PlugBoleto tem uma quebra de linha.")
                                   .arg(QLatin1String(nome)));
}

} // namespace

ConfiguracaoServico ConfiguracaoServico::daInstalacao()
{
    ConfiguracaoServico c;
    c.EnderecoServico = obrigatoria("EnderecoServico", nullptr);
    c.CnpjSoftwareHouse = obrigatoria("CnpjSoftwareHouse", nullptr);
    c.TokenSoftwareHouse = obrigatoria("TokenSoftwareHouse", "KELMORAN_PLUGBOLETO_TOKEN", kel::core::Kind::Secret);
    c.CnpjCedente = obrigatoria("CnpjCedente", nullptr);
    // Optional: absent, or anything but "1" ("true" included), keeps plain http off.
    const auto http = kel::core::setting(QString::fromLatin1(kGrupo), QStringLiteral("PermitirHttp"), nullptr);
    c.PermitirHttp = http && http->trimmed() == QStringLiteral("1");
    // Absent keeps the default of 60000 ms. "30" gives 30000; "0", "-5", "1.5" or a blank text is
    // refused.
    if (const auto t = kel::core::setting(QString::fromLatin1(kGrupo), QStringLiteral("TempoLimiteSegundos"), nullptr)) {
        bool ok = false;
        const int s = t->trimmed().toInt(&ok);
        if (!ok || s <= 0)
            throw kel::core::Error(
                QStringLiteral("A configuração TempoLimiteSegundos do PlugBoleto deve ser um número de segundos."));
        c.TempoLimiteMs = s * 1000;
    }
    return c;
}

ClienteServico::ClienteServico(ConfiguracaoServico configuracao)
    : m_cfg(std::move(configuracao))
{
    exigePreenchida(m_cfg.EnderecoServico, "EnderecoServico");
    exigePreenchida(m_cfg.CnpjSoftwareHouse, "CnpjSoftwareHouse");
    exigePreenchida(m_cfg.TokenSoftwareHouse, "TokenSoftwareHouse");
    exigePreenchida(m_cfg.CnpjCedente, "CnpjCedente");
    m_base = m_cfg.EnderecoServico.trimmed();
    // Paths are appended as plain text: without the slash, "/api/v1" and "boletos" would join as
    // "/api/v1boletos".
    if (!m_base.endsWith(u'/'))
        m_base += u'/';
    // Strict parsing refuses a malformed address here instead of quietly repairing it.
    const QUrl base(m_base, QUrl::StrictMode);
    const QString esquema = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (esquema != QStringLiteral("https") && esquema != QStringLiteral("http")))
        throw kel::core::Error(
            QStringLiteral("O endereço do PlugBoleto (EnderecoServico) não é um endereço http ou https válido: %1")
                .arg(m_cfg.EnderecoServico));
    // Plain http passes for a local address or with PermitirHttp, which is why this test follows
    // the one that limits the scheme to http or https.
    if (esquema == QStringLiteral("http") && !enderecoLocal(base) && !m_cfg.PermitirHttp)
        throw kel::core::Error(
            QStringLiteral("O endereço do PlugBoleto (EnderecoServico) usa http sem criptografia: o token iria aberto "
                           "pela rede. Use https, ou PermitirHttp=1 no grupo [plugboleto] só para um serviço na rede "
                           "interna da empresa."));
}

QUrl ClienteServico::url(const QString& caminho) const
{
    return QUrl(m_base + caminho, QUrl::TolerantMode);
}

QByteArray ClienteServico::get(const QString& caminho) const
{
    // A GET has no body and no envio, so the request keeps its own default for envio.
    return executa("GET", caminho, {}, QString());
}

QByteArray ClienteServico::post(const QString& caminho, const QByteArray& corpo, const QString& envio) const
{
    return executa("POST", caminho, corpo, envio);
}

QByteArray ClienteServico::executa(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo,
                                   const QString& envio) const
{
    RequisicaoHttp r;
    r.metodo = metodo;
    r.url = url(caminho);
    // Trimmed again because the constructor checks the values but stores them as they were given.
    r.cabecalhos = {
        {"Content-Type", "application/json"},
        {"cnpj-sh", m_cfg.CnpjSoftwareHouse.trimmed().toUtf8()},
        {"token-sh", m_cfg.TokenSoftwareHouse.trimmed().toUtf8()},
        {"cnpj-cedente", m_cfg.CnpjCedente.trimmed().toUtf8()},
    };
    r.corpo = corpo;
    if (!envio.isEmpty())
        r.envio = envio;
    r.tempoLimiteMs = m_cfg.TempoLimiteMs;
    r.limiteResposta = m_cfg.LimiteResposta;
    r.servico = QString::fromLatin1(kNomeServico);
    // A service that echoes the request's headers must not put the token
    // into an operator's message or a stored text.
    r.segredos = {m_cfg.TokenSoftwareHouse.trimmed().toUtf8()};
    // The qualified name reaches the namespace's function; a bare executa would find this class's
    // member.
    return kel::plugboleto::executa(r);
}

QString parteUrl(const QString& valor)
{
    // Encodes separators too, so a value stays within its own part of the path: "a/b" becomes
    // "a%2Fb". The encoded bytes are all ASCII, so reading them as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

} // namespace kel::plugboleto
