// The file road of the return import: the reader resolved and its layout
// item and file name checked before anything changes, then the return's
// lines replaced, the log row and the error rows written, all in one
// transaction.
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include "core/Error.h"
#include "core/Rotinas.h"
#include "layouts/readers/frame/Verificacao.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/module/Exports.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GravadoSemTela.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/CobreBemXRetorno.h"
#include "workbench/retorno/DuplicidadeRetorno.h"
#include "ui/controls/TNumEdit.h"
#include "ui/controls/TztPesquisa.h"
#include <algorithm>
#include <QBuffer>
#include <QHash>
#include <QLineEdit>
#include <QLabel>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTableView>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Query;
using kel::ui::dialogs;

namespace {

bool emEdicao(const ClientDataSet& ds)
{
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

} // namespace

// --- Log row ------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::cdsLogAfterInsert(ClientDataSet& ds)
{
    ds.FieldByName(QStringLiteral("ID_LOG_RETORNO")).setAsFloat(ProximoValor(QStringLiteral("TORVA_FIN.SQ_LOG_RETORNO")));
    ds.FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).setValue(CampoRetorno(QStringLiteral("SEQUENCIAL_RETORNO")));
    ds.FieldByName(QStringLiteral("DATA")).setValue(conexao()->sysdate());
    ds.FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(0);
}

void TF_ArquivoRetornoDetalhe::cdsLogAfterPost(ClientDataSet& ds)
{
    copiaLogParaLista();
    if (ds.ApplyUpdates(0) > 0)
        throw kel::core::Error(QStringLiteral("Não foi possível gravar o log do retorno."));
}

// The log's counters on the return list's row (shown there; not stored with it).
void TF_ArquivoRetornoDetalhe::copiaLogParaLista()
{
    ClientDataSet* l = lista();
    if (!l || !l->Active() || !cdsLog.Active() || cdsLog.IsEmpty())
        return;
    const int importados = cdsLog.FieldByName(QStringLiteral("IMPORTADOS")).AsInteger();
    const int rejeitados = cdsLog.FieldByName(QStringLiteral("REJEITADOS")).AsInteger();
    const int processado = cdsLog.FieldByName(QStringLiteral("PROCESSADO")).AsInteger();
    QList<std::pair<const char*, QVariant>> valores = {{"REGISTROS_IMPORTADOS", importados},
                                                       {"REGISTROS_REJEITADOS", rejeitados},
                                                       {"TOTAL_REGISTROS", importados + rejeitados},
                                                       {"PROCESSADO", processado}};
    if (CampoRetorno(QStringLiteral("EXCLUIDO")).toDouble() <= 0)
        valores.append({"SITUACAO", processado != 0 ? QStringLiteral("Processada") : QStringLiteral("Pendente")});
    // A row that already shows the log (a run that kept nothing) is left
    // unchanged, so that closing the window asks nothing about it.
    const auto difere = [l](const char* campo, const QVariant& v) {
        const kel::db::Field* f = l->FindField(QString::fromLatin1(campo));
        return f && (f->IsNull() || f->AsString() != v.toString());
    };
    if (!emEdicao(*l) && std::none_of(valores.cbegin(), valores.cend(), [&](const auto& p) { return difere(p.first, p.second); }))
        return;
    if (!emEdicao(*l))
        l->Edit();
    for (const auto& [campo, v] : valores)
        if (kel::db::Field* f = l->FindField(QString::fromLatin1(campo)))
            f->setValue(v);
}

void TF_ArquivoRetornoDetalhe::mostraNomeNaLista(const QString& nome)
{
    ClientDataSet* l = lista();
    if (!l || !l->Active())
        return;
    kel::db::Field* campo = l->FindField(QStringLiteral("NOME_ARQUIVO"));
    kel::db::Field* chave = l->FindField(QStringLiteral("SEQUENCIAL_RETORNO"));
    if (!campo || !chave)
        return;
    // Stored already: the row in memory takes it as a fetch would (a change
    // would write the row, and with it the whole file, once more).
    const int i = campo->Index(), k = chave->Index();
    const double retorno = SequencialRetorno();
    l->RefreshFields({i}, [&](const QVariantList& v, QVariantList& novos) {
        novos.append(v.value(k).toDouble() == retorno ? QVariant(nome) : v.value(i));
        return true;
    });
}

