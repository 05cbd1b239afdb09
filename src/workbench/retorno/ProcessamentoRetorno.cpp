// The return processing: every active line of the return posted to the
// receivables in one read-committed transaction, with the log row, its items
// and the file's contents; or, when a line fails, nothing posted and the
// failed lines marked rejected afterwards, in a transaction of their own.
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include "core/Error.h"
#include "core/Rotinas.h"
#include "platform/db/BlobArmazenado.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GravadoSemTela.h"
#include "workbench/retorno/BlocoProcessaRetorno.h"
#include "workbench/retorno/DuplicidadeRetorno.h"
#include "workbench/retorno/FechamentoRetorno.h"
#include "workbench/retorno/LogRetorno.h"
#include "workbench/retorno/MensagensDaJanela.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <vector>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Field;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

bool emEdicao(const ClientDataSet& ds)
{
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

bool nulo(const QVariant& v)
{
    return v.isNull() || !v.isValid();
}

using ItemLog = kel::retorno::ItemLogRetorno;
using ErroLinha = kel::retorno::ErroLogRetorno;

// The complement of the instruction does not fit its type: the run stops.
class ErroComplemento : public std::runtime_error {
public:
    explicit ErroComplemento(int codigo) : std::runtime_error("complemento"), codigo(codigo) {}
    int codigo;
};

void aviso(const QString& caption, const QString& texto)
{
    dialogs().messageBox(caption, texto, MsgIcon::Warning, MsgButtons::OK);
}

// The receipts (of the title and of its invoice) of the titles that the
// active lines of the return would liquidate, as rows, by their keys (so
// that a receipt another user removed is never taken for one added), each
// with a line of its title; in line order, so a title's first line comes
// first (a title on several lines gives its receipts once for each).
struct RecebimentoDoTitulo {
    qint64 titulo;
    QVariant linha;
    bool fatura;      // RECEBIMENTO_FATURA, else RECEBIMENTO_TITULO
    qint64 chave;     // the receipt's key in its table
    QVariant data, valor;
};

std::vector<RecebimentoDoTitulo> recebimentosDosTitulos(kel::db::Connection& c, double retorno)
{
    const QString linhas = QStringLiteral(
        "FROM TORVA_FIN.ARQUIVO_RETORNO AR JOIN %1 R ON R.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER "
        "WHERE AR.SEQUENCIAL_RETORNO = :RETORNO AND NVL(AR.EXCLUIDO, 0) = 0 AND NVL(AR.EXECUTA_MOV_BANCARIO, 0) = 1 "
        "AND AR.SEQUENCIAL_TITULO_RECEBER > 0 ");
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT AR.SEQUENCIAL_TITULO_RECEBER, AR.LINHA, 0, R.ID_RECEBIMENTO_TITULO, R.DATA, R.VALOR_BRUTO ") +
             linhas.arg(QStringLiteral("TORVA_FIN.RECEBIMENTO_TITULO")) +
             QStringLiteral("UNION ALL SELECT AR.SEQUENCIAL_TITULO_RECEBER, AR.LINHA, 1, R.SEQUENCIAL_RECEBIMENTO_FATURA, R.DATA, "
                            "R.VALOR_BRUTO ") +
             linhas.arg(QStringLiteral("TORVA_FIN.RECEBIMENTO_FATURA")) + QStringLiteral("ORDER BY 2, 1, 3, 4"));
    q.ParamByName(QStringLiteral("RETORNO")).setAsFloat(retorno);
    q.Open();
    std::vector<RecebimentoDoTitulo> r;
    for (q.First(); !q.Eof(); q.Next())
        r.push_back({q.Fields(0).AsLargeInt(), q.Fields(1).Value(), q.Fields(2).AsInteger() != 0, q.Fields(3).AsLargeInt(),
                     q.Fields(4).Value(), q.Fields(5).Value()});
    return r;
}

// A receipt as its table and key tell it apart from every other.
qint64 chaveRecebimento(const RecebimentoDoTitulo& r)
{
    return r.fatura ? -r.chave - 1 : r.chave;
}

// What the operator reads of a receipt another user posted on a title of the
// return since the question about the settled titles: the title, its line,
// and the receipt (its key, date and gross value).
QString mensagemRecebimentoNovo(kel::db::Connection& c, const RecebimentoDoTitulo& r)
{
    const QString numero = c.ExecSQLScalar(QStringLiteral("SELECT NUMERO_TITULO FROM TORVA_FIN.TITULO_RECEBER "
                                                          "WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                           {double(r.titulo)})
                               .toString();
    QString recebimento = (r.fatura ? QStringLiteral("recebimento da fatura ") : QStringLiteral("recebimento ")) +
                          QString::number(r.chave);
    if (!nulo(r.data))
        recebimento += QStringLiteral(" de ") + kel::text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.data.toDateTime());
    recebimento += QStringLiteral(", R$ ") + kel::text::FormatFloat(QStringLiteral("#,##0.00"), r.valor.toDouble());
    return QStringLiteral("O título %1 (Chave Tít %2, linha %3 do retorno) recebeu uma baixa de outro usuário depois da "
                          "verificação dos títulos já liquidados (%4).\r"
                          "Nada foi processado. Revise o retorno e processe-o novamente.")
        .arg(numero, QString::number(r.titulo), r.linha.toString(), recebimento);
}

} // namespace

bool TF_ArquivoRetornoDetalhe::ExisteTituloLiquidado(bool& liquidado)
{
    // The lines are stored as they change; the titles are read as they are now
    // (a title may have been settled since the import).
    const QVariantList r = conexao()->ExecSQLFirstRow(
        QStringLiteral("SELECT COUNT(*), COUNT(T.DATA_BAIXA) FROM TORVA_FIN.ARQUIVO_RETORNO AR "
                       "LEFT JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER "
                       "WHERE AR.SEQUENCIAL_RETORNO = :1 AND NVL(AR.EXCLUIDO, 0) = 0"),
        {SequencialRetorno()});
    liquidado = r.value(1).toInt() > 0;
    return r.value(0).toInt() > 0;
}

