// The mark of a remittance's send to the boleto web service: a batch reaches
// the service once per operator's decision. The mark lives on the
// remittance's row (MENSAGEM, the remittance not sent yet) from before the
// first POST until the service's answer is recorded, so that another
// operator's click, a second window or the next click after a failure reads
// it under the write lock before anything goes out. The generation of a
// remittance's bank file claims its row the same way (MarcaRemessa.h).
#include "boleto_service/EnvioLote.h"
#include "boleto_service/MarcaRemessa.h"
#include "boleto_service/Transacao.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/TextFile.h"
#include "platform/ui/DialogService.h"
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace kel::plugboleto {

namespace {

// Must match the 'DD/MM/YYYY HH24:MI:SS' that the queries below ask of TO_CHAR: data() parses the
// database's time with it, and the marks are written and read back with it.
const char* const kFormatoData = "dd/MM/yyyy HH:mm:ss";
// This text is also the stored state: reEnviando parses it back, so the two must change together.
// A mark already on a row must still match after such a change, or leMarca takes it for an
// ordinary message and the remittance looks free.
const char* const kEnviando = "Enviando ao PlugBoleto: lote de %1, por %2 desde %3 (prazo %4).";
// Read back by reSemResposta, which matches only up to "sem resposta registrada"; the words after
// that are for the operator alone.
const char* const kSemResposta =
    "Lote de %1 enviado ao PlugBoleto por %2 em %3 sem resposta registrada: o PlugBoleto pode já ter o lote.";

// Captures the batch, who, since and deadline, in the order comPrazo in leMarca expects.
const QRegularExpression& reEnviando()
{
    static const QRegularExpression re(QStringLiteral(
        "^Enviando ao PlugBoleto: lote de (.+), por (.+) desde (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d) "
        "\\(prazo (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\\)\\.$"));
    return re;
}

// A file generation's claim; once the name is chosen, the file it writes.
const char* const kGerando = "Gerando o arquivo da remessa: por %1 desde %2 (prazo %3).";
// The file is %4 although it comes first in the text, so that person, start and deadline keep the
// same numbers as in kGerando.
const char* const kGerandoArquivo = "Gerando o arquivo %4 da remessa: por %1 desde %2 (prazo %3).";

// The file name is optional, so one expression reads both generation texts; for kGerando the first
// capture is empty. The other captures have the same numbers as in reEnviando, which lets leMarca
// handle both alike.
const QRegularExpression& reGerando()
{
    static const QRegularExpression re(QStringLiteral(
        "^Gerando o arquivo (?:(.+) )?da remessa: por (.+) desde (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d) "
        "\\(prazo (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\\)\\.$"));
    return re;
}

// The longest a file generation holds its remittance without news: the
// operator choosing the name, then the writing of the largest file.
constexpr qint64 kDuracaoGeracaoMs = 30ll * 60 * 1000;

// Has no closing anchor and no deadline: this mark stays until an operator decides or the answer
// is recorded.
const QRegularExpression& reSemResposta()
{
    static const QRegularExpression re(QStringLiteral(
        "^Lote de (.+) enviado ao PlugBoleto por (.+) em (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d) sem resposta registrada"));
    return re;
}

QDateTime data(const QString& texto)
{
    return QDateTime::fromString(texto, QString::fromLatin1(kFormatoData));
}

// The longest a send can take once marked: the consultation, the POST and
// the result of its protocol, each up to the time limit, the pause before the
// result, and a margin for the database's own waits.
qint64 duracaoMaximaMs(const ConfiguracaoServico& c)
{
    // With a time limit of 30000 ms this gives 90000 + 5000 + 60000 = 155000 ms. A shorter
    // estimate would let another operator see a running send as one without an answer.
    return 3ll * c.TempoLimiteMs + 5000 + 60000;
}

// The marks of sends that ended in this process without a recorded answer:
// one the row still shows as in progress (its update failed with the
// database) is no send of another operator in progress.
QSet<QString>& encerradas()
{
    // Keyed by the whole text of the mark, which holds the person and the start time to the
    // second, so a later mark on the same remittance does not match an old entry.
    static QSet<QString> marcas;
    return marcas;
}

// What a remittance's MENSAGEM says of a send to the service, read at the
// database's time `agora`.
struct MarcaLida {
    // Gerando: a file generation still running; GeracaoVencida: one whose
    // time is past (its run was killed), which holds nothing any more.
    enum Tipo { Nenhuma, EmAndamento, SemResposta, Gerando, GeracaoVencida } tipo = Nenhuma;
    // Kept as the texts found in the mark, since they only go into messages; lote stays empty for
    // a generation and prazo for a mark without a deadline.
    QString lote, quem, desde, prazo;
    QString arquivo;  // the file a generation writes
};

// Tries the three texts in turn; a message that matches none, such as an ordinary one or an empty
// one, gives Nenhuma. `agora` comes from the database, as the mark's own times did, so the clocks
// of the workstations play no part.
MarcaLida leMarca(const QString& mensagem, const QString& agora)
{
    MarcaLida m;
    // A mark with a deadline (a generation, a send): its batch or file, who,
    // since and until when. One that ended in this process, or whose time is
    // up, has nothing running behind it.
    const auto comPrazo = [&](const QRegularExpressionMatch& x, MarcaLida::Tipo correndo, MarcaLida::Tipo vencida,
                              QString MarcaLida::*primeira) {
        // The deadline itself still counts as running: with a deadline of 10:02:35, the mark runs
        // at 10:02:35 and is over at 10:02:36. An overdue send becomes SemResposta, not Nenhuma,
        // because the service may have the batch; an overdue generation becomes GeracaoVencida and
        // holds nothing.
        m.tipo = data(agora) <= data(x.captured(4)) && !encerradas().contains(mensagem) ? correndo : vencida;
        // The member pointer puts the first capture in lote for a send and in arquivo for a
        // generation.
        m.*primeira = x.captured(1);
        m.quem = x.captured(2);
        m.desde = x.captured(3);
        m.prazo = x.captured(4);
    };
    if (const auto g = reGerando().match(mensagem); g.hasMatch()) {
        comPrazo(g, MarcaLida::Gerando, MarcaLida::GeracaoVencida, &MarcaLida::arquivo);
    } else if (const auto e = reEnviando().match(mensagem); e.hasMatch()) {
        comPrazo(e, MarcaLida::EmAndamento, MarcaLida::SemResposta, &MarcaLida::lote);
    } else if (const auto r = reSemResposta().match(mensagem); r.hasMatch()) {
        m.tipo = MarcaLida::SemResposta;
        m.lote = r.captured(1);
        m.quem = r.captured(2);
        m.desde = r.captured(3);
    }
    return m;
}

QString nomeDoLote(LotePendente::Tipo tipo)
{
    return tipo == LotePendente::Baixa ? QStringLiteral("baixa") : QStringLiteral("alteração");
}

// Declared ahead because PlugBoleto::MarcaEnvio uses it before its definition in the next unnamed
// namespace.
QString textoGerando(const QString& numero, const MarcaLida& m, const QString& feito);

// Shows a modal message, so call it with no transaction open: the operator may leave it on the
// screen for long. Abort() ends the operation and must not return.
[[noreturn]] void recusa(const QString& texto)
{
    dialogs().messageBox(QString::fromUtf8(kTitulo), texto, MsgIcon::Warning, MsgButtons::OK);
    kel::ui::Abort();
}

} // namespace

// Gives the operator a phrase that fits after a colon in a longer sentence. The first matching
// class wins; an error of any other kind shows its own message.
QString motivoDoBanco(const kel::db::DbError& e)
{
    using namespace kel::db;
    if (dynamic_cast<const LockError*>(&e))
        return QStringLiteral("outro usuário estava trabalhando com os mesmos dados");
    if (dynamic_cast<const DiskFullError*>(&e))
        return QStringLiteral("o disco do banco de dados está cheio");
    if (dynamic_cast<const DamagedDatabaseError*>(&e))
        return QStringLiteral("o arquivo do banco de dados está danificado");
    if (dynamic_cast<const ReadOnlyDatabaseError*>(&e))
        return QStringLiteral("o banco de dados não pode ser gravado por este usuário");
    if (dynamic_cast<const DiskIoError*>(&e))
        return QStringLiteral("houve um erro de leitura ou gravação no disco do banco de dados");
    if (dynamic_cast<const CannotOpenDatabaseError*>(&e))
        return QStringLiteral("o banco de dados (ou o arquivo auxiliar que ele cria na mesma pasta) não pôde ser aberto");
    if (dynamic_cast<const OutOfMemoryError*>(&e))
        return QStringLiteral("faltou memória ao trabalhar com o banco de dados");
    return e.message();
}

// Keeps messages short: 12 ids give the first ten and " e mais 2"; exactly ten are listed with no
// ending.
QString listaDeIds(const QStringList& ids)
{
    const qsizetype mostrados = 10;
    QString s = ids.mid(0, mostrados).join(QStringLiteral(", "));
    if (ids.size() > mostrados)
        s += QStringLiteral(" e mais %1").arg(ids.size() - mostrados);
    return s;
}

// --- One batch -----------------------------------------------------------------

PlugBoleto::Envio::Envio(PlugBoleto& pb, QString l, QStringList i)
    : lote(std::move(l)), ids(std::move(i)), m_pb(pb)
{
    // Registers this batch with its PlugBoleto, so that the messages can name its ids and
    // protocol. The PlugBoleto must outlive it, and only one batch can be registered at a time,
    // since the destructor clears the pointer whatever it holds.
    m_pb.m_envio = this;
}

// Runs on every way out, exceptions included, and settles the row by the stage reached. That is
// why etapa must be right before anything that can throw, and why encerraMarca is noexcept.
PlugBoleto::Envio::~Envio()
{
    m_pb.m_envio = nullptr;
    m_pb.encerraMarca(etapa);
}

// Wraps work done once the service has answered. A failure here means the service has the batch
// but the row may not show it, so the error is turned into ErroRegistroDaResposta, which says so
// and tells the operator what to check.
void PlugBoleto::Envio::depoisDaResposta(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const kel::ui::SilentAbort&) {
        // An abort passes unchanged. It is caught ahead of the general handlers so that it is not
        // reported as a failure to record the answer.
        throw;
    } catch (const ErroRegistroDaResposta&) {
        // Already carries the full explanation, from a nested step for instance; wrapping it again
        // would repeat the text.
        throw;
    } catch (const kel::db::DbError& e) {
        // Once the answer is recorded, a database error concerns some later work, and saying that
        // the answer was lost would be false.
        if (etapa == Etapa::Registrado)
            throw;
        throw ErroRegistroDaResposta(m_pb.aceitoSemRegistro(e));
    } catch (const std::exception& e) {
        if (etapa == Etapa::Registrado)
            throw;
        // The library's errors carry their text as a QString; for other exceptions what() is read
        // as UTF-8.
        const QString motivo = dynamic_cast<const kel::core::Error*>(&e)
                                   ? static_cast<const kel::core::Error&>(e).message()
                                   : QString::fromUtf8(e.what());
        throw ErroRegistroDaResposta(QStringLiteral("O PlugBoleto respondeu ao lote de %1 da remessa %2 (%3), mas a "
                                                    "resposta não pôde ser registrada: %4")
                                         .arg(lote, m_pb.nomeDaRemessa(remessa), m_pb.descricaoDoEnvio(), motivo)
                                     + m_pb.avisoDaMarca());
    }
}

