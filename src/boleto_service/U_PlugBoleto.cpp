/*
 * Sends batches of boletos to the PlugBoleto service for registration, write-off or alteration,
 * records the answers on the remittance row, and turns a bank's return file into ARQUIVO_RETORNO
 * lines. A batch is posted as JSON; automatic mode records it as sent at once, while manual mode
 * either reads the result from the answer (registration) or stores a protocol in REMESSA.MENSAGEM,
 * pauses and asks for the result. Both manual paths end in ProcessaRetornoRemessa, which writes
 * the database before offering the files to the operator. Returns need two calls in order:
 * EnviaArquivoRetorno stores the token that ConsultaRetorno later reads. The methods share one
 * Ambiente (connection, configuration, pause, date, data folder), and the functions at the end
 * build a new PlugBoleto for each call.
 */
#include "boleto_service/U_PlugBoleto.h"
#include "boleto_service/FMXUtils.h"
#include "boleto_service/EnvioLote.h"
#include "boleto_service/Json.h"
#include "boleto_service/Transacao.h"
#include "core/GlobalLibrary.h"
#include "core/Settings.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <chrono>

using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace kel::plugboleto {

namespace {

// Name of the copy that registraAutomatico leaves in the data folder. It is the same for each
// automatic batch, so a new batch replaces the copy of the one before.
const char* const kArquivoAutomatico = "KELMORANRemessaAutomatica.txt";
const char* const kPendente = "Aguardando o PlugBoleto: protocolo de %1 %2";

// Each id is prepared for the address on its own and the commas are added afterwards, so the
// separators themselves do not go through parteUrl.
QString idsDaLista(const QStringList& ids)
{
    QStringList partes;
    partes.reserve(ids.size());
    for (const QString& id : ids)
        partes.append(parteUrl(TFMXUtils::ReplaceCommaText(id)));
    return partes.join(u',');
}

// The service asks for the whole pause before the result is requested: a
// coarse timer may fire up to 5% early, so the pause runs to a monotonic
// deadline on a precise timer, and again for what is left should it wake early.
void pausaPadrao(int ms)
{
    const QDeadlineTimer prazo(ms, Qt::PreciseTimer);
    // A pause of zero has expired before the first pass and returns at once.
    while (!prazo.hasExpired()) {
        QEventLoop laco;
        QTimer relogio;
        relogio.setTimerType(Qt::PreciseTimer);
        relogio.setSingleShot(true);
        QObject::connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
        // The deadline can pass between the loop's test and this call, in which case
        // remainingTime() gives 0; the floor then asks for 1 ms.
        relogio.start(std::chrono::milliseconds(std::max<qint64>(1, prazo.remainingTime())));
        // Timers and painting go on during the pause, but clicks and keys are held back, so the
        // operator cannot start a second action in the middle of a batch. Qt keeps those events
        // and delivers them once the pause is over.
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void setTexto(Query& q, const char* nome, const QString& v)
{
    q.ParamByName(QLatin1String(nome)).setAsString(v);
}
// Whole numbers are bound as double too, which is exact up to 2^53.
void setNumero(Query& q, const char* nome, double v)
{
    q.ParamByName(QLatin1String(nome)).setAsFloat(v);
}
// A missing date and an invalid one both become NULL. The type is declared on either path, so the
// parameter is described as a date even when it carries none.
void setData(Query& q, const char* nome, const std::optional<QDate>& d)
{
    auto& p = q.ParamByName(QLatin1String(nome));
    p.DataType = kel::db::FieldType::DateTime;
    if (d && d->isValid())
        p.setAsDate(*d);
    else
        p.Clear();
}
void setNulo(Query& q, const char* nome)
{
    q.ParamByName(QLatin1String(nome)).Clear();
}

// Columns that both ARQUIVO_RETORNO inserts share. insercao splits the list on a comma and one
// space, so that separator must be kept, and uses each name as column and as parameter: a column
// added here also needs a value in both insert loops of ConsultaRetorno.
const char* const kColunasComuns =
    "SEQUENCIAL_RETORNO, CODIGO_EMPRESA, CODIGO_EMPRESA_BANCO, EXECUTA_MOV_BANCARIO, EXECUTA_RET_INSTRUCAO, "
    "ATUALIZA_NOSSO_NUMERO, REJEITADO, PROCESSADO, VALOR_PAGO, VALOR_DESPESA, VALOR_ENCARGOS, VALOR_ACRESCIMO, "
    "VALOR_DESCONTO, VALOR_BRUTO, SELECIONA, COMPLEMENTO, SEU_NUMERO, NOSSO_NUMERO, NUMERO_TITULO, "
    "NUMERO_CONTA_CORRENTE, DIGITO_CONTA_CORRENTE, NUMERO_AGENCIA, DIGITO_AGENCIA, SEQUENCIAL_TITULO_RECEBER, "
    "SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_CONTA_ORIGINAL, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, DATA_MOVIMENTO, "
    "DATA_CREDITO, DATA_OPERACAO";

// Builds the insert from the shared columns plus one last column that differs between the two
// kinds of line. With columns A and B and a last column CONCILIADO, the values part becomes ":A,
// :B, :CONCILIADO"; the key comes from the sequence and takes no parameter.
QString insercao(const QString& ultima)
{
    QStringList colunas = QString::fromLatin1(kColunasComuns).split(QStringLiteral(", "));
    colunas.append(ultima);
    QStringList valores;
    for (const QString& c : colunas)
        valores.append(u':' + c);
    return QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, %1) VALUES "
                          "(TORVA_FIN.SQ_ARQUIVO_RETORNO.NEXTVAL, %2)")
        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// One movement of a reconciled boleto, as the service gave it.
struct Movimento {
    // The service's own code. InstrucaoDaOcorrencia translates it to a collection instruction
    // before it is stored.
    qint64 codigo = 0;
    QString mensagem;
    std::optional<QDate> data;
    // Kept as the text received, since it goes to COMPLEMENTO unchanged; leBoleto empties it when
    // it is "0,00".
    QString taxa;
};

// A boleto as leBoleto reads it from the service, held in memory until the whole return has been
// fetched. The dates are optional because ConsultaRetorno picks a substitute for a missing one.
struct BoletoConsultado {
    QString id;
    QString situacao;
    bool pago = false;
    double valorPago = 0, juros = 0, desconto = 0, outrasDespesas = 0;
    QString nossoNumeroImpressao, nossoNumero, numeroDocumento;
    qint64 conta = 0, agencia = 0, carteira = 0;
    QString contaDv, agenciaDv;
    std::optional<QDate> pagamento, credito, emissao;
    QList<Movimento> movimentos;
};

// An entry of the return that the service lists under titulosNaoConciliados. It carries no account
// or agency, so ConsultaRetorno fills those columns from the return's own account.
struct ItemNaoConciliado {
    QString ocorrencia;
    qint64 codigoMovimento = 0;
    QString nossoNumero, numeroDocumento, identificacaoEmpresa;
    double valorPago = 0, taxa = 0;
    std::optional<QDate> pagamento, credito;
    bool pago = false;
};

// Reads one boleto from the answer. The text in "onde" names the place in the answer and is handed
// to each field reader; for a movement it grows to something like "boleto 77.TituloMovimentos[0]".
BoletoConsultado leBoleto(const QJsonObject& b, const QString& onde)
{
    BoletoConsultado r;
    r.id = texto(b, QStringLiteral("IdIntegracao"), onde);
    r.situacao = texto(b, QStringLiteral("situacao"), onde);
    r.pago = verdadeiro(b, QStringLiteral("PagamentoRealizado"), onde);
    r.valorPago = valor(b, QStringLiteral("PagamentoValorPago"), onde);
    valor(b, QStringLiteral("TituloValor"), onde);
    valor(b, QStringLiteral("PagamentoValorTaxaCobranca"), onde);
    r.juros = valor(b, QStringLiteral("TituloValorJuros"), onde);
    r.desconto = valor(b, QStringLiteral("TituloValorDesconto"), onde);
    r.nossoNumeroImpressao = texto(b, QStringLiteral("TituloNossoNumeroImpressao"), onde);
    r.nossoNumero = texto(b, QStringLiteral("TituloNossoNumero"), onde);
    r.conta = inteiro(b, QStringLiteral("CedenteConta"), onde);
    r.contaDv = texto(b, QStringLiteral("CedenteContaNumeroDV"), onde);
    r.agencia = inteiro(b, QStringLiteral("CedenteAgencia"), onde);
    r.agenciaDv = texto(b, QStringLiteral("CedenteAgenciaDV"), onde);
    r.numeroDocumento = texto(b, QStringLiteral("TituloNumeroDocumento"), onde);
    r.pagamento = data(b, QStringLiteral("PagamentoData"), onde);
    r.credito = data(b, QStringLiteral("PagamentoDataCredito"), onde);
    r.emissao = data(b, QStringLiteral("TituloDataEmissao"), onde);
    r.carteira = inteiro(b, QStringLiteral("CedenteCarteira"), onde);
    texto(b, QStringLiteral("TituloDocEspecie"), onde);
    r.outrasDespesas = valor(b, QStringLiteral("PagamentoValorOutrasDespesas"), onde);
    const QJsonArray movs = array(b, QStringLiteral("TituloMovimentos"), onde);
    for (qsizetype i = 0; i < movs.size(); ++i) {
        const QString ondeMov = QStringLiteral("%1.TituloMovimentos[%2]").arg(onde).arg(i);
        const QJsonObject m = itemObjeto(movs, i, onde + QStringLiteral(".TituloMovimentos"));
        Movimento mv;
        mv.codigo = inteiro(m, QStringLiteral("codigo"), ondeMov);
        mv.mensagem = TFMXUtils::RemoveAcento(texto(m, QStringLiteral("mensagem"), ondeMov));
        mv.data = data(m, QStringLiteral("data"), ondeMov);
        mv.taxa = texto(m, QStringLiteral("taxa"), ondeMov);
        // Compared as text: only exactly "0,00" counts as no fee, and it is blanked so that
        // COMPLEMENTO does not show a zero amount.
        if (mv.taxa == QStringLiteral("0,00"))
            mv.taxa.clear();
        r.movimentos.append(mv);
    }
    return r;
}

// Reads one unreconciled item; as in leBoleto, "onde" is the item's place in the answer.
ItemNaoConciliado leNaoConciliado(const QJsonObject& o, const QString& onde)
{
    ItemNaoConciliado r;
    const QJsonArray ocorrencias = array(o, QStringLiteral("Ocorrencias"), onde);
    // Only the first occurrence is kept as the line's description. An empty list, or a first entry
    // that is not text, leaves the description empty and does not reject the item.
    if (!ocorrencias.isEmpty()) {
        const QJsonValue v = ocorrencias.at(0);
        r.ocorrencia = v.isString() ? v.toString() : QString();
    }
    r.codigoMovimento = inteiro(o, QStringLiteral("CodigoMovimento"), onde);
    r.nossoNumero = texto(o, QStringLiteral("TituloNossoNumero"), onde);
    r.valorPago = valor(o, QStringLiteral("PagamentoValorPago"), onde);
    r.pagamento = data(o, QStringLiteral("PagamentoData"), onde);
    r.pago = verdadeiro(o, QStringLiteral("PagamentoRealizado"), onde);
    r.credito = data(o, QStringLiteral("PagamentoDataCredito"), onde);
    r.numeroDocumento = texto(o, QStringLiteral("TituloNumeroDocumento"), onde);
    r.taxa = valor(o, QStringLiteral("PagamentoValorTaxaCobranca"), onde);
    r.identificacaoEmpresa = texto(o, QStringLiteral("TituloIdentificacaoEmpresa"), onde);
    return r;
}

// The service's own answer that it holds no batch under a protocol: a 404
// whose body is its JSON error ("_status" "erro") saying that the protocol
// was not found. A 404 of anything else (a proxy's or a web server's page, an
// address that is not the service's, another of its resources) says nothing
// of the batch, which the service may still hold.
bool servicoNaoConheceProtocolo(const ErroProtocolo& e)
{
    // Every doubt in this function ends in false. A true answer makes processaResultadoProtocolo
    // release the protocol so that the batch may be sent again, which would duplicate it if the
    // service did hold the first one.
    if (e.status() != 404)
        return false;
    QJsonParseError leitura;
    const QJsonDocument doc = QJsonDocument::fromJson(e.corpo(), &leitura);
    if (leitura.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const auto status = membroOpcional(doc.object(), QStringLiteral("_status"));
    const auto mensagem = membroOpcional(doc.object(), QStringLiteral("_mensagem"));
    if (!status || !mensagem || !status->isString() || !mensagem->isString()
        || status->toString().compare(QStringLiteral("erro"), Qt::CaseInsensitive) != 0)
        return false;
    // Accents and case are removed first, and the two phrases are looked for separately, so
    // "Protocolo 12 não encontrado" matches even with the number between them.
    const QString m = TFMXUtils::RemoveAcento(mensagem->toString()).toLower();
    return m.contains(QStringLiteral("protocolo")) && m.contains(QStringLiteral("nao encontrado"));
}

// The printed nosso numero of a title of the bank whose portfolio has the
// company print its boletos, as the bank's number function makes it. The
// text comes from this table only.
QString numeroImpresso(int banco)
{
    // The expressions below use the aliases T, CC, CA and AG, so they work only inside a query
    // that declares them, as the printed-number search of LocalizaTituloNossoNumero does.
    const QString n = QStringLiteral("T.NUMERO_TITULO_BANCO");
    const QString n0 = QStringLiteral("NVL(T.NUMERO_TITULO_BANCO, '0')");
    // Oracle's TRIM turns a blank portfolio into NULL, so both an empty and a blank
    // CARTEIRA_REMESSA fall back to CARTEIRA_IMPRESSAO.
    const QString cart = QStringLiteral("NVL(TRIM(CA.CARTEIRA_REMESSA), CA.CARTEIRA_IMPRESSAO)");
    const QString pkg = QStringLiteral("TORVA_FIN.PKG_REMESSA.");
    // A template with both places still open; the cases below choose which portfolio expression
    // and which number go into it.
    const QString bradesco = pkg + QStringLiteral("NUMERO_TITULO_BRADESCO(%1, %2)");
    switch (banco) {
    case 1: return pkg + QStringLiteral("NUMERO_TITULO_BRASIL(%1, TO_CHAR(LENGTH(CC.CODIGO_EMPRESA_BANCO)))").arg(n0);
    case 104: return pkg + QStringLiteral("NUMERO_TITULO_BANCO_CEF(%1, %2, CC.UTILIZA_COBREBEMX)").arg(cart, n0);
    case 237: case 633: case 229: return bradesco.arg(cart, n);
    // The result is padded with blanks on the left to 12 characters. The search that uses it trims
    // the expression before comparing, so the padding does not prevent a match.
    case 653: return QStringLiteral("NVL(LPAD(%1, 12, ' '), ' ')").arg(bradesco.arg(cart, n));
    case 246: return QStringLiteral("CASE WHEN T.CODIGO_BANCO = 237 THEN %1 END").arg(bradesco.arg(QStringLiteral("CA.CARTEIRA_IMPRESSAO"), n));
    case 348: return bradesco.arg(QStringLiteral("CA.CARTEIRA_IMPRESSAO"), n);
    case 224: return QStringLiteral("CASE WHEN T.CODIGO_BANCO = 237 THEN %1 ELSE %2 END").arg(bradesco.arg(cart, n), n);
    case 399: return pkg + QStringLiteral("NUMERO_TITULO_HSBC(%1)").arg(n);
    case 320: return QStringLiteral("'0' || ") + pkg + QStringLiteral("NUMERO_TITULO_BICBANCO(AG.CODIGO_AGENCIA, %1)").arg(n);
    case 707: return bradesco.arg(QStringLiteral("CA.VARIACAO"), n);
    case 409: return pkg + QStringLiteral("NUMERO_TITULO_UNIBANCO(%1)").arg(n0);
    case 422: return pkg + QStringLiteral("NUMERO_TITULO_SAFRA(%1)").arg(n0);
    case 453:
        // Takes the last seven characters of the number: for '1234567890' the length is 10, the
        // start is 10 - 6 = 4 and the piece is '4567890'.
        return pkg + QStringLiteral("NUMERO_TITULO_RURAL(CC.IDENTIFICACAO_EMPRESA_COBRANCA, "
                                    "NVL(SUBSTR(T.NUMERO_TITULO_BANCO, LENGTH(T.NUMERO_TITULO_BANCO) - 6, 7), '0'))");
    case 745: return pkg + QStringLiteral("NUMERO_TITULO_CITIBANK(%1)").arg(n0);
    case 353: case 33: case 4: return pkg + QStringLiteral("NUMERO_TITULO_SANTANDER(%1)").arg(n0);
    case 637: return pkg + QStringLiteral("NUMERO_TITULO_HSBC(%1)").arg(n0);
    // A bank without a rule of its own is compared by the number as stored.
    default: return n;
    }
}

} // namespace

// ---------------------------------------------------------------------------

Padroes& padroes()
{
    // One object for the whole process, built on first use. It is returned by reference, so a
    // value set on it applies to each environment that ambienteDe builds afterwards, not to those
    // already built.
    static Padroes p;
    return p;
}

// Builds the environment of a PlugBoleto: what padroes() defines wins, and the rest takes the
// installation's values. The date function is left alone here and filled by the PlugBoleto
// constructor.
Ambiente ambienteDe(kel::db::Connection* conexao)
{
    if (!conexao)
        throw kel::core::Error(QStringLiteral("A biblioteca não foi iniciada: não há conexão com o banco de dados."));
    const Padroes& p = padroes();
    Ambiente a;
    a.conexao = conexao;
    // The configuration is kept as a function and not as a value, so the installation's settings
    // are read when a client is built and not when the environment is.
    a.configuracao = p.configuracao ? p.configuracao : [] { return ConfiguracaoServico::daInstalacao(); };
    a.espera = p.espera ? p.espera : pausaPadrao;
    a.pastaDados = p.pastaDados;
    // The data folder is looked for in order: the one set in padroes(), the settings folder, then
    // the platform's application data folder. If all are empty it stays empty, and
    // registraAutomatico skips its copy.
    if (a.pastaDados.isEmpty())
        a.pastaDados = kel::core::settingsDir();
    if (a.pastaDados.isEmpty())
        a.pastaDados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return a;
}

// Without a Global_Library the connection is null, and ambienteDe turns that into an error the
// operator can read.
Ambiente ambientePadrao()
{
    return ambienteDe(Global_Library ? &Global_Library->DBXConnection : nullptr);
}

// Copies the four values from the row the dataset is on, so the caller must have placed it on the
// wanted return; moving the dataset afterwards does not affect the copy.
RetornoServico RetornoServico::daLinha(kel::db::DataSet& linha)
{
    RetornoServico r;
    r.SEQUENCIAL_RETORNO = linha.FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).AsInteger();
    r.CODIGO_EMPRESA = linha.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger();
    r.CODIGO_BANCO = linha.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger();
    r.SEQUENCIAL_CONTA_CORRENTE = linha.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsInteger();
    return r;
}

// Reads a bank's return file as Windows-1252 bytes whose lines all end in CR LF, whatever encoding
// mark or line ends the file had. An empty file gives an empty result and a file that cannot be
// opened raises an error with its path.
QByteArray LeArquivoRetornoServico(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw kel::core::Error(QStringLiteral("Não foi possível ler o arquivo de retorno \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(caminho), f.errorString()));
    QByteArray bytes = f.readAll();
    // Only a file that starts with a byte order mark is converted; without one the bytes are kept
    // as they are. Here the three bytes of the UTF-8 mark are dropped, and characters that
    // Windows-1252 lacks are replaced so that one of them does not stop the import.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = kel::text::encodeCp1252(QString::fromUtf8(bytes.mid(3)), kel::text::Unmappable::Replace);
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE at the start means UTF-16 with the low byte first; FE FF means the high byte
        // first.
        const bool le = bytes.at(0) == '\xFF';
        QString texto;
        // Starts after the two bytes of the mark and goes pair by pair; a lone last byte is left
        // out. With the low byte first, 41 00 gives 0x00 << 8 | 0x41, the letter A.
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes.at(i)), b = static_cast<unsigned char>(bytes.at(i + 1));
            texto += QChar(char16_t(le ? (b << 8 | a) : (a << 8 | b)));
        }
        bytes = kel::text::encodeCp1252(texto, kel::text::Unmappable::Replace);
    }
    QByteArray saida;
    // Room for the added line ends, estimated at one byte in forty. It only saves reallocations:
    // the array still grows when the lines are shorter than that.
    saida.reserve(bytes.size() + bytes.size() / 40 + 2);
    qsizetype inicio = 0;
    while (inicio < bytes.size()) {
        qsizetype fim = inicio;
        // A line ends at CR, at LF or at the end of the data, so files from different systems are
        // split alike.
        while (fim < bytes.size() && bytes.at(fim) != '\r' && bytes.at(fim) != '\n')
            ++fim;
        saida += bytes.mid(inicio, fim - inicio);
        // The last line gets an ending even when the file had none: "A\nB" becomes "A\r\nB\r\n".
        // Blank lines inside the file are kept.
        saida += "\r\n";
        // CR followed by LF is one line end. Without this step the LF would be taken as a line of
        // its own and a blank line would follow each real one.
        if (fim < bytes.size() && bytes.at(fim) == '\r' && fim + 1 < bytes.size() && bytes.at(fim + 1) == '\n')
            ++fim;
        inicio = fim + 1;
    }
    return saida;
}

// The insert for reconciled lines, whose own column is the portfolio. Its parameter names are the
// ones ConsultaRetorno sets on the query it receives as "conciliado".
QString sqlInserirConciliado()
{
    return insercao(QStringLiteral("CARTEIRA_TITULO"));
}

// The insert for unreconciled lines, whose own column is the CONCILIADO flag; ConsultaRetorno sets
// its parameters on the query "naoConciliado".
QString sqlInserirNaoConciliado()
{
    return insercao(QStringLiteral("CONCILIADO"));
}

// A connection is required, since every operation records its outcome. The pause and the date get
// defaults when they are empty, and an empty configuration function is dealt with in cliente().
PlugBoleto::PlugBoleto(Ambiente ambiente)
    : m_amb(std::move(ambiente))
{
    if (!m_amb.conexao)
        throw kel::core::Error(QStringLiteral("PlugBoleto sem conexão com o banco de dados."));
    if (!m_amb.espera)
        m_amb.espera = pausaPadrao;
    // The date is a function so that it is asked for at the moment of use; an object kept past
    // midnight still records the right day.
    if (!m_amb.hoje)
        m_amb.hoje = [] { return QDate::currentDate(); };
}

// The configuration is obtained again for each operation, so a changed setting counts from the
// next one, while all requests of one operation use the same client.
ClienteServico PlugBoleto::cliente()
{
    if (!m_amb.configuracao)
        return ClienteServico(ConfiguracaoServico::daInstalacao());
    return ClienteServico(m_amb.configuracao());
}

// The user of the database session, as Oracle reports it, which is what REMESSA.USUARIO receives.
QString PlugBoleto::usuario()
{
    return m_amb.conexao->ExecSQLScalar(QStringLiteral("SELECT USER FROM DUAL")).toString();
}

QByteArray PlugBoleto::MontaJsonIds(const QStringList& ids)
{
    return arrayDeTextos(ids);
}

// Asks the service for the boletos with these ids. The batch methods call it just before posting
// and drop the result: an error raised here leaves the batch unsent.
QByteArray PlugBoleto::consultaBoletos(const ClienteServico& c, const QStringList& ids)
{
    const QByteArray resposta = c.get(QStringLiteral("boletos?IdIntegracao=") + idsDaLista(ids));
    // Run for its check that the answer holds the "_dados" list; the caller gets the raw bytes.
    array(objetoDaResposta(resposta), QStringLiteral("_dados"), {});
    return resposta;
}

// --- Batches -----------------------------------------------------------------

void PlugBoleto::GeraRemessaLote(const QStringList& ids, int remessa, Modo modo, int empresa)
{
    // An empty list returns before anything is prepared, so neither the database nor the service
    // is touched.
    if (ids.isEmpty())
        return;
    Envio envio(*this, QStringLiteral("registro"), ids);
    envio.remessa = remessa;
    const ClienteServico c = cliente();
    // Comes before the post on purpose: after the post the service may hold the batch, and a
    // failure can no longer be treated as "nothing was sent".
    consultaBoletos(c, ids);
    const QByteArray corpo = MontaJsonIds(ids);
    const QByteArray resposta = envia(envio, c, QStringLiteral("remessas/lote"), corpo);
    // From here on the service has answered, so a failure inside this block concerns what to
    // record and no longer whether the batch was sent.
    envio.depoisDaResposta([&] {
        // Automatic mode offers no files to save: the JSON sent is itself stored as the
        // remittance's content.
        if (modo == Modo::Automatico) {
            registraAutomatico(corpo, resposta, remessa, int(ids.size()));
            return;
        }
        // A registration is answered with its result at once, so no protocol is stored and no
        // pause is made. False means that both the success and the failure lists came empty.
        if (!ProcessaRetornoRemessa(resposta, remessa, empresa))
            dialogs().messageBox(QString::fromUtf8(kTitulo),
                                 QStringLiteral("O PlugBoleto não devolveu nenhum resultado para o lote enviado: nada foi "
                                                "registrado na remessa.")
                                     + avisoDaMarca(),
                                 MsgIcon::Warning, MsgButtons::OK);
    });
}

void PlugBoleto::BaixaBoletosLote(const QStringList& ids, int remessa, Modo modo, int empresa)
{
    // Same steps as a registration up to the post, but the service answers with a protocol, and
    // the result has to be fetched in a second request.
    if (ids.isEmpty())
        return;
    Envio envio(*this, QStringLiteral("baixa"), ids);
    envio.remessa = remessa;
    const ClienteServico c = cliente();
    consultaBoletos(c, ids);
    const QByteArray corpo = MontaJsonIds(ids);
    const QByteArray resposta = envia(envio, c, QStringLiteral("boletos/baixa/lote"), corpo);
    envio.depoisDaResposta([&] {
        if (modo == Modo::Automatico) {
            registraAutomatico(corpo, resposta, remessa, int(ids.size()));
            return;
        }
        QString protocolo = texto(objeto(objetoDaResposta(resposta), QStringLiteral("_dados"), {}),
                                  QStringLiteral("protocolo"), QStringLiteral("_dados"));
        // Quotes are removed before the protocol is stored or put in an address, so both uses have
        // the same text.
        protocolo.remove(u'\'');
        // An empty protocol must not be stored: there would be nothing to ask the service for, and
        // lotePendenteDe would not recognise the text on the next attempt.
        if (protocolo.isEmpty())
            throw ErroResposta(QStringLiteral("Resposta inválida do PlugBoleto: o protocolo do lote de baixa veio vazio."));
        envio.protocolo = protocolo;
        // Stored before the pause. If the program ends while waiting, the remittance still says
        // which result to fetch.
        guardaPendente(remessa, {LotePendente::Baixa, protocolo});
    });
    if (modo == Modo::Automatico)
        return;
    // Gives the service 2.5 seconds to process the batch. A result that is not ready by then is no
    // failure: the protocol stays on the remittance for a later attempt.
    m_amb.espera(2500);
    processaResultadoProtocolo(c, {LotePendente::Baixa, envio.protocolo}, remessa, empresa);
}

// Builds the alteration body from all rows of the dataset, one object per boleto. It moves the
// dataset and leaves it past the last row, so the caller has to reposition it before reading
// fields.
QByteArray PlugBoleto::MontaJsonAlteracao(kel::db::DataSet& instrucoes, int tipo)
{
    QByteArray boletos = "[";
    bool primeiro = true;
    for (instrucoes.First(); !instrucoes.Eof(); instrucoes.Next()) {
        const QString id = instrucoes.FieldByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO")).AsString();
        const QString complemento = instrucoes.FieldByName(QStringLiteral("COMPLEMENTO")).AsString().trimmed();
        ObjetoJson b;
        b.texto(QStringLiteral("IdIntegracao"), id);
        try {
            // The type decides what COMPLEMENTO means: 0 a due date, 1 the title's value, 2 a
            // rebate. For any other type only the id is sent. A date goes out day first, and a
            // value with two decimals and thousands separators, so 1234.5 becomes 1.234,50 with
            // Brazilian separators.
            if (tipo == 0) {
                b.texto(QStringLiteral("TituloDataVencimento"),
                        kel::text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), kel::text::StrToDateTime(complemento)));
            } else if (tipo == 1 || tipo == 2) {
                b.texto(tipo == 1 ? QStringLiteral("TituloValor") : QStringLiteral("TituloValorAbatimento"),
                        kel::text::FormatFloat(QStringLiteral("#,##0.00"), kel::text::StrToFloat(complemento)));
            }
        } catch (const kel::text::ConvertError&) {
            // One unreadable complement stops the whole batch. AlteraBoletosLote builds the body
            // before it contacts the service, so the message can truly say that nothing was sent.
            throw kel::core::Error(QStringLiteral("O complemento \"%1\" da instrução do boleto %2 não é %3: nada foi "
                                                  "enviado ao PlugBoleto.")
                                       .arg(complemento, id, tipo == 0 ? QStringLiteral("uma data") : QStringLiteral("um valor")));
        }
        if (!primeiro)
            boletos += ',';
        boletos += b.json();
        primeiro = false;
    }
    boletos += ']';
    // The list is inserted as ready JSON with bruto; passing it to texto would send it as a quoted
    // string. The type itself goes as text.
    return ObjetoJson().texto(QStringLiteral("Tipo"), QString::number(tipo)).bruto(QStringLiteral("Boletos"), boletos).json();
}

