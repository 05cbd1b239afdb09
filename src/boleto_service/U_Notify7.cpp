/*
 * Queues notifications with their attachments in the database, and uses that queue for the e-mail
 * that carries a remittance's invoice XMLs. EnviaXmlRemessa reads the company's eDoc settings,
 * then EnviaXmlNotas checks the bank account's setup, fetches the XMLs over HTTP one by one, zips
 * them in a temporary folder and hands one notification to notificar. notificar fills in the
 * text's tags and inserts the rows; nothing is mailed from here. The steps share one connection,
 * and a transaction the caller already holds on it is neither committed nor rolled back. Missing
 * eDoc settings are thrown to the caller, while failures in building or queuing the archive are
 * shown in a dialog and returned as false.
 */
#include "boleto_service/U_Notify7.h"
#include "boleto_service/HttpSincrono.h"
#include "core/Settings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <quazip.h>
#include <quazipfile.h>

using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

// Gives the text form used for tag names, tag values, ids and table keys alike. Numbers and dates
// go through the program's own formatting instead of QVariant's, so the same value reads the same
// wherever it is compared, stored or put into a message.
QString textoDe(const QVariant& v)
{
    // Null becomes an empty string, which the callers treat as nothing to insert or match.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return kel::text::FloatToStr(v.toDouble());
    if (v.typeId() == QMetaType::QDateTime)
        return kel::text::DateTimeToStr(v.toDateTime());
    return v.toString();
}

void erro(const QString& texto)
{
    dialogs().messageBox(QStringLiteral(".:: Erro ::."), texto, MsgIcon::Error, MsgButtons::OK);
}

} // namespace

// Keeps the tag under the text of its variable. Nothing checks for duplicates: when a name is
// added twice, the first one added is the one that replaces the text, as substitution goes in list
// order.
void TEntidade::adicionarTag(const TTag& tag)
{
    ListaTags.append({textoDe(tag.variavel), tag});
}

void TEntidade::adicionarTag(const QVariant& variavel, const QVariant& valor)
{
    adicionarTag(TTag{variavel, valor});
}

// Replaces the tags one after another, each on the result of the one before. A value that itself
// contains the name of a later tag is therefore expanded too, so the order of the list matters.
// Case is ignored: <data_remessa> in the text matches <DATA_REMESSA>.
QString TF_Notify7::SubstituiVariavelMensagem(const QList<QPair<QString, TTag>>& ListaTags, const QString& mensagemOriginal)
{
    QString texto = mensagemOriginal;
    for (const auto& [nome, tag] : ListaTags) {
        const QString variavel = textoDe(tag.variavel);
        // QString::replace with an empty search text would insert the value around every
        // character, so a tag without a name is skipped.
        if (!variavel.isEmpty())
            texto.replace(variavel, textoDe(tag.valor), Qt::CaseInsensitive);
    }
    return texto;
}

