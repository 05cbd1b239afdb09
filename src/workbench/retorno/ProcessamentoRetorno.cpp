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
#include "workbench/retorno/DivisaoRecebimento.h"
#include "workbench/retorno/DuplicidadeRetorno.h"
#include "workbench/retorno/FechamentoRetorno.h"
#include "workbench/retorno/LancamentoDaLinha.h"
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
#include <algorithm>
#include <cmath>
#include <vector>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Field;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;
using kel::retorno::ParametrosCobranca;
using kel::retorno::ResultadoLinhas;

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

void aviso(const QString& caption, const QString& texto)
{
    dialogs().messageBox(caption, texto, MsgIcon::Warning, MsgButtons::OK);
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
    // The counters the run put on the list's row went with it.
    kel::retorno::DesfazLinhaDaLista(lista());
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
    faseDoProcessamento(texto, *barraProgressao, ProgressaoImportacao);
}

void TF_ArquivoRetornoDetalhe::faseDoProcessamento(const QString& texto, QProgressBar& barra,
                                                   const kel::retorno::Progressao& progresso)
{
    barra.setFormat(texto);
    if (AoMudarFase)
        AoMudarFase(texto);
    kel::retorno::processaMensagens(progresso, true);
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
        kel::retorno::DesfazLinhaDaLista(lista());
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

void TF_ArquivoRetornoDetalhe::recusaRetornoSemTitulos()
{
    aviso(QStringLiteral(".:: Advertência ::."),
          QStringLiteral("Não existe nenhum título importado para processar o retorno.\r\r"
                         "Importe algum \"arquivo retorno\" para poder processá-lo !"));
    kel::ui::Abort();
}

void TF_ArquivoRetornoDetalhe::recusaRetornoJaProcessado(double retorno, bool peloServicoTambem, bool desfazTransacao)
{
    kel::db::Connection& db = *conexao();
    const auto processadoNoServico = [&] {
        return db.ExecSQLScalar(QStringLiteral("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                                {retorno})
                   .toString() == QStringLiteral("Processado");
    };
    if (!RetornoProcessado() && !(peloServicoTambem && processadoNoServico()))
        return;
    if (desfazTransacao && db.InTransaction())
        db.Rollback();
    ExibeMensagem(QStringLiteral("Este retorno já foi processado e não pode ser processado de novo."), alerta);
    kel::ui::Abort();
}

TF_ArquivoRetornoDetalhe::ArquivoProcessado TF_ArquivoRetornoDetalhe::confereArquivoDoRetorno(double retorno)
{
    kel::db::Connection& db = *conexao();
    ArquivoProcessado arquivo;
    // The file this return imported, unchanged since the import. The import
    // stored the very bytes its reader parsed, so a file no longer on disk
    // (imported on another workstation, moved away) is processed from them;
    // a file on disk must still hold those bytes.
    const QString nome = cdsLog.IsEmpty() ? QString() : cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString();
    arquivo.nome = nome;
    // The stored contents are compared piece by piece as the engine reads
    // them, never held in memory.
    const QString nomeGuardado =
        db.ExecSQLScalar(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno})
            .toString();
    QFile arquivoNoDisco(nome);
    arquivo.noDisco = !nome.isEmpty() && arquivoNoDisco.open(QIODevice::ReadOnly);
    const auto comparacao = [&] {
        if (arquivo.noDisco)
            return kel::db::comparaBlob(db, QStringLiteral("TORVA_FIN.RETORNO"), QStringLiteral("ARQUIVO_RETORNO"),
                                        QStringLiteral("SEQUENCIAL_RETORNO"), retorno, arquivoNoDisco);
        // Without the file, only whether contents were stored.
        QBuffer nada;
        nada.open(QIODevice::ReadOnly);
        return kel::db::comparaBlob(db, QStringLiteral("TORVA_FIN.RETORNO"), QStringLiteral("ARQUIVO_RETORNO"),
                                    QStringLiteral("SEQUENCIAL_RETORNO"), retorno, nada);
    }();
    const bool guardado = comparacao != kel::db::ComparacaoBlob::Ausente;
    if (!arquivo.noDisco && !guardado) {
        ExibeMensagem(QStringLiteral("O arquivo deste retorno não foi encontrado:\r") + nome +
                          QStringLiteral("\rNada foi processado."),
                      alerta);
        kel::ui::Abort();
    }
    if (arquivo.noDisco) {
        if (!guardado) {
            arquivoNoDisco.seek(0);
            arquivo.conteudo = arquivoNoDisco.readAll();
        } else if (comparacao != kel::db::ComparacaoBlob::Igual) {
            ExibeMensagem(QStringLiteral("O arquivo deste retorno foi alterado depois da importação:\r") + nome +
                              QStringLiteral("\rImporte-o de novo antes de processar. Nada foi processado."),
                          alerta);
            kel::ui::Abort();
        }
        arquivoNoDisco.close();
    }
    arquivo.gravaNome = nomeGuardado != nome;
    return arquivo;
}

void TF_ArquivoRetornoDetalhe::gravaPendenciasAntesDoProcessamento(const QString& arquivo)
{
    ClientDataSet* listaRetornos = lista();
    // The list row is written only when it changes: the return's row holds
    // the file, and writing any of its columns writes the whole row again.
    if (listaRetornos && listaRetornos->Active() &&
        (emEdicao(*listaRetornos) || listaRetornos->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString() != arquivo)) {
        if (!emEdicao(*listaRetornos))
            listaRetornos->Edit();
        listaRetornos->FieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(arquivo);
        listaRetornos->Post();
        listaRetornos->ApplyUpdates(0);
    }
    if (emEdicao(cdsLog))
        cdsLog.Post();
    if (emEdicao(cdsRetorno))
        cdsRetorno.Post();
}

QSet<qint64> TF_ArquivoRetornoDetalhe::confereTitulosDoRetorno(double retorno)
{
    kel::retorno::processaMensagens(ProgressaoImportacao, true);
    bool liquidado = false;
    if (!ExisteTituloLiquidado(liquidado)) {
        barraProgressao->setVisible(false);
        aviso(QStringLiteral(".:: Advertência ::."),
              QStringLiteral("Não existe item Ativo para ser processado.\r\rVerifique se não foram todos Ignorados/Excluído!"));
        kel::ui::Abort();
    }
    // The titles the operator is asked about: the run posts nothing on
    // them. One settled after the question is no title the operator let go.
    QSet<qint64> liquidados;
    if (liquidado) {
        Query q(conexao());
        q.setSQL(QStringLiteral("SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.ARQUIVO_RETORNO AR "
                                "JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER "
                                "WHERE AR.SEQUENCIAL_RETORNO = :RETORNO AND NVL(AR.EXCLUIDO, 0) = 0 AND T.DATA_BAIXA IS NOT NULL"));
        q.ParamByName(QStringLiteral("RETORNO")).setAsFloat(retorno);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            liquidados.insert(q.Fields(0).AsLargeInt());
    }
    if (liquidado && dialogs().messageBox(QStringLiteral(".:: Confirmar Processamento do Retorno ::."),
                                          QStringLiteral("O arquivo de retorno contém títulos já liquidados (títulos destacados "
                                                         "em vermelho)! Deseja continuar o processamento?"),
                                          MsgIcon::Question, MsgButtons::YesNo) != kel::ui::mrYes) {
        barraProgressao->setVisible(false);
        kel::ui::Abort();
    }
    return liquidados;
}

ParametrosCobranca TF_ArquivoRetornoDetalhe::leParametrosCobranca()
{
    const QVariantList parametros = conexao()->ExecSQLFirstRow(
        QStringLiteral("SELECT INSTRUCAO_ABATIMENTO_COBRANCA, TIPO_ACRESCIMO_COBRANCA, TIPO_DESCONTO_COBRANCA "
                       "FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :1"),
        {F_ArquivoRetorno ? F_ArquivoRetorno->EmpresaSelecionada() : CampoRetorno(QStringLiteral("CODIGO_EMPRESA")).toDouble()});
    ParametrosCobranca cobranca;
    cobranca.instrucaoAbatimento = parametros.value(0);
    cobranca.tipoAcrescimo = parametros.value(1).toString().toUpper();
    cobranca.tipoDesconto = parametros.value(2).toString();
    cobranca.banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toDouble();
    return cobranca;
}

void TF_ArquivoRetornoDetalhe::confereComplemento(int instrucao, const QString& complemento)
{
    if (!kel::retorno::ComplementoConverte(*conexao(), TipoComplemento(instrucao), complemento))
        throw kel::retorno::ErroComplemento(instrucao);
}

void TF_ArquivoRetornoDetalhe::reconfereSobATrava(double retorno, const ArquivoProcessado& arquivo)
{
    kel::db::Connection& db = *conexao();
    // The lock may have waited for another user's run, which may have
    // processed this return.
    recusaRetornoJaProcessado(retorno, /*peloServicoTambem*/ false, /*desfazTransacao*/ true);
    // Under the lock, nothing another user posted before it is posted
    // again: no copy of this file that another return of the account
    // processed, under whatever name.
    QFile noDiscoAgora(arquivo.nome);
    QBuffer guardadoAgora;
    const double anterior = kel::retorno::RetornoProcessadoComConteudo(
        db, CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).toDouble(), retorno, [&]() -> QIODevice& {
            // The contents this run posts: the file on disk (checked above
            // to hold them), else those the import stored.
            if (arquivo.noDisco && noDiscoAgora.open(QIODevice::ReadOnly))
                return noDiscoAgora;
            guardadoAgora.setData(db.ExecSQLScalar(QStringLiteral("SELECT ARQUIVO_RETORNO FROM TORVA_FIN.RETORNO "
                                                                  "WHERE SEQUENCIAL_RETORNO = :1"),
                                                   {retorno})
                                      .toByteArray());
            guardadoAgora.open(QIODevice::ReadOnly);
            return guardadoAgora;
        });
    if (anterior != 0) {
        db.Rollback();
        ExibeMensagem(kel::retorno::MensagemArquivoJaProcessado(
                          anterior, QStringLiteral("Este retorno não será processado, para que nada seja baixado duas vezes.")),
                      alerta);
        kel::ui::Abort();
    }
}

namespace {

qint64 centavos(double v)
{
    return std::llround(v * 100.0);
}

// What the run finds of a title once it holds the lock, before it writes
// anything: the open value its lines' splits must have been computed from,
// whether it is settled, and what decides whether a payment takes its
// discount (whether it has a receipt is asked only of a title with one).
struct TituloNaTrava {
    qint64 aberto = 0;   // PKG_TITULO_RECEBER.VALOR_ABERTO, in cents
    bool liquidado = false;
    double desconto = 0;
    QVariant dataDesconto;
    bool temRecebimento = false;
};

// The titles of the lines as they stand once the run holds the lock, read
// at once: a title's first line takes its row from here (nothing of the run
// has written it yet); a later line of a title the run already went through
// reads it again, as it is by then. What each title was at the lock stays
// for all its lines.
class TitulosAntes {
public:
    TitulosAntes(kel::db::Connection& c, double retorno) : m_c(c)
    {
        Query q(&c);
        // The package's open value of a title without receipts is its value
        // (it counts the receipts and the abatements linked to them): it is
        // asked only of a title with one, as a return's titles seldom have.
        const QString recebimentos = QStringLiteral("EXISTS (SELECT 1 FROM TORVA_FIN.%1 R "
                                                    "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)");
        const QString titulo = recebimentos.arg(QStringLiteral("RECEBIMENTO_TITULO"));
        q.setSQL(QStringLiteral("SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_BAIXA, NVL(T.SEQUENCIAL_BORDERO, 0), T.VALOR, "
                                "CASE WHEN %1 OR %2 THEN TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) END, "
                                "CASE WHEN T.DESCONTO > 0 THEN T.DESCONTO END, CASE WHEN T.DESCONTO > 0 THEN T.DATA_DESCONTO END, "
                                "CASE WHEN T.DESCONTO > 0 AND %1 THEN 1 ELSE 0 END "
                                "FROM TORVA_FIN.ARQUIVO_RETORNO AR JOIN TORVA_FIN.TITULO_RECEBER T "
                                "ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER "
                                "WHERE AR.SEQUENCIAL_RETORNO = :RETORNO")
                     .arg(titulo, recebimentos.arg(QStringLiteral("RECEBIMENTO_FATURA"))));
        q.ParamByName(QStringLiteral("RETORNO")).setAsFloat(retorno);
        q.Open();
        m_titulos.reserve(q.RecordCount());
        for (q.First(); !q.Eof(); q.Next()) {
            const qint64 chave = q.Fields(0).AsLargeInt();
            Titulo t{q.Fields(1).Value(), q.Fields(2).Value(), false, {}};
            // (as the package rounds it: to the cent, never below 0)
            t.trava.aberto = std::max<qint64>(0, centavos(q.Fields(q.Fields(4).IsNull() ? 3 : 4).AsFloat()));
            t.trava.liquidado = !q.Fields(1).IsNull();
            if (!q.Fields(5).IsNull()) {
                t.trava.desconto = q.Fields(5).AsFloat();
                t.trava.dataDesconto = q.Fields(6).Value();
                t.trava.temRecebimento = q.Fields(7).AsInteger() != 0;
            }
            if (!t.trava.liquidado)
                abertos.insert(chave);
            m_titulos.insert(chave, std::move(t));
        }
    }
    // The titles not settled when the run took the lock.
    QSet<qint64> abertos;
    // The title as it was at the lock; null when it did not exist.
    const TituloNaTrava* naTrava(double titulo) const
    {
        const qint64 chave = qint64(titulo);
        if (double(chave) != titulo)
            return nullptr;
        const auto it = m_titulos.constFind(chave);
        return it == m_titulos.cend() ? nullptr : &it->trava;
    }
    // 1, the settlement date and the bordero (0 when none); empty when the
    // title does not exist.
    QVariantList le(double titulo)
    {
        const qint64 chave = qint64(titulo);
        if (double(chave) == titulo) {
            const auto it = m_titulos.find(chave);
            if (it != m_titulos.end() && !it->lido) {
                it->lido = true;
                return {1, std::move(it->dataBaixa), std::move(it->bordero)};
            }
        }
        return m_c.ExecSQLFirstRow(QStringLiteral("SELECT 1, DATA_BAIXA, NVL(SEQUENCIAL_BORDERO, 0) FROM TORVA_FIN.TITULO_RECEBER "
                                                  "WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                   {titulo});
    }

private:
    struct Titulo {
        QVariant dataBaixa, bordero;
        bool lido;
        TituloNaTrava trava;
    };
    kel::db::Connection& m_c;
    QHash<qint64, Titulo> m_titulos;
};

// A title of the run that no longer stands as its line was completed
// against: another user posted, changed or removed a receipt, linked an
// abatement, changed its value or discount, or settled it, since then.
struct TituloMudado {
    qint64 titulo;
    QVariant numero, linha;   // its first line that posts on it
    qint64 antes, agora;      // the open value then and now, in cents
    bool liquidado;           // settled since the question about the settled titles
};

QString reais(qint64 centavos)
{
    return QStringLiteral("R$ ") + kel::text::FormatFloat(QStringLiteral("#,##0.00"), double(centavos) / 100.0);
}

// What the operator reads when the run stops for titles that changed: each
// one with its open value then and now (the first few dozen named, the rest
// counted), and that the lines were completed again.
QString mensagemTitulosMudados(const std::vector<TituloMudado>& mudados)
{
    constexpr std::size_t kNomeados = 30;
    QString texto = QStringLiteral("Os títulos abaixo mudaram depois que suas linhas do retorno foram completadas "
                                   "(baixa lançada, alterada ou excluída por outro usuário):");
    for (std::size_t i = 0; i < mudados.size() && i < kNomeados; ++i) {
        const TituloMudado& m = mudados[i];
        texto += QStringLiteral("\rTítulo %1 (Chave Tít %2, linha %3 do retorno): valor em aberto de %4 na linha, %5 agora")
                     .arg(m.numero.toString(), QString::number(m.titulo), m.linha.toString(), reais(m.antes), reais(m.agora));
        if (m.liquidado)
            texto += QStringLiteral(", liquidado");
        else if (m.antes == m.agora)
            texto += QStringLiteral(", com o desconto mudado");
    }
    if (mudados.size() > kNomeados)
        texto += QStringLiteral("\r... e mais %1 títulos.").arg(mudados.size() - kNomeados);
    return texto + QStringLiteral("\rNada foi processado. As linhas desses títulos foram completadas de novo com os valores "
                                  "atuais: revise o retorno e processe-o novamente.");
}

} // namespace

// The lines of a run posted one by one through the block, under the lock:
// each line's log item, what the company holds back, the parameters of its
// posting (the kind of settlement of a title in a bordero, the receipt's
// values, the instruction's complement), then the block's execution.
// Nothing is posted from a split computed against an open value that no
// longer holds: a line that moves money on a title that changed since the
// line was completed stops the posting (the run will be rolled back), and
// the lines after it are only checked, so that every such title is named.
struct TF_ArquivoRetornoDetalhe::ProcessaLinhas : kel::retorno::ExecucaoDasLinhas {
    ProcessaLinhas(TF_ArquivoRetornoDetalhe& janela, const kel::retorno::ExecucaoDasLinhas& execucao,
                   const QSet<qint64>& liquidadosNaPergunta)
        : ExecucaoDasLinhas(execucao), janela(janela), titulos(db, retorno), liquidadosNaPergunta(liquidadosNaPergunta)
    {
    }

    TF_ArquivoRetornoDetalhe& janela;
    TitulosAntes titulos;
    const QSet<qint64>& liquidadosNaPergunta;
    std::vector<TituloMudado> mudados;
    QSet<qint64> titulosMudados;
    QHash<double, QString> dataBaixaConta;   // RETORNO_DATA_BAIXA_TITULO of each account

    Field& campo(const char* nome) { return janela.cdsRetorno.FieldByName(QString::fromLatin1(nome)); }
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
    Field& fAtualizaNossoNumero = campo("ATUALIZA_NOSSO_NUMERO");
    Field& fNossoNumero = campo("NOSSO_NUMERO");
    Field& fNossoNumeroCorrespondente = campo("NOSSO_NUMERO_CORRESPONDENTE");
    Field& fContaAcrescimo1 = campo("CONTA_ACRESCIMO1");
    Field& fContaDesconto1 = campo("CONTA_DESCONTO1");
    Field& fMotivoRejeicao = campo("MOTIVO_REJEICAO");
    Field& fComplemento = campo("COMPLEMENTO");
    Field& fTipoCobranca1 = campo("TIPO_COBRANCA1");
    Field& fTipoCobranca2 = campo("TIPO_COBRANCA2");
    Field& fCodigoTipoBaixa = campo("CODIGO_TIPO_BAIXA");
    Field& fSequencialContaOriginal = campo("SEQUENCIAL_CONTA_ORIGINAL");
    Field& fCodigoHistorico = campo("CODIGO_HISTORICO");
    Field& fCodigoEspecieMovimento = campo("CODIGO_ESPECIE_MOVIMENTO");
    Field& fNumeroTitulo = campo("NUMERO_TITULO");
    Field& fIdentificadorTituloBanco = campo("IDENTIFICADOR_TITULO_BANCO");

    void executa()
    {
        janela.faseDoProcessamento(QStringLiteral("Processando as linhas: %p%"));
        janela.cdsRetorno.First();
        while (!janela.cdsRetorno.Eof()) {
            janela.ProgressaoImportacao.passo();
            kel::retorno::processaMensagens(janela.ProgressaoImportacao);
            const double titulo = fTitulo.AsFloat();
            const QString liquidar = fLiquidar.AsString();
            const bool liquidaPago = liquidar == QStringLiteral("P") || liquidar.isEmpty();
            if (fExcluido.AsInteger() != 0) {
                ignora(titulo, liquidaPago);
            } else {
                confere(titulo);
                if (mudados.empty() && !processa(titulo, liquidaPago))
                    break;
            }
            if (janela.AoProcessarLinha)
                janela.AoProcessarLinha(fLinha.AsInteger(), janela.ProgressaoImportacao.Position);
            janela.cdsRetorno.Next();
        }
    }

    // A line that moves money on a title stands as it was completed against:
    // the title's open value at the lock is the one its split was computed
    // from, the title is not settled unless the operator was told it was,
    // and a payment below the open value takes the title's discount as it
    // did (the discount is taken only by a title without receipts, on its
    // date, and those may change without the open value). A title that does
    // not is noted once, with its first such line.
    void confere(double titulo)
    {
        if (fMovBancario.AsInteger() != 1 || fValorTitulo.IsNull())
            return;
        const TituloNaTrava* t = titulos.naTrava(titulo);
        // (a title that does not exist fails its line)
        if (!t)
            return;
        const qint64 chave = qint64(titulo);
        const qint64 antes = centavos(fValorTitulo.AsFloat());
        const bool liquidado = t->liquidado && !liquidadosNaPergunta.contains(chave);
        if (t->aberto == antes && !liquidado && !(centavos(fPago.AsFloat()) < antes && divisaoMudou(*t)))
            return;
        if (!titulosMudados.contains(chave)) {
            titulosMudados.insert(chave);
            mudados.push_back({chave, fNumeroTitulo.Value(), fLinha.Value(), antes, t->aberto, liquidado});
        }
    }

    // Whether the payment would split otherwise now: on the same open value,
    // the discount taken or not as the title now stands.
    bool divisaoMudou(const TituloNaTrava& t)
    {
        const double aberto = double(t.aberto) / 100.0, pago = fPago.AsFloat();
        const bool tomaDesconto =
            kel::retorno::pagoNoPrazoDoDesconto(aberto, pago, fMovimento.Value(), t.dataDesconto, t.desconto) && !t.temRecebimento;
        const kel::retorno::DivisaoRecebimento d = kel::retorno::divideRecebimento(aberto, pago, tomaDesconto ? t.desconto : 0);
        return centavos(d.bruto) != centavos(fBruto.AsFloat()) || centavos(d.acrescimo) != centavos(fAcrescimo.AsFloat()) ||
               centavos(d.desconto) != centavos(fDesconto.AsFloat());
    }

    // A line left out by the operator: counted, and logged when it has a title.
    void ignora(double titulo, bool liquidaPago)
    {
        ++resultado.ignoradas;
        if (titulo <= 0)
            return;
        ItemLog item = kel::retorno::ItemDaLinha(titulo, fOcorrencia.Value(), fDescricao.Value(), fVencimento.Value());
        item.motivo = QStringLiteral("Linha Ignorada");
        item.carteira = fCarteira.Value();
        item.valorTitulo = fValorTitulo.Value();
        item.valorPago = liquidaPago ? fPago.Value() : fAberto.Value();
        resultado.itens.push_back(item);
    }

    // An active line posted; a line that fails gets its error row. False when
    // the run stops at it.
    bool processa(double titulo, bool liquidaPago)
    {
        kel::retorno::ParametrosProcessamento parametros;   // every parameter afresh
        return kel::retorno::PostaLinhaGuardada(resultado, {fId, fLinha, fObs}, parametros,
                                                [&] { posta(parametros, titulo, liquidaPago); });
    }

    // Whether the account settles its titles by the credit date (else by the
    // movement's), read once per account.
    bool pelaDataCredito()
    {
        const double conta = fConta.AsFloat();
        auto dataBaixa = dataBaixaConta.find(conta);
        if (dataBaixa == dataBaixaConta.end())
            dataBaixa = dataBaixaConta.insert(
                conta, db.ExecSQLScalar(QStringLiteral("SELECT RETORNO_DATA_BAIXA_TITULO FROM TORVA_FIN.CONTA_CORRENTE "
                                                       "WHERE SEQUENCIAL_CONTA_CORRENTE = :1"),
                                        {conta})
                           .toString());
        return *dataBaixa == QStringLiteral("C");
    }

    // The amounts a line works with: as its completion split them; or, on a
    // title an earlier line of this run settled, as the completion splits a
    // payment on a settled title (nothing open: the whole payment above it),
    // so that the line is held back, posted and logged as a line of a title
    // settled before the run is.
    struct ValoresDaLinha {
        QVariant valorTitulo, aberto;   // as logged
        double valor, pago, bruto, acrescimo, desconto;
    };
    ValoresDaLinha valoresDaLinha(bool liquidadoNaExecucao)
    {
        if (!liquidadoNaExecucao)
            return {fValorTitulo.Value(), fAberto.Value(),  fValorTitulo.AsFloat(), fPago.AsFloat(),
                    fBruto.AsFloat(),     fAcrescimo.AsFloat(), fDesconto.AsFloat()};
        const double pago = fPago.AsFloat();
        const kel::retorno::DivisaoRecebimento d = kel::retorno::divideRecebimento(0, pago, 0);
        return {0.0, 0.0, 0, pago, d.bruto, d.acrescimo, d.desconto};
    }

    // The line's log item: its dates and values as the line settles the title.
    ItemLog itemDaLinha(double titulo, const ValoresDaLinha& valores, bool liquidaPago, bool pelaCredito)
    {
        ItemLog item = kel::retorno::ItemDaLinha(titulo, fOcorrencia.Value(), fDescricao.Value(), fVencimento.Value());
        item.liquidacao = pelaCredito ? fCredito.Value() : fMovimento.Value();
        item.acrescimo = liquidaPago ? valores.acrescimo : 0;
        item.desconto = (liquidaPago && cobranca.tipoDesconto != QStringLiteral("P")) ? valores.desconto : 0;
        if (item.desconto < 0)
            item.desconto = 0;
        item.valorTitulo = valores.valorTitulo;
        item.valorPago = liquidaPago ? fPago.Value() : valores.aberto;
        return item;
    }

    // The line's posting, in its steps; the log's item kept once the block ran.
    void posta(kel::retorno::ParametrosProcessamento& parametros, double titulo, bool liquidaPago)
    {
        const bool pelaCredito = pelaDataCredito();
        // The title, which must exist for anything to be posted to it, with
        // its bordero (read here: nothing writes the title before the block).
        const QVariantList tituloLido = titulos.le(titulo);
        const bool existe = !tituloLido.isEmpty();
        const bool baixado = existe && !nulo(tituloLido.value(1));
        parametros.BAIXADO = baixado ? 1 : 0;
        const ValoresDaLinha valores = valoresDaLinha(baixado && titulos.abertos.contains(qint64(titulo)));
        ItemLog item = itemDaLinha(titulo, valores, liquidaPago, pelaCredito);
        parametros.ATUALIZA_NOSSO_NUMERO = fAtualizaNossoNumero.AsInteger();
        parametros.NOSSO_NUMERO = fNossoNumero.Value();
        parametros.NOSSO_NUMERO_BCOCORRESPONDENTE = fNossoNumeroCorrespondente.Value();
        parametros.CONTA_ACRESCIMO1 = fContaAcrescimo1.Value();
        parametros.CONTA_DESCONTO1 = fContaDesconto1.Value();
        parametros.SEQUENCIAL_TITULO_RECEBER = titulo;
        // What the company holds back, else what the line posts.
        const int movBancario = fMovBancario.AsInteger();
        kel::retorno::DecideLancamentos(cobranca,
                                        {valores.valor, valores.pago, valores.acrescimo, valores.desconto, movBancario == 1,
                                         fVencido.AsInteger(), fRetInstrucao.AsInteger(), movBancario, existe},
                                        parametros, item);
        item.carteira = fCarteira.Value();
        // The instruction the bank returned.
        parametros.INSTRUCAO_RETORNADA = janela.BuscaInstrucaoBanco(fOcorrencia.AsInteger(), int(cobranca.banco));
        parametros.SEQUENCIAL_RETORNO = retorno;
        parametros.OBS_INSTRUCAO = fMotivoRejeicao.Value();
        parametros.COMPLEMENTO = fComplemento.Value();
        parametros.INSTRUCAO_ABATIMENTO_COBRANCA = cobranca.instrucaoAbatimento;
        // A title in a bordero returns to the collection portfolio.
        const double bordero = existe ? tituloLido.value(2).toDouble() : 0;
        if (bordero > 0)
            parametros.RETORNA_TIT_CARTEIRA_COBRANCA = janela.RetornaTitCartCobranca(
                parametros.INSTRUCAO_RETORNADA, fTipoCobranca1.AsFloat(), fTipoCobranca2.AsFloat());
        if (parametros.INSERE_RECEBIMENTO == 1)
            parametrosRecebimento(parametros, titulo, bordero, valores, liquidaPago, pelaCredito);
        parametros.CARTEIRA_RETORNO_BANCO = fCarteira.Value();
        parametros.IDENTIFICADOR_TITULO_BANCO = fIdentificadorTituloBanco.Value();
        if (fRetInstrucao.AsInteger() == 1)
            janela.confereComplemento(parametros.INSTRUCAO_RETORNADA,
                                      nulo(parametros.COMPLEMENTO) || parametros.COMPLEMENTO.toString().isEmpty()
                                          ? QStringLiteral("-")
                                          : parametros.COMPLEMENTO.toString());
        bloco.executa(parametros);
        resultado.itens.push_back(item);
    }

    // The receipt's kind of settlement, keys, dates and values.
    void parametrosRecebimento(kel::retorno::ParametrosProcessamento& parametros, double titulo, double bordero,
                               const ValoresDaLinha& valores, bool liquidaPago, bool pelaCredito)
    {
        if (bordero > 0) {
            const double tipoBaixa = tipoBaixaDoBordero(titulo, bordero);
            parametros.INSERE_RECEBIMENTO_FATURA =
                janela.RetornadoCartCobranca(titulo) == 1 ? 0 : janela.ValidaTipoBaixaNormal(tipoBaixa);
            parametros.CODIGO_TIPO_BAIXA = tipoBaixa;
        } else {
            parametros.CODIGO_TIPO_BAIXA = fCodigoTipoBaixa.Value();
        }
        // Paid as the line says, or the title's open value (with neither
        // discount nor surcharge) when the line settles it whole.
        kel::retorno::PreencheRecebimento(
            parametros, {fEmpresa.Value(), fConta.Value(), fCodigoHistorico.Value(), fCodigoEspecieMovimento.Value(),
                         fNumeroTitulo.Value(), pelaCredito, fCredito.Value(), fOperacao.Value(), fMovimento.Value(),
                         valores.bruto, liquidaPago ? valores.pago : valores.aberto.toDouble(),
                         liquidaPago ? valores.desconto : 0, liquidaPago ? valores.acrescimo : 0});
    }

    // The kind of settlement of a title in a bordero: the account's, for a
    // bordero negotiated with a bank; the factoring's, for one negotiated
    // with a factoring; the line's otherwise. A bordero without its kind
    // configured fails the line.
    double tipoBaixaDoBordero(double titulo, double bordero)
    {
        double tipoBaixa = fCodigoTipoBaixa.AsFloat();
        const QVariantList borderoLido = db.ExecSQLFirstRow(
            QStringLiteral("SELECT B.CODIGO_FACTORING, F.RAZAO_SOCIAL, B.CODIGO_EMPRESA, B.CODIGO_BANCO, BC.NOME "
                           "FROM TORVA_FIN.BORDERO B "
                           "LEFT JOIN TORVA_FIN.FACTORING F ON F.CODIGO_FACTORING = B.CODIGO_FACTORING "
                           "LEFT JOIN TORVA_FIN.BANCO BC ON BC.CODIGO_BANCO = B.CODIGO_BANCO "
                           "WHERE B.SEQUENCIAL_BORDERO = :1"),
            {bordero});
        if (borderoLido.isEmpty())
            return tipoBaixa;
        const QVariant factoring = borderoLido.value(0), banco = borderoLido.value(3);
        const QString empresa = fEmpresa.AsString();
        if (nulo(factoring) && !nulo(banco)) {
            tipoBaixa = janela.BuscaTipoBaixaContaRetorno(titulo, fSequencialContaOriginal.AsFloat(), fCarteira.AsFloat());
            if (tipoBaixa == 0)
                throw kel::core::Error(QStringLiteral(" Da empresa ") + empresa +
                                       QStringLiteral("  está vinculado a um Borderô negociado com o Banco ") +
                                       banco.toString() + QStringLiteral(" - ") + borderoLido.value(4).toString() +
                                       QStringLiteral(", Carteira ") + fCarteiraTitulo.AsString() +
                                       QStringLiteral(",  e não foi encontrado Tipo de Baixa configurada nos Parametros de "
                                                      "Cobrança para a conta do Título! Por favor, verifique!"));
        } else if (!nulo(factoring)) {
            tipoBaixa = janela.BuscaTipoBaixaFactoring(fEmpresa.AsFloat(), factoring.toDouble());
            if (tipoBaixa == 0)
                throw kel::core::Error(QStringLiteral(" Da empresa ") + empresa + QStringLiteral(" está vinculado a um Borderô ") +
                                       QStringLiteral(" negociado com a Factoring ") + factoring.toString() +
                                       QStringLiteral(" - ") + borderoLido.value(1).toString() +
                                       QStringLiteral(" , e não foi encontrado Tipo de Baixa") +
                                       QStringLiteral(" configurada nos Parametros Financeiro, aba \"Negociação Desconto "
                                                      "Títulos\"! Por favor, verifique!"));
        }
        return tipoBaixa;
    }
};

kel::db::Connection::ContentMark TF_ArquivoRetornoDetalhe::gravaResultadoProcessamento(kel::retorno::BlocoProcessaRetorno& bloco, double retorno,
                                                          ResultadoLinhas& resultado, int total,
                                                          const ArquivoProcessado& arquivo)
{
    kel::db::Connection& db = *conexao();
    faseDoProcessamento(QStringLiteral("Gravando o resultado do processamento..."));
    // Every line went through the block: the lines' outcomes at once.
    using Cobertura = kel::retorno::BlocoProcessaRetorno::Cobertura;
    const bool todas = !cdsRetorno.Filtered() && resultado.processadas + resultado.ignoradas == total;
    bloco.gravaSituacoes(retorno, !todas ? Cobertura::Algumas
                                  : resultado.ignoradas == 0 ? Cobertura::TodasAsLinhas
                                                             : Cobertura::TodasAsAtivas);
    if (!emEdicao(cdsLog))
        cdsLog.Edit();
    const double log = kel::retorno::GravaContadoresLog(cdsLog, resultado.processadas, 0, 1, resultado.ignoradas);
    kel::retorno::gravaItensLog(db, log, resultado.itens, [this] { kel::retorno::processaMensagens(ProgressaoImportacao); });
    std::vector<ItemLog>().swap(resultado.itens);   // stored: not held while the grid is brought up to date
    // The file's contents stay as the import stored them (checked above).
    if (!arquivo.conteudo.isNull())
        db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET ARQUIVO_RETORNO = :1, NOME_ARQUIVO = :2 "
                                  "WHERE SEQUENCIAL_RETORNO = :3"),
                   {arquivo.conteudo, arquivo.nome, retorno});
    else if (arquivo.gravaNome)
        db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET NOME_ARQUIVO = :1 WHERE SEQUENCIAL_RETORNO = :2"),
                   {arquivo.nome, retorno});
    // Taken before the commit, which changes no mark: a failure to read it
    // is the transaction's own.
    const kel::db::Connection::ContentMark marca = db.contentMark();
    db.Commit();
    return marca;
}