bool TF_ArquivoRetornoDetalhe::RetornoProcessado()
{
    return conexao()
               ->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1 "
                                              "AND NVL(PROCESSADO, 0) <> 0"),
                               {SequencialRetorno()})
               .toInt() > 0;
}

// --- Buttons --------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::AtualizaBotoesLinhas()
{
    AtualizaBotoesLinhas(CampoRetorno(QStringLiteral("PROCESSADO")).toDouble() != 0 || RetornoProcessado());
}

void TF_ArquivoRetornoDetalhe::AtualizaBotoesLinhas(bool processado)
{
    const bool temLinhas = cdsRetorno.Active() && !cdsRetorno.IsEmpty();
    barraProgressao->setVisible(false);
    // The account is fixed once the return has lines: its edit gives the focus
    // away first, so that leaving it validates nothing more.
    if (temLinhas && DBEContaCorrente->hasFocus())
        grdTitulos->setFocus(Qt::ActiveWindowFocusReason);
    DBEContaCorrente->setEnabled(!temLinhas);
    ztPesquisa1->setEnabled(!temLinhas);
    bool corrige = false;
    if (temLinhas) {
        corrige = cdsRetorno.FieldByName(QStringLiteral("CODIGO_OCORRENCIA")).AsString() == QStringLiteral("16") &&
                  cdsRetorno.FieldByName(QStringLiteral("MOTIVO_REJEICAO")).AsString().left(32) ==
                      QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA") &&
                  CampoRetorno(QStringLiteral("CODIGO_BANCO")).toInt() == 341 && !processado;
    }
    B_Corrige->setEnabled(corrige);
    btnDetalhes->setEnabled(temLinhas);
    btnExcluir->setEnabled(temLinhas && !processado);
    B_ProcessarRetorno->setEnabled(temLinhas && !processado);
}