// The number the operator knows is at hand only while the mark is held for this remittance;
// otherwise the sequential key stands in for it.
QString PlugBoleto::nomeDaRemessa(int remessa) const
{
    return m_marca && m_marca->remessa == remessa ? m_marca->numero : QString::number(remessa);
}

// For two ids and a protocol: "2 boleto(s): 15, 16; protocolo 77". Empty when no batch is
// registered.
QString PlugBoleto::descricaoDoEnvio() const
{
    if (!m_envio)
        return QString();
    QString s = QStringLiteral("%1 boleto(s): %2").arg(m_envio->ids.size()).arg(listaDeIds(m_envio->ids));
    if (!m_envio->protocolo.isEmpty())
        s += QStringLiteral("; protocolo %1").arg(m_envio->protocolo);
    return s;
}

QString PlugBoleto::aceitoSemRegistro(const kel::db::DbError& e) const
{
    // The batch under way names the remittance first, then the mark; 0 is left only when there is
    // neither.
    const int remessa = m_envio ? m_envio->remessa : (m_marca ? m_marca->remessa : 0);
    const QString lote = m_envio ? QStringLiteral("lote de ") + m_envio->lote : QStringLiteral("lote");
    const QString enviado = m_envio ? QStringLiteral(" (%1)").arg(descricaoDoEnvio()) : QString();
    return QStringLiteral("O PlugBoleto aceitou o %1 da remessa %2%3, mas o banco de dados não gravou a resposta na "
                          "remessa: %4.")
               .arg(lote, nomeDaRemessa(remessa), enviado, motivoDoBanco(e))
        + avisoDaMarca();
}