// The window while a run goes through the lines. The run's controls stay
// disabled while it runs (it lets the window process its events, never the
// operator's input); a run that ends before its screen is closed gives them
// back as they were. The grid's controls are off while the lines are gone
// through, and the line current before the run is made current again.
class TF_ArquivoRetornoDetalhe::TelaDoProcessamento {
public:
    explicit TelaDoProcessamento(TF_ArquivoRetornoDetalhe& janela)
        : janela(janela), controles({janela.B_ImportarArquivo, janela.B_ProcessarRetorno, janela.btnExcluir},
                                    {janela.B_Novo, janela.B_Grava, janela.B_Sair, janela.btnDetalhes})
    {
    }
    ~TelaDoProcessamento()
    {
        if (!fechada)
            janela.barraProgressao->resetFormat();
    }
    TelaDoProcessamento(const TelaDoProcessamento&) = delete;
    TelaDoProcessamento& operator=(const TelaDoProcessamento&) = delete;

    void desligaGrade()
    {
        linhaAtual = janela.cdsRetorno.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).Value();
        janela.cdsRetorno.DisableControls();
        gradeDesligada = true;
    }

    // The run committed: the rows in memory take what it changed.
    bool concluido = false;

    // The run's screen closed: the lines shown as the run left them (the
    // rows in memory after a commit, when they can; else opened again), the
    // grid drawn, the buttons set.
    void fecha()
    {
        fechada = true;
        controles.entrega();
        // A failure while the screen is brought up to date leaves the grid
        // drawn, the bar put away and the window's own controls back all the
        // same.
        auto guarda = qScopeGuard([&] {
            controles.devolve();
            ligaGrade();
            janela.ProgressaoImportacao.setPosition(0);
            janela.barraProgressao->setVisible(false);
            janela.barraProgressao->resetFormat();
        });
        if (concluido)
            janela.faseDoProcessamento(QStringLiteral("Atualizando a tela..."));
        else
            janela.barraProgressao->setVisible(false);
        if (!concluido || !janela.AtualizaLinhasProcessadas())
            janela.AbreLinhas();
        ligaGrade();
        if (!nulo(linhaAtual))
            janela.cdsRetorno.Locate(QStringLiteral("ID_ARQUIVO_RETORNO"), linhaAtual);
        // The window's own controls as they were; a run that committed
        // processed the return: the buttons say so without asking the
        // database again.
        controles.devolve();
        if (concluido)
            janela.AtualizaBotoesLinhas(true);
        else
            janela.AtualizaBotoesLinhas();
        // A run that did not commit left the return as it was: it can be
        // imported again, as before the run.
        if (!concluido)
            janela.B_ImportarArquivo->setEnabled(janela.CampoRetorno(QStringLiteral("EXCLUIDO")).toDouble() <= 0 &&
                                                 !janela.RetornoProcessado());
    }