// --- Import -------------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::B_ImportarArquivoClick()
{
    if (CampoRetorno(QStringLiteral("NUMERO_CONTA")).isNull()) {
        ExibeMensagem(QStringLiteral("Cota Corrente não informada! Por favor, verifique! "), erro);
        kel::ui::Abort();
    }
    if (ClientDataSet* l = lista(); l && emEdicao(*l)) {
        l->Post();
        l->ApplyUpdates(0);
        l->Edit();
    }
    processou = false;
    importacaoGravada = false;
    const QString tipo = TipoRemessaConta();
    if (tipo == QStringLiteral("PM") || tipo == QStringLiteral("PA")) {
        ImportaRetornoServico();
        return;
    }

    // File road.
    if (RetornoProcessado()) {
        ExibeMensagem(QStringLiteral("Este retorno já foi processado: nenhum arquivo pode ser importado nele de novo."), alerta);
        kel::ui::Abort();
    }
    if (cdsRetorno.Active() && !cdsRetorno.IsEmpty() &&
        ExibeMensagem(QStringLiteral("Deseja realmente sobrepor os registros já carregados?\r\r"
                                     "OBS: TODOS OS REGISTROS DESSE RETORNO SERÃO APAGADOS!"),
                      confirmacao) != kel::ui::mrYes)
        kel::ui::Abort();

    barraProgressao->setVisible(true);
    std::exception_ptr falha;
    try {
        kel::ui::FileDialogOptions opcoes;
        opcoes.initialDir = F_ArquivoRetorno ? F_ArquivoRetorno->DiretorioRetorno : QString();
        const QString escolhido = dialogs().openFile(opcoes);
        if (!escolhido.isEmpty()) {
            ArquivoImportado = escolhido;
            if (F_ArquivoRetorno)
                F_ArquivoRetorno->SetarDiretorioRetorno(QFileInfo(escolhido).absolutePath(),
                                                        CampoRetorno(QStringLiteral("CODIGO_EMPRESA")).toDouble());
            if (!qryContaCorrente.Active() && CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).toDouble() > 0)
                utiliza_cobrebemx = 0;
            if (utiliza_cobrebemx != 0)
                ImportaRetornoCobreBemX();
            else
                ImportaRetornoDll();
        }
    } catch (...) {
        falha = std::current_exception();
    }
    // An import that committed found the return unprocessed under the lock
    // and left it so: the buttons are set from that, without asking the
    // database again (a failure of that question would tell the operator
    // that nothing was kept, of an import that was).
    if (importacaoGravada)
        AtualizaBotoesLinhas(false);
    else
        AtualizaBotoesLinhas();
    mostraArquivoImportado();
    if (falha)
        std::rethrow_exception(falha);
    if (B_ProcessarRetorno->isEnabled() &&
        ExibeMensagem(QStringLiteral("Deseja processar o retorno?"), confirmacao) == kel::ui::mrYes) {
        try {
            B_ProcessarRetornoClick();
        } catch (const kel::db::EngineFailure&) {
            // The import is kept whatever stopped the processing before its
            // commit: the operator reads both.
            throw kel::core::Error(QStringLiteral("O arquivo foi importado e gravado, mas o processamento não pôde ser feito: ")
                                   + kel::ui::motivoDaFalha(std::current_exception())
                                   + QStringLiteral(".\rNenhum título foi baixado: processe o retorno quando o banco de dados "
                                                    "estiver disponível."));
        }
    }
}

void TF_ArquivoRetornoDetalhe::ImportaRetornoServico()
{
    // The web road: the file goes to the boleto web service (RetornoServico.cpp).
    ImportaRetornoPlugBoleto();
}

void TF_ArquivoRetornoDetalhe::ImportaRetornoDll()
{
    QString nome;
    if (qryBanco.Active() && !qryBanco.Eof() && qryBanco.FieldByName(QStringLiteral("RETORNO_COBRANCA_CONTA")).AsFloat() != 0)
        nome = BuscaRetornoCobrancaConta(qryBanco.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat(),
                                         CampoRetorno(QStringLiteral("NUMERO_CONTA")).toDouble(), SeqConta);
    else if (qryBanco.Active() && !qryBanco.Eof())
        nome = qryBanco.FieldByName(QStringLiteral("RETORNO_COBRANCA_ELETRONICA")).AsString();
    nome = nome.trimmed();
    const QByteArray nomeExport = nome.toLatin1();
    const kel::module::ExportResult r = kel::module::findExport(nome.isEmpty() ? nullptr : nomeExport.constData());
    if (r.status != kel::module::ExportLookup::Found) {
        // Nothing was deleted: the reader is resolved first.
        ExibeMensagem(QStringLiteral("Não foi possível Importar os títulos do arquivo retorno!"), erro);
        return;
    }
    using Leitor = void (*)(TF_ArquivoRetornoDetalhe**);
    const Leitor leitor = reinterpret_cast<Leitor>(r.function);

    // The file is read once, its size checked first: the reader's check and
    // its run parse the very bytes the import stores.
    ConteudoImportado = kel::retorno::leitor::leArquivoRetorno(ArquivoImportado, TamanhoMaximoArquivo);
    const auto esquece = qScopeGuard([this] { ConteudoImportado = QByteArray(); });
    // The reader's own refusals (file name, layout item, a file that is plainly
    // no return of it) come before anything of the return is touched.
    ApenasVerificacao = true;
    try {
        TF_ArquivoRetornoDetalhe* janela = this;
        leitor(&janela);
    } catch (...) {
        ApenasVerificacao = false;
        throw;
    }
    ApenasVerificacao = false;
    importaNaTransacao([this, leitor] {
        TF_ArquivoRetornoDetalhe* janela = this;
        leitor(&janela);
    });
}

