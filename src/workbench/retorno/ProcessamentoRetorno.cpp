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
    // The titles of a return seldom have a receipt before it is processed:
    // whether any of them has one is told by the indexes of the lines' titles
    // and of the receipts alone, without reading each line.
    const QString algum = QStringLiteral(
        "EXISTS (SELECT 1 FROM %1 R WHERE R.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER)");
    if (c.ExecSQLScalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM TORVA_FIN.ARQUIVO_RETORNO AR "
                                       "WHERE AR.SEQUENCIAL_RETORNO = :1 AND AR.SEQUENCIAL_TITULO_RECEBER > 0 AND (") +
                            algum.arg(QStringLiteral("TORVA_FIN.RECEBIMENTO_TITULO")) + QStringLiteral(" OR ") +
                            algum.arg(QStringLiteral("TORVA_FIN.RECEBIMENTO_FATURA")) +
                            QStringLiteral(")) THEN 1 ELSE 0 END FROM DUAL"),
                        {retorno})
            .toInt()
        == 0)
        return {};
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

TF_ArquivoRetornoDetalhe::RecebimentosConferidos TF_ArquivoRetornoDetalhe::confereTitulosDoRetorno(double retorno)
{
    // The receipts of the titles as the question finds them: a title that
    // gets another before the run holds the lock was posted meanwhile, by
    // another user, and the operator has to see it. The mark is taken before
    // they are read: a write at any time after it changes the mark.
    RecebimentosConferidos recebimentosAntes;
    recebimentosAntes.marca = conexao()->contentMark();
    for (const RecebimentoDoTitulo& recebimento : recebimentosDosTitulos(*conexao(), retorno))
        recebimentosAntes.chaves.insert(chaveRecebimento(recebimento));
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

void TF_ArquivoRetornoDetalhe::reconfereSobATrava(double retorno, const ArquivoProcessado& arquivo,
                                                  const RecebimentosConferidos& recebimentosAntes)
{
    kel::db::Connection& db = *conexao();
    // The lock may have waited for another user's run, which may have
    // processed this return.
    recusaRetornoJaProcessado(retorno, /*peloServicoTambem*/ false, /*desfazTransacao*/ true);
    // Under the lock, nothing another user posted before it is posted
    // again: neither a copy of this file that another return of the
    // account processed, under whatever name, ...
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
    // ... nor a title that got a receipt since the question about the
    // settled titles: the operator reviews the return again.
    recusaRecebimentoNovo(retorno, recebimentosAntes);
}

void TF_ArquivoRetornoDetalhe::recusaRecebimentoNovo(double retorno, const RecebimentosConferidos& recebimentosAntes)
{
    kel::db::Connection& db = *conexao();
    // Nothing written since the receipts were read (by this connection or
    // by another's commit): they are as they were, none added.
    if (db.contentMark() == recebimentosAntes.marca)
        return;
    // A receipt removed meanwhile is no receipt added; a receipt that took
    // the place of a removed one is.
    for (const RecebimentoDoTitulo& recebimento : recebimentosDosTitulos(db, retorno)) {
        if (recebimentosAntes.chaves.contains(chaveRecebimento(recebimento)))
            continue;
        const QString mensagem = mensagemRecebimentoNovo(db, recebimento);
        db.Rollback();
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
        for (q.First(); !q.Eof(); q.Next()) {
            m_titulos.insert(q.Fields(0).AsLargeInt(), {q.Fields(1).Value(), q.Fields(2).Value()});
            if (q.Fields(1).IsNull())
                abertos.insert(q.Fields(0).AsLargeInt());
        }
    }
    // The titles not settled when the run took the lock.
    QSet<qint64> abertos;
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
struct TF_ArquivoRetornoDetalhe::ProcessaLinhas : kel::retorno::ExecucaoDasLinhas {
    ProcessaLinhas(TF_ArquivoRetornoDetalhe& janela, const kel::retorno::ExecucaoDasLinhas& execucao)
        : ExecucaoDasLinhas(execucao), janela(janela), titulos(db, retorno)
    {
    }

    TF_ArquivoRetornoDetalhe& janela;
    TitulosAntes titulos;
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
            if (fExcluido.AsInteger() != 0)
                ignora(titulo, liquidaPago);
            else if (!processa(titulo, liquidaPago))
                break;
            if (janela.AoProcessarLinha)
                janela.AoProcessarLinha(fLinha.AsInteger(), janela.ProgressaoImportacao.Position);
            janela.cdsRetorno.Next();
        }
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

    // The line's log item: its dates and values as the line settles the title.
    ItemLog itemDaLinha(double titulo, bool liquidaPago, bool pelaCredito)
    {
        ItemLog item = kel::retorno::ItemDaLinha(titulo, fOcorrencia.Value(), fDescricao.Value(), fVencimento.Value());
        item.liquidacao = pelaCredito ? fCredito.Value() : fMovimento.Value();
        item.acrescimo = liquidaPago ? fAcrescimo.AsFloat() : 0;
        item.desconto = (liquidaPago && cobranca.tipoDesconto != QStringLiteral("P")) ? fDesconto.AsFloat() : 0;
        if (item.desconto < 0)
            item.desconto = 0;
        item.valorTitulo = fValorTitulo.Value();
        item.valorPago = liquidaPago ? fPago.Value() : fAberto.Value();
        return item;
    }

    // The line's posting, in its steps; the log's item kept once the block ran.
    void posta(kel::retorno::ParametrosProcessamento& parametros, double titulo, bool liquidaPago)
    {
        const bool pelaCredito = pelaDataCredito();
        ItemLog item = itemDaLinha(titulo, liquidaPago, pelaCredito);
        // The title, which must exist for anything to be posted to it, with
        // its bordero (read here: nothing writes the title before the block).
        const QVariantList tituloLido = titulos.le(titulo);
        const bool existe = !tituloLido.isEmpty();
        parametros.BAIXADO = (existe && !nulo(tituloLido.value(1))) ? 1 : 0;
        parametros.ATUALIZA_NOSSO_NUMERO = fAtualizaNossoNumero.AsInteger();
        parametros.NOSSO_NUMERO = fNossoNumero.Value();
        parametros.NOSSO_NUMERO_BCOCORRESPONDENTE = fNossoNumeroCorrespondente.Value();
        parametros.CONTA_ACRESCIMO1 = fContaAcrescimo1.Value();
        parametros.CONTA_DESCONTO1 = fContaDesconto1.Value();
        parametros.SEQUENCIAL_TITULO_RECEBER = titulo;
        // What the company holds back, else what the line posts.
        const int movBancario = fMovBancario.AsInteger();
        kel::retorno::DecideLancamentos(cobranca,
                                        {fValorTitulo.AsFloat(), fPago.AsFloat(), fAcrescimo.AsFloat(), fDesconto.AsFloat(),
                                         movBancario == 1, fVencido.AsInteger(), fRetInstrucao.AsInteger(), movBancario,
                                         existe},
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
            parametrosRecebimento(parametros, titulo, bordero, liquidaPago, pelaCredito);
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
                               bool liquidaPago, bool pelaCredito)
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
                         fBruto.AsFloat(), liquidaPago ? fPago.AsFloat() : fAberto.AsFloat(),
                         liquidaPago ? fDesconto.AsFloat() : 0, liquidaPago ? fAcrescimo.AsFloat() : 0});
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
        : janela(janela), controles({janela.B_ImportarArquivo, janela.B_ProcessarRetorno, janela.btnExcluir})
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
        // drawn and the bar put away all the same.
        auto guarda = qScopeGuard([&] {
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
        // A run that committed processed the return: the buttons say so
        // without asking the database again.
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
    const RecebimentosConferidos recebimentosAntes = confereTitulosDoRetorno(retorno);
    const ParametrosCobranca cobranca = leParametrosCobranca();
    tela.desligaGrade();
    ResultadoLinhas resultado;
    resultado.itens.reserve(size_t(total));
    // One transaction for the whole run. It takes the lock when it begins,
    // waiting for another user's run. A wait that runs out ends the run like
    // any other failure (the window given back as it was).
    try {
        conexao()->StartTransaction();
        reconfereSobATrava(retorno, arquivo, recebimentosAntes);
        kel::retorno::BlocoProcessaRetorno bloco(*conexao());
        bloco.adiaSituacoes();
        kel::retorno::ContratoRetorno::CacheInstrucoes cache(*this);
        ProcessaLinhas linhas(*this, {*conexao(), bloco, cobranca, retorno, resultado});
        linhas.executa();
        if (resultado.falhas.empty()) {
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
    encerraProcessamentoArquivo(resultado, arquivo, [&] { tela.fecha(); });
    B_Grava->setEnabled(false);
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