private:
    void ligaGrade()
    {
        if (gradeDesligada) {
            gradeDesligada = false;
            janela.cdsRetorno.EnableControls();
        }
    }

    TF_ArquivoRetornoDetalhe& janela;
    kel::retorno::ControlesDaExecucao controles;
    bool fechada = false;
    bool gradeDesligada = false;
    QVariant linhaAtual;
};

// The run in its phases: the return and its file checked, the titles checked
// (and the operator asked about the settled ones), then under the lock the
// re-checks, the lines posted and the result recorded, and the screen
// brought up to date.
void TF_ArquivoRetornoDetalhe::processaArquivo()
{
    processamentoGravado = false;
    if (!cdsRetorno.Active() || cdsRetorno.IsEmpty())
        recusaRetornoSemTitulos();
    recusaRetornoJaProcessado(SequencialRetorno(), /*peloServicoTambem*/ false, /*desfazTransacao*/ false);
    if (!cdsLog.Active())
        AbreLog();
    const double retorno = SequencialRetorno();
    const ArquivoProcessado arquivo = confereArquivoDoRetorno(retorno);
    const int total = cdsRetorno.RecordCount();
    ProgressaoImportacao.setPosition(0);
    ProgressaoImportacao.setMax(total);
    barraProgressao->setVisible(true);
    gravaPendenciasAntesDoProcessamento(arquivo.nome);

    TelaDoProcessamento tela(*this);
    faseDoProcessamento(QStringLiteral("Conferindo os títulos do retorno..."));
    const QSet<qint64> liquidadosNaPergunta = confereTitulosDoRetorno(retorno);
    const ParametrosCobranca cobranca = leParametrosCobranca();
    tela.desligaGrade();
    ResultadoLinhas resultado;
    resultado.itens.reserve(size_t(total));
    // What the operator reads when titles changed since their lines were
    // completed (the run then posts nothing).
    QString titulosMudados;
    // One transaction for the whole run. It takes the lock when it begins,
    // waiting for another user's run. A wait that runs out ends the run like
    // any other failure (the window given back as it was).
    try {
        conexao()->StartTransaction();
        reconfereSobATrava(retorno, arquivo);
        kel::retorno::BlocoProcessaRetorno bloco(*conexao());
        bloco.adiaSituacoes();
        kel::retorno::ContratoRetorno::CacheInstrucoes cache(*this);
        ProcessaLinhas linhas(*this, {*conexao(), bloco, cobranca, retorno, resultado}, liquidadosNaPergunta);
        linhas.executa();
        if (!linhas.mudados.empty()) {
            conexao()->Rollback();
            titulosMudados = mensagemTitulosMudados(linhas.mudados);
            completaDeNovo(linhas.titulosMudados);
        } else if (resultado.falhas.empty()) {
            const kel::db::Connection::ContentMark marca = gravaResultadoProcessamento(bloco, retorno, resultado, total, arquivo);
            tela.concluido = true;
            processamentoGravado = true;
            abertosDaExecucao = AbertosDaExecucao{marca, std::move(linhas.titulos.abertos)};
        } else {
            conexao()->Rollback();
        }
    } catch (...) {
        encerraExecucaoFalha([&] {
            copiaLogParaLista();
            tela.fecha();
        });
    }
    // Nothing posted, those lines completed again: the operator sees them
    // with the titles' amounts as they now stand, and processes again.
    if (!titulosMudados.isEmpty()) {
        tela.fecha();
        ExibeMensagem(titulosMudados, alerta);
        kel::ui::Abort();
    }
    encerraProcessamentoArquivo(resultado, arquivo, [&] { tela.fecha(); });
    B_Grava->setEnabled(false);
}