// Reads m_marca, so build the message before encerraMarca resets it. With a mark it can promise a
// question before the next send, because MarcaEnvio asks when it finds a mark without an answer;
// without one it can only advise checking.
QString PlugBoleto::avisoDaMarca() const
{
    if (m_marca)
        return QStringLiteral("\rA remessa %1 ficou marcada como enviada ao PlugBoleto sem resposta registrada: confira "
                              "no PlugBoleto o que ele recebeu. Ao gerar a remessa de novo, o sistema pergunta antes de "
                              "enviar o lote outra vez.")
            .arg(m_marca->numero);
    return QStringLiteral("\rConfira no PlugBoleto o que ele recebeu antes de enviar o lote de novo.");
}

QByteArray PlugBoleto::envia(Envio& envio, const ClienteServico& c, const QString& caminho, const QByteArray& corpo)
{
    // Set before the POST, so that an exception not handled below leaves the batch counted as
    // sent. Only the cases where the service took nothing set it back to AntesDoEnvio.
    envio.etapa = Etapa::Enviado;
    try {
        return c.post(caminho, corpo);
    } catch (const ErroEnvioIncerto& e) {
        // Must be caught before ErroConexao, its base class, whose handler would treat the batch
        // as not sent. The stage stays Enviado, so the row ends up marked as without an answer.
        throw kel::core::Error(e.message() + avisoDaMarca());
    } catch (const ErroProtocolo& e) {
        // A refusal of the request (4xx) took nothing; any other status may
        // come after the service did its work.
        if (e.status() >= 400 && e.status() < 500) {
            // A 422, for example, puts the row back as it was and the batch can be sent again
            // without a question; a 500 or a redirect keeps the stage Enviado.
            envio.etapa = Etapa::AntesDoEnvio;
            throw;
        }
        throw kel::core::Error(e.message()
                               + QStringLiteral("\rO PlugBoleto pode ter recebido o lote e já tê-lo processado; nada "
                                                "foi enviado de novo.")
                               + avisoDaMarca());
    } catch (const ErroConexao&) {
        // Nothing went out.
        envio.etapa = Etapa::AntesDoEnvio;
        throw;
    }
}