void TF_ArquivoRetornoDetalhe::B_ProcessarRetornoClick()
{
    processou = true;
    if (CampoRetorno(QStringLiteral("CODIGO_BANCO")).toInt() == 341)
        AbreErros();
    if (dialogs().messageBox(QStringLiteral(".:: Confirmar Processamento do Retorno ::."),
                             QStringLiteral("Deseja realmente processar os títulos importados?"), MsgIcon::Question,
                             MsgButtons::YesNo) != kel::ui::mrYes)
        return;
    const QString tipo = TipoRemessaConta();
    if (tipo == QStringLiteral("PM") || tipo == QStringLiteral("PA")) {
        ProcessaRetornoServico();
        return;
    }
    // An empty type is a file account, as the import treats it.
    if (!tipo.isEmpty() && tipo != QStringLiteral("QK"))
        return;
    processaArquivo();
}

void TF_ArquivoRetornoDetalhe::encerraExecucaoFalha(const std::function<void()>& fechaTela)
{
    const QString motivo = kel::ui::exceptionText(std::current_exception());
    const bool abortado = kel::retorno::AbortoSilencioso(std::current_exception());
    bool falhaDoBanco = false;
    try {
        throw;
    } catch (const kel::db::EngineFailure&) {
        falhaDoBanco = true;
    } catch (...) {
    }
    kel::db::Connection& c = *conexao();
    if (c.InTransaction())
        c.Rollback();
    AbreLog();
    fechaTela();
    // A failure of the database (another user's lock, a full disk, a damaged
    // file): nothing was kept, and the operator reads just that.
    if (abortado || falhaDoBanco)
        throw;
    throw kel::core::Error(motivo + QStringLiteral("\rProblemas ao executar processo.\r"
                                                   "Verifique os erros e tente processar novamente!"));
}

void TF_ArquivoRetornoDetalhe::gravaExecucaoRejeitada(const std::vector<kel::retorno::ErroLogRetorno>& erros,
                                                      int rejeitadas, std::optional<int> excluidos,
                                                      const std::function<void()>& fechaTela,
                                                      const std::function<void()>& marcaRejeitadas)
{
    kel::db::Connection& c = *conexao();
    c.StartTransaction();
    try {
        AbreLog();
        if (cdsLog.IsEmpty())
            cdsLog.Append();
        else
            cdsLog.Edit();
        const double log = kel::retorno::GravaContadoresLog(cdsLog, 0, rejeitadas, 0, excluidos);
        kel::retorno::gravaErrosLog(c, log, erros);
        marcaRejeitadas();
        c.Commit();
    } catch (...) {
        if (c.InTransaction())
            c.Rollback();
        fechaTela();
        throw;
    }
}

void TF_ArquivoRetornoDetalhe::faseDoProcessamento(const QString& texto)
{
    barraProgressao->setFormat(texto);
    if (AoMudarFase)
        AoMudarFase(texto);
    kel::retorno::processaMensagens(ProgressaoImportacao, true);
}

bool TF_ArquivoRetornoDetalhe::atualizaTelaGravada(const QString& gravado, const std::function<void()>& tela,
                                                   const std::function<void()>& reabre)
{
    std::exception_ptr falha;
    try {
        tela();
        return true;
    } catch (...) {
        falha = std::current_exception();
    }
    // What the database holds, read again: the list's row without the change
    // that could not be written, the lines, the log and the errors.
    bool reaberta = true;
    try {
        if (ClientDataSet* l = lista(); l && l->Active()) {
            if (emEdicao(*l))
                l->Cancel();
            if (l->ChangeCount() > 0)
                l->CancelUpdates();
        }
        if (reabre) {
            reabre();
        } else {
            AbreLinhas();
            AbreLog();
            AbreErros();
            mostraArquivoImportado();
            AtualizaBotoesLinhas();
        }
    } catch (...) {
        reaberta = false;
    }
    ProgressaoImportacao.setPosition(0);
    barraProgressao->setVisible(false);
    barraProgressao->resetFormat();
    kel::ui::avisaGravadoSemTela(gravado, falha, !reaberta);
    if (!reaberta)
        close();
    return false;
}

void TF_ArquivoRetornoDetalhe::encerraExecucaoGravada(int processadas, const std::function<void()>& fechaTela,
                                                      const std::function<void()>& reabre)
{
    ClientDataSet* l = lista();
    if (atualizaTelaGravada(QStringLiteral("Processamento concluído!\rForam processadas %1 linhas e o processamento foi gravado")
                                .arg(processadas),
                            [&] {
                                copiaLogParaLista();
                                fechaTela();
                                kel::retorno::GravaLinhaDaLista(l);
                            },
                            reabre))
        kel::retorno::AvisaProcessamentoConcluido(processadas);
}

void TF_ArquivoRetornoDetalhe::encerraExecucaoRejeitada(int complementoInvalido, std::size_t rejeitadas,
                                                        const std::function<void()>& fechaTela,
                                                        const std::function<void()>& reabre)
{
    ClientDataSet* l = lista();
    atualizaTelaGravada(QStringLiteral("Nada foi processado: as linhas com inconsistência foram marcadas como rejeitadas "
                                       "e os erros foram gravados"),
                        [&] {
                            AbreErros();
                            copiaLogParaLista();
                            fechaTela();
                            kel::retorno::GravaLinhaDaLista(l);
                        },
                        reabre);
    kel::retorno::AvisaInconsistencias(complementoInvalido, rejeitadas);
}

// The file a run processes, checked against what the import stored: its
// name, whether it is on disk, and what the run writes to the return's row
// with its commit (the contents when none were stored, the name when it
// changed).
struct TF_ArquivoRetornoDetalhe::ArquivoProcessado {
    QString nome;
    bool noDisco = false;
    QByteArray conteudo;   // null when the stored contents stand
    bool gravaNome = false;
};

// The company's collection settings and the return's bank, read once per run.
struct TF_ArquivoRetornoDetalhe::ParametrosCobranca {
    QVariant instrucaoAbatimento;
    QString tipoAcrescimo, tipoDesconto;
    double banco = 0;
};