void TF_ArquivoRetornoDetalhe::completaDeNovo(const QSet<qint64>& titulos)
{
    kel::db::Connection& c = *conexao();
    Field& titulo = cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    c.StartTransaction();
    try {
        for (cdsRetorno.First(); !cdsRetorno.Eof(); cdsRetorno.Next()) {
            if (!titulos.contains(qint64(titulo.AsFloat())))
                continue;
            // As a title picked for the line completes it: the same key.
            AtribuiTituloLinha(titulo.Value());
            cdsRetorno.Post();
        }
        c.Commit();
    } catch (...) {
        if (c.InTransaction())
            c.Rollback();
        throw;
    }
}

// From here on the run is kept (posted, or its rejected lines marked): a
// failure while the screen and the list's row are brought up to date is told
// as such, never as a run that kept nothing.
void TF_ArquivoRetornoDetalhe::encerraProcessamentoArquivo(const ResultadoLinhas& resultado, const ArquivoProcessado& arquivo,
                                                           const std::function<void()>& fechaTela)
{
    if (resultado.falhas.empty()) {
        B_ProcessarRetorno->setEnabled(false);
        btnExcluir->setEnabled(false);
        // The file keeps its contents in the database; its name changes to
        // ".BAK" (a file processed from the stored contents is not on disk).
        if (arquivo.noDisco)
            kel::retorno::RenomeiaArquivoProcessado(arquivo.nome);
        encerraExecucaoGravada(resultado.processadas, fechaTela);
        return;
    }
    gravaExecucaoRejeitada(resultado.erros, int(resultado.falhas.size()), resultado.ignoradas, fechaTela, [&] {
        // The failed lines by one statement, through the key list.
        LimpaClausulaIn(1);
        for (double id : resultado.falhas)
            InsereClausulaIn(1, id);
        conexao()->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = 'R', REJEITADO = 1 "
                                          "WHERE ID_ARQUIVO_RETORNO IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 1)"));
    });
    encerraExecucaoRejeitada(resultado.complementoInvalido, resultado.falhas.size(), fechaTela);
}