// --- The mark on the row ---------------------------------------------------------

void PlugBoleto::MarcaEnvio(int remessa, const QString& lote)
{
    // Each turn of the loop reads the row in a fresh transaction and ends in one of three ways: a
    // refusal, a question, or the mark written and committed. A yes to the question does not write
    // the mark at once; the loop reads the row again, since it may have changed while the dialog
    // was open.
    kel::db::Connection& db = *m_amb.conexao;
    const qint64 duracao = duracaoMaximaMs(cliente().configuracao());
    QString perguntada;  // the mark of a send without answer the operator agreed to send over
    for (;;) {
        // What the row says, read and acted on under the write lock; the
        // operator reads a refusal or a question with no lock held.
        QString recusada, pergunta;
        {
            Transacao t(db);
            // The time comes from the same query as the mark, so both are judged at one moment of
            // the database's clock.
            const QVariantList r = db.ExecSQLFirstRow(
                QStringLiteral("SELECT NUMERO_REMESSA, TO_CHAR(DATA_ENVIO, 'DD/MM/YYYY'), USUARIO, MENSAGEM, "
                               "TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"),
                {remessa});
            // value() instead of at(), because a deleted remittance gives an empty row and that is
            // tested only further down.
            const QString numero = r.value(0).toString();
            const QString mensagem = r.value(3).toString();
            const QString agora = r.value(4).toString();
            const MarcaLida marcada = leMarca(mensagem, agora);
            if (r.isEmpty()) {
                recusada = QStringLiteral("A remessa de sequencial %1 foi excluída por outro usuário: nada foi enviado ao "
                                          "PlugBoleto.")
                               .arg(remessa);
            } else if (!r.at(1).isNull()) {
                // A filled DATA_ENVIO means the send is complete; this and the pending protocol
                // are refused outright, with no question that could override them.
                recusada = QStringLiteral("A remessa %1 já foi enviada por %2 em %3: nada foi enviado de novo ao PlugBoleto.")
                               .arg(numero, r.at(2).toString(), r.at(1).toString());
            } else if (const auto pendente = ProtocoloPendente(remessa)) {
                // The service already holds this batch and its result can be fetched by protocol,
                // so sending again would duplicate it.
                recusada = QStringLiteral("A remessa %1 tem um lote de %2 no PlugBoleto à espera do resultado (protocolo "
                                          "%3): gere a remessa de novo para buscar o resultado.")
                               .arg(numero, nomeDoLote(pendente->tipo), pendente->protocolo);
            } else if (marcada.tipo == MarcaLida::Gerando) {
                recusada = textoGerando(numero, marcada, QStringLiteral("nada foi enviado ao PlugBoleto"));
            } else if (marcada.tipo == MarcaLida::EmAndamento && mensagem != perguntada) {
                recusada = QStringLiteral("A remessa %1 está sendo enviada ao PlugBoleto por %2 desde %3: nada foi enviado. "
                                          "Aguarde o fim desse envio; se ele foi interrompido, a remessa poderá ser enviada "
                                          "de novo a partir de %4.")
                               .arg(numero, marcada.quem, marcada.desde, marcada.prazo);
            } else if (marcada.tipo != MarcaLida::Nenhuma && marcada.tipo != MarcaLida::GeracaoVencida
                       && mensagem != perguntada) {
                // Reached for a send recorded as without an answer and for one whose deadline has
                // passed: in both the service may have the batch, and only the operator can find
                // out.
                pergunta = QStringLiteral("A remessa %1 foi enviada ao PlugBoleto (lote de %2) por %3 em %4 e a resposta "
                                          "não foi registrada: o PlugBoleto pode já ter o lote e ter registrado os boletos. "
                                          "Confira no PlugBoleto antes de continuar.\r\rDeseja enviar o lote da remessa %1 "
                                          "de novo?")
                               .arg(numero, marcada.lote, marcada.quem, marcada.desde);
                // The whole text is kept, not just a yes. If another operator marks the row
                // meanwhile, its message differs from this one and the next turn refuses or asks
                // anew.
                perguntada = mensagem;
            } else {
                const QString quem = usuario();
                Marca marca;
                marca.remessa = remessa;
                marca.numero = numero;
                marca.lote = lote;
                // What encerraMarca puts back if nothing goes out: NULL when the row held a mark
                // the operator agreed to send over or an expired generation, otherwise the column
                // as it was read.
                marca.anterior = mensagem == perguntada || marcada.tipo == MarcaLida::GeracaoVencida ? QVariant() : r.at(3);
                // The deadline is the database's time plus the longest duration: 10:00:00 and
                // 155000 ms give 10:02:35.
                marca.texto = QString::fromLatin1(kEnviando)
                                  .arg(lote, quem, agora,
                                       data(agora).addMSecs(duracao).toString(QString::fromLatin1(kFormatoData)));
                // Written now, with the same person and start, so that encerraMarca can record the
                // outcome without querying or composing anything.
                marca.semResposta = QString::fromLatin1(kSemResposta).arg(lote, quem, agora);
                db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :1 WHERE SEQUENCIAL_REMESSA = :2"),
                           {marca.texto, remessa});
                t.confirma();
                // Only after the commit: were it set earlier and the commit failed, this object
                // would believe it holds a mark the row does not have.
                m_marca = marca;
                return;
            }
        }
        // The transaction ended with the block above, so no dialog is shown under the lock. recusa
        // does not return; past this point there is a question to ask.
        if (!recusada.isEmpty())
            recusa(recusada);
        // Anything but yes aborts and leaves the row untouched.
        if (dialogs().messageBox(QStringLiteral(".:: Confirmação ::."), pergunta, MsgIcon::Question, MsgButtons::YesNo)
            != kel::ui::mrYes)
            kel::ui::Abort();
    }
}