// What a run's lines leave: their counts, the failed lines and their error
// rows, the log's items, and the instruction whose complement did not fit.
struct TF_ArquivoRetornoDetalhe::ResultadoLinhas {
    int processadas = 0, ignoradas = 0;
    std::vector<double> falhas;
    std::vector<ErroLinha> erros;
    std::vector<ItemLog> itens;
    int complementoInvalido = -1;
};

void TF_ArquivoRetornoDetalhe::recusaRetornoSemLinhasOuProcessado()
{
    if (!cdsRetorno.Active() || cdsRetorno.IsEmpty()) {
        aviso(QStringLiteral(".:: Advertência ::."),
              QStringLiteral("Não existe nenhum título importado para processar o retorno.\r\r"
                             "Importe algum \"arquivo retorno\" para poder processá-lo !"));
        kel::ui::Abort();
    }
    // A processed return is never posted twice.
    if (RetornoProcessado()) {
        ExibeMensagem(QStringLiteral("Este retorno já foi processado e não pode ser processado de novo."), alerta);
        kel::ui::Abort();
    }
}

TF_ArquivoRetornoDetalhe::ArquivoProcessado TF_ArquivoRetornoDetalhe::confereArquivoDoRetorno(double retorno)
{
    kel::db::Connection& c = *conexao();
    ArquivoProcessado a;
    // The file this return imported, unchanged since the import. The import
    // stored the very bytes its reader parsed, so a file no longer on disk
    // (imported on another workstation, moved away) is processed from them;
    // a file on disk must still hold those bytes.
    const QString arquivo = cdsLog.IsEmpty() ? QString() : cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString();
    a.nome = arquivo;
    // The stored contents are compared piece by piece as the engine reads
    // them, never held in memory.
    const QString nomeGuardado =
        c.ExecSQLScalar(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno})
            .toString();
    QFile f(arquivo);
    a.noDisco = !arquivo.isEmpty() && f.open(QIODevice::ReadOnly);
    const auto comparacao = [&] {
        if (a.noDisco)
            return kel::db::comparaBlob(c, QStringLiteral("TORVA_FIN.RETORNO"), QStringLiteral("ARQUIVO_RETORNO"),
                                        QStringLiteral("SEQUENCIAL_RETORNO"), retorno, f);
        // Without the file, only whether contents were stored.
        QBuffer nada;
        nada.open(QIODevice::ReadOnly);
        return kel::db::comparaBlob(c, QStringLiteral("TORVA_FIN.RETORNO"), QStringLiteral("ARQUIVO_RETORNO"),
                                    QStringLiteral("SEQUENCIAL_RETORNO"), retorno, nada);
    }();
    const bool guardado = comparacao != kel::db::ComparacaoBlob::Ausente;
    if (!a.noDisco && !guardado) {
        ExibeMensagem(QStringLiteral("O arquivo deste retorno não foi encontrado:\r") + arquivo +
                          QStringLiteral("\rNada foi processado."),
                      alerta);
        kel::ui::Abort();
    }
    if (a.noDisco) {
        if (!guardado) {
            f.seek(0);
            a.conteudo = f.readAll();
        } else if (comparacao != kel::db::ComparacaoBlob::Igual) {
            ExibeMensagem(QStringLiteral("O arquivo deste retorno foi alterado depois da importação:\r") + arquivo +
                              QStringLiteral("\rImporte-o de novo antes de processar. Nada foi processado."),
                          alerta);
            kel::ui::Abort();
        }
        f.close();
    }
    a.gravaNome = nomeGuardado != arquivo;
    return a;
}

void TF_ArquivoRetornoDetalhe::gravaPendenciasAntesDoProcessamento(const QString& arquivo)
{
    ClientDataSet* l = lista();
    // The list row is written only when it changes: the return's row holds
    // the file, and writing any of its columns writes the whole row again.
    if (l && l->Active() && (emEdicao(*l) || l->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString() != arquivo)) {
        if (!emEdicao(*l))
            l->Edit();
        l->FieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(arquivo);
        l->Post();
        l->ApplyUpdates(0);
    }
    if (emEdicao(cdsLog))
        cdsLog.Post();
    if (emEdicao(cdsRetorno))
        cdsRetorno.Post();
}

QSet<qint64> TF_ArquivoRetornoDetalhe::confereTitulosDoRetorno(double retorno)
{
    // The receipts of the titles as the question finds them: a title that
    // gets another before the run holds the lock was posted meanwhile, by
    // another user, and the operator has to see it.
    QSet<qint64> recebimentosAntes;
    for (const RecebimentoDoTitulo& r : recebimentosDosTitulos(*conexao(), retorno))
        recebimentosAntes.insert(chaveRecebimento(r));
    kel::retorno::processaMensagens(ProgressaoImportacao, true);
    bool liquidado = false;
    if (!ExisteTituloLiquidado(liquidado)) {
        barraProgressao->setVisible(false);
        aviso(QStringLiteral(".:: Advertência ::."),
              QStringLiteral("Não existe item Ativo para ser processado.\r\rVerifique se não foram todos Ignorados/Excluído!"));
        kel::ui::Abort();
    }
    if (liquidado && dialogs().messageBox(QStringLiteral(".:: Confirmar Processamento do Retorno ::."),
                                          QStringLiteral("O arquivo de retorno contém títulos já liquidados (títulos destacados "
                                                         "em vermelho)! Deseja continuar o processamento?"),
                                          MsgIcon::Question, MsgButtons::YesNo) != kel::ui::mrYes) {
        barraProgressao->setVisible(false);
        kel::ui::Abort();
    }
    return recebimentosAntes;
}

TF_ArquivoRetornoDetalhe::ParametrosCobranca TF_ArquivoRetornoDetalhe::leParametrosCobranca()
{
    const QVariantList parametros = conexao()->ExecSQLFirstRow(
        QStringLiteral("SELECT INSTRUCAO_ABATIMENTO_COBRANCA, TIPO_ACRESCIMO_COBRANCA, TIPO_DESCONTO_COBRANCA "
                       "FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :1"),
        {F_ArquivoRetorno ? F_ArquivoRetorno->EmpresaSelecionada() : CampoRetorno(QStringLiteral("CODIGO_EMPRESA")).toDouble()});
    ParametrosCobranca r;
    r.instrucaoAbatimento = parametros.value(0);
    r.tipoAcrescimo = parametros.value(1).toString();
    r.tipoDesconto = parametros.value(2).toString();
    r.banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toDouble();
    return r;
}