// Handles the notifications independently: one that fails is reported and the loop goes on to the
// next, and the result is true only if none failed (so also for an empty list). The pointers are
// only borrowed and must stay valid for the call. When the caller holds the transaction, a failure
// leaves the rows already inserted in it, and the caller decides on the false result.
bool TF_Notify7::notificar(const QList<QPair<QString, TNotificacoes*>>& pListaNotificacoes)
{
    bool todas = true;
    for (const auto& [chave, n] : pListaNotificacoes) {
        // These point into n->ListaAnexos, so that list must not change until the attachments have
        // been inserted below.
        QList<const TAnexo*> anexos;
        QStringList nomes;
        for (const auto& [nome, anexo] : n->ListaAnexos) {
            const QVariant id = anexo.idEntidade;
            // An attachment with no entity id (null, empty or zero) goes with any notification;
            // one with an id goes only when its text equals that of this notification's entity.
            if (id.isNull() || id.toString().isEmpty() || id.toDouble() == 0 || textoDe(id) == textoDe(n->Entidade.idEntidade)) {
                anexos.append(&anexo);
                nomes.append(textoDe(anexo.nomeArquivo));
            }
        }
        // Works on a copy, so the notification's own tags keep their values. The names of the
        // attachments chosen above overwrite <LISTA_ANEXO> only where that tag is already in the
        // list; with a.zip and b.zip it becomes "a.zip; b.zip". Without the tag, the placeholder
        // stays in the text.
        auto tags = n->Entidade.ListaTags;
        for (auto& [nome, tag] : tags)
            if (nome.compare(QStringLiteral("<LISTA_ANEXO>"), Qt::CaseInsensitive) == 0)
                tag.valor = nomes.join(QStringLiteral("; "));

        // The transaction is begun, committed and rolled back here only when the caller has none
        // open.
        const bool propria = !m_conexao.InTransaction();
        // Start of the operator's error text. It changes before the attachments, so the message
        // tells which of the two stages failed.
        QString etapa = QStringLiteral("Erro ao gerar Notificação. Erro: ");
        try {
            if (propria)
                m_conexao.StartTransaction();
            // The id is drawn before the insert because the attachment rows below need it too.
            const qint64 id = m_conexao.nextVal(QStringLiteral("TORVA.SQ_NOTIFICACAO"));
            Query q(&m_conexao);
            // The row is written with ENVIADO 0. The creation date is the database's day without
            // the time, and the creator is the database user, not a value passed in.
            q.setSQL(QStringLiteral(
                "INSERT INTO TORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, "
                "REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA) VALUES "
                "(:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), :TIPO, :REMETENTE, :DESTINATARIO, "
                ":ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA)"));
            q.ParamByName(QStringLiteral("ID_NOTIFICACAO")).setAsFloat(double(id));
            q.ParamByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).setValue(n->idProcesso);
            q.ParamByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("E"));
            q.ParamByName(QStringLiteral("REMETENTE")).setAsString(textoDe(n->remetente));
            q.ParamByName(QStringLiteral("DESTINATARIO")).setAsString(textoDe(n->destinatario));
            q.ParamByName(QStringLiteral("ASSUNTO")).setAsString(SubstituiVariavelMensagem(tags, textoDe(n->assunto)));
            q.ParamByName(QStringLiteral("MENSAGEM")).setAsString(SubstituiVariavelMensagem(tags, textoDe(n->mensagem)));
            q.ParamByName(QStringLiteral("TABELA")).setAsString(textoDe(n->tabela));
            q.ParamByName(QStringLiteral("CHAVE")).setAsString(textoDe(n->chave));
            q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setValue(n->codigoEmpresa);
            q.ExecSQL();

            etapa = QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ");
            // Each file is read whole into memory and stored in the row, so the file on disk is no
            // longer needed once this returns. One that cannot be opened throws, which undoes the
            // notification and its earlier attachments when the transaction is our own.
            for (const TAnexo* a : anexos) {
                QFile f(textoDe(a->caminhoArquivo));
                if (!f.open(QIODevice::ReadOnly))
                    throw kel::core::Error(QStringLiteral("Não foi possível ler o anexo \"%1\": %2")
                                               .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
                Query qa(&m_conexao);
                qa.setSQL(QStringLiteral("INSERT INTO TORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, "
                                         "NOME_ARQUIVO) VALUES (TORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, "
                                         ":NOME_ARQUIVO)"));
                qa.ParamByName(QStringLiteral("ID_NOTIFICACAO")).setAsFloat(double(id));
                qa.ParamByName(QStringLiteral("ANEXO")).setValue(f.readAll());
                qa.ParamByName(QStringLiteral("NOME_ARQUIVO")).setAsString(textoDe(a->nomeArquivo));
                qa.ExecSQL();
            }
            if (propria)
                m_conexao.Commit();
        } catch (const std::exception& e) {
            // The start of the transaction is inside the try as well, so there may be none to roll
            // back.
            if (propria && m_conexao.InTransaction()) {
                try {
                    // An error from the rollback is swallowed, so that the operator sees the one
                    // that caused it.
                    m_conexao.Rollback();
                } catch (...) {
                }
            }
            // Shown after the rollback, so a transaction of our own is not held open while the
            // dialog waits for the operator.
            erro(etapa + QString::fromUtf8(e.what()));
            todas = false;
        }
    }
    return todas;
}