namespace {

// `feito` is the caller's statement of what did not happen, such as "nada foi enviado ao
// PlugBoleto", so that one text serves every operation that is turned away.
QString textoGerando(const QString& numero, const MarcaLida& m, const QString& feito)
{
    return QStringLiteral("A remessa %1 está sendo gerada por %2 desde %3: %4. Aguarde o fim dessa geração; se ela foi "
                          "interrompida, a remessa poderá ser gerada de novo a partir de %5.")
        .arg(numero, m.quem, m.desde, feito, m.prazo);
}

// What holds the remittance, read from its row (`comGeracao`: a file
// generation still running counts).
QString mensagemDaRemessa(kel::db::Connection& db, int remessa, const QString& feito, bool comGeracao)
{
    // An empty result means that nothing holds the remittance. The filter on DATA_ENVIO makes a
    // sent or deleted remittance give no row and so an empty text too; callers that care must test
    // for those themselves.
    const QVariantList r = db.ExecSQLFirstRow(
        QStringLiteral("SELECT NUMERO_REMESSA, MENSAGEM, SITUACAO, TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') "
                       "FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1 AND DATA_ENVIO IS NULL"),
        {remessa});
    if (r.isEmpty())
        return QString();
    const QString numero = r.at(0).toString();
    const QString mensagem = r.at(1).toString();
    // MENSAGEM is read as a pending protocol only while SITUACAO is null.
    if (const auto pendente = r.at(2).isNull() ? lotePendenteDe(mensagem) : std::nullopt)
        return QStringLiteral("A remessa %1 tem um lote de %2 no PlugBoleto à espera do resultado (protocolo %3): %4. "
                              "As instruções do lote ficam na remessa até o resultado ser registrado: gere a remessa de "
                              "novo para buscar o resultado.")
            .arg(numero, nomeDoLote(pendente->tipo), pendente->protocolo, feito);
    const MarcaLida m = leMarca(mensagem, r.at(3).toString());
    if (m.tipo == MarcaLida::EmAndamento)
        return QStringLiteral("A remessa %1 está sendo enviada ao PlugBoleto por %2 desde %3: %4. As instruções de "
                              "uma remessa em envio ficam nela; aguarde o fim desse envio.")
            .arg(numero, m.quem, m.desde, feito);
    // Includes a send past its deadline, which leMarca reports as SemResposta: time alone does not
    // free the remittance, as it does for a file generation.
    if (m.tipo == MarcaLida::SemResposta)
        return QStringLiteral("A remessa %1 foi enviada ao PlugBoleto (lote de %2) por %3 em %4 e a resposta não foi "
                              "registrada: %5. O PlugBoleto pode já ter o lote e ter registrado os boletos, e as "
                              "instruções do lote ficam na remessa: confira no PlugBoleto o que ele recebeu e gere a "
                              "remessa de novo; o sistema pergunta antes de enviar o lote outra vez.")
            .arg(numero, m.lote, m.quem, m.desde, feito);
    if (comGeracao && m.tipo == MarcaLida::Gerando)
        return textoGerando(numero, m, feito);
    // An ordinary message, an expired generation, or a running one the caller chose to ignore.
    return QString();
}

// The instructions linked to the remittance, as one text: how many, and two
// sums over their keys (so that a set changed under the claim, even by as
// many taken out as put in, reads differently).
const char* const kInstrucoesDaRemessa =
    "(SELECT COUNT(*) || '/' || NVL(SUM(I.SEQUENCIAL_INSTRUCAO_RECEBER), 0) || '/'"
    " || NVL(SUM(MOD(I.SEQUENCIAL_INSTRUCAO_RECEBER * I.SEQUENCIAL_INSTRUCAO_RECEBER, 2147483647)), 0)"
    " FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA)";

// Thirty minutes past the database's time: 10:00:00 gives 10:30:00.
QString prazoDaGeracao(const QString& agora)
{
    return data(agora).addMSecs(kDuracaoGeracaoMs).toString(QString::fromLatin1(kFormatoData));
}

} // namespace