void TF_ArquivoRetornoDetalhe::reconfereSobATrava(double retorno, const ArquivoProcessado& arquivo,
                                                  const QSet<qint64>& recebimentosAntes)
{
    kel::db::Connection& c = *conexao();
    // The lock may have waited for another user's run, which may have
    // processed this return.
    if (RetornoProcessado()) {
        c.Rollback();
        ExibeMensagem(QStringLiteral("Este retorno já foi processado e não pode ser processado de novo."), alerta);
        kel::ui::Abort();
    }
    // Under the lock, nothing another user posted before it is posted
    // again: neither a copy of this file that another return of the
    // account processed, under whatever name, ...
    QFile noDiscoAgora(arquivo.nome);
    QBuffer guardadoAgora;
    const double anterior = kel::retorno::RetornoProcessadoComConteudo(
        c, CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).toDouble(), retorno, [&]() -> QIODevice& {
            // The contents this run posts: the file on disk (checked above
            // to hold them), else those the import stored.
            if (arquivo.noDisco && noDiscoAgora.open(QIODevice::ReadOnly))
                return noDiscoAgora;
            guardadoAgora.setData(c.ExecSQLScalar(QStringLiteral("SELECT ARQUIVO_RETORNO FROM TORVA_FIN.RETORNO "
                                                                 "WHERE SEQUENCIAL_RETORNO = :1"),
                                                  {retorno})
                                      .toByteArray());
            guardadoAgora.open(QIODevice::ReadOnly);
            return guardadoAgora;
        });
    if (anterior != 0) {
        c.Rollback();
        ExibeMensagem(kel::retorno::MensagemArquivoJaProcessado(
                          anterior, QStringLiteral("Este retorno não será processado, para que nada seja baixado duas vezes.")),
                      alerta);
        kel::ui::Abort();
    }
    // ... nor a title that got a receipt since the question about the
    // settled titles: the operator reviews the return again. A receipt
    // removed meanwhile is no receipt added; a receipt that took the
    // place of a removed one is.
    for (const RecebimentoDoTitulo& r : recebimentosDosTitulos(c, retorno)) {
        if (recebimentosAntes.contains(chaveRecebimento(r)))
            continue;
        const QString mensagem = mensagemRecebimentoNovo(c, r);
        c.Rollback();
        ExibeMensagem(mensagem, alerta);
        kel::ui::Abort();
    }
}

namespace {

// The titles of the lines as they stand once the run holds the lock, read
// at once: a title's first line takes its row from here (nothing of the run
// has written it yet); a later line of a title the run already went through
// reads it again, as it is by then.
class TitulosAntes {
public:
    TitulosAntes(kel::db::Connection& c, double retorno) : m_c(c)
    {
        Query q(&c);
        q.setSQL(QStringLiteral("SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_BAIXA, NVL(T.SEQUENCIAL_BORDERO, 0) "
                                "FROM TORVA_FIN.ARQUIVO_RETORNO AR JOIN TORVA_FIN.TITULO_RECEBER T "
                                "ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER "
                                "WHERE AR.SEQUENCIAL_RETORNO = :RETORNO"));
        q.ParamByName(QStringLiteral("RETORNO")).setAsFloat(retorno);
        q.Open();
        m_titulos.reserve(q.RecordCount());
        for (q.First(); !q.Eof(); q.Next())
            m_titulos.insert(q.Fields(0).AsLargeInt(), {q.Fields(1).Value(), q.Fields(2).Value()});
    }
    // 1, the settlement date and the bordero (0 when none); empty when the
    // title does not exist.
    QVariantList le(double titulo)
    {
        const qint64 chave = qint64(titulo);
        if (double(chave) == titulo) {
            const auto it = m_titulos.find(chave);
            if (it != m_titulos.end()) {
                QVariantList t = {1, std::move(it->dataBaixa), std::move(it->bordero)};
                m_titulos.erase(it);
                return t;
            }
        }
        return m_c.ExecSQLFirstRow(QStringLiteral("SELECT 1, DATA_BAIXA, NVL(SEQUENCIAL_BORDERO, 0) FROM TORVA_FIN.TITULO_RECEBER "
                                                  "WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                   {titulo});
    }

private:
    struct Titulo {
        QVariant dataBaixa, bordero;
    };
    kel::db::Connection& m_c;
    QHash<qint64, Titulo> m_titulos;
};

} // namespace

// The lines of a run posted one by one through the block, under the lock:
// each line's log item, what the company holds back, the parameters of its
// posting (the kind of settlement of a title in a bordero, the receipt's
// values, the instruction's complement), then the block's execution.
struct TF_ArquivoRetornoDetalhe::ProcessaLinhas {
    ProcessaLinhas(TF_ArquivoRetornoDetalhe& tela, kel::retorno::BlocoProcessaRetorno& bloco, const ParametrosCobranca& par,
                   double retorno, ResultadoLinhas& r)
        : t(tela), c(*tela.conexao()), bloco(bloco), par(par), retorno(retorno), r(r), titulos(c, retorno)
    {
    }

    TF_ArquivoRetornoDetalhe& t;
    kel::db::Connection& c;
    kel::retorno::BlocoProcessaRetorno& bloco;
    const ParametrosCobranca& par;
    const double retorno;
    ResultadoLinhas& r;
    TitulosAntes titulos;
    QHash<double, QString> dataBaixaConta;   // RETORNO_DATA_BAIXA_TITULO of each account