namespace kel::plugboleto {

EnvioXmlNotas::EnvioXmlNotas(kel::db::Connection& conexao)
    : m_conexao(conexao)
{
    // Plain HTTP needs the setting to be exactly 1, apart from spaces around it. A missing
    // setting, or any other text, keeps HTTPS.
    const auto http = kel::core::setting(QStringLiteral("edoc"), QStringLiteral("PermitirHttp"), nullptr);
    PermitirHttp = http && http->trimmed() == QStringLiteral("1");
}

// Reads the access settings of one company, throwing the operator's message for the first one
// missing. The CNPJ is taken as it comes, without that check.
ParametrosEdoc EnvioXmlNotas::LeParametrosEdoc(int empresa)
{
    Query q(&m_conexao);
    q.setSQL(QStringLiteral("SELECT P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA, P.EDOC_DELIMITADOR, "
                            "TORVA.SO_NUMERO(E.CGC) AS CNPJ FROM TORVA_NFE.PARAMETROS P "
                            "JOIN TORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA WHERE P.CODIGO_EMPRESA = :codigo_empresa"));
    q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q.Open();
    // A company with no row fails at the first call, and so reads as a missing host. Oracle stores
    // an empty string as null, so a blank setting counts as missing as well.
    auto campo = [&](const char* nome, const char* falta) {
        if (q.Eof() || q.FieldByName(QLatin1String(nome)).IsNull())
            throw kel::core::Error(QString::fromUtf8(falta));
        return q.FieldByName(QLatin1String(nome)).AsString();
    };
    ParametrosEdoc p;
    p.host = campo("EDOC_HOST", "Atenção! Host não configurado!");
    p.porta = campo("EDOC_PORTA", "Atenção! Porta não configurada!");
    p.grupo = campo("EDOC_GRUPO", "Atenção! Grupo não configurado!");
    p.usuario = campo("EDOC_USUARIO", "Atenção! Usuario não configurado!");
    p.senha = campo("EDOC_SENHA", "Atenção! Senha não configurada!");
    p.delimitador = campo("EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!");
    p.cnpj = q.FieldByName(QStringLiteral("CNPJ")).AsString();
    return p;
}

// Downloads nothing: it judges a response already received. Without EXCEPTION in it, in whatever
// case, the bytes are returned untouched; otherwise it throws with the invoice's number and series
// and the error taken from the response.
QByteArray EnvioXmlNotas::BaixaXmlNota(const QByteArray& resposta, const QString& numero, const QString& serie,
                                       const QString& delimitador)
{
    const QString texto = QString::fromUtf8(resposta);
    if (!texto.toUpper().contains(QStringLiteral("EXCEPTION")))
        return resposta;
    QString resto = texto;
    // Text up to the first delimiter is dropped, what lies before the second is the code, and the
    // rest is the detail. With "|" as delimiter, "EXCEPTION|12|Nota inexistente" gives code "12"
    // and detail "Nota inexistente". With a single delimiter the code is empty and what follows it
    // is the detail; with none, the whole response is.
    const qsizetype primeiro = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    if (primeiro >= 0)
        resto = resto.mid(primeiro + delimitador.size());
    const qsizetype segundo = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    const QString codigo = segundo >= 0 ? resto.left(segundo) : QString();
    const QString detalhe = segundo >= 0 ? resto.mid(segundo + delimitador.size()) : resto;
    throw kel::core::Error(QStringLiteral("Erro ao recuperar xml da nota: ") + numero + QStringLiteral(", Série: ") + serie
                           + QStringLiteral(". Verifique se a mesma se encontra mesmo Autorizada e na base de dados do eDoc! Erro: ")
                           + codigo + u' ' + detalhe);
}

// Database writes come last, in notificar, so a failure before that leaves nothing to undo. True
// means the notification and its archive were inserted, and committed unless the caller holds the
// transaction.
bool EnvioXmlNotas::EnviaXmlNotas(int remessa, const ParametrosEdoc& edoc)
{
    Query dados(&m_conexao);
    // The auto text and its process are outer joined, so that an account without them still yields
    // a row and the checks below can name what is missing.
    dados.setSQL(QStringLiteral(
        "SELECT R.SEQUENCIAL_REMESSA, R.DATA, CC.NUMERO_CONTA, AG.CODIGO_AGENCIA, CC.EMAIL_NOTIFICACAO AS EMAIL_DESTINATARIO, "
        "PN.REMETENTE_DEFAULT AS EMAIL_REMETENTE, AT.ASSUNTO, AT.MENSAGEM, AT.ID_PROCESSO_NOTIFICACAO, R.CODIGO_EMPRESA, "
        "NVL(CC.GERAR_REMESSA_XML_NFE, 0) AS GERAR_REMESSA_XML_NFE, CC.ID_AUTO_TEXTO "
        "FROM TORVA_FIN.REMESSA R "
        "JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE "
        "JOIN TORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA "
        "JOIN TORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
        "LEFT JOIN TORVA.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = CC.ID_AUTO_TEXTO "
        "LEFT JOIN TORVA.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO "
        "WHERE R.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"));
    dados.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
    dados.Open();
    // The one refusal without a message: the caller gets false and nothing is shown.
    if (dados.Eof())
        return false;
    auto f = [&](const char* nome) -> kel::db::Field& { return dados.FieldByName(QLatin1String(nome)); };
    if (f("GERAR_REMESSA_XML_NFE").AsInteger() == 0) {
        erro(QStringLiteral("A conta corrente não está parametrizada para enviar e-mail! Verifique no cadastro de conta "
                            "corrente, aba Impressão Boleto / Cobrança Eletrônica, sub-aba Remessa! Por Favor Verifique!"));
        return false;
    }
    if (f("EMAIL_DESTINATARIO").IsNull()) {
        erro(QStringLiteral("Não foi informado o e-mail do destinatário no cadastro de conta corrente! Por Favor Verifique!"));
        return false;
    }
    if (f("ID_AUTO_TEXTO").IsNull()) {
        erro(QStringLiteral("Não foi informado o Auto Texto no cadastro de conta corrente! Por Favor Verifique!"));
        return false;
    }
    if (f("EMAIL_REMETENTE").IsNull()) {
        erro(QStringLiteral("Não foi informado o e-mail do rementente na tela de Processo de Notificação! Por Favor Verifique!"));
        return false;
    }

    TNotificacoes n;
    // Kept as a double, so textoDe formats it as a number, both for the CHAVE column and for the
    // list key passed to notificar.
    n.chave = double(remessa);
    n.tabela = QStringLiteral("TORVA_FIN.REMESSA");
    n.remetente = f("EMAIL_REMETENTE").AsString();
    n.destinatario = f("EMAIL_DESTINATARIO").AsString();
    n.assunto = f("ASSUNTO").AsString();
    n.mensagem = f("MENSAGEM").AsString();
    n.idProcesso = f("ID_PROCESSO_NOTIFICACAO").Value();
    n.codigoEmpresa = f("CODIGO_EMPRESA").Value();
    n.Entidade.adicionarTag(QStringLiteral("<DATA_REMESSA>"), kel::text::DateTimeToStr(f("DATA").AsDateTime()));
    n.Entidade.adicionarTag(QStringLiteral("<CONTA_REMESSA>"), f("NUMERO_CONTA").AsString());
    n.Entidade.adicionarTag(QStringLiteral("<AGENCIA_REMESSA>"), f("CODIGO_AGENCIA").AsString());

    Query xml(&m_conexao);
    // DISTINCT matters because several instructions or titles can lead to the same invoice;
    // without it the invoice would be fetched again and added to the archive twice under the same
    // name.
    xml.setSQL(QStringLiteral(
        "SELECT DISTINCT NF.CHAVE_ACESSO, NF.NUMERO_DOCUMENTO, NF.SERIE FROM TORVA_FIN.INSTRUCAO_TITULO IT "
        "JOIN TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_TITULO_RECEBER = IT.SEQUENCIAL_TITULO_RECEBER "
        "JOIN TORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO NOT IN ('R', 'C') "
        "JOIN TORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL "
        "AND (NF.SITUACAO = 'A' OR (NF.SITUACAO = 'D' AND NF.FORMA_EMISSAO <> 1)) "
        "WHERE IT.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA ORDER BY NF.NUMERO_DOCUMENTO"));
    xml.ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
    xml.Open();

    // The XMLs and the archive live in a private folder that goes afterwards.
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        erro(QStringLiteral("Problemas ao exportar XML!\rNão foi possível criar a pasta temporária: ") + pasta.errorString());
        return false;
    }
    // For remittance 57 this is XML_57.zip. It names the file, the attachment and the
    // <LISTA_ANEXO> tag.
    const QString nomeZip = QStringLiteral("XML_%1.zip").arg(remessa);
    const QString caminhoZip = pasta.filePath(nomeZip);
    try {
        // Lives inside the try, so the archive is closed before notificar reads the file.
        QuaZip zip(caminhoZip);
        if (!zip.open(QuaZip::mdCreate))
            throw kel::core::Error(QStringLiteral("Não foi possível criar o arquivo \"%1\" (erro %2).").arg(nomeZip).arg(zip.getZipError()));
        const QString esquema = PermitirHttp ? QStringLiteral("http") : QStringLiteral("https");
        // Percent-encoding keeps characters that separate the cookie's parts out of its values:
        // "a&b;c" becomes "a%26b%3Bc". The result is plain ASCII, so the Latin-1 conversions lose
        // nothing.
        auto parte = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
        const QByteArray cookie = (QStringLiteral("ManagerAPIWeb=cnpj=") + parte(edoc.cnpj) + QStringLiteral("&grupo=")
                                   + parte(edoc.grupo) + QStringLiteral("&usuario=") + parte(edoc.usuario)
                                   + QStringLiteral("&senha=") + parte(edoc.senha) + u';')
                                      .toLatin1();
        // One request per invoice, in sequence. The first invoice that fails abandons the whole
        // archive, so a partial set is not queued.
        for (xml.First(); !xml.Eof(); xml.Next()) {
            const QString chave = xml.FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString().trimmed();
            // The key names a file: only its digits are taken.
            QString arquivo;
            // isDigit also accepts digits of other scripts, hence the limit to ASCII. The result
            // goes into both the URL and the entry's name in the archive.
            for (QChar ch : chave)
                if (ch.isDigit() && ch.unicode() < 128)
                    arquivo += ch;
            if (arquivo.isEmpty())
                throw kel::core::Error(QStringLiteral("A nota %1 não tem chave de acesso.")
                                           .arg(xml.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString()));
            RequisicaoHttp r;
            // The arguments are filled in by a single arg call, so a percent sign inside the host
            // or port is not taken for another placeholder.
            r.url = QUrl(QStringLiteral("%1://%2:%3/ManagerAPIWeb/nfe/xml?ChaveNota=%4").arg(esquema, edoc.host.trimmed(), edoc.porta.trimmed(), arquivo));
            if (!r.url.isValid() || r.url.host().isEmpty())
                throw kel::core::Error(QStringLiteral("O endereço do eDoc (host %1, porta %2) não é válido.").arg(edoc.host, edoc.porta));
            r.cabecalhos = {{"Accept", "*/*"}, {"Cookie", cookie}};
            // The limit is set on each request, not on the remittance as a whole.
            r.tempoLimiteMs = TempoLimiteMs;
            r.servico = QStringLiteral("eDoc");
            const QByteArray resposta = executa(r);
            // Throws when the manager answered with an error, so only accepted responses reach the
            // archive.
            QByteArray conteudo = BaixaXmlNota(resposta, xml.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString(),
                                               xml.FieldByName(QStringLiteral("SERIE")).AsString(), edoc.delimitador);
            // Lines end with CR LF; the bytes stay as the manager sent them.
            conteudo.replace("\r\n", "\n");
            // Runs after the CR LF pairs have been reduced to LF; before that, each pair would
            // turn into two line breaks. "a CR LF b CR c" becomes "a LF b LF c", gains a final LF,
            // and ends up with three lines that each close with CR LF.
            conteudo.replace('\r', '\n');
            if (!conteudo.isEmpty() && !conteudo.endsWith('\n'))
                conteudo += '\n';
            conteudo.replace("\n", "\r\n");
            QuaZipFile entrada(&zip);
            // A short write counts as a failure, so a truncated XML is not accepted.
            if (!entrada.open(QIODevice::WriteOnly, QuaZipNewInfo(arquivo + QStringLiteral(".xml")))
                || entrada.write(conteudo) != conteudo.size())
                throw kel::core::Error(QStringLiteral("Não foi possível gravar %1.xml no arquivo compactado.").arg(arquivo));
            // QuaZip allows one open entry at a time, so this one is closed before the next
            // invoice's.
            entrada.close();
        }
        // The zip's central directory is written on closing, so some write errors show only now.
        // That is why the error is checked after the close and not before.
        zip.close();
        if (zip.getZipError() != 0)
            throw kel::core::Error(QStringLiteral("Não foi possível fechar o arquivo \"%1\" (erro %2).").arg(nomeZip).arg(zip.getZipError()));
    } catch (const std::exception& e) {
        erro(QStringLiteral("Problemas ao exportar XML!\r") + QString::fromUtf8(e.what()));
        return false;
    }