void PlugBoleto::AlteraBoletosLote(kel::db::DataSet& instrucoes, int tipo, Modo modo)
{
    if (instrucoes.IsEmpty())
        return;
    // The remittance and the company come from the first row and are used for the whole batch, so
    // the rows must belong to a single remittance.
    instrucoes.First();
    const int remessa = instrucoes.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger();
    const int empresa = instrucoes.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger();
    // Done before the Envio exists, so a complement that cannot be converted ends the method with
    // no send begun.
    const QByteArray corpo = MontaJsonAlteracao(instrucoes, tipo);
    instrucoes.Last();
    // The code of the last row, used only in the text of the refusal box.
    const QString instrucao = instrucoes.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).AsString();
    QStringList ids;
    // Walks the rows in the same order as the body, so the ids listed here are the boletos sent.
    for (instrucoes.First(); !instrucoes.Eof(); instrucoes.Next())
        ids.append(instrucoes.FieldByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO")).AsString());
    // Leaves the dataset on its last row for the caller.
    instrucoes.Last();

    Envio envio(*this, QStringLiteral("alteração"), ids);
    envio.remessa = remessa;
    const ClienteServico c = cliente();
    // Shows the refusal and ends the operation. The code after the first use reads the answer, so
    // it depends on Abort() not returning. The argument adds what is known of a batch the service
    // had already accepted.
    auto recusada = [&](const QString& depois) {
        dialogs().messageBox(QStringLiteral(".:: Advertência ::."),
                             QStringLiteral("Não Existe a Instrução ") + instrucao
                                 + QStringLiteral(" Cadastrada para o Banco Selecionado ou Existe Titulo(s) não "
                                                  "transmitidos para o Plug Boleto")
                                 + depois,
                             MsgIcon::Warning, MsgButtons::OK);
        kel::ui::Abort();
    };
    QByteArray resposta;
    // Only an HTTP refusal becomes the box about the missing instruction; a connection failure
    // goes on to the caller with its own message.
    try {
        resposta = envia(envio, c, QStringLiteral("boletos/altera/lote"), corpo);
    } catch (const ErroProtocolo&) {
        recusada(QString());
    }
    envio.depoisDaResposta([&] {
        {
            // The titles of an accepted alteration take the account's type.
            Transacao t(*m_amb.conexao);
            // Committed on its own, before the protocol is read, and in both modes: trouble with
            // the protocol further down does not undo the type of the titles.
            for (const QString& id : ids)
                MarcaTitulo(id, tipoRemessa(modo));
            t.confirma();
        }
        if (modo == Modo::Automatico) {
            registraAutomatico(corpo, resposta, remessa, int(ids.size()));
            return;
        }
        const QString protocolo = texto(objeto(objetoDaResposta(resposta), QStringLiteral("_dados"), {}),
                                        QStringLiteral("protocolo"), QStringLiteral("_dados"));
        // As with a write-off, an empty protocol would leave nothing to fetch the result by.
        if (protocolo.isEmpty())
            throw ErroResposta(QStringLiteral("Resposta inválida do PlugBoleto: o protocolo do lote de alteração veio vazio."));
        envio.protocolo = protocolo;
        guardaPendente(remessa, {LotePendente::Alteracao, protocolo});
    });
    if (modo == Modo::Automatico)
        return;
    // Alterations are given twice the pause of a write-off, 5 seconds.
    m_amb.espera(5000);
    const LotePendente lote{LotePendente::Alteracao, envio.protocolo};
    try {
        processaResultadoProtocolo(c, lote, remessa, empresa);
    } catch (const ErroProtocolo&) {
        // The service took the batch: its protocol waits on the remittance.
        recusada(protocoloGuardado(lote));
    }
}

