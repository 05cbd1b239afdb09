#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace kel::db { class Connection; }

// E-mail notifications queued in TORVA.NOTIFICACAO for the outside sender, and
// the invoice XMLs of a remittance sent that way: downloaded from the
// company's electronic-document manager, zipped and attached.

// A placeholder of a message and its value.
struct TTag {
    QVariant variavel;
    QVariant valor;
};

// The entity a notification is about, with its placeholders in order.
class TEntidade {
public:
    QVariant idEntidade;
    QList<QPair<QString, TTag>> ListaTags;
    void adicionarTag(const TTag& tag);
    void adicionarTag(const QVariant& variavel, const QVariant& valor);
};

struct TAnexo {
    QVariant nomeArquivo;
    QVariant caminhoArquivo;
    QVariant tamanhoArquivo;
    QVariant idEntidade;
};

// One e-mail.
class TNotificacoes {
public:
    QVariant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa, idProcesso;
    QList<QPair<QString, TAnexo>> ListaAnexos;
    TEntidade Entidade;
};

// Queues notifications (never shown: it holds the two insert statements).
class TF_Notify7 {
public:
    explicit TF_Notify7(kel::db::Connection& conexao) : m_conexao(conexao) {}
    // Queues each notification with its attachments in one transaction: a
    // notification whose attachment cannot be stored is not queued either.
    // Failures are shown as error boxes; true when every one was queued.
    bool notificar(const QList<QPair<QString, TNotificacoes*>>& pListaNotificacoes);
    // Every tag's name, in order and without regard to case, replaced by its value.
    static QString SubstituiVariavelMensagem(const QList<QPair<QString, TTag>>& ListaTags, const QString& mensagemOriginal);

private:
    kel::db::Connection& m_conexao;
};

namespace kel::plugboleto {

// The company's electronic-document manager (TORVA_NFE.PARAMETROS).
struct ParametrosEdoc {
    QString host, porta, grupo, usuario, senha, delimitador, cnpj;
};

// Sending a remittance's invoice XMLs by e-mail (the remittance list's XML button).
class EnvioXmlNotas {
public:
    explicit EnvioXmlNotas(kel::db::Connection& conexao);

    // The manager's address uses https; plain http only when the
    // installation setting [edoc] PermitirHttp=1 allows it (a manager on the
    // firm's own network).
    bool PermitirHttp = false;
    int TempoLimiteMs = 60000;

    // The manager's settings of the company; kel::core::Error with the
    // message of the first one missing.
    ParametrosEdoc LeParametrosEdoc(int empresa);
    // Downloads, zips and queues; false when something was refused or failed
    // (the operator was told).
    bool EnviaXmlNotas(int remessa, const ParametrosEdoc& edoc);
    // The XML of an answer, or kel::core::Error when the manager answered with
    // an exception.
    static QByteArray BaixaXmlNota(const QByteArray& resposta, const QString& numero, const QString& serie,
                                   const QString& delimitador);

private:
    kel::db::Connection& m_conexao;
};

// B_XMLClick: the settings of the company, then the send of the remittance.
bool EnviaXmlRemessa(kel::db::Connection& conexao, int empresa, int remessa);

// The entries of a ZIP archive (name and bytes), in order.
QList<QPair<QString, QByteArray>> conteudoZip(const QString& caminho);

} // namespace kel::plugboleto