void TF_ArquivoRetornoDetalhe::importaNaTransacao(const std::function<void()>& leitor)
{
    const QByteArray conteudo = ConteudoDoArquivo();
    const double retorno = SequencialRetorno();
    kel::db::Connection& c = *conexao();
    ConteudoImportado = conteudo;
    const auto esquece = qScopeGuard([this] { ConteudoImportado = QByteArray(); });
    try {
        c.StartTransaction();
        // Another user may have processed the return while this one waited
        // for the lock: its lines stay as they were posted.
        if (RetornoProcessado()) {
            c.Rollback();
            ExibeMensagem(QStringLiteral("Este retorno já foi processado: nenhum arquivo pode ser importado nele de novo."), alerta);
            kel::ui::Abort();
        }
        // Nor is a file imported that another return of the account has
        // processed, under whatever name: asked here, under the lock, so that
        // another user's processing of a copy cannot end between the answer
        // and this import's commit.
        QBuffer arquivo;
        arquivo.setData(conteudo);
        arquivo.open(QIODevice::ReadOnly);
        if (const double anterior = kel::retorno::RetornoProcessadoComConteudo(
                c, CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).toDouble(), retorno,
                [&]() -> QIODevice& { return arquivo; })) {
            c.Rollback();
            ExibeMensagem(kel::retorno::MensagemArquivoJaProcessado(
                              anterior, QStringLiteral("Ele não será importado de novo, para que nada seja baixado duas vezes.")),
                          alerta);
            kel::ui::Abort();
        }
        // The earlier lines and the error rows of the earlier file go.
        c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno});
        c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO_ERRO WHERE ID_LOG_RETORNO IN "
                                 "(SELECT ID_LOG_RETORNO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1)"),
                    {retorno});
        AbreLinhas();
        AbreErros();
        // The log row first, so that the reader's error rows carry its key.
        AbreLog();
        const auto gravaLog = [this](int registros) {
            if (cdsLog.IsEmpty())
                cdsLog.Append();
            else if (!emEdicao(cdsLog))
                cdsLog.Edit();
            cdsLog.FieldByName(QStringLiteral("ARQUIVO")).setAsString(ArquivoImportado);
            cdsLog.FieldByName(QStringLiteral("ESTRUTURA")).setAsString(QStringLiteral("OK"));
            cdsLog.FieldByName(QStringLiteral("REGISTROS")).setAsInteger(registros);
            cdsLog.FieldByName(QStringLiteral("IMPORTADOS")).setAsInteger(0);
            cdsLog.FieldByName(QStringLiteral("REJEITADOS")).setAsInteger(0);
            cdsLog.FieldByName(QStringLiteral("PROCESSADO")).setAsInteger(0);
            cdsLog.Post();
        };
        gravaLog(0);
        // The error rows reach their grid once, at the end (a file of many
        // unreadable lines would otherwise refresh it at every one).
        const kel::data::ScopedDisableControls mostraErros(cdsErros);
        leitor();
        if (emEdicao(cdsRetorno))
            cdsRetorno.Post();
        gravaLog(cdsRetorno.RecordCount());
        const double log = cdsLog.FieldByName(QStringLiteral("ID_LOG_RETORNO")).AsFloat();
        for (cdsErros.First(); !cdsErros.Eof(); cdsErros.Next())
            if (cdsErros.FieldByName(QStringLiteral("ID_LOG_RETORNO")).IsNull()) {
                cdsErros.Edit();
                cdsErros.FieldByName(QStringLiteral("ID_LOG_RETORNO")).setAsFloat(log);
                cdsErros.Post();
            }
        if (cdsErros.ApplyUpdates(0) > 0)
            throw kel::core::Error(QStringLiteral("Não foi possível gravar os erros da importação."));
        // The file as imported, with its name: processing posts it only while
        // it is unchanged. (Writing the row again later, even for its name,
        // would write the whole file again.)
        c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET ARQUIVO_RETORNO = :1, NOME_ARQUIVO = :2 WHERE SEQUENCIAL_RETORNO = :3"),
                  {conteudo, ArquivoImportado, retorno});
        // The settlement dates the lines show are read before the commit:
        // after it the window asks the database nothing more, so that no
        // failure of the database can come once the import is kept.
        AtualizaDataBaixaLinhas();
        c.Commit();
        importacaoGravada = true;
    } catch (...) {
        if (c.InTransaction())
            c.Rollback();
        ApenasVerificacao = false;
        AbreLinhas();
        AbreLog();
        AbreErros();
        copiaLogParaLista();
        throw;
    }
    // The reading is over: no bar stays at 100 % under the messages.
    barraProgressao->setVisible(false);
    mostraNomeNaLista(ArquivoImportado);
    ExibeMensagem(QStringLiteral("Processo de Importação de títulos do Arquivo concluído!"), informacao);
    if (LinhasIgnoradas > 0)
        ExibeMensagem(QStringLiteral("%1 linha(s) do arquivo não foram importadas.\r"
                                     "Veja os motivos em \"Erros do Retorno\".")
                          .arg(LinhasIgnoradas),
                      alerta);
}