// Starts with a line break because it is appended to another message. The promise it makes holds
// because guardaPendente has already put the protocol on the remittance.
QString PlugBoleto::protocoloGuardado(const LotePendente& lote)
{
    return QStringLiteral("\rO protocolo %1 ficou guardado na remessa: gere a remessa de novo para buscar o resultado; o "
                          "lote não será enviado outra vez.")
        .arg(lote.protocolo);
}

// Makes the exact text that marks a remittance as waiting: a write-off with protocol 123 gives
// "Aguardando o PlugBoleto: protocolo de baixa 123". The SQL in processaResultadoProtocolo
// compares the whole string, so any difference in it means the row no longer waits.
QString PlugBoleto::textoPendente(const LotePendente& lote)
{
    return QString::fromLatin1(kPendente)
        .arg(lote.tipo == LotePendente::Baixa ? QStringLiteral("baixa") : QStringLiteral("alteração"), lote.protocolo);
}

// Fetches the result of a stored protocol and passes it to ProcessaRetornoRemessa. A result is
// recorded, a protocol unknown to the service is released, and an empty result leaves the protocol
// where it is. It serves both the first attempt after a send and later ones from
// ConsultaLotePendente.
void PlugBoleto::processaResultadoProtocolo(const ClienteServico& c, LotePendente lote, int remessa, int empresa)
{
    const QString caminho = (lote.tipo == LotePendente::Baixa ? QStringLiteral("boletos/baixa/lote/")
                                                              : QStringLiteral("boletos/altera/lote/"))
        + parteUrl(lote.protocolo);
    const QString tipo = lote.tipo == LotePendente::Baixa ? QStringLiteral("baixa") : QStringLiteral("alteração");
    const QString pendente = textoPendente(lote);
    // The result is recorded only while the row still waits for it: another
    // operator may have fetched it first.
    m_pendenteEmConsulta = pendente;
    // Clears the expected text on every way out, exceptions included. If it stayed set, a later
    // registration through the same object would be compared with an old protocol and taken as
    // recorded by someone else.
    struct Limpa {
        QString& p;
        ~Limpa() { p.clear(); }
    } limpa{m_pendenteEmConsulta};
    const QString guardado = protocoloGuardado(lote);
    QByteArray resultado;
    try {
        resultado = c.get(caminho);
    } catch (const ErroProtocolo& e) {
        // The update repeats the expected text in its condition, so if another operator has
        // recorded a result in the meantime, that message is not erased.
        if (servicoNaoConheceProtocolo(e)) {
            // A protocol the service does not know holds nothing back: the
            // batch may be sent again.
            m_amb.conexao->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = NULL WHERE SEQUENCIAL_REMESSA = "
                                                  ":1 AND MENSAGEM = :2"),
                                   {remessa, pendente});
            dialogs().messageBox(QString::fromUtf8(kTitulo),
                                 QStringLiteral("O PlugBoleto não conhece o protocolo %1 do lote de %2 da remessa %3: o "
                                                "protocolo foi liberado e o lote pode ser enviado de novo com Gerar "
                                                "Arquivo.")
                                     .arg(lote.protocolo, tipo, nomeDaRemessa(remessa)),
                                 MsgIcon::Warning, MsgButtons::OK);
            kel::ui::Abort();
        }
        // An alteration's refusal is passed on as it is, because both callers catch it and add the
        // stored-protocol text themselves. A write-off's gets that text below.
        if (lote.tipo == LotePendente::Alteracao)
            throw;
        throw kel::core::Error(e.message() + guardado);
    } catch (const ErroConexao& e) {
        throw kel::core::Error(e.message() + guardado);
    }
    try {
        // True means the answer was dealt with, including the case where another operator had
        // recorded it first.
        if (ProcessaRetornoRemessa(resultado, remessa, empresa))
            return;
    } catch (const kel::db::DbError& e) {
        throw ErroRegistroDaResposta(QStringLiteral("O PlugBoleto deu o resultado do lote de %1 da remessa %2 (protocolo "
                                                    "%3), mas o banco de dados não o gravou na remessa: %4.")
                                         .arg(tipo, nomeDaRemessa(remessa), lote.protocolo, motivoDoBanco(e))
                                     + guardado);
    }
    // Reached when the result held neither successes nor failures, which is taken as "not
    // processed yet". The row was not changed, so the next attempt asks for the same protocol.
    dialogs().messageBox(QString::fromUtf8(kTitulo),
                         QStringLiteral("O PlugBoleto ainda não processou o lote (protocolo %1). O protocolo ficou "
                                        "guardado na remessa: gere a remessa de novo em alguns instantes para buscar o "
                                        "resultado.")
                             .arg(lote.protocolo),
                         MsgIcon::Warning, MsgButtons::OK);
}