    Field& campo(const char* nome) { return t.cdsRetorno.FieldByName(QString::fromLatin1(nome)); }
    Field& fId = campo("ID_ARQUIVO_RETORNO");
    Field& fLinha = campo("LINHA");
    Field& fExcluido = campo("EXCLUIDO");
    Field& fTitulo = campo("SEQUENCIAL_TITULO_RECEBER");
    Field& fCarteira = campo("CARTEIRA_BANCO");
    Field& fOcorrencia = campo("CODIGO_OCORRENCIA");
    Field& fDescricao = campo("DESCRICAO_OCORRENCIA");
    Field& fVencimento = campo("DATA_VENCIMENTO");
    Field& fConta = campo("SEQUENCIAL_CONTA_CORRENTE");
    Field& fMovimento = campo("DATA_MOVIMENTO");
    Field& fCredito = campo("DATA_CREDITO");
    Field& fOperacao = campo("DATA_OPERACAO");
    Field& fLiquidar = campo("VALOR_LIQUIDAR_RETORNO");
    Field& fAcrescimo = campo("VALOR_ACRESCIMO");
    Field& fDesconto = campo("VALOR_DESCONTO");
    Field& fPago = campo("VALOR_PAGO");
    Field& fBruto = campo("VALOR_BRUTO");
    Field& fAberto = campo("VALOR_ABERTO");
    Field& fValorTitulo = campo("VALOR_TITULO");
    Field& fMovBancario = campo("EXECUTA_MOV_BANCARIO");
    Field& fRetInstrucao = campo("EXECUTA_RET_INSTRUCAO");
    Field& fVencido = campo("VENCIDO");
    Field& fObs = campo("OBS_IMPORTACAO");
    Field& fEmpresa = campo("CODIGO_EMPRESA");
    Field& fCarteiraTitulo = campo("CARTEIRA_TITULO");
    Field& f_AtualizaNossoNumero = campo("ATUALIZA_NOSSO_NUMERO");
    Field& f_NossoNumero = campo("NOSSO_NUMERO");
    Field& f_NossoNumeroCorrespondente = campo("NOSSO_NUMERO_CORRESPONDENTE");
    Field& f_ContaAcrescimo1 = campo("CONTA_ACRESCIMO1");
    Field& f_ContaDesconto1 = campo("CONTA_DESCONTO1");
    Field& f_MotivoRejeicao = campo("MOTIVO_REJEICAO");
    Field& f_Complemento = campo("COMPLEMENTO");
    Field& f_TipoCobranca1 = campo("TIPO_COBRANCA1");
    Field& f_TipoCobranca2 = campo("TIPO_COBRANCA2");
    Field& f_CodigoTipoBaixa = campo("CODIGO_TIPO_BAIXA");
    Field& f_SequencialContaOriginal = campo("SEQUENCIAL_CONTA_ORIGINAL");
    Field& f_CodigoHistorico = campo("CODIGO_HISTORICO");
    Field& f_CodigoEspecieMovimento = campo("CODIGO_ESPECIE_MOVIMENTO");
    Field& f_NumeroTitulo = campo("NUMERO_TITULO");
    Field& f_IdentificadorTituloBanco = campo("IDENTIFICADOR_TITULO_BANCO");

    void executa()
    {
        t.faseDoProcessamento(QStringLiteral("Processando as linhas: %p%"));
        t.cdsRetorno.First();
        while (!t.cdsRetorno.Eof()) {
            t.ProgressaoImportacao.passo();
            kel::retorno::processaMensagens(t.ProgressaoImportacao);
            const double titulo = fTitulo.AsFloat();
            const QString liquidar = fLiquidar.AsString();
            const bool liquidaPago = liquidar == QStringLiteral("P") || liquidar.isEmpty();
            if (fExcluido.AsInteger() != 0)
                ignora(titulo, liquidaPago);
            else if (!processa(titulo, liquidaPago))
                break;
            if (t.AoProcessarLinha)
                t.AoProcessarLinha(fLinha.AsInteger(), t.ProgressaoImportacao.Position);
            t.cdsRetorno.Next();
        }
    }

    // A line left out by the operator: counted, and logged when it has a title.
    void ignora(double titulo, bool liquidaPago)
    {
        ++r.ignoradas;
        if (titulo <= 0)
            return;
        ItemLog item;
        item.titulo = titulo;
        item.ocorrencia = fOcorrencia.Value();
        item.descricao = fDescricao.Value();
        item.vencimento = fVencimento.Value();
        item.motivo = QStringLiteral("Linha Ignorada");
        item.carteira = fCarteira.Value();
        item.valorTitulo = fValorTitulo.Value();
        item.valorPago = liquidaPago ? fPago.Value() : fAberto.Value();
        r.itens.push_back(item);
    }

    // An active line posted; a line that fails gets its error row. False when
    // the run stops at it (an instruction's complement that does not fit).
    bool processa(double titulo, bool liquidaPago)
    {
        kel::retorno::ParametrosProcessamento p;   // every parameter afresh
        try {
            posta(p, titulo, liquidaPago);
            ++r.processadas;
        } catch (const ErroComplemento& e) {
            r.complementoInvalido = e.codigo;
            r.falhas.push_back(fId.AsFloat());
            r.erros.push_back({fLinha.Value(), fObs.AsString().trimmed() + QStringLiteral(" Chave Tit(") +
                                                   kel::text::FloatToStr(p.SEQUENCIAL_TITULO_RECEBER) +
                                                   QStringLiteral(")Complemento inválido para a instrução ") +
                                                   QString::number(e.codigo)});
            return false;
        } catch (const kel::ui::SilentAbort&) {
            throw;
        } catch (const kel::db::EngineFailure&) {
            // A failure of the database (another user's lock, a full disk, a
            // damaged file) is no fault of the line: the run stops.
            throw;
        } catch (...) {
            r.falhas.push_back(fId.AsFloat());
            r.itens.clear();
            r.erros.push_back({fLinha.Value(), fObs.AsString().trimmed() + QStringLiteral(" Chave Tit(") +
                                                   kel::text::FloatToStr(p.SEQUENCIAL_TITULO_RECEBER) + QStringLiteral(")") +
                                                   kel::ui::exceptionText(std::current_exception())});
        }
        return true;
    }

    // Whether the account settles its titles by the credit date (else by the
    // movement's), read once per account.
    bool pelaDataCredito()
    {
        const double conta = fConta.AsFloat();
        auto dataBaixa = dataBaixaConta.find(conta);
        if (dataBaixa == dataBaixaConta.end())
            dataBaixa = dataBaixaConta.insert(
                conta, c.ExecSQLScalar(QStringLiteral("SELECT RETORNO_DATA_BAIXA_TITULO FROM TORVA_FIN.CONTA_CORRENTE "
                                                      "WHERE SEQUENCIAL_CONTA_CORRENTE = :1"),
                                       {conta})
                           .toString());
        return *dataBaixa == QStringLiteral("C");
    }