void TF_ArquivoRetornoDetalhe::AtualizaDataBaixaLinhas()
{
    if (emEdicao(cdsRetorno))
        cdsRetorno.Post();
    if (!cdsRetorno.Active())
        return;
    // Only the lines whose titles are settled take a date: they are found in
    // the database rather than by reading every line's title, and among the
    // rows in memory once each (whether a line is ignored is the row's own).
    Query q(conexao());
    q.setSQL(QStringLiteral("SELECT AR.ID_ARQUIVO_RETORNO, T.DATA_BAIXA FROM TORVA_FIN.ARQUIVO_RETORNO AR "
                            "JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER "
                            "WHERE AR.SEQUENCIAL_RETORNO = :RETORNO AND T.DATA_BAIXA IS NOT NULL"));
    q.ParamByName(QStringLiteral("RETORNO")).setAsFloat(SequencialRetorno());
    q.Open();
    QHash<qint64, QVariant> baixas;
    for (q.First(); !q.Eof(); q.Next())
        baixas.insert(q.Fields(0).AsLargeInt(), q.Fields(1).Value());
    q.Close();
    if (!baixas.isEmpty()) {
        kel::db::Field& id = cdsRetorno.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO"));
        kel::db::Field& excluido = cdsRetorno.FieldByName(QStringLiteral("EXCLUIDO"));
        kel::db::Field& data = cdsRetorno.FieldByName(QStringLiteral("DATA_BAIXA"));
        // The grid is brought up to date once, not at every line.
        const kel::data::ScopedDisableControls mostra(cdsRetorno);
        for (cdsRetorno.First(); !cdsRetorno.Eof(); cdsRetorno.Next()) {
            const auto it = baixas.constFind(id.AsLargeInt());
            if (it == baixas.constEnd() || excluido.AsInteger() != 0 || !data.IsNull())
                continue;
            cdsRetorno.Edit();
            data.setValue(it.value());
            cdsRetorno.Post();
        }
    }
    cdsRetorno.First();
}

// --- Outside component ----------------------------------------------------------------------

namespace kel::retorno {
FabricaRetornoCobreBemX& FabricaContaCorrenteRetornoCobreBemX()
{
    static FabricaRetornoCobreBemX fabrica;
    return fabrica;
}
} // namespace kel::retorno