void PlugBoleto::guardaPendente(int remessa, const LotePendente& lote)
{
    // The protocol is the service's answer: recorded at once, in place of
    // the mark, so that the next click asks for its result instead of
    // sending the batch again.
    m_amb.conexao->ExecSQL(
        QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :MENSAGEM WHERE SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"),
        {textoPendente(lote), remessa});
    // Runs only once the update has gone through; an exception from it skips this call.
    registrado();
}

// A row whose SITUACAO is filled already has its result, and its MENSAGEM is then the service's
// message, so only rows without one are examined. A missing row or an empty message gives no
// pending batch.
std::optional<LotePendente> PlugBoleto::ProtocoloPendente(int remessa)
{
    const QVariant v = m_amb.conexao->ExecSQLScalar(
        QStringLiteral("SELECT MENSAGEM FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1 AND SITUACAO IS NULL"),
        {remessa});
    return lotePendenteDe(v.toString());
}

// Reads back what textoPendente wrote: from "Aguardando o PlugBoleto: protocolo de baixa 123" it
// takes "baixa" and "123". Any other message, including one without a protocol at the end, gives
// no batch.
std::optional<LotePendente> lotePendenteDe(const QString& mensagem)
{
    static const QRegularExpression re(QStringLiteral("^Aguardando o PlugBoleto: protocolo de (baixa|alteração) (.+)$"));
    const auto m = re.match(mensagem);
    if (!m.hasMatch())
        return std::nullopt;
    return LotePendente{m.captured(1) == QStringLiteral("baixa") ? LotePendente::Baixa : LotePendente::Alteracao,
                        m.captured(2)};
}

void PlugBoleto::ConsultaLotePendente(int remessa, int empresa)
{
    const auto lote = ProtocoloPendente(remessa);
    // Without a stored protocol there is nothing to ask, and the method ends silently.
    if (!lote)
        return;
    try {
        processaResultadoProtocolo(cliente(), *lote, remessa, empresa);
    } catch (const ErroProtocolo& e) {
        // An alteration's refusal arrives here without the note that the protocol is stored, so it
        // is added; a write-off's already had it from processaResultadoProtocolo.
        throw kel::core::Error(e.message() + protocoloGuardado(*lote));
    }
}

