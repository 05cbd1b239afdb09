#pragma once
#include "boleto_service/ClienteServico.h"
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kel::db {
class Connection;
class DbError;
class DataSet;
class Query;
}

// The client of the boleto web service: registration, write-off and
// alteration of boletos in batches, the upload of a bank return file and the
// consultation of its result as return lines.
namespace kel::plugboleto {

// The account's remittance type: "PM" manual (the service makes the bank
// file), "PA" automatic (the service sends it to the bank).
enum class Modo : quint8 { Manual = 0, Automatico = 1 };
inline QString tipoRemessa(Modo m) { return m == Modo::Automatico ? QStringLiteral("PA") : QStringLiteral("PM"); }

// What an operation works with.
struct Ambiente {
    kel::db::Connection* conexao = nullptr;
    // The service's settings; read when an operation starts.
    std::function<ConfiguracaoServico()> configuracao;
    // The pause between sending a write-off or alteration batch and asking
    // for its result (2500 and 5000 ms).
    std::function<void(int ms)> espera;
    // The folder of the copy of the last automatic batch
    // ("KELMORANRemessaAutomatica.txt").
    QString pastaDados;
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };
};

// The library's own: Global_Library's connection, the installation settings,
// a pause that keeps the windows painted, the settings folder (else the
// user's application data folder).
Ambiente ambientePadrao();
// The same on another connection (a window's own).
Ambiente ambienteDe(kel::db::Connection* conexao);
// Where the library's own environment takes its settings, pause and data
// folder; tests point them at a stand-in service. Empty members keep the
// defaults.
struct Padroes {
    std::function<ConfiguracaoServico()> configuracao;
    std::function<void(int ms)> espera;
    QString pastaDados;
};
Padroes& padroes();

// The remittance of a batch whose result the service had not made yet.
struct LotePendente {
    enum Tipo { Baixa, Alteracao } tipo;
    QString protocolo;
};

// A remittance not sent whose batch the service may hold: a send marked on
// its row and not answered (still running, or ended without a recorded
// answer), or a batch waiting for its result under a protocol. Its
// instructions stay in it meanwhile: removed, they would go out again in
// another remittance without the question a send without answer asks.
// Returns the operator's text naming the remittance, what holds it and what
// was left undone (`feito`: "nenhuma instrução foi removida"); empty when its
// row holds no such mark (or it is sent, or gone). Reads the row as it is
// now: run it in the transaction of the step it guards.
QString MensagemLoteNoServico(kel::db::Connection& db, int remessa, const QString& feito);

// The return row the return operations work on.
struct RetornoServico {
    int SEQUENCIAL_RETORNO = 0;
    int CODIGO_EMPRESA = 0;
    int CODIGO_BANCO = 0;
    int SEQUENCIAL_CONTA_CORRENTE = 0;
    // From the current row of a dataset with these columns.
    static RetornoServico daLinha(kel::db::DataSet& linha);
};

struct ResultadoConsulta {
    int conciliadas = 0;       // lines inserted for reconciled boletos
    int naoConciliadas = 0;    // lines inserted for unconciled items
    QStringList ignorados;     // reconciled ids the service did not give ("id: reason")
    bool vazio = false;        // the service had nothing (its message was shown)
};

// A return file as the upload sends it: its lines joined with CR LF, the last
// one ended too, in the system code page (a file that starts with a UTF-8 or
// UTF-16 byte-order mark is converted to it). kel::core::Error when it cannot
// be read.
QByteArray LeArquivoRetornoServico(const QString& caminho);

// Statements that insert one return line each (the return window's
// qryInserirConciliado and qryInserirNaoConciliado).
QString sqlInserirConciliado();
QString sqlInserirNaoConciliado();

// Texts the operator sees.
inline const char* const kTituloAutomatico = "PlugBoleto Automático";
inline const char* const kTitulo = "PlugBoleto";
inline const char* const kMsgAutomaticaEnviada = "Remessa Automática enviada ao PlugBoleto com sucesso!";
inline const char* const kMsgRetornoImportado = "Arquivo de Retorno Importado com sucesso.";
inline const char* const kMsgOcorrenciaSemInstrucao = "Verifique em Codigo Instrucao Cobranca, a Ocorrencia do Plug Boleto";

// The service took a batch (or may have) and its answer could not be
// recorded: the message says what the service holds and what is missing.
class ErroRegistroDaResposta : public kel::core::Error {
public:
    using Error::Error;
};

class PlugBoleto {
public:
    explicit PlugBoleto(Ambiente ambiente);

    // --- Batches -----------------------------------------------------------
    // Registration (occurrence 99) and write-off (98) of the given boletos.
    void GeraRemessaLote(const QStringList& ids, int remessa, Modo modo, int empresa);
    void BaixaBoletosLote(const QStringList& ids, int remessa, Modo modo, int empresa);
    // Alteration of the boletos of the instruction rows (CDS_InstrucaoTitulo:
    // SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_INSTRUCAO_COBRANCA,
    // COMPLEMENTO, ID_INTEGRACAO_PLUGBOLETO); tipo is the occurrence code.
    void AlteraBoletosLote(kel::db::DataSet& instrucoes, int tipo, Modo modo);
    // The alteration body. Walks the rows (ending past the last one); a
    // complement that does not convert raises before anything is sent.
    QByteArray MontaJsonAlteracao(kel::db::DataSet& instrucoes, int tipo);
    // The batch's ids as the service takes them: every id a JSON string.
    static QByteArray MontaJsonIds(const QStringList& ids);

