/*
 * Answers the boleto protocol from memory: a local HTTP server hands each request to trata, which
 * lets processa build the answer and then offers it to the depois hook. processa tries the
 * responde hook, the path prefix, the identification headers and the forced answers, in that
 * order, before the routes. A remittance batch gets its result at once, while write-offs and
 * alterations store theirs under a protocol that a later GET reads. One counter numbers both
 * protocols and remittance files, so the numbers depend on the order of requests.
 */
#include "standins/ServicoPlugBoletoSimulado.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace kel::plugboleto {

namespace {

RespostaHttp json(int status, const QJsonObject& o)
{
    RespostaHttp r;
    r.status = status;
    r.corpo = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

RespostaHttp erro(int status, const QString& mensagem)
{
    return json(status, QJsonObject{{QStringLiteral("_status"), QStringLiteral("erro")},
                                    {QStringLiteral("_mensagem"), mensagem}});
}

// Ids may come as JSON numbers or strings; 123 and "123" give the same text and so find the same
// entry in falhas. Values of other types give an empty text.
QString comoTexto(const QJsonValue& v)
{
    return v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString();
}

} // namespace

// Listening starts here, so endereco has its port as soon as the object exists. The handler
// captures this, but runs only later, when the event loop delivers a request.
ServicoPlugBoletoSimulado::ServicoPlugBoletoSimulado()
    : m_servidor(std::make_unique<ServidorHttpLocal>([this](const RequisicaoRecebida& r) { return trata(r); }))
{
    m_servidor->inicia();
}

ServicoPlugBoletoSimulado::~ServicoPlugBoletoSimulado() = default;

ConfiguracaoServico ServicoPlugBoletoSimulado::configuracao() const
{
    ConfiguracaoServico c;
    c.EnderecoServico = endereco();
    c.CnpjSoftwareHouse = QString::fromLatin1(kCnpjSh);
    c.TokenSoftwareHouse = QString::fromLatin1(kToken);
    c.CnpjCedente = QString::fromLatin1(kCnpjCedente);
    c.TempoLimiteMs = 10000;
    return c;
}

QString ServicoPlugBoletoSimulado::endereco() const
{
    return m_servidor->endereco() + QStringLiteral("/api/v1/");
}

QList<RequisicaoRecebida>& ServicoPlugBoletoSimulado::recebidas()
{
    return m_servidor->recebidas;
}

// Splits a batch by looking each id up in falhas. With A, B and C sent and B refused, _falha holds
// B with its text and _sucesso holds a single entry whose file covers A and C. If no id is
// accepted, _sucesso stays empty and the counter does not move.
QJsonObject ServicoPlugBoletoSimulado::resultado(const QStringList& ids)
{
    QJsonArray sucesso;
    QJsonArray falha;
    QByteArray arquivo;
    int aceitos = 0;
    for (const QString& id : ids) {
        if (falhas.contains(id)) {
            falha.append(QJsonObject{{QStringLiteral("idintegracao"), id}, {QStringLiteral("_erro"), falhas.value(id)}});
        } else {
            ++aceitos;
            arquivo += "1" + id.toUtf8().leftJustified(399, ' ') + "\r\n";
        }
    }
    if (aceitos > 0) {
        // A prepared file replaces the generated lines whole. Otherwise only the line end after
        // the last line is removed: each short id gives 400 bytes plus CR LF, so two ids make 402
        // + 400 = 802 bytes.
        if (!arquivoRemessa.isEmpty())
            arquivo = arquivoRemessa;
        else
            arquivo.chop(2);
        sucesso.append(QJsonObject{{QStringLiteral("arquivo"), QStringLiteral("CB%1.REM").arg(++m_contador, 4, 10, QChar(u'0'))},
                                   {QStringLiteral("remessa"), QString::fromLatin1(arquivo.toBase64())},
                                   {QStringLiteral("situacao"), situacao},
                                   {QStringLiteral("mensagem"), mensagem}});
    }
    return QJsonObject{{QStringLiteral("_dados"),
                        QJsonObject{{QStringLiteral("_sucesso"), sucesso}, {QStringLiteral("_falha"), falha}}}};
}

// pendentes is cleared too, because the GET route looks there first and would still answer 200.
// The counter and the recorded batches stay, so numbers are not reused and vezes keeps its counts.
void ServicoPlugBoletoSimulado::esqueceProtocolos()
{
    m_resultados.clear();
    pendentes.clear();
}

// Counts ids as received: one listed twice in a batch counts twice, and one refused through falhas
// counts as well. The path must match exactly.
int ServicoPlugBoletoSimulado::vezes(const QString& caminho, const QString& id) const
{
    int n = 0;
    for (const auto& [c, ids] : m_lotesPorCaminho)
        if (c == caminho)
            n += int(ids.count(id));
    return n;
}

RespostaHttp ServicoPlugBoletoSimulado::trata(const RequisicaoRecebida& r)
{
    RespostaHttp resposta = processa(r);
    if (depois)
        depois(r, resposta);
    return resposta;
}

RespostaHttp ServicoPlugBoletoSimulado::processa(const RequisicaoRecebida& r)
{
    if (responde)
        if (std::optional<RespostaHttp> propria = responde(r))
            return *propria;
    const QString prefixo = QStringLiteral("/api/v1/");
    if (!r.caminho.startsWith(prefixo))
        return erro(404, QStringLiteral("Recurso não encontrado"));
    // A missing header reads as empty and fails here. Forced answers come later, so they too need
    // the right identification.
    if (r.cabecalho("cnpj-sh") != kCnpjSh || r.cabecalho("token-sh") != kToken
        || r.cabecalho("cnpj-cedente") != kCnpjCedente)
        return erro(401, QStringLiteral("Software house ou cedente não autorizado"));
    const QString caminho = r.caminho.mid(prefixo.size());
    // The longest key that begins the path answers.
    const RespostaHttp* forcada = nullptr;
    // Starting at -1 lets an empty key, of length 0, match when no longer key does. For
    // boletos/baixa/lote the key boletos/baixa (13) wins over boletos (7). A forced answer returns
    // before a batch is registered or a protocol handed out.
    qsizetype maior = -1;
    for (auto it = forcadas.constBegin(); it != forcadas.constEnd(); ++it)
        if (caminho.startsWith(it.key()) && it.key().size() > maior) {
            forcada = &it.value();
            maior = it.key().size();
        }
    if (forcada)
        return *forcada;

    const QJsonDocument corpo = QJsonDocument::fromJson(r.corpo);
    auto novoProtocolo = [this](const char* tipo) {
        const QString p = QStringLiteral("%1-%2").arg(QLatin1String(tipo)).arg(++m_contador);
        protocolos.append(p);
        return p;
    };
    // Records the batch in lotes and, with its path, for vezes. The routes call it after checking
    // the body, so a batch answered with 400 is not counted.
    auto idsDoArray = [&](const QJsonArray& a) {
        QStringList ids;
        for (const QJsonValue& v : a)
            ids.append(comoTexto(v));
        lotes.append(ids);
        m_lotesPorCaminho.append({caminho, ids});
        return ids;
    };

    if (r.metodo == "GET" && caminho == QStringLiteral("boletos")) {
        QString lista = r.consulta;
        const QString chave = QStringLiteral("IdIntegracao=");
        if (!lista.startsWith(chave))
            return erro(400, QStringLiteral("IdIntegracao não informado"));
        lista = lista.mid(chave.size());
        QJsonArray dados;
        for (const QString& id : lista.split(u','))
            if (boletos.contains(id))
                dados.append(boletos.value(id));
        return json(200, QJsonObject{{QStringLiteral("_dados"), dados}});
    }
    if (r.metodo == "POST" && caminho == QStringLiteral("remessas/lote")) {
        if (!corpo.isArray())
            return erro(400, QStringLiteral("Lista de IdIntegracao inválida"));
        return json(200, resultado(idsDoArray(corpo.array())));
    }
    if (r.metodo == "POST" && (caminho == QStringLiteral("boletos/baixa/lote") || caminho == QStringLiteral("boletos/altera/lote"))) {
        QStringList ids;
        if (caminho.startsWith(QStringLiteral("boletos/baixa"))) {
            if (!corpo.isArray())
                return erro(400, QStringLiteral("Lista de IdIntegracao inválida"));
            ids = idsDoArray(corpo.array());
        } else {
            if (!corpo.isObject() || !corpo.object().value(QStringLiteral("Boletos")).isArray())
                return erro(400, QStringLiteral("Alteração inválida"));
            QJsonArray a;
            for (const QJsonValue& b : corpo.object().value(QStringLiteral("Boletos")).toArray())
                a.append(b.toObject().value(QStringLiteral("IdIntegracao")));
            ids = idsDoArray(a);
        }
        // The protocol takes its number before the file does: on a new service a first write-off
        // gives BX-1 and CB0002.REM. The result is fixed now, so later changes to falhas or
        // situacao do not reach it.
        const QString p = novoProtocolo(caminho.startsWith(QStringLiteral("boletos/baixa")) ? "BX" : "AL");
        m_resultados.insert(p, resultado(ids));
        return json(200, QJsonObject{{QStringLiteral("_dados"), QJsonObject{{QStringLiteral("protocolo"), p}}}});
    }
    if (r.metodo == "GET" && (caminho.startsWith(QStringLiteral("boletos/baixa/lote/")) || caminho.startsWith(QStringLiteral("boletos/altera/lote/")))) {
        const QString p = caminho.mid(caminho.lastIndexOf(u'/') + 1);
        // Tested before the stored result, so removing the protocol from pendentes reveals the
        // result already made at the POST.
        if (pendentes.contains(p))
            return json(200, QJsonObject{{QStringLiteral("_dados"), QJsonObject{{QStringLiteral("_sucesso"), QJsonArray()},
                                                                               {QStringLiteral("_falha"), QJsonArray()}}}});
        if (!m_resultados.contains(p))
            return erro(404, QStringLiteral("Protocolo não encontrado"));
        return json(200, m_resultados.value(p));
    }
    if (r.metodo == "POST" && caminho == QStringLiteral("retornos")) {
        const QJsonValue arquivo = corpo.object().value(QStringLiteral("Arquivo"));
        if (!arquivo.isString())
            return erro(400, QStringLiteral("Arquivo não informado"));
        const auto bytes = QByteArray::fromBase64Encoding(arquivo.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return erro(400, QStringLiteral("Arquivo não está em Base64"));
        // The upload only stores the bytes; the GET below answers 404 until retornos has an entry
        // under this token.
        const QString token = novoProtocolo("RT");
        arquivosRecebidos.insert(token, *bytes);
        return json(200, QJsonObject{{QStringLiteral("_dados"), QJsonObject{{QStringLiteral("protocolo"), token}}}});
    }
    if (r.metodo == "GET" && caminho.startsWith(QStringLiteral("retornos/"))) {
        const QString token = caminho.mid(QStringLiteral("retornos/").size());
        if (!retornos.contains(token))
            return erro(404, QStringLiteral("Retorno não encontrado"));
        return json(200, QJsonObject{{QStringLiteral("_dados"), retornos.value(token)}});
    }
    return erro(404, QStringLiteral("Recurso não encontrado"));
}

} // namespace kel::plugboleto