// Records a batch result, then lets the operator save the files. The whole answer is read and
// checked first, so a malformed entry stops the method before the database has changed. It returns
// false only when both lists are empty, and each caller decides what that means.
bool PlugBoleto::ProcessaRetornoRemessa(const QByteArray& resposta, int remessa, int empresa)
{
    const QJsonObject dados = objeto(objetoDaResposta(resposta), QStringLiteral("_dados"), {});
    const QJsonArray sucesso = array(dados, QStringLiteral("_sucesso"), QStringLiteral("_dados"));
    const QJsonArray falha = array(dados, QStringLiteral("_falha"), QStringLiteral("_dados"));
    if (sucesso.isEmpty() && falha.isEmpty())
        return false;

    struct Falha { QString id, erro; };
    QList<Falha> falhas;
    for (qsizetype i = 0; i < falha.size(); ++i) {
        const QString onde = QStringLiteral("_dados._falha[%1]").arg(i);
        const QJsonObject f = itemObjeto(falha, i, QStringLiteral("_dados._falha"));
        falhas.append({texto(f, QStringLiteral("idintegracao"), onde), texto(f, QStringLiteral("_erro"), onde)});
    }
    // One file of the answer, in two forms: "texto" goes to the ARQUIVO column and "bytes" to the
    // disk, so the saved file does not depend on a text conversion.
    struct Gerado { QString situacao, texto, mensagem, proposto; QByteArray bytes; };
    QList<Gerado> gerados;
    for (qsizetype i = 0; i < sucesso.size(); ++i) {
        const QString onde = QStringLiteral("_dados._sucesso[%1]").arg(i);
        const QJsonObject s = itemObjeto(sucesso, i, QStringLiteral("_dados._sucesso"));
        const QString proposto = texto(s, QStringLiteral("arquivo"), onde);
        // Decoding stops at the first invalid character. Skipping it instead would give the
        // operator a damaged remittance file that looks complete.
        const auto bytes = QByteArray::fromBase64Encoding(texto(s, QStringLiteral("remessa"), onde).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            throw ErroResposta(QStringLiteral("Resposta inválida do PlugBoleto: \"%1.remessa\" não está em Base64.").arg(onde));
        const QString sit = texto(s, QStringLiteral("situacao"), onde);
        Gerado g;
        // Situations are stored as one letter: GERADA becomes G, FALHA becomes F and anything else
        // becomes E.
        g.situacao = sit == QStringLiteral("GERADA") ? QStringLiteral("G") : sit == QStringLiteral("FALHA") ? QStringLiteral("F") : QStringLiteral("E");
        g.mensagem = texto(s, QStringLiteral("mensagem"), onde);
        // Latin-1 maps each byte to exactly one character, so no byte is lost or merged in the
        // stored text.
        g.texto = QString::fromLatin1(*bytes);
        // Only the name is kept: "a/b/x.rem" becomes "x.rem", and the folder comes from the
        // company's parameters instead.
        g.proposto = QFileInfo(proposto).fileName();
        g.bytes = *bytes;
        gerados.append(g);
    }

    // The answer is recorded before the operator is asked where to keep the
    // files: from here on the service holds the batch, and a run that ends
    // while a dialog is open must not lose what it answered.
    kel::db::Connection& db = *m_amb.conexao;
    // Holds the text of a failed recording, so that the error can be raised after the files have
    // been offered.
    std::optional<QString> naoGravada;
    bool deOutro = false;
    try {
        Transacao t(db);
        // Checked only for a result fetched by protocol; in a registration the expected text is
        // empty. If the row no longer holds that text, the result has already been recorded and
        // writing it again would duplicate the failure lines.
        deOutro = !m_pendenteEmConsulta.isEmpty()
                  && db.ExecSQLScalar(QStringLiteral("SELECT MENSAGEM FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"),
                                      {remessa})
                             .toString()
                         != m_pendenteEmConsulta;
        if (!deOutro) {
            // Goes in the same transaction as the failures and the situations, so that the mark
            // and the answer change together.
            tiraMarcaNaTransacao(remessa);
            for (const Falha& f : falhas)
                GravaErroRemessa(remessa, f.id + f.erro);
            // Each file updates the same remittance row, so with several files the row ends with
            // the last one's data. That is why the steps after the dialogs compare with
            // gerados.last().
            for (const Gerado& g : gerados)
                AtualizaSituacaoRemessa(g.situacao, g.texto, g.mensagem, remessa, g.proposto);
            t.confirma();
            registrado();
        }
    } catch (const kel::db::DbError& e) {
        // With no files to offer there is nothing left to do for the operator, so the error goes
        // on at once.
        if (gerados.isEmpty())
            throw;
        // The bank's files are still offered: the service made them and the
        // operator needs them whatever the database could not keep.
        naoGravada = m_envio ? aceitoSemRegistro(e)
                             : QStringLiteral("O PlugBoleto aceitou o lote da remessa %1, mas o banco de dados não gravou "
                                              "a resposta na remessa: %2.")
                                   .arg(nomeDaRemessa(remessa), motivoDoBanco(e));
    }
    // Told once the transaction is over: no other operator waits on the box.
    if (deOutro) {
        dialogs().messageBox(QString::fromUtf8(kTitulo),
                             QStringLiteral("O resultado do lote da remessa %1 já foi registrado por outro usuário: nada "
                                            "mudou.")
                                 .arg(nomeDaRemessa(remessa)),
                             MsgIcon::Information, MsgButtons::OK);
        // Counts as handled, so the caller does not go on to say that the batch has not been
        // processed.
        return true;
    }

    // A result with failures alone is complete once they are recorded.
    if (gerados.isEmpty())
        return true;
    QString ultimoNome;
    QString ultimaPasta;
    QStringList salvos;
    QStringList naoSalvos;
    // The folder where the last file was saved for this company. Without a stored folder the text
    // is empty.
    const QString inicial =
        db.ExecSQLScalar(QStringLiteral("SELECT DIRETORIO_REMESSA FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :1"), {empresa})
            .toString();
    for (const Gerado& g : gerados) {
        kel::ui::FileDialogOptions o;
        o.fileName = g.proposto;
        // The service's file is the bank's remittance file: its folder's
        // remittance files are shown beside the text files, in either case.
        o.filter = QStringLiteral("Arquivos de remessa e texto|*.REM;*.rem;*.TXT;*.txt|Todos os arquivos|*");
        o.defaultExt = QStringLiteral("txt");
        o.initialDir = inicial;
        const QString caminho = dialogs().saveFile(o);
        // Set before the outcome is known: if the dialog is cancelled or the write fails, the name
        // stays the proposed one, which the row already holds.
        ultimoNome = g.proposto;
        if (caminho.isEmpty())
            continue;
        // The data goes to a temporary file that replaces the target only on commit, so a failed
        // write leaves an existing file of that name as it was.
        QSaveFile arquivo(caminho);
        // The line end is added only to the file on disk; the text stored in the row is exactly
        // what the service sent.
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(g.bytes + "\r\n") < 0 || !arquivo.commit()) {
            naoSalvos << QStringLiteral("\"%1\" (%2)").arg(QDir::toNativeSeparators(caminho), arquivo.errorString());
            continue;
        }
        ultimoNome = QDir::toNativeSeparators(caminho);
        ultimaPasta = QDir::toNativeSeparators(QFileInfo(caminho).absolutePath());
        salvos << ultimoNome;
    }
    // The same list of saved and unsaved files closes each error message below. Whether an unsaved
    // file can still be found on the remittance depends on naoGravada.
    const QString arquivos = (salvos.isEmpty() ? QString()
                                               : QStringLiteral("\rO arquivo do PlugBoleto foi salvo em %1.")
                                                     .arg(salvos.join(QStringLiteral(", "))))
                             + (naoSalvos.isEmpty() ? QString()
                                                    : QStringLiteral("\rNão foi possível salvar o arquivo em %1; o texto "
                                                                     "do arquivo %2.")
                                                          .arg(naoSalvos.join(QStringLiteral(", ")),
                                                               naoGravada ? QStringLiteral("não ficou guardado")
                                                                          : QStringLiteral("está guardado na remessa")));
    // Raised only now, after the operator has had the chance to keep the files the database could
    // not take.
    if (naoGravada)
        throw ErroRegistroDaResposta(*naoGravada + arquivos);

    // The place chosen for the last file.
    if (!salvos.isEmpty() || ultimoNome != gerados.last().proposto) {
        try {
            Transacao t(db);
            if (ultimoNome != gerados.last().proposto)
                db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET NOME_ARQUIVO = :1 WHERE SEQUENCIAL_REMESSA = :2"),
                           {ultimoNome, remessa});
            if (!ultimaPasta.isEmpty())
                db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET DIRETORIO_REMESSA = :DIRETORIO WHERE CODIGO_EMPRESA = :EMPRESA"),
                           {ultimaPasta, empresa});
            t.confirma();
        } catch (const kel::db::DbError& e) {
            // A transaction of its own, after the one that recorded the answer: a failure here
            // loses only the place of the file, and the message says so.
            throw kel::core::Error(QStringLiteral("A resposta do PlugBoleto foi gravada na remessa %1, mas o lugar do "
                                                  "arquivo salvo não pôde ser gravado: %2.")
                                       .arg(nomeDaRemessa(remessa), motivoDoBanco(e))
                                   + arquivos);
        }
    }
    // Raised last, so the names and the folder of the files that were saved are already stored.
    if (!naoSalvos.isEmpty())
        throw kel::core::Error(QStringLiteral("A resposta do PlugBoleto foi gravada na remessa %1.").arg(nomeDaRemessa(remessa))
                               + arquivos);
    return true;
}

// Writes the outcome of a batch on its remittance row. Filling SITUACAO also ends the waiting
// state, since ProtocoloPendente looks only at rows without it. It does not commit: its callers
// run it inside their own transaction.
void PlugBoleto::AtualizaSituacaoRemessa(const QString& situacao, const QString& arquivo, const QString& mensagem,
                                         int remessa, const QString& nomeArquivo)
{
    Query q(m_amb.conexao);
    q.setSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET SITUACAO = :SITUACAO, ARQUIVO = :ARQUIVO, MENSAGEM = :MENSAGEM, "
                            "NOME_ARQUIVO = :NOME_ARQUIVO, DATA_ENVIO = :DATA_ENVIO, USUARIO = :USUARIO "
                            "WHERE SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"));
    setTexto(q, "SITUACAO", situacao);
    setTexto(q, "ARQUIVO", arquivo);
    setTexto(q, "MENSAGEM", mensagem);
    setTexto(q, "NOME_ARQUIVO", nomeArquivo);
    setData(q, "DATA_ENVIO", m_amb.hoje());
    setTexto(q, "USUARIO", usuario());
    setNumero(q, "SEQUENCIAL_REMESSA", remessa);
    q.ExecSQL();
}