    // The line's posting, in its steps; the log's item kept once the block ran.
    void posta(kel::retorno::ParametrosProcessamento& p, double titulo, bool liquidaPago)
    {
        // F1 the log item.
        ItemLog item;
        item.titulo = titulo;
        item.ocorrencia = fOcorrencia.Value();
        item.descricao = fDescricao.Value();
        item.vencimento = fVencimento.Value();
        const bool pelaCredito = pelaDataCredito();
        item.liquidacao = pelaCredito ? fCredito.Value() : fMovimento.Value();
        item.acrescimo = liquidaPago ? fAcrescimo.AsFloat() : 0;
        item.desconto = (liquidaPago && par.tipoDesconto != QStringLiteral("P")) ? fDesconto.AsFloat() : 0;
        if (item.desconto < 0)
            item.desconto = 0;
        item.valorTitulo = fValorTitulo.Value();
        item.valorPago = liquidaPago ? fPago.Value() : fAberto.Value();

        // F2 the title, which must exist for anything to be posted to it,
        // with its bordero (read here: nothing writes the title before F8).
        const QVariantList tituloLido = titulos.le(titulo);
        const bool existe = !tituloLido.isEmpty();
        p.BAIXADO = (existe && !nulo(tituloLido.value(1))) ? 1 : 0;

        // F3
        p.ATUALIZA_NOSSO_NUMERO = f_AtualizaNossoNumero.AsInteger();
        p.NOSSO_NUMERO = f_NossoNumero.Value();
        p.NOSSO_NUMERO_BCOCORRESPONDENTE = f_NossoNumeroCorrespondente.Value();
        p.CONTA_ACRESCIMO1 = f_ContaAcrescimo1.Value();
        p.CONTA_DESCONTO1 = f_ContaDesconto1.Value();
        p.SEQUENCIAL_TITULO_RECEBER = titulo;

        retemOuPosta(p, item);
        if ((p.INSERE_INSTRUCAO == 1 || p.INSERE_RECEBIMENTO == 1) && !existe)
            throw kel::core::Error(QStringLiteral("Título não encontrado."));

        // F7
        p.INSTRUCAO_RETORNADA = t.BuscaInstrucaoBanco(fOcorrencia.AsInteger(), int(par.banco));
        p.SEQUENCIAL_RETORNO = retorno;
        p.OBS_INSTRUCAO = f_MotivoRejeicao.Value();
        p.COMPLEMENTO = f_Complemento.Value();
        p.INSTRUCAO_ABATIMENTO_COBRANCA = par.instrucaoAbatimento;

        // F8 and F9: a title in a bordero.
        const double bordero = existe ? tituloLido.value(2).toDouble() : 0;
        if (bordero > 0)
            p.RETORNA_TIT_CARTEIRA_COBRANCA =
                t.RetornaTitCartCobranca(p.INSTRUCAO_RETORNADA, f_TipoCobranca1.AsFloat(), f_TipoCobranca2.AsFloat());
        if (p.INSERE_RECEBIMENTO == 1)
            parametrosRecebimento(p, titulo, bordero, liquidaPago, pelaCredito);
        // F12
        p.CARTEIRA_RETORNO_BANCO = fCarteira.Value();
        p.IDENTIFICADOR_TITULO_BANCO = f_IdentificadorTituloBanco.Value();
        confereComplemento(p);
        // F13
        bloco.executa(p);
        r.itens.push_back(item);
    }

    // F4 to F6: the hold-back of what the company does not accept; else what
    // the block inserts, a partial settlement where the company takes the
    // discount so.
    void retemOuPosta(kel::retorno::ParametrosProcessamento& p, ItemLog& item)
    {
        const QString& tipoDesconto = par.tipoDesconto;
        const double valorTitulo = fValorTitulo.AsFloat(), pago = fPago.AsFloat(), acrescimo = fAcrescimo.AsFloat();
        const bool retido =
            fMovBancario.AsInteger() == 1 &&
            ((tipoDesconto.toUpper() == QStringLiteral("N") && valorTitulo > pago) ||
             (par.tipoAcrescimo.toUpper() == QStringLiteral("N") && acrescimo > 0 && fVencido.AsInteger() == 0) ||
             (par.tipoAcrescimo.toUpper() == QStringLiteral("T") && acrescimo > 0));
        if (retido) {
            item.motivo = acrescimo > 0 ? QStringLiteral("Titulo com acréscimo") : QStringLiteral("Titulo com desconto");
        } else {
            p.INSERE_INSTRUCAO = fRetInstrucao.AsInteger();
            p.INSERE_RECEBIMENTO = fMovBancario.AsInteger();
            p.INSERE_INSTRUCAO_ABATIMENTO = tipoDesconto == QStringLiteral("I") ? 1 : 0;
            if (tipoDesconto == QStringLiteral("P") && fDesconto.AsFloat() > 0) {
                p.LIQUIDACAO_PARCIAL = 1;
                item.motivo = QStringLiteral("Liquidação Parcial");
            }
        }
        if (tipoDesconto == QStringLiteral("P") && fDesconto.AsFloat() > 0)
            item.liquidado = 0;
        else
            item.liquidado = p.INSERE_RECEBIMENTO == 1 ? 1 : 0;
        item.carteira = fCarteira.Value();
    }