void TF_ArquivoRetornoDetalhe::ImportaRetornoCobreBemX()
{
    const double banco = F_ArquivoRetorno ? F_ArquivoRetorno->nedtCodBanco->Value() : CampoRetorno(QStringLiteral("CODIGO_BANCO")).toDouble();
    if (!NomeArquivoPadraoBanco(banco, ArquivoImportado)) {
        ExibeMensagem(QStringLiteral("Nome do arquivo fora do padrão para o ") + lblBanco->text() + QStringLiteral(".\r") +
                          QStringLiteral("Verifique os prefixos e extensões de retorno, cadastrados no Banco."),
                      alerta);
        kel::ui::Abort();
    }
    const auto& fabrica = kel::retorno::FabricaContaCorrenteRetornoCobreBemX();
    std::unique_ptr<kel::retorno::ContaCorrenteRetornoCobreBemX> componente = fabrica ? fabrica() : nullptr;
    if (!componente) {
        // Nothing of the return is touched.
        ExibeMensagem(QStringLiteral("O componente de boletos \"CobreBemX.ContaCorrente\" não está instalado nesta máquina.\r"
                                     "Os retornos desta conta não podem ser importados por aqui."),
                      erro);
        kel::ui::Abort();
    }
    // A file that is plainly no return of the bank is refused before the
    // component reads it and before anything of the return is touched.
    ConteudoImportado = kel::retorno::leitor::leArquivoRetorno(ArquivoImportado, TamanhoMaximoArquivo);
    const auto esquece = qScopeGuard([this] { ConteudoImportado = QByteArray(); });
    {
        const QList<QByteArrayView> linhas = kel::retorno::leitor::divideLinhas(ConteudoImportado);
        const QString recusa =
            kel::retorno::leitor::recusaConteudo(kel::retorno::leitor::cartaoDeLayout(banco), rgLayoutItemIndex(), linhas);
        if (!recusa.isEmpty()) {
            ExibeMensagem(kel::retorno::leitor::mensagemRecusa(ArquivoImportado, recusa), erro);
            kel::ui::Abort();
        }
    }
    componente->CodigoAgencia = qryContaCorrente.FieldByName(QStringLiteral("CODIGO_AGENCIA")).AsString() + QStringLiteral("-") +
                                qryContaCorrente.FieldByName(QStringLiteral("DIGITO_AGENCIA")).AsString();
    componente->NumeroContaCorrente = qryContaCorrente.FieldByName(QStringLiteral("NUMERO_CONTA")).AsString() +
                                      QStringLiteral("-") + qryContaCorrente.FieldByName(QStringLiteral("DIGITO_CONTA")).AsString();
    componente->ArquivoRetorno.Diretorio = F_ArquivoRetorno ? F_ArquivoRetorno->DiretorioRetorno
                                                            : QFileInfo(ArquivoImportado).absolutePath();
    componente->ArquivoRetorno.Arquivo = QFileInfo(ArquivoImportado).fileName();
    const int item = rgLayoutItemIndex();
    if (item == 0)
        componente->ArquivoRetorno.Layout = banco == 104 ? QStringLiteral("SIGCB240") : QStringLiteral("FEBRABAN240");
    else if (item == 1)
        componente->ArquivoRetorno.Layout = QStringLiteral("CNAB400");
    componente->OcorrenciasCobranca.clear();
    componente->CarregaArquivosRetorno();
    const double contaEntrada = qryContaCorrente.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();

    importaNaTransacao([&] {
        LinhasIgnoradas = 0;
        kel::retorno::ContratoRetorno::CacheInstrucoes instrucoes(*this);
        kel::retorno::ContratoRetorno::CacheCadastros cadastros(*this);
        const auto& ocorrencias = componente->OcorrenciasCobranca;
        ProgressaoImportacao.setPosition(0);
        ProgressaoImportacao.setMax(int(ocorrencias.size()));
        const auto valorDe = [](const QString& t) {
            double v = 0;
            return kel::text::TryStrToFloat(t.trimmed(), v) ? v : 0.0;
        };
        // Dates as the library reads them (dd/mm/yyyy), never by the machine's locale.
        const auto dataDe = [](const QString& t) -> QVariant {
            QDateTime d;
            if (t.trimmed().isEmpty() || !kel::text::TryStrToDateTime(t.trimmed(), d))
                return {};
            return d;
        };
        for (int i = 0; i < ocorrencias.size(); ++i) {
            ProgressaoImportacao.passo();
            const auto& o = ocorrencias[i];
            try {
                cdsRetorno.Append();
                const auto campo = [this](const char* nome) -> kel::db::Field& {
                    return cdsRetorno.FieldByName(QString::fromLatin1(nome));
                };
                campo("CODIGO_EMPRESA_BANCO").Clear();
                campo("SEU_NUMERO").setAsString(o.NumeroControle);
                double chaveConta = banco != 104 ? valorDe(o.NumeroControle.left(10)) : contaEntrada;
                const double numeroConta = valorDe(o.ContaCorrente);
                const double chaveTitulo = banco != 104 ? valorDe(o.NumeroControle.mid(10, 15)) : valorDe(o.NumeroControle.left(11));
                double original = 0, caucionada = 0;
                LocalizaChaveConta(banco, numeroConta, QString(), chaveTitulo, chaveConta, original, caucionada, 0);
                campo("SEQUENCIAL_CONTA_CORRENTE").setAsFloat(chaveConta);
                campo("SEQUENCIAL_CONTA_ORIGINAL").setAsFloat(original);
                campo("NOSSO_NUMERO").setAsString(o.NossoNumero);
                double titulo = LocalizaSequencialTitulo(banco, chaveTitulo, o.NossoNumero, 0);
                if (titulo == 0 && banco == 104) {
                    QString digitos;
                    for (QChar ch : o.NossoNumero)
                        if (ch.isDigit())
                            digitos += ch;
                    titulo = LocalizaSequencialTitulo(banco, 0, digitos.left(10), 0);
                    if (titulo == 0)
                        titulo = LocalizaSequencialTitulo(banco, 0, digitos, 0);
                }
                campo("SEQUENCIAL_TITULO_RECEBER").setAsFloat(titulo);
                campo("CODIGO_OCORRENCIA").setAsFloat(valorDe(o.CodigoOcorrencia));
                campo("DATA_MOVIMENTO").setValue(dataDe(o.DataOcorrencia));
                campo("VALOR_DESPESA").setAsFloat(o.ValorTaxaCobranca + o.ValorOutrasDespesas);
                campo("VALOR_PAGO").setAsFloat(o.ValorPago);
                campo("DATA_CREDITO").setValue(dataDe(o.DataCredito));
                QStringList motivos;
                for (const auto& m : o.MotivosOcorrencia)
                    motivos << m.Descricao;
                campo("MOTIVO_REJEICAO").setAsString(motivos.join(QStringLiteral(", ")));
                BuscaDadosTitulo(chaveConta, original, titulo, true, true, true, true, true);
                campo("LINHA").setAsInteger(i + 1);
                campo("EXECUTA_RET_INSTRUCAO").setAsInteger(1);
                if (o.Pagamento)
                    campo("EXECUTA_MOV_BANCARIO").setAsInteger(1);
                cdsRetorno.Post();
            } catch (const kel::ui::SilentAbort&) {
                cdsRetorno.Cancel();
                throw;
            } catch (const kel::db::EngineFailure&) {
                // A failure of the database (another user's lock, a full disk, a
                // damaged file) is no fault of the line: the import stops.
                if (emEdicao(cdsRetorno))
                    cdsRetorno.Cancel();
                throw;
            } catch (...) {
                const QString motivo = kel::ui::exceptionText(std::current_exception()).trimmed();
                if (emEdicao(cdsRetorno))
                    cdsRetorno.Cancel();
                RegistraErroLinha(i + 1, QStringLiteral("Linha não importada: ") + motivo);
            }
        }
    });
}