// Adds one line to the remittance's list of failures, inside the caller's transaction. The text it
// receives is the boleto's id followed directly by the service's error.
void PlugBoleto::GravaErroRemessa(int remessa, const QString& erro)
{
    const QString sequencia = QStringLiteral("torva_fin.sq_erros_remessa_plugboleto");
    qint64 id = 0;
    try {
        id = m_amb.conexao->nextVal(sequencia);
    } catch (const kel::db::EngineFailure&) {
        // A failure of the database itself is its own cause, not a missing sequence.
        throw;
    } catch (const kel::db::DbError&) {
        // This is not a DbError, so the handler in ProcessaRetornoRemessa does not catch it: it
        // leaves that method before the transaction is confirmed.
        throw kel::core::Error(QStringLiteral("Sequence ") + sequencia + QStringLiteral(" não existe!"));
    }
    Query q(m_amb.conexao);
    // The insert names no columns, so its four values depend on the order and number of columns in
    // the table.
    q.setSQL(QStringLiteral("INSERT INTO TORVA_FIN.ERROS_REMESSA_PLUGBOLETO VALUES (:ID, :SEQUENCIAL_REMESSA, :ERRO, SYSDATE)"));
    setNumero(q, "ID", double(id));
    setNumero(q, "SEQUENCIAL_REMESSA", remessa);
    setTexto(q, "ERRO", erro);
    q.ExecSQL();
}

// Finds the title by its integration id, and changes each title that has it. The commit belongs to
// the caller.
void PlugBoleto::MarcaTitulo(const QString& id, const QString& tipo)
{
    m_amb.conexao->ExecSQL(
        QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET TIPO_REMESSA = :TIPO WHERE ID_INTEGRACAO_PLUGBOLETO = :ID"),
        {tipo, id});
}

void PlugBoleto::registraAutomatico(const QByteArray& corpo, const QByteArray& resposta, int remessa, int totalIds)
{
    // The service's answer is read before anything is recorded as sent.
    const QJsonObject dados = objeto(objetoDaResposta(resposta), QStringLiteral("_dados"), {});
    QStringList recusas;
    // The failure list may be absent from an automatic answer, which then counts as no refusals;
    // when present it must be well formed.
    if (const auto f = membroOpcional(dados, QStringLiteral("_falha"))) {
        const QJsonArray falha = array(dados, QStringLiteral("_falha"), QStringLiteral("_dados"));
        for (qsizetype i = 0; i < falha.size(); ++i) {
            const QString onde = QStringLiteral("_dados._falha[%1]").arg(i);
            const QJsonObject o = itemObjeto(falha, i, QStringLiteral("_dados._falha"));
            recusas.append(texto(o, QStringLiteral("idintegracao"), onde) + texto(o, QStringLiteral("_erro"), onde));
        }
    }
    // With 3 boletos sent, 3 refusals mean that nothing was accepted; with 2 refusals the
    // remittance still counts as sent. An answer without refusals is always a sent batch.
    const bool nenhumAceito = !recusas.isEmpty() && recusas.size() >= totalIds;
    {
        // The mark, the refusals and the sent situation are stored together, so the remittance
        // does not appear as sent without its list of refusals.
        Transacao t(*m_amb.conexao);
        tiraMarcaNaTransacao(remessa);
        for (const QString& r : recusas)
            GravaErroRemessa(remessa, r);
        // When all were refused, the situation is left unwritten, so the row does not show a batch
        // that the service did not take.
        if (!nenhumAceito)
            RegistraRemessaAutomatica(corpo, remessa);
        t.confirma();
        registrado();
    }
    if (nenhumAceito) {
        dialogs().messageBox(QString::fromUtf8(kTituloAutomatico),
                             QStringLiteral("O PlugBoleto recusou todos os títulos do lote: a remessa não foi enviada. "
                                            "Veja a relação de falhas da remessa."),
                             MsgIcon::Warning, MsgButtons::OK);
        return;
    }
    // The copy beside the data is for the operator's eyes: the database
    // already holds what was sent.
    if (!m_amb.pastaDados.isEmpty()) {
        QDir().mkpath(m_amb.pastaDados);
        QSaveFile copia(QDir(m_amb.pastaDados).filePath(QString::fromLatin1(kArquivoAutomatico)));
        // A failed copy is only logged: the batch has been sent and recorded by now, and an error
        // here could make the operator send it again.
        if (!copia.open(QIODevice::WriteOnly) || copia.write(corpo + "\r\n") < 0 || !copia.commit())
            qWarning("PlugBoleto: a cópia do lote automático não foi gravada: %s", qPrintable(copia.errorString()));
    }
    dialogs().messageBox(QString::fromUtf8(kTituloAutomatico), QString::fromUtf8(kMsgAutomaticaEnviada),
                         MsgIcon::Information, MsgButtons::OK);
    // A partly refused batch gets both boxes: first that it was sent, then how many titles were
    // left out.
    if (!recusas.isEmpty())
        dialogs().messageBox(QString::fromUtf8(kTituloAutomatico),
                             QStringLiteral("%1 título(s) do lote recusado(s) pelo PlugBoleto: veja a relação de falhas "
                                            "da remessa.")
                                 .arg(recusas.size()),
                             MsgIcon::Warning, MsgButtons::OK);
}

// An automatic batch has no bank file, so the JSON that was sent is stored in its place, under a
// name such as "Remessa Automatica 42" for remittance 42. The situation is E.
void PlugBoleto::RegistraRemessaAutomatica(const QByteArray& corpo, int remessa)
{
    AtualizaSituacaoRemessa(QStringLiteral("E"), QString::fromUtf8(corpo + "\r\n"), QStringLiteral("Remessa Encaminhada ao Banco"),
                            remessa, QStringLiteral("Remessa Automatica ") + QString::number(remessa));
}

// --- Returns ----------------------------------------------------------------

QByteArray PlugBoleto::MontaJsonRetorno(const QString& base64)
{
    return ObjetoJson().texto(QStringLiteral("Arquivo"), base64).json();
}

// Uploads a return file and stores the token it gets. The upload comes before the transaction, so
// a refused or unreachable upload leaves the return and its lines as they were.
void PlugBoleto::EnviaArquivoRetorno(const RetornoServico& retorno, const QByteArray& arquivo, bool excluiLinhas)
{
    const ClienteServico c = cliente();
    QByteArray resposta;
    try {
        // The bytes are sent in Base64, since JSON cannot carry the file's Windows-1252 characters
        // directly.
        resposta = c.post(QStringLiteral("retornos"), MontaJsonRetorno(QString::fromLatin1(arquivo.toBase64())),
                          QStringLiteral("o arquivo de retorno"));
    } catch (const ErroProtocolo& e) {
        // The body of the refusal is shown as the service sent it, then the operation ends.
        dialogs().messageBox(QStringLiteral(".:: Erro ::."), QStringLiteral("Ocorreu o Erro ") + e.corpoTexto(),
                             MsgIcon::Error, MsgButtons::OK);
        kel::ui::Abort();
    }
    const QString token = texto(objeto(objetoDaResposta(resposta), QStringLiteral("_dados"), {}),
                                QStringLiteral("protocolo"), QStringLiteral("_dados"));
    // Checked before the transaction: the old lines must not be deleted for a token that could not
    // be used to consult the return.
    if (token.trimmed().isEmpty())
        throw ErroResposta(QStringLiteral("Resposta inválida do PlugBoleto: o token do retorno veio vazio."));
    try {
        // Deleting the earlier lines and storing the new token succeed or fail together, so old
        // lines do not remain beside a new token, nor a return lose its lines and keep the old
        // one.
        Transacao t(*m_amb.conexao);
        if (excluiLinhas)
            m_amb.conexao->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                                   {retorno.SEQUENCIAL_RETORNO});
        m_amb.conexao->ExecSQL(
            QStringLiteral("UPDATE TORVA_FIN.RETORNO SET TOKEN_RETORNO_PLUGBOLETO = :TOKEN WHERE SEQUENCIAL_RETORNO = :SEQ"),
            {token, retorno.SEQUENCIAL_RETORNO});
        t.confirma();
    } catch (const kel::db::DbError& e) {
        // The service holds the file: the operator learns under which token.
        throw ErroRegistroDaResposta(QStringLiteral("O PlugBoleto recebeu o arquivo de retorno (token %1), mas o banco de "
                                                    "dados não gravou o token no retorno %2: %3.\rO retorno continua sem o "
                                                    "arquivo do PlugBoleto; ao importar de novo, o arquivo é enviado outra "
                                                    "vez e o PlugBoleto dá um novo token.")
                                         .arg(token)
                                         .arg(retorno.SEQUENCIAL_RETORNO)
                                         .arg(motivoDoBanco(e)));
    }
    // Shown only after the commit, so no row stays locked while the box is open.
    dialogs().messageBox(QString::fromUtf8(kTitulo), QString::fromUtf8(kMsgRetornoImportado), MsgIcon::Information,
                         MsgButtons::OK);
}