    // Stores the service's result of a batch (manual mode). Returns false
    // when the service has not made the result yet (both lists empty).
    bool ProcessaRetornoRemessa(const QByteArray& resposta, int remessa, int empresa);
    void AtualizaSituacaoRemessa(const QString& situacao, const QString& arquivo, const QString& mensagem,
                                 int remessa, const QString& nomeArquivo);
    void GravaErroRemessa(int remessa, const QString& erro);
    // Records a batch sent in automatic mode (and writes its copy).
    void RegistraRemessaAutomatica(const QByteArray& corpo, int remessa);
    // Sets the remittance type of the titles with that integration id.
    void MarcaTitulo(const QString& id, const QString& tipo);

    // A batch of the remittance whose result is still to be fetched.
    std::optional<LotePendente> ProtocoloPendente(int remessa);
    // Asks the service again for that result and stores it. A protocol the
    // service no longer knows is released (with a message): the batch can
    // be sent again.
    void ConsultaLotePendente(int remessa, int empresa);

    // --- The mark of a send ------------------------------------------------
    // Before the first POST of a remittance's batch: reads the remittance
    // again under the write lock and marks it, on its row, as being sent by
    // this operator (committed). A remittance deleted, already sent, being
    // sent by another operator or waiting for a protocol's result is refused
    // with a message naming it (and the silent abort); one whose earlier send
    // ended without a recorded answer is sent again only when the operator
    // answers Sim to the question, else the silent abort. lote names the
    // batch ("registro de 2 boleto(s)"). The batch operations of this object
    // then carry the mark: the service's answer recorded takes it away in
    // the same transaction; a failure before anything went out, or the
    // service's refusal of the request (a 4xx status), takes it away; any
    // other end (no answer, a time-out, another error status, an answer that
    // could not be read or recorded, a killed run) leaves it, as a send
    // without a recorded answer. A mark of a send in progress older than the
    // longest such a send can take counts as one without an answer.
    void MarcaEnvio(int remessa, const QString& lote);

    // --- Returns -----------------------------------------------------------
    // Uploads the return file (its bytes) and stores the token on the return.
    // With excluiLinhas the return's earlier lines are deleted too, in the
    // same transaction as the token, once the service took the file.
    void EnviaArquivoRetorno(const RetornoServico& retorno, const QByteArray& arquivo, bool excluiLinhas = false);
    static QByteArray MontaJsonRetorno(const QString& base64);
    QString LeTokenRetorno(int sequencialRetorno);
    // Turns the service's result of the uploaded return into return lines
    // (one transaction). With substituiLinhas the return's earlier lines are
    // replaced by them, in the same transaction; when the service has nothing
    // they stay.
    ResultadoConsulta ConsultaRetorno(const RetornoServico& retorno, kel::db::Query& naoConciliado,
                                      kel::db::Query& conciliado, bool substituiLinhas = false);
    int LocalizaTituloNossoNumero(const QString& nossoNumero, double titulo, int banco);
    int InstrucaoDaOcorrencia(qint64 ocorrencia);
    void AtualizaDespesasTitulo(double valor, int titulo);

private:
    // How far a batch went: the mark on the row follows it when the batch ends.
    enum class Etapa { AntesDoEnvio, Enviado, Registrado };
    struct Marca {
        int remessa = 0;
        QString texto;    // on MENSAGEM while the send runs
        QString numero;   // the remittance's number, for messages
        QString lote;
        QString semResposta;  // on MENSAGEM once the send ended without a recorded answer
        QVariant anterior;    // MENSAGEM before the mark
    };
    class Envio;
    friend class Envio;
    QByteArray envia(Envio& envio, const ClienteServico& c, const QString& caminho, const QByteArray& corpo);
    void encerraMarca(Etapa etapa) noexcept;
    // In the transaction that records an answer: the mark (or the pending
    // protocol answered) leaves the row with it.
    void tiraMarcaNaTransacao(int remessa);
    // The recording of the service's answer committed.
    void registrado();
    QString avisoDaMarca() const;
    QString nomeDaRemessa(int remessa) const;
    QString descricaoDoEnvio() const;
    QString aceitoSemRegistro(const kel::db::DbError& e) const;
    ClienteServico cliente();
    QByteArray consultaBoletos(const ClienteServico& c, const QStringList& ids);
    void registraAutomatico(const QByteArray& corpo, const QByteArray& resposta, int remessa, int totalIds);
    void processaResultadoProtocolo(const ClienteServico& c, LotePendente lote, int remessa, int empresa);
    void guardaPendente(int remessa, const LotePendente& lote);
    static QString textoPendente(const LotePendente& lote);
    // The end of a message about a result not fetched: the protocol stays.
    static QString protocoloGuardado(const LotePendente& lote);
    QString usuario();
    Ambiente m_amb;
    std::optional<Marca> m_marca;
    Envio* m_envio = nullptr;
    // The pending protocol's text whose result is being recorded: recorded
    // only while the row still holds it (another operator may have been first).
    QString m_pendenteEmConsulta;
};

} // namespace kel::plugboleto

// The routines as the windows call them, on the library's own environment.
namespace U_PlugBoleto {
void GeraRemessaLote(const QStringList& ids, int remessa, kel::plugboleto::Modo modo, int empresa);
void BaixaBoletosLote(const QStringList& ids, int remessa, kel::plugboleto::Modo modo, int empresa);
void AlteraBoletosLote(kel::db::DataSet& instrucoes, int tipo, kel::plugboleto::Modo modo);
void EnviaArquivoRetorno(kel::db::DataSet& retorno, const QByteArray& arquivo, bool excluiLinhas = false);
kel::plugboleto::ResultadoConsulta ConsultaRetorno(kel::db::DataSet& retorno, kel::db::Query& naoConciliado,
                                                   kel::db::Query& conciliado, bool substituiLinhas = false);
} // namespace U_PlugBoleto