    TAnexo anexo;
    anexo.nomeArquivo = nomeZip;
    // The file sits in the temporary folder, which is deleted when this method returns. This works
    // because notificar reads the bytes into the database before it comes back.
    anexo.caminhoArquivo = caminhoZip;
    n.ListaAnexos.append({nomeZip, anexo});
    // notificar fills this tag only if it is present, so it has to be added here for the message
    // to name the archive.
    n.Entidade.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), nomeZip);
    TF_Notify7 fila(m_conexao);
    // Passing the address of a local is fine because notificar works synchronously and does not
    // keep the list.
    if (fila.notificar({{textoDe(n.chave), &n}})) {
        dialogs().messageBox(QStringLiteral(".:: Informação ::."), QStringLiteral("Arquivo XML enviado com sucesso."),
                             MsgIcon::Information, MsgButtons::OK);
        return true;
    }
    // Follows the dialog in which notificar has already given the detailed cause.
    erro(QStringLiteral("Erro ao enviar arquivo XML."));
    return false;
}

// The settings are read first, so a company without them throws before the remittance is looked
// at. The company given here only selects those settings; the one recorded in the notification
// comes from the remittance's row.
bool EnviaXmlRemessa(kel::db::Connection& conexao, int empresa, int remessa)
{
    EnvioXmlNotas envio(conexao);
    const ParametrosEdoc p = envio.LeParametrosEdoc(empresa);
    return envio.EnviaXmlNotas(remessa, p);
}

// Returns name and bytes of the entries in archive order. An archive that cannot be opened gives
// an empty list, and an entry that cannot be opened is left out, so neither case is reported to
// the caller.
QList<QPair<QString, QByteArray>> conteudoZip(const QString& caminho)
{
    QList<QPair<QString, QByteArray>> out;
    QuaZip zip(caminho);
    if (!zip.open(QuaZip::mdUnzip))
        return out;
    for (bool mais = zip.goToFirstFile(); mais; mais = zip.goToNextFile()) {
        // Scoped to one turn of the loop, so the entry is closed before the archive moves to the
        // next file.
        QuaZipFile f(&zip);
        if (f.open(QIODevice::ReadOnly))
            out.append({zip.getCurrentFileName(), f.readAll()});
    }
    return out;
}

} // namespace kel::plugboleto