// A return that does not exist and one that was not sent both give an empty text, which
// ConsultaRetorno reports as not imported.
QString PlugBoleto::LeTokenRetorno(int sequencialRetorno)
{
    return m_amb.conexao
        ->ExecSQLScalar(QStringLiteral("SELECT TOKEN_RETORNO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                        {sequencialRetorno})
        .toString();
}

// Translates a movement code of the service to the company's collection instruction. If several
// instructions share the code, the lowest one is used, so the choice is stable.
int PlugBoleto::InstrucaoDaOcorrencia(qint64 ocorrencia)
{
    const QVariant v = m_amb.conexao->ExecSQLScalar(
        QStringLiteral("SELECT CODIGO_INSTRUCAO_COBRANCA FROM TORVA_FIN.INSTRUCAO_COBRANCA WHERE OCORRENCIA_PLUGBOLETO = :1 "
                       "ORDER BY CODIGO_INSTRUCAO_COBRANCA"),
        {ocorrencia});
    // A code without an instruction is an error and not a skipped line. ConsultaRetorno calls this
    // inside its transaction, so a single unmapped code keeps the whole return from being
    // recorded.
    if (v.isNull())
        throw kel::core::Error(QString::fromLatin1(kMsgOcorrenciaSemInstrucao));
    return v.toInt();
}

// Sets the expenses and does not add to them, so consulting the same return again leaves the same
// amount.
void PlugBoleto::AtualizaDespesasTitulo(double valor, int titulo)
{
    m_amb.conexao->ExecSQL(
        QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DESPESAS = :1 WHERE SEQUENCIAL_TITULO_RECEBER = :2"),
        {valor, titulo});
}

// Looks for a title by stages, from the most certain to the loosest, and each stage runs only if
// the earlier ones found nothing. Zero means not found; where several titles fit, the lowest
// sequence number wins.
int PlugBoleto::LocalizaTituloNossoNumero(const QString& nossoNumero, double titulo, int banco)
{
    auto& c = *m_amb.conexao;
    int achado = 0;
    // Only confirms that the title exists. A caller without a title number passes 0 and starts at
    // the next stage.
    if (titulo > 0)
        achado = c.ExecSQLScalar(QStringLiteral("SELECT /*PRG #7885*/ SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER "
                                                "WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                 {titulo})
                     .toInt();
    // The same number once only its digits count (leading zeros too).
    QString digitos;
    // Keeps the digits 0 to 9; the limit of 128 leaves out digits of other scripts, which
    // isDigit() also accepts. "0012/34-5" becomes "001234-5" without its signs, that is "0012345",
    // and then "12345" once the zeros are removed.
    for (QChar ch : nossoNumero)
        if (ch.isDigit() && ch.unicode() < 128)
            digitos += ch;
    while (digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    // A number made only of zeros or signs has nothing left to compare and skips this stage. The
    // bank may be the title's own or its correspondent bank.
    if (!achado && !digitos.isEmpty())
        achado = c.ExecSQLScalar(QStringLiteral("SELECT /*PRG #7885*/ SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER T "
                                                "WHERE LTRIM(TORVA.SO_NUMERO(T.NUMERO_TITULO_BANCO), '0') = :1 "
                                                "AND (T.CODIGO_BANCO = :2 OR T.BANCO_CORRESPONDENTE = :2) "
                                                "ORDER BY SEQUENCIAL_TITULO_RECEBER"),
                                 {digitos, banco})
                     .toInt();
    // Next, the number as it is printed on the boleto. Only open titles with a real number are
    // considered; IMPRIME_BOLETO tells whether to compare the stored number (0) or the one that
    // numeroImpresso builds for the bank (1).
    if (!achado)
        achado = c.ExecSQLScalar(
                      QStringLiteral("SELECT T.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER T "
                                     "JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE "
                                     "JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA "
                                     "JOIN TORVA_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA "
                                     "JOIN TORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA "
                                     "WHERE T.CODIGO_BANCO = :1 AND T.DATA_BAIXA IS NULL AND T.NUMERO_TITULO_BANCO IS NOT NULL "
                                     "AND T.NUMERO_TITULO_BANCO <> '.' "
                                     "AND TRIM(CASE WHEN CA.IMPRIME_BOLETO = 0 THEN T.NUMERO_TITULO_BANCO "
                                     "WHEN CA.IMPRIME_BOLETO = 1 THEN %1 END) = :2 "
                                     "ORDER BY T.SEQUENCIAL_TITULO_RECEBER")
                          .arg(numeroImpresso(banco)),
                      {banco, nossoNumero.trimmed()})
                     .toInt();
    // Last, the number exactly as received, untrimmed, and without regard to whether the title is
    // still open.
    if (!achado)
        achado = c.ExecSQLScalar(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER "
                                                "WHERE NUMERO_TITULO_BANCO = :1 AND CODIGO_BANCO = :2 "
                                                "ORDER BY SEQUENCIAL_TITULO_RECEBER"),
                                 {nossoNumero, banco})
                     .toInt();
    return achado;
}

ResultadoConsulta PlugBoleto::ConsultaRetorno(const RetornoServico& retorno, Query& naoConciliado, Query& conciliado,
                                              bool substituiLinhas)
{
    // Works in two halves: first every request to the service, with all answers kept in memory,
    // then every write in one transaction. The two queries come from the caller and must hold the
    // inserts of sqlInserirConciliado and sqlInserirNaoConciliado, whose parameters are set here
    // by name.
    ResultadoConsulta resultado;
    auto& db = *m_amb.conexao;
    const QString token = LeTokenRetorno(retorno.SEQUENCIAL_RETORNO);
    if (token.trimmed().isEmpty())
        throw kel::core::Error(QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"));

    // Everything the service has is read first; the lines are then written
    // in one go.
    const ClienteServico c = cliente();
    const QJsonObject dados = objeto(objetoDaResposta(c.get(QStringLiteral("retornos/") + parteUrl(token))),
                                     QStringLiteral("_dados"), {});
    const QJsonArray titulos = array(dados, QStringLiteral("titulos"), QStringLiteral("_dados"));
    const QJsonArray naoConciliados = array(dados, QStringLiteral("titulosNaoConciliados"), QStringLiteral("_dados"));
    // With nothing in either list, the service's message is shown and the method returns before
    // any delete, so the lines of an earlier consultation survive even when substituiLinhas is
    // set.
    if (titulos.isEmpty() && naoConciliados.isEmpty()) {
        dialogs().messageBox(QStringLiteral(".:: Erro ::."),
                             QStringLiteral("Ocorreu um Erro ao Tentar Consultar o Arquivo ")
                                 + texto(dados, QStringLiteral("mensagem"), QStringLiteral("_dados")) + u' ',
                             MsgIcon::Error, MsgButtons::OK);
        resultado.vazio = true;
        return resultado;
    }
    QList<BoletoConsultado> boletos;
    for (qsizetype i = 0; i < titulos.size(); ++i) {
        const QString onde = QStringLiteral("_dados.titulos[%1]").arg(i);
        QString id = texto(itemObjeto(titulos, i, QStringLiteral("_dados.titulos")), QStringLiteral("idIntegracao"), onde);
        // Quotes are removed so that the same id serves for the address and for the search in
        // TITULO_RECEBER.
        id.remove(u'\'');
        QByteArray resposta;
        try {
            resposta = c.get(QStringLiteral("boletos?IdIntegracao=") + parteUrl(id));
        } catch (const ErroProtocolo& e) {
            // An HTTP refusal for one boleto skips only that boleto and is reported at the end. A
            // connection failure is not caught here and ends the consultation before anything is
            // written.
            resultado.ignorados.append(QStringLiteral("%1: o PlugBoleto respondeu com o código HTTP %2").arg(id).arg(e.status()));
            continue;
        }
        const QJsonArray lista = array(objetoDaResposta(resposta), QStringLiteral("_dados"), {});
        if (lista.isEmpty()) {
            resultado.ignorados.append(QStringLiteral("%1: o PlugBoleto não encontrou o boleto").arg(id));
            continue;
        }
        // One id was asked for, so only the first entry of the answer is read.
        BoletoConsultado b = leBoleto(itemObjeto(lista, 0, QStringLiteral("_dados")), QStringLiteral("boleto %1").arg(id));
        // The id that was asked for replaces the one in the answer, since it is the one searched
        // for in ID_INTEGRACAO_PLUGBOLETO.
        b.id = id;
        boletos.append(b);
    }
    QList<ItemNaoConciliado> itens;
    for (qsizetype i = 0; i < naoConciliados.size(); ++i)
        itens.append(leNaoConciliado(itemObjeto(naoConciliados, i, QStringLiteral("_dados.titulosNaoConciliados")),
                                     QStringLiteral("_dados.titulosNaoConciliados[%1]").arg(i)));

    // Taken once, so that all lines of the run use the same day even if it passes midnight.
    const QDate hoje = m_amb.hoje();
    // Opened only after the last request, so the database holds no locks while the service is
    // slow.
    Transacao t(db);
    if (substituiLinhas)
        db.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno.SEQUENCIAL_RETORNO});
    // The return's earlier lines of the unconciled items go, once.
    QSet<QString> nossosNumeros;
    // All deletes come before the first insert. Two items can share a bank number, and deleting
    // inside the insert loop would remove the first one's new line when the second is handled.
    for (const ItemNaoConciliado& it : itens)
        if (!nossosNumeros.contains(it.nossoNumero)) {
            nossosNumeros.insert(it.nossoNumero);
            db.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1 AND NOSSO_NUMERO = :2"),
                       {retorno.SEQUENCIAL_RETORNO, it.nossoNumero});
        }

    for (const BoletoConsultado& b : boletos) {
        // The title is the one the service knows by its integration id; by
        // its bank number only within the return's bank.
        int titulo = db.ExecSQLScalar(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER "
                                                     "WHERE ID_INTEGRACAO_PLUGBOLETO = :1 ORDER BY SEQUENCIAL_TITULO_RECEBER"),
                                      {b.id})
                         .toInt();
        if (!titulo && !b.nossoNumero.isEmpty())
            titulo = db.ExecSQLScalar(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER "
                                                     "WHERE NUMERO_TITULO_BANCO = :1 AND (CODIGO_BANCO = :2 OR BANCO_CORRESPONDENTE = :2) "
                                                     "ORDER BY SEQUENCIAL_TITULO_RECEBER"),
                                      {b.nossoNumero, retorno.CODIGO_BANCO})
                         .toInt();
        // A boleto without a payment date uses today, and one without a credit date uses the
        // payment date, so neither column is left empty on a reconciled line.
        const QDate pagamento = b.pagamento.value_or(hoje);
        const QDate credito = b.credito.value_or(pagamento);
        QList<Movimento> movimentos = b.movimentos;
        const bool semMovimentos = movimentos.isEmpty();
        // A boleto without movements still gets one line, as code 2 dated today. semMovimentos
        // remembers that the movement was made up here, so that the title's expenses are left
        // alone.
        if (semMovimentos)
            movimentos.append({2, QStringLiteral("Entrada Confirmada"), hoje, QString()});
        // Money moves once per boleto: on its liquidation movement (the one
        // whose instruction settles the title at this bank), else its last.
        QList<int> codigos;
        // -1 means that no settling movement has been found yet.
        int liquidacao = -1;
        for (int i = 0; i < movimentos.size(); ++i) {
            codigos.append(InstrucaoDaOcorrencia(movimentos.at(i).codigo));
            // Only the first settling movement counts, and the bank's table is no longer asked
            // once it is found. With three movements of which the second settles the title, the
            // index is 1; if none does, it becomes 2, the last.
            if (liquidacao < 0
                && db.ExecSQLScalar(QStringLiteral("SELECT NVL(MAX(LIQUIDA_TITULO), 0) FROM TORVA_FIN.INSTRUCAO_BANCO "
                                                   "WHERE CODIGO_BANCO = :1 AND CODIGO_INSTRUCAO_COBRANCA = :2"),
                                   {retorno.CODIGO_BANCO, codigos.last()})
                           .toInt()
                       > 0)
                liquidacao = i;
        }
        if (liquidacao < 0)
            liquidacao = int(movimentos.size()) - 1;
        // Both signs are required: a payment reported as made and the situation LIQUIDADO.
        const bool liquidado = b.pago && b.situacao == QStringLiteral("LIQUIDADO");
        for (int i = 0; i < movimentos.size(); ++i) {
            const Movimento& m = movimentos.at(i);
            // The same query is run for each line, so every parameter is set on every pass, NULLs
            // included; none may be left to what an earlier line had.
            Query& q = conciliado;
            setNumero(q, "SEQUENCIAL_RETORNO", retorno.SEQUENCIAL_RETORNO);
            setNumero(q, "CODIGO_EMPRESA", retorno.CODIGO_EMPRESA);
            setNulo(q, "CODIGO_EMPRESA_BANCO");
            // Each line repeats the boleto's amounts, but at most one of them carries 1. Setting
            // it on more would make the bank movement run more than once for one payment.
            setNumero(q, "EXECUTA_MOV_BANCARIO", liquidado && i == liquidacao ? 1 : 0);
            setNumero(q, "EXECUTA_RET_INSTRUCAO", 1);
            setNumero(q, "ATUALIZA_NOSSO_NUMERO", 0);
            setNumero(q, "REJEITADO", 0);
            setNumero(q, "PROCESSADO", 0);
            setNumero(q, "VALOR_PAGO", b.valorPago);
            setNumero(q, "VALOR_DESPESA", b.outrasDespesas);
            setNumero(q, "VALOR_ENCARGOS", 0);
            setNumero(q, "VALOR_ACRESCIMO", b.juros);
            setNumero(q, "VALOR_DESCONTO", b.desconto);
            setNumero(q, "VALOR_BRUTO", 0);
            setNumero(q, "SELECIONA", 0);
            setTexto(q, "COMPLEMENTO", m.taxa);
            setTexto(q, "SEU_NUMERO", b.nossoNumeroImpressao);
            setTexto(q, "NOSSO_NUMERO", b.nossoNumero);
            setTexto(q, "NUMERO_TITULO", b.numeroDocumento);
            setNumero(q, "NUMERO_CONTA_CORRENTE", double(b.conta));
            setTexto(q, "DIGITO_CONTA_CORRENTE", b.contaDv);
            setNumero(q, "NUMERO_AGENCIA", double(b.agencia));
            setTexto(q, "DIGITO_AGENCIA", b.agenciaDv);
            // Holds 0, not NULL, when no title was found.
            setNumero(q, "SEQUENCIAL_TITULO_RECEBER", titulo);
            setNumero(q, "SEQUENCIAL_CONTA_CORRENTE", retorno.SEQUENCIAL_CONTA_CORRENTE);
            setNumero(q, "SEQUENCIAL_CONTA_ORIGINAL", retorno.SEQUENCIAL_CONTA_CORRENTE);
            setData(q, "DATA_OPERACAO", pagamento);
            setData(q, "DATA_CREDITO", credito);
            setNumero(q, "CARTEIRA_TITULO", double(b.carteira));
            setNumero(q, "CODIGO_OCORRENCIA", codigos.at(i));
            setTexto(q, "DESCRICAO_OCORRENCIA", m.mensagem);
            // A movement without a date takes the boleto's issue date, and stays NULL if that is
            // missing too.
            setData(q, "DATA_MOVIMENTO", m.data ? m.data : b.emissao);
            q.ExecSQL();
            ++resultado.conciliadas;
        }
        // Done once per boleto, after its lines, and only if there is a title and the service
        // reported movements.
        if (!semMovimentos && titulo)
            AtualizaDespesasTitulo(b.outrasDespesas, titulo);
    }

    // The account and agency of the return, read once for all unreconciled lines. The values are
    // used by position below: account, its digit, agency, its digit. If the account is not found
    // they are zeros and empty texts, and the lines are still written.
    const QVariantList conta = [&] {
        Query q(&db);
        q.setSQL(QStringLiteral("SELECT CC.NUMERO_CONTA, CC.DIGITO, AG.CODIGO_AGENCIA, AG.DIGITO AS DIGITO_AGENCIA "
                                "FROM TORVA_FIN.CONTA_CORRENTE CC LEFT JOIN TORVA_FIN.AGENCIA AG "
                                "ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ"));
        q.ParamByName(QStringLiteral("SEQ")).setAsFloat(retorno.SEQUENCIAL_CONTA_CORRENTE);
        q.Open();
        if (q.Eof())
            return QVariantList{0.0, QString(), 0.0, QString()};
        return QVariantList{q.FieldByName(QStringLiteral("NUMERO_CONTA")).AsFloat(), q.FieldByName(QStringLiteral("DIGITO")).AsString(),
                            q.FieldByName(QStringLiteral("CODIGO_AGENCIA")).AsFloat(),
                            q.FieldByName(QStringLiteral("DIGITO_AGENCIA")).AsString()};
    }();
    for (const ItemNaoConciliado& it : itens) {
        Query& q = naoConciliado;
        setNumero(q, "SEQUENCIAL_RETORNO", retorno.SEQUENCIAL_RETORNO);
        setNumero(q, "CODIGO_EMPRESA", retorno.CODIGO_EMPRESA);
        setNulo(q, "CODIGO_EMPRESA_BANCO");
        setNumero(q, "REJEITADO", 0);
        setNumero(q, "PROCESSADO", 0);
        setNumero(q, "VALOR_PAGO", it.valorPago);
        // Here the expense is the collection fee; on reconciled lines it is the boleto's other
        // expenses.
        setNumero(q, "VALOR_DESPESA", it.taxa);
        setNumero(q, "VALOR_ENCARGOS", 0);
        setNumero(q, "VALOR_ACRESCIMO", 0);
        setNumero(q, "VALOR_DESCONTO", 0);
        setNumero(q, "VALOR_BRUTO", 0);
        setNumero(q, "SELECIONA", 0);
        setNulo(q, "COMPLEMENTO");
        setTexto(q, "SEU_NUMERO", it.identificacaoEmpresa);
        setTexto(q, "NOSSO_NUMERO", it.nossoNumero);
        setTexto(q, "NUMERO_TITULO", it.numeroDocumento);
        // As with reconciled lines, a code without an instruction raises an error and nothing of
        // the return is kept.
        setNumero(q, "CODIGO_OCORRENCIA", InstrucaoDaOcorrencia(it.codigoMovimento));
        setTexto(q, "DESCRICAO_OCORRENCIA", it.ocorrencia);
        setData(q, "DATA_MOVIMENTO", it.pagamento);
        setData(q, "DATA_OPERACAO", it.pagamento);
        // Tells these lines from the reconciled ones, whose insert does not mention the column.
        setTexto(q, "CONCILIADO", QStringLiteral("N"));
        setNumero(q, "SEQUENCIAL_CONTA_CORRENTE", retorno.SEQUENCIAL_CONTA_CORRENTE);
        setNumero(q, "SEQUENCIAL_CONTA_ORIGINAL", retorno.SEQUENCIAL_CONTA_CORRENTE);
        setNumero(q, "NUMERO_CONTA_CORRENTE", conta.at(0).toDouble());
        setTexto(q, "DIGITO_CONTA_CORRENTE", conta.at(1).toString());
        setNumero(q, "NUMERO_AGENCIA", conta.at(2).toDouble());
        setTexto(q, "DIGITO_AGENCIA", conta.at(3).toString());
        // The item has no title number, so 0 is passed and the search goes by bank number. The
        // result may be 0, and the line is stored without a known title.
        setNumero(q, "SEQUENCIAL_TITULO_RECEBER", LocalizaTituloNossoNumero(it.nossoNumero, 0, retorno.CODIGO_BANCO));
        // Falls back to the payment date, but unlike on reconciled lines not to today: with both
        // missing the column is NULL.
        setData(q, "DATA_CREDITO", it.credito ? it.credito : it.pagamento);
        // Each item makes a single line, so the payment flag alone decides and no settling
        // movement has to be chosen.
        setNumero(q, "EXECUTA_MOV_BANCARIO", it.pago ? 1 : 0);
        setNumero(q, "EXECUTA_RET_INSTRUCAO", 1);
        setNumero(q, "ATUALIZA_NOSSO_NUMERO", 0);
        q.ExecSQL();
        ++resultado.naoConciliadas;
    }
    // Deletes, lines and title expenses take effect together here; an exception anywhere above
    // leaves the return as it was before the consultation.
    t.confirma();

    // Told after the commit. The skipped boletos have no new line, and consulting the return again
    // asks for them once more.
    if (!resultado.ignorados.isEmpty())
        dialogs().messageBox(QString::fromUtf8(kTitulo),
                             QStringLiteral("%1 título(s) conciliado(s) não puderam ser consultados no PlugBoleto e "
                                            "ficaram fora do retorno (consulte de novo mais tarde):\n")
                                     .arg(resultado.ignorados.size())
                                 + resultado.ignorados.join(u'\n'),
                             MsgIcon::Warning, MsgButtons::OK);
    return resultado;
}

} // namespace kel::plugboleto