    // F9 to F11: the receipt's kind of settlement, keys, dates and values.
    void parametrosRecebimento(kel::retorno::ParametrosProcessamento& p, double titulo, double bordero, bool liquidaPago,
                               bool pelaCredito)
    {
        if (bordero > 0) {
            const double tipoBaixa = tipoBaixaDoBordero(titulo, bordero);
            p.INSERE_RECEBIMENTO_FATURA = t.RetornadoCartCobranca(titulo) == 1 ? 0 : t.ValidaTipoBaixaNormal(tipoBaixa);
            p.CODIGO_TIPO_BAIXA = tipoBaixa;
        } else {
            p.CODIGO_TIPO_BAIXA = f_CodigoTipoBaixa.Value();
        }
        // F10
        p.CODIGO_EMPRESA = fEmpresa.Value();
        p.SEQUENCIAL_CONTA_CORRENTE = fConta.Value();
        p.CODIGO_HISTORICO = f_CodigoHistorico.Value();
        p.CODIGO_ESPECIE_MOVIMENTO = f_CodigoEspecieMovimento.Value();
        p.NUMERO_TITULO = f_NumeroTitulo.Value();
        if (pelaCredito) {
            p.DATA_CREDITO = fCredito.Value();
            p.DATA_OPERACAO = fOperacao.Value();
        } else {
            p.DATA_CREDITO = fMovimento.Value();
        }
        // F11
        p.VALOR_BRUTO = fBruto.AsFloat();
        if (liquidaPago) {
            p.VALOR_PAGO = fPago.AsFloat();
            p.VALOR_DESCONTO = fDesconto.AsFloat();
            p.VALOR_ACRESCIMO = fAcrescimo.AsFloat();
        } else {
            p.VALOR_PAGO = fAberto.AsFloat();
        }
    }

    // The kind of settlement of a title in a bordero: the account's, for a
    // bordero negotiated with a bank; the factoring's, for one negotiated
    // with a factoring; the line's otherwise. A bordero without its kind
    // configured fails the line.
    double tipoBaixaDoBordero(double titulo, double bordero)
    {
        double tipoBaixa = f_CodigoTipoBaixa.AsFloat();
        const QVariantList b = c.ExecSQLFirstRow(
            QStringLiteral("SELECT B.CODIGO_FACTORING, F.RAZAO_SOCIAL, B.CODIGO_EMPRESA, B.CODIGO_BANCO, BC.NOME "
                           "FROM TORVA_FIN.BORDERO B "
                           "LEFT JOIN TORVA_FIN.FACTORING F ON F.CODIGO_FACTORING = B.CODIGO_FACTORING "
                           "LEFT JOIN TORVA_FIN.BANCO BC ON BC.CODIGO_BANCO = B.CODIGO_BANCO "
                           "WHERE B.SEQUENCIAL_BORDERO = :1"),
            {bordero});
        if (b.isEmpty())
            return tipoBaixa;
        const QString empresa = fEmpresa.AsString();
        if (nulo(b.value(0)) && !nulo(b.value(3))) {
            tipoBaixa = t.BuscaTipoBaixaContaRetorno(titulo, f_SequencialContaOriginal.AsFloat(), fCarteira.AsFloat());
            if (tipoBaixa == 0)
                throw kel::core::Error(QStringLiteral(" Da empresa ") + empresa +
                                       QStringLiteral("  está vinculado a um Borderô negociado com o Banco ") +
                                       b.value(3).toString() + QStringLiteral(" - ") + b.value(4).toString() +
                                       QStringLiteral(", Carteira ") + fCarteiraTitulo.AsString() +
                                       QStringLiteral(",  e não foi encontrado Tipo de Baixa configurada nos Parametros de "
                                                      "Cobrança para a conta do Título! Por favor, verifique!"));
        } else if (!nulo(b.value(0))) {
            tipoBaixa = t.BuscaTipoBaixaFactoring(fEmpresa.AsFloat(), b.value(0).toDouble());
            if (tipoBaixa == 0)
                throw kel::core::Error(QStringLiteral(" Da empresa ") + empresa + QStringLiteral(" está vinculado a um Borderô ") +
                                       QStringLiteral(" negociado com a Factoring ") + b.value(0).toString() +
                                       QStringLiteral(" - ") + b.value(1).toString() +
                                       QStringLiteral(" , e não foi encontrado Tipo de Baixa") +
                                       QStringLiteral(" configurada nos Parametros Financeiro, aba \"Negociação Desconto "
                                                      "Títulos\"! Por favor, verifique!"));
        }
        return tipoBaixa;
    }

    // An instruction returned must carry a complement its type converts
    // (none counts as "-"): else the run stops at the line.
    void confereComplemento(const kel::retorno::ParametrosProcessamento& p)
    {
        if (fRetInstrucao.AsInteger() != 1)
            return;
        const QString tipo = t.TipoComplemento(p.INSTRUCAO_RETORNADA);
        const QString complemento =
            nulo(p.COMPLEMENTO) || p.COMPLEMENTO.toString().isEmpty() ? QStringLiteral("-") : p.COMPLEMENTO.toString();
        if (!kel::retorno::ComplementoConverte(c, tipo, complemento))
            throw ErroComplemento(p.INSTRUCAO_RETORNADA);
    }
};

void TF_ArquivoRetornoDetalhe::gravaResultadoProcessamento(kel::retorno::BlocoProcessaRetorno& bloco, double retorno,
                                                          ResultadoLinhas& r, int total, const ArquivoProcessado& arquivo)
{
    kel::db::Connection& c = *conexao();
    faseDoProcessamento(QStringLiteral("Gravando o resultado do processamento..."));
    // Every line went through the block: the lines' outcomes at once.
    using Cobertura = kel::retorno::BlocoProcessaRetorno::Cobertura;
    const bool todas = !cdsRetorno.Filtered() && r.processadas + r.ignoradas == total;
    bloco.gravaSituacoes(retorno, !todas ? Cobertura::Algumas
                                  : r.ignoradas == 0 ? Cobertura::TodasAsLinhas
                                                     : Cobertura::TodasAsAtivas);
    if (!emEdicao(cdsLog))
        cdsLog.Edit();
    const double log = kel::retorno::GravaContadoresLog(cdsLog, r.processadas, 0, 1, r.ignoradas);
    kel::retorno::gravaItensLog(c, log, r.itens, [this] { kel::retorno::processaMensagens(ProgressaoImportacao); });
    std::vector<ItemLog>().swap(r.itens);   // stored: not held while the grid is brought up to date
    // The file's contents stay as the import stored them (checked above).
    if (!arquivo.conteudo.isNull())
        c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET ARQUIVO_RETORNO = :1, NOME_ARQUIVO = :2 "
                                 "WHERE SEQUENCIAL_RETORNO = :3"),
                  {arquivo.conteudo, arquivo.nome, retorno});
    else if (arquivo.gravaNome)
        c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET NOME_ARQUIVO = :1 WHERE SEQUENCIAL_RETORNO = :2"),
                  {arquivo.nome, retorno});
    c.Commit();
}