// Ignores a running file generation: only what the service has or may have counts.
QString MensagemLoteNoServico(kel::db::Connection& db, int remessa, const QString& feito)
{
    return mensagemDaRemessa(db, remessa, feito, false);
}

// Counts a running file generation as well, for operations that must not run beside one.
QString MensagemRemessaOcupada(kel::db::Connection& db, int remessa, const QString& feito)
{
    return mensagemDaRemessa(db, remessa, feito, true);
}

// --- A file generation's claim -----------------------------------------------------

GeracaoArquivo ReivindicaGeracao(kel::db::Connection& db, int remessa, const QString& usuario)
{
    // Reads the row, decides and writes the claim in one transaction, so two operators cannot both
    // find it free. A refusal returns with recusada filled and texto empty, which EncerraGeracao
    // takes as nothing to release.
    const QString feito = QStringLiteral("nenhum arquivo foi gerado");
    GeracaoArquivo g;
    QString& recusada = g.recusada;
    // Gathered inside the transaction but removed after it, so the lock is not held during file
    // work and only the run that got the claim removes them.
    QStringList temporarios;
    {
        Transacao t(db);
        const QVariantList r = db.ExecSQLFirstRow(
            QStringLiteral("SELECT R.NUMERO_REMESSA, TO_CHAR(R.DATA_ENVIO, 'DD/MM/YYYY'), R.USUARIO, R.MENSAGEM, "
                           "TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), ")
                + QLatin1String(kInstrucoesDaRemessa)
                + QStringLiteral(" FROM TORVA_FIN.REMESSA R WHERE R.SEQUENCIAL_REMESSA = :1"),
            {remessa});
        const QString numero = r.value(0).toString();
        const QString mensagem = r.value(3).toString();
        const QString agora = r.value(4).toString();
        const MarcaLida marcada = leMarca(mensagem, agora);
        if (r.isEmpty()) {
            recusada = QStringLiteral("A remessa de sequencial %1 foi excluída por outro usuário: %2.").arg(remessa).arg(feito);
        } else if (!r.at(1).isNull()) {
            recusada = QStringLiteral("A remessa %1 já foi enviada por %2 em %3: %4.")
                           .arg(numero, r.at(2).toString(), r.at(1).toString(), feito);
        } else if (const QString ocupada = mensagemDaRemessa(db, remessa, feito, true); !ocupada.isEmpty()) {
            recusada = ocupada;
        } else if (r.at(5).toString().startsWith(QLatin1String("0/"))) {
            // The text starts with the count of instructions: "0/0/0" means none, while "10/..."
            // does not start with "0/".
            recusada = QStringLiteral("A remessa %1 não tem instruções: %2.").arg(numero, feito);
        } else {
            g.remessa = remessa;
            g.numero = numero;
            g.quem = usuario;
            // Kept so that ConfereGeracao can tell whether the set of instructions changed while
            // the file was being written.
            g.instrucoes = r.at(5).toString();
            // An expired claim is not put back when this one ends; any other message is.
            g.anterior = marcada.tipo == MarcaLida::GeracaoVencida ? QVariant() : r.at(3);
            g.texto = QString::fromLatin1(kGerando).arg(usuario, agora, prazoDaGeracao(agora));
            if (marcada.tipo == MarcaLida::GeracaoVencida) {
                // The expired claim names its file only if RenovaGeracao had recorded it; that
                // name is the only trace of what the interrupted run left on disk.
                temporarios = kel::text::temporariesOf(marcada.arquivo);
                // A notice for the operator, not a refusal: the claim goes ahead.
                g.interrompida = QStringLiteral("A geração do arquivo da remessa %1 por %2 desde %3 não terminou "
                                                "(prazo %4)%5: a remessa é gerada de novo.")
                                     .arg(numero, marcada.quem, marcada.desde, marcada.prazo,
                                          marcada.arquivo.isEmpty()
                                              ? QString()
                                              : QStringLiteral("; o arquivo temporário que ela deixou foi removido"));
            }
            db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :1 WHERE SEQUENCIAL_REMESSA = :2"),
                       {g.texto, remessa});
            t.confirma();
        }
    }
    if (!recusada.isEmpty())
        return g;
    // The run that was killed never comes back for its temporary file.
    for (const QString& f : temporarios)
        QFile::remove(f);
    return g;
}