// ---------------------------------------------------------------------------

namespace U_PlugBoleto {

using namespace kel::plugboleto;

// These functions take the library's connection and the settings in force at the moment of the
// call. They keep no object between calls, and raise an error if the library has not been started.
void GeraRemessaLote(const QStringList& ids, int remessa, Modo modo, int empresa)
{
    PlugBoleto(ambientePadrao()).GeraRemessaLote(ids, remessa, modo, empresa);
}

void BaixaBoletosLote(const QStringList& ids, int remessa, Modo modo, int empresa)
{
    PlugBoleto(ambientePadrao()).BaixaBoletosLote(ids, remessa, modo, empresa);
}

// Moves the caller's dataset: a batch that was sent leaves it on the last row.
void AlteraBoletosLote(kel::db::DataSet& instrucoes, int tipo, Modo modo)
{
    PlugBoleto(ambientePadrao()).AlteraBoletosLote(instrucoes, tipo, modo);
}

// The dataset must be on the wanted return, because its current row supplies the identification.
void EnviaArquivoRetorno(kel::db::DataSet& retorno, const QByteArray& arquivo, bool excluiLinhas)
{
    PlugBoleto(ambientePadrao()).EnviaArquivoRetorno(RetornoServico::daLinha(retorno), arquivo, excluiLinhas);
}

// Takes the return from the dataset's current row. The queries are passed through unchanged, so
// the caller prepares them with the two insert statements.
ResultadoConsulta ConsultaRetorno(kel::db::DataSet& retorno, Query& naoConciliado, Query& conciliado, bool substituiLinhas)
{
    return PlugBoleto(ambientePadrao()).ConsultaRetorno(RetornoServico::daLinha(retorno), naoConciliado, conciliado,
                                                        substituiLinhas);
}

} // namespace U_PlugBoleto