// The run in its phases: the return and its file checked, the titles checked
// (and the operator asked about the settled ones), then under the lock the
// re-checks, the lines processed and the result recorded, and the screen
// brought up to date.
void TF_ArquivoRetornoDetalhe::processaArquivo()
{
    processamentoGravado = false;
    kel::db::Connection& c = *conexao();
    recusaRetornoSemLinhasOuProcessado();
    if (!cdsLog.Active())
        AbreLog();
    const double retorno = SequencialRetorno();
    const ArquivoProcessado arquivo = confereArquivoDoRetorno(retorno);

    const int total = cdsRetorno.RecordCount();
    ProgressaoImportacao.setPosition(0);
    ProgressaoImportacao.setMax(total);
    barraProgressao->setVisible(true);
    gravaPendenciasAntesDoProcessamento(arquivo.nome);

    // The run's controls stay disabled while it runs (it lets the window
    // process its events, never the operator's input); a run that ends
    // before its screen is closed gives them back as they were.
    const bool importarAntes = B_ImportarArquivo->isEnabled(), processarAntes = B_ProcessarRetorno->isEnabled(),
               excluirAntes = btnExcluir->isEnabled();
    B_ImportarArquivo->setEnabled(false);
    B_ProcessarRetorno->setEnabled(false);
    btnExcluir->setEnabled(false);
    auto devolveControles = qScopeGuard([&] {
        B_ImportarArquivo->setEnabled(importarAntes);
        B_ProcessarRetorno->setEnabled(processarAntes);
        btnExcluir->setEnabled(excluirAntes);
        barraProgressao->resetFormat();
    });
    faseDoProcessamento(QStringLiteral("Conferindo os títulos do retorno..."));
    const QSet<qint64> recebimentosAntes = confereTitulosDoRetorno(retorno);
    const ParametrosCobranca parametros = leParametrosCobranca();

    const QVariant linhaAtual = cdsRetorno.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).Value();
    cdsRetorno.DisableControls();
    B_ImportarArquivo->setEnabled(false);
    ResultadoLinhas resultado;
    resultado.itens.reserve(size_t(total));

    // After a run that committed, the rows in memory take what it changed;
    // otherwise (or when they cannot) the lines are opened again.
    bool concluido = false;
    bool controlesDesligados = true;
    const auto ligaControles = [&] {
        if (controlesDesligados) {
            controlesDesligados = false;
            cdsRetorno.EnableControls();
        }
    };
    const auto fechaTela = [&] {
        devolveControles.dismiss();
        // A failure while the screen is brought up to date leaves the grid
        // drawn and the bar put away all the same.
        auto guarda = qScopeGuard([&] {
            ligaControles();
            ProgressaoImportacao.setPosition(0);
            barraProgressao->setVisible(false);
            barraProgressao->resetFormat();
        });
        if (concluido)
            faseDoProcessamento(QStringLiteral("Atualizando a tela..."));
        else
            barraProgressao->setVisible(false);
        if (!concluido || !AtualizaLinhasProcessadas())
            AbreLinhas();
        ligaControles();
        if (!nulo(linhaAtual))
            cdsRetorno.Locate(QStringLiteral("ID_ARQUIVO_RETORNO"), linhaAtual);
        // A run that committed processed the return: the buttons say so
        // without asking the database again.
        if (concluido)
            AtualizaBotoesLinhas(true);
        else
            AtualizaBotoesLinhas();
        // A run that did not commit left the return as it was: it can be
        // imported again, as before the run.
        if (!concluido)
            B_ImportarArquivo->setEnabled(CampoRetorno(QStringLiteral("EXCLUIDO")).toDouble() <= 0 && !RetornoProcessado());
    };

    // One transaction for the whole run. It takes the lock when it begins,
    // waiting for another user's run. A wait that runs out ends the run like
    // any other failure (the window given back as it was).
    try {
        c.StartTransaction();
        reconfereSobATrava(retorno, arquivo, recebimentosAntes);
        kel::retorno::BlocoProcessaRetorno bloco(c);
        bloco.adiaSituacoes();
        kel::retorno::ContratoRetorno::CacheInstrucoes cache(*this);
        ProcessaLinhas(*this, bloco, parametros, retorno, resultado).executa();
        if (resultado.falhas.empty()) {
            gravaResultadoProcessamento(bloco, retorno, resultado, total, arquivo);
            concluido = true;
            processamentoGravado = true;
        } else {
            c.Rollback();
        }
    } catch (...) {
        encerraExecucaoFalha([&] {
            copiaLogParaLista();
            fechaTela();
        });
    }

    // From here on the run is kept (posted, or its rejected lines marked): a
    // failure while the screen and the list's row are brought up to date is
    // told as such, never as a run that kept nothing.
    if (resultado.falhas.empty()) {
        B_ProcessarRetorno->setEnabled(false);
        btnExcluir->setEnabled(false);
        // The file keeps its contents in the database; its name changes to
        // ".BAK" (a file processed from the stored contents is not on disk).
        if (arquivo.noDisco)
            kel::retorno::RenomeiaArquivoProcessado(arquivo.nome);
        encerraExecucaoGravada(resultado.processadas, fechaTela);
    } else {
        gravaExecucaoRejeitada(resultado.erros, int(resultado.falhas.size()), resultado.ignoradas, fechaTela, [&] {
            LimpaClausulaIn(1);
            for (double id : resultado.falhas)
                InsereClausulaIn(1, id);
            c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = 'R', REJEITADO = 1 "
                                     "WHERE ID_ARQUIVO_RETORNO IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 1)"));
        });
        encerraExecucaoRejeitada(resultado.complementoInvalido, resultado.falhas.size(), fechaTela);
    }
    B_Grava->setEnabled(false);
}