QString RenovaGeracao(kel::db::Connection& db, GeracaoArquivo& g, const QString& arquivo, const QString& feito)
{
    // Replaces the claim with one that names the chosen file and counts a new period from now.
    // Recording the name before the file is written is what lets a later run find the temporary
    // file of an interrupted one. An empty return means the claim was renewed.
    const QVariantList r = db.ExecSQLFirstRow(
        QStringLiteral("SELECT MENSAGEM, TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), DATA_ENVIO FROM TORVA_FIN.REMESSA "
                       "WHERE SEQUENCIAL_REMESSA = :1"),
        {g.remessa});
    // The row no longer holds this exact claim, so ConfereGeracao finds out why and words the
    // message.
    if (r.isEmpty() || !r.at(2).isNull() || r.at(0).toString() != g.texto)
        return ConfereGeracao(db, g, feito);
    const QString agora = r.at(1).toString();
    const QString texto = QString::fromLatin1(kGerandoArquivo).arg(g.quem, agora, prazoDaGeracao(agora), arquivo);
    // The last condition lets the update act only while the row still holds this claim, so it
    // cannot overwrite a mark written since the read above.
    db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :1 WHERE SEQUENCIAL_REMESSA = :2 AND MENSAGEM = :3"),
               {texto, g.remessa, g.texto});
    // The text is what proves ownership: ConfereGeracao and EncerraGeracao compare the row with
    // it, so it must follow the row.
    g.texto = texto;
    return QString();
}

QString ConfereGeracao(kel::db::Connection& db, const GeracaoArquivo& g, const QString& feito)
{
    // Tests in order whether the remittance still waits to be sent, whether the claim is still
    // this one and whether the instructions are the same. Empty means that the generation may go
    // on.
    const QVariantList r = db.ExecSQLFirstRow(
        QStringLiteral("SELECT R.MENSAGEM, R.DATA_ENVIO, R.USUARIO, TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), ")
            + QLatin1String(kInstrucoesDaRemessa)
            + QStringLiteral(" FROM TORVA_FIN.REMESSA R WHERE R.SEQUENCIAL_REMESSA = :1"),
        {g.remessa});
    if (r.isEmpty() || !r.at(1).isNull())
        return QStringLiteral("A remessa %1 foi enviada ou excluída por outro usuário: %2.").arg(g.numero, feito);
    // Ownership is decided by the text, not by the clock: a claim past its deadline still holds as
    // long as nobody has replaced it.
    if (r.at(0).toString() != g.texto) {
        const MarcaLida m = leMarca(r.at(0).toString(), r.at(3).toString());
        if (m.tipo == MarcaLida::Gerando)
            return textoGerando(g.numero, m, feito);
        return QStringLiteral("A geração do arquivo da remessa %1 por %2 passou do prazo e a remessa foi liberada para "
                              "outros usuários: %3. Gere a remessa de novo.")
            .arg(g.numero, g.quem, feito);
    }
    // The count and plain sum alone would miss some swaps: keys 3 and 5 give "2/8/34", keys 2 and
    // 6 give "2/8/40", and only the sum of squares differs.
    if (r.at(4).toString() != g.instrucoes)
        return QStringLiteral("As instruções da remessa %1 mudaram durante a geração do arquivo: %2. Gere a remessa de "
                              "novo.")
            .arg(g.numero, feito);
    return QString();
}

void EncerraGeracaoNaTransacao(kel::db::Connection& db, const GeracaoArquivo& g)
{
    // Puts back the earlier message, only while the row still holds this claim. It does not
    // commit: the release takes effect together with the caller's other changes.
    db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :1 WHERE SEQUENCIAL_REMESSA = :2 AND MENSAGEM = :3"),
               {g.anterior, g.remessa, g.texto});
}

void EncerraGeracao(kel::db::Connection& db, const GeracaoArquivo& g) noexcept
{
    // A refused claim wrote nothing, so there is nothing to undo.
    if (g.texto.isEmpty())
        return;
    try {
        EncerraGeracaoNaTransacao(db, g);
    } catch (...) {
        // The claim stays on the row: in this process it holds nothing any
        // more, elsewhere once its time is past.
        encerradas().insert(g.texto);
    }
}

void PlugBoleto::tiraMarcaNaTransacao(int remessa)
{
    // Takes the marks off inside the caller's transaction, so they disappear only if the recording
    // of the answer is committed with them. m_marca stays set: should the transaction fail, the
    // messages and encerraMarca still need it.
    kel::db::Connection& db = *m_amb.conexao;
    if (m_marca && m_marca->remessa == remessa)
        db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :1 WHERE SEQUENCIAL_REMESSA = :2 AND MENSAGEM = :3"),
                   {m_marca->anterior, remessa, m_marca->texto});
    // The row may instead hold the pending protocol whose result is being fetched; it is cleared
    // only if it is still the one consulted.
    if (!m_pendenteEmConsulta.isEmpty())
        db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = NULL WHERE SEQUENCIAL_REMESSA = :1 AND MENSAGEM = :2"),
                   {remessa, m_pendenteEmConsulta});
}

void PlugBoleto::registrado()
{
    // To be called once the answer is stored for good. From then on depoisDaResposta passes errors
    // on as they are, and encerraMarca leaves the row alone.
    if (m_envio)
        m_envio->etapa = Etapa::Registrado;
}

void PlugBoleto::encerraMarca(Etapa etapa) noexcept
{
    if (!m_marca)
        return;
    // Copied and reset first, so this object holds no mark even if the update below fails, and a
    // second call does nothing.
    const Marca m = *m_marca;
    m_marca.reset();
    // The row is not touched after a recorded answer: taking the mark off belongs to
    // tiraMarcaNaTransacao.
    if (etapa == Etapa::Registrado)
        return;
    // Done before the update: if that fails and the mark stays on the row, leMarca in this process
    // reads it as a send without an answer at once, instead of one in progress until its deadline.
    encerradas().insert(m.texto);
    try {
        // Nothing went out: the row is as it was. Else the send stays marked,
        // as one without a recorded answer.
        const QVariant depois = etapa == Etapa::AntesDoEnvio ? m.anterior : QVariant(m.semResposta);
        // Acts only while the row still holds this mark, so a later operator's mark is not
        // overwritten.
        m_amb.conexao->ExecSQL(
            QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :1 WHERE SEQUENCIAL_REMESSA = :2 AND MENSAGEM = :3"),
            {depois, m.remessa, m.texto});
    } catch (...) {
        // The mark of a send in progress stays; it counts as one without an
        // answer once its time is up.
    }
}

} // namespace kel::plugboleto
