// The boleto web service's panel of the return detail window (accounts of
// type "PM" and "PA"): the return file uploaded to the service, its result
// consulted as return lines, the lines marked and deleted.
#include "boleto_service/U_PlugBoleto.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/data/DataSource.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Mensagem.h"
#include "core/Error.h"
#include "platform/text/Format.h"
#include "workbench/retorno/BlocoProcessaRetorno.h"
#include "workbench/retorno/DivisaoRecebimento.h"
#include "workbench/retorno/FechamentoRetorno.h"
#include "workbench/retorno/LancamentoDaLinha.h"
#include "workbench/retorno/LogRetorno.h"
#include "workbench/retorno/MensagensDaJanela.h"
#include <QFile>
#include <QScopeGuard>
#include <vector>
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using kel::data::ClientDataSet;
using kel::db::Query;
using kel::ui::dialogs;
namespace pb = kel::plugboleto;

namespace {

// Separates this panel's ids from other lists in TORVA.CLAUSULA_IN. The deletes and inserts here
// filter on this CHAVE, so rows stored there under another key are left alone.
const int kChaveExclusao = 22;

// Builds a text-only button. The parent given here owns it, so nobody deletes it by hand, and the
// object name equals the member's name.
QToolButton* botaoServico(QWidget* pai, const QString& nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// Builds the panel from top to bottom: the consult group, the row of marking buttons, the grid and
// the progress bar. LBL_SituacaoPB is only placed here, not created, so it must exist before this
// method runs. The datasets come before the grid because the grid is created over
// CDS_RetornoPlugBoleto.
void TF_ArquivoRetornoDetalhe::montaPainelServico(QWidget* painel, QVBoxLayout* layout)
{
    auto* grupo = new QGroupBox(QStringLiteral("Títulos"), painel);
    auto* linhaGrupo = new QHBoxLayout(grupo);
    B_ConsultaRetornoPlugBoleto = botaoServico(grupo, QStringLiteral("B_ConsultaRetornoPlugBoleto"), QStringLiteral("Consultar"),
                                               QStringLiteral("Consultar"));
    linhaGrupo->addWidget(B_ConsultaRetornoPlugBoleto);
    linhaGrupo->addWidget(new QLabel(QStringLiteral("Situação:"), grupo));
    linhaGrupo->addWidget(LBL_SituacaoPB);
    linhaGrupo->addStretch(1);
    layout->addWidget(grupo);

    auto* botoes = new QHBoxLayout();
    B_MarcarTodosPlugBoleto = botaoServico(painel, QStringLiteral("B_MarcarTodosPlugBoleto"), QStringLiteral("Marcar"),
                                           QStringLiteral("Selecionar Todos Plug Boleto"));
    B_DesmarcarTodosPlugBoleto = botaoServico(painel, QStringLiteral("B_DesmarcarTodosPlugBoleto"), QStringLiteral("Desmarcar"),
                                              QStringLiteral("Desmarcar Todos Boletos"));
    B_InverterSelecaoPlugBoleto = botaoServico(painel, QStringLiteral("B_InverterSelecaoPlugBoleto"), QStringLiteral("Inverter"),
                                               QStringLiteral("Inverter Seleção"));
    B_ExcluiTituloPlugBoleto = botaoServico(painel, QStringLiteral("B_ExcluiTituloPlugBoleto"), QStringLiteral("Excluir"),
                                            QStringLiteral("Excluir Registro"));
    // Stays hidden until a consultation starts; B_ConsultaRetornoPlugBoletoClick shows it and
    // hides it again.
    LBL_SituacaoProcessamento = new QLabel(painel);
    LBL_SituacaoProcessamento->setObjectName(QStringLiteral("LBL_SituacaoProcessamento"));
    LBL_SituacaoProcessamento->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(B_MarcarTodosPlugBoleto), static_cast<QWidget*>(B_DesmarcarTodosPlugBoleto),
                       static_cast<QWidget*>(B_InverterSelecaoPlugBoleto), static_cast<QWidget*>(LBL_SituacaoProcessamento)})
        botoes->addWidget(w);
    // The stretch separates the marking buttons on the left from the delete button, which ends up
    // alone at the right edge.
    botoes->addStretch(1);
    botoes->addWidget(B_ExcluiTituloPlugBoleto);
    layout->addLayout(botoes);

    Q_RetornoPlugBoleto = new Query(conexao());
    Q_RetornoPlugBoleto->Name = QStringLiteral("Q_RetornoPlugBoleto");
    // SELECIONA_EXCLUI is a constant 0 in the query and no column of the table. A mark therefore
    // lives only in the client dataset, and every reopening brings all lines back unmarked. The
    // left joins keep lines whose account, title or client is not found; with inner joins those
    // lines would vanish from the grid.
    Q_RetornoPlugBoleto->setSQL(QStringLiteral(
        "SELECT AR.ID_ARQUIVO_RETORNO, AR.SEQUENCIAL_RETORNO, AR.SEQUENCIAL_TITULO_RECEBER, AR.NUMERO_TITULO, AR.CONCILIADO, "
        "AR.NUMERO_CONTA_CORRENTE, AR.NUMERO_AGENCIA, AR.NOSSO_NUMERO, AR.CODIGO_OCORRENCIA, AR.DESCRICAO_OCORRENCIA, "
        "AR.CARTEIRA_TITULO, AR.SITUACAO, AR.SEQUENCIAL_CONTA_CORRENTE, CC.NOME, CC.LAYOUT_REMESSA, CC.LAYOUT_RETORNO, "
        "T.CODIGO_CLIENTE, CL.RAZAO_SOCIAL, "
        "DECODE(AR.SITUACAO, 'O', 'OK', 'R', 'REJEITADO', NULL) AS DESC_SITUACAO, "
        "DECODE(AR.CONCILIADO, 'S', 'Sim', 'N', 'Não', NULL) AS DESC_CONCILIADO, 0 AS SELECIONA_EXCLUI "
        "FROM TORVA_FIN.ARQUIVO_RETORNO AR "
        "LEFT JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = AR.SEQUENCIAL_CONTA_CORRENTE "
        "LEFT JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER "
        "LEFT JOIN TORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
        "WHERE AR.SEQUENCIAL_RETORNO = :SEQUENCIAL_RETORNO ORDER BY AR.ID_ARQUIVO_RETORNO"));
    // The data goes from query to provider to client dataset to grid. The marking handlers edit
    // the client dataset's copy, and deletions are done by separate SQL statements.
    DSP_RetornoPlugBoleto = new kel::data::DataSetProvider(Q_RetornoPlugBoleto);
    CDS_RetornoPlugBoleto = new ClientDataSet();
    CDS_RetornoPlugBoleto->Name = QStringLiteral("CDS_RetornoPlugBoleto");
    CDS_RetornoPlugBoleto->setProvider(DSP_RetornoPlugBoleto);
    // These two inserts are only prepared here; the consultation receives them and runs them as it
    // needs. Both have the same type, so swapping them in the call to ConsultaRetorno would still
    // compile.
    qryInserirConciliado = new Query(conexao());
    qryInserirConciliado->setSQL(pb::sqlInserirConciliado());
    qryInserirNaoConciliado = new Query(conexao());
    qryInserirNaoConciliado->setSQL(pb::sqlInserirNaoConciliado());

    CXG_RetornoPlugBoleto = createDataGrid(CDS_RetornoPlugBoleto, painel);
    CXG_RetornoPlugBoleto->setObjectName(QStringLiteral("CXG_RetornoPlugBoleto"));
    auto* modelo = static_cast<kel::data::DataSetTableModel*>(CXG_RetornoPlugBoleto->model());
    // The first name of each column must match a column or alias of the SELECT above, so renaming
    // one there means renaming it here too.
    modelo->setColumns({{QStringLiteral("SELECIONA_EXCLUI"), QStringLiteral("Excluir"), {}, true},
                        {QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave Título"), {}},
                        {QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Título"), {}},
                        {QStringLiteral("DESC_CONCILIADO"), QStringLiteral("Conciliado"), {}},
                        {QStringLiteral("NUMERO_CONTA_CORRENTE"), QStringLiteral("Conta"), {}},
                        {QStringLiteral("NUMERO_AGENCIA"), QStringLiteral("Agência"), {}},
                        {QStringLiteral("NOSSO_NUMERO"), QStringLiteral("Nosso Número"), {}},
                        {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Cliente"), {}},
                        {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), {}},
                        {QStringLiteral("CODIGO_OCORRENCIA"), QStringLiteral("Ocorrencia"), {}},
                        {QStringLiteral("DESCRICAO_OCORRENCIA"), QStringLiteral("Descrição"), {}},
                        {QStringLiteral("CARTEIRA_TITULO"), QStringLiteral("Carteira"), {}}});
    CXG_RetornoPlugBoleto->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(CXG_RetornoPlugBoleto, 1);
    PGB_RetornoPlugBoleto = new QProgressBar(painel);
    PGB_RetornoPlugBoleto->setObjectName(QStringLiteral("PGB_RetornoPlugBoleto"));
    PGB_RetornoPlugBoleto->setVisible(false);
    layout->addWidget(PGB_RetornoPlugBoleto);
    // The bar is moved through ProgressaoServico, so the processing code reports its steps there.
    // The bar has to exist before this line.
    ProgressaoServico.aoMudar = kel::retorno::moveBarra(PGB_RetornoPlugBoleto);

    // Each click goes through guarded because the handlers may leave by an exception, such as the
    // Abort after a declined question, and an exception must not pass through Qt's signal
    // delivery. With the window as context object, the connection ends when the window is
    // destroyed.
    auto liga = [this](QToolButton* b, void (TF_ArquivoRetornoDetalhe::*h)()) {
        connect(b, &QToolButton::clicked, this, [this, h] { kel::ui::guarded([this, h] { (this->*h)(); }); });
    };
    liga(B_ConsultaRetornoPlugBoleto, &TF_ArquivoRetornoDetalhe::B_ConsultaRetornoPlugBoletoClick);
    liga(B_ExcluiTituloPlugBoleto, &TF_ArquivoRetornoDetalhe::B_ExcluiTituloPlugBoletoClick);
    liga(B_MarcarTodosPlugBoleto, &TF_ArquivoRetornoDetalhe::B_MarcarTodosPlugBoletoClick);
    liga(B_DesmarcarTodosPlugBoleto, &TF_ArquivoRetornoDetalhe::B_DesmarcarTodosPlugBoletoClick);
    liga(B_InverterSelecaoPlugBoleto, &TF_ArquivoRetornoDetalhe::B_InverterSelecaoPlugBoletoClick);
}

// Shows the current return's lines as the database now has them. The parameter is set between
// Close and Open so that the query runs again for the selected return. Marks not yet used for a
// deletion are lost, since the query gives 0 to each line.
void TF_ArquivoRetornoDetalhe::AbreRetornoPlugBoleto()
{
    CDS_RetornoPlugBoleto->Close();
    Q_RetornoPlugBoleto->ParamByName(QStringLiteral("SEQUENCIAL_RETORNO")).setAsFloat(SequencialRetorno());
    CDS_RetornoPlugBoleto->Open();
    // The return's lines are the same rows: the window's line dataset follows
    // (closing the window keeps the logs of a return that has lines).
    AbreLinhas();
}

// Sends a chosen file to the service for the current return. No lines are read here: they arrive
// with the later consultation, which needs the token checked in B_ConsultaRetornoPlugBoletoClick.
// Cancelling the file dialog leaves everything as it was.
void TF_ArquivoRetornoDetalhe::ImportaRetornoPlugBoleto()
{
    kel::ui::FileDialogOptions o;
    o.initialDir = F_ArquivoRetorno ? F_ArquivoRetorno->DiretorioRetorno : QString();
    const QString caminho = dialogs().openFile(o);
    if (caminho.isEmpty())
        return;
    ClientDataSet& l = *lista();
    // Kept for GravaLogRetornoPlugBoleto, which writes this path into the return's log after a
    // consultation.
    ArquivoImportado = caminho;
    if (F_ArquivoRetorno)
        F_ArquivoRetorno->SetarDiretorioRetorno(QFileInfo(caminho).absolutePath(), l.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
    // The file is read in full before the service is called, so the upload works on bytes already
    // in memory.
    const QByteArray arquivo = pb::LeArquivoRetornoServico(caminho);
    // The key is held in a local because the list is closed and reopened below, and Locate needs
    // it to come back to the same return.
    const double retorno = SequencialRetorno();
    // The return's earlier lines go once the service took the file.
    pb::PlugBoleto(pb::ambienteDe(conexao())).EnviaArquivoRetorno(pb::RetornoServico::daLinha(l), arquivo, true);
    // The list is reloaded only while it is browsing; closing it during an edit or insert would
    // drop what the operator has not posted. SetarParametroMainQuery runs between Close and Open
    // so that the list's query has its parameters when it opens again.
    if (F_ArquivoRetorno && l.State() == kel::data::DataSetState::Browse) {
        l.Close();
        F_ArquivoRetorno->SetarParametroMainQuery();
        l.Open();
        l.Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno);
    }
    // The lines are reopened before the buttons are set, because AtualizaBotoesPlugBoleto looks at
    // whether the dataset is empty. The true makes it look up the token as well, so that
    // consulting becomes possible after the upload.
    AbreRetornoPlugBoleto();
    AtualizaBotoesPlugBoleto(true);
}

// Fetches the result of an uploaded file as return lines, writes the log and sets the buttons. The
// operator is asked first if lines are already loaded, and nothing changes on the screen until the
// token has been found.
void TF_ArquivoRetornoDetalhe::B_ConsultaRetornoPlugBoletoClick()
{
    bool substitui = false;
    // With no lines loaded there is nothing to overwrite, so no question is asked and substitui
    // stays false. With lines loaded, only a yes goes on, and substitui then tells the
    // consultation to replace them.
    if (CDS_RetornoPlugBoleto->Active() && !CDS_RetornoPlugBoleto->IsEmpty()) {
        if (ExibeMensagem(QStringLiteral("Deseja realmente sobrepor os registros já carregados?\r\rOBS: TODOS OS REGISTROS DESSE "
                                         "RETORNO SERÃO APAGADOS!"),
                          confirmacao)
            != kel::ui::mrYes)
            kel::ui::Abort();
        substitui = true;
    }
    const double retorno = SequencialRetorno();
    // A null token and an empty one both become an empty string here, so either one counts as a
    // file that was not imported.
    if (conexao()->ExecSQLScalar(QStringLiteral("SELECT TOKEN_RETORNO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                                 {retorno})
            .toString()
            .isEmpty()) {
        ExibeMensagem(QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"), alerta);
        kel::ui::Abort();
    }
    LBL_SituacaoProcessamento->setText(QStringLiteral("Processo de Consulta de Títulos Iniciado... Aguarde!!"));
    LBL_SituacaoProcessamento->setVisible(true);
    // Disabled for the length of the consultation, so that a second click cannot start another one
    // while this one runs.
    B_ConsultaRetornoPlugBoleto->setEnabled(false);
    // Puts the label and the button back if anything below throws, for example when the service
    // call fails. On the normal path feito is set at the end, and the destructor then leaves the
    // button to AtualizaBotoesPlugBoleto.
    struct Restaura {
        TF_ArquivoRetornoDetalhe* w;
        bool feito = false;
        ~Restaura()
        {
            if (!feito) {
                w->LBL_SituacaoProcessamento->setVisible(false);
                w->B_ConsultaRetornoPlugBoleto->setEnabled(true);
            }
        }
    } restaura{this};

    pb::Ambiente amb = pb::ambienteDe(conexao());
    // The lines are replaced in the consultation's own transaction, and only
    // when the service has some.
    pb::PlugBoleto(amb).ConsultaRetorno(pb::RetornoServico::daLinha(*lista()), *qryInserirNaoConciliado, *qryInserirConciliado,
                                        substitui);
    // The lines must be reopened before the log is written, because GravaLogRetornoPlugBoleto
    // takes REGISTROS from the dataset's record count. In the other order the log would hold the
    // count from before the consultation.
    AbreRetornoPlugBoleto();
    GravaLogRetornoPlugBoleto();
    LBL_SituacaoProcessamento->setText(QStringLiteral("Processo de Consulta de Títulos Concluido!"));
    // Leaves the concluding text visible for a while before the label is hidden and the message
    // box appears.
    amb.espera(4000);
    LBL_SituacaoProcessamento->setVisible(false);
    restaura.feito = true;
    ExibeMensagem(QStringLiteral("Processo de Consulta de títulos no Plug Boleto concluído!"), informacao);
    AtualizaBotoesPlugBoleto(true);
    if (!B_ProcessarRetorno->isEnabled())
        B_ProcessarRetorno->setEnabled(true);
}

// Keeps one log row in use per return: the first by ID_LOG_RETORNO is updated, and one is inserted
// only when there is none. A second consultation that brings 30 lines instead of 20 thus sets
// REGISTROS from 20 to 30 on the same row. The update puts IMPORTADOS and REJEITADOS back to 0 but
// leaves DATA and PROCESSADO untouched.
void TF_ArquivoRetornoDetalhe::GravaLogRetornoPlugBoleto()
{
    kel::db::Connection& db = *conexao();
    const double retorno = SequencialRetorno();
    const int registros = CDS_RetornoPlugBoleto->Active() ? CDS_RetornoPlugBoleto->RecordCount() : 0;
    const QVariant id = db.ExecSQLScalar(
        QStringLiteral("SELECT ID_LOG_RETORNO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1 ORDER BY ID_LOG_RETORNO"),
        {retorno});
    if (id.isNull())
        db.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA, ARQUIVO, ESTRUTURA, "
                                  "REGISTROS, IMPORTADOS, REJEITADOS, PROCESSADO) VALUES (TORVA_FIN.SQ_LOG_RETORNO.NEXTVAL, :1, "
                                  "SYSDATE, :2, 'OK', :3, 0, 0, 0)"),
                   {retorno, ArquivoImportado, registros});
    else
        db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.LOG_RETORNO SET ARQUIVO = :1, ESTRUTURA = 'OK', REGISTROS = :2, IMPORTADOS = 0, "
                                  "REJEITADOS = 0 WHERE ID_LOG_RETORNO = :3"),
                   {ArquivoImportado, registros, id});
    // Reopened so that cdsLog shows the row just written; gravaPendenciasDoServico depends on this
    // when it tests cdsLog again.
    AbreLog();
}

// Sets the label and the buttons from what the database says about the return, not from what the
// window did last. The checks run in order and the later ones win: with no lines loaded the three
// buttons are first disabled, and a token then enables them again when VerificaToken is true.
void TF_ArquivoRetornoDetalhe::AtualizaBotoesPlugBoleto(bool VerificaToken)
{
    const double retorno = SequencialRetorno();
    const QString situacao =
        conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno})
            .toString();
    // A processed return is final for this panel: importing, consulting, deleting and processing
    // are all disabled, and the early return keeps the token check from enabling them again. The
    // text must stay equal to the one written by MarcaRetornoProcessadoPlugBoleto.
    if (situacao == QStringLiteral("Processado")) {
        for (QWidget* b : {static_cast<QWidget*>(B_ProcessarRetorno), static_cast<QWidget*>(B_ImportarArquivo),
                           static_cast<QWidget*>(B_ConsultaRetornoPlugBoleto), static_cast<QWidget*>(B_ExcluiTituloPlugBoleto)})
            b->setEnabled(false);
        LBL_SituacaoPB->setText(QStringLiteral("Processado"));
        return;
    }
    LBL_SituacaoPB->setText(QStringLiteral("Em Processamento"));
    if (!CDS_RetornoPlugBoleto->Active() || CDS_RetornoPlugBoleto->IsEmpty()) {
        B_ExcluiTituloPlugBoleto->setEnabled(false);
        B_ProcessarRetorno->setEnabled(false);
        B_ConsultaRetornoPlugBoleto->setEnabled(false);
    }
    if (VerificaToken) {
        // The condition on the token is part of the WHERE clause, so a null result means that the
        // return has no token.
        const bool temToken = !conexao()
                                   ->ExecSQLScalar(QStringLiteral("SELECT TOKEN_RETORNO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE "
                                                                  "SEQUENCIAL_RETORNO = :1 AND TOKEN_RETORNO_PLUGBOLETO IS NOT NULL"),
                                                   {retorno})
                                   .isNull();
        B_ConsultaRetornoPlugBoleto->setEnabled(temToken);
        if (temToken) {
            B_ProcessarRetorno->setEnabled(true);
            B_ExcluiTituloPlugBoleto->setEnabled(true);
        }
    }
}

// Gives Valor to the lines whose mark equals ValorAnterior and leaves the others unedited. With
// five lines of which two are marked, marking all (1, 0) edits the three lines at 0, and unmarking
// all (0, 1) then edits all five. The cursor ends on the first line, wherever it was before.
void TF_ArquivoRetornoDetalhe::MarcaLinhasPlugBoleto(double Valor, double ValorAnterior)
{
    ClientDataSet& c = *CDS_RetornoPlugBoleto;
    if (!c.Active())
        return;
    // The grid is detached during the loop so that it does not follow the cursor line by line.
    // Each DisableControls needs its EnableControls, so an early return must not be added between
    // them.
    c.DisableControls();
    for (c.First(); !c.Eof(); c.Next()) {
        if (c.FieldByName(QStringLiteral("SELECIONA_EXCLUI")).AsFloat() != ValorAnterior)
            continue;
        c.Edit();
        c.FieldByName(QStringLiteral("SELECIONA_EXCLUI")).setAsFloat(Valor);
        c.Post();
    }
    c.First();
    c.EnableControls();
}

void TF_ArquivoRetornoDetalhe::B_MarcarTodosPlugBoletoClick()
{
    MarcaLinhasPlugBoleto(1, 0);
}

void TF_ArquivoRetornoDetalhe::B_DesmarcarTodosPlugBoletoClick()
{
    MarcaLinhasPlugBoleto(0, 1);
}

// Flips each mark in a single pass. Two calls of MarcaLinhasPlugBoleto could not do this: (1, 0)
// would first mark all lines, and (0, 1) would then clear them all.
void TF_ArquivoRetornoDetalhe::B_InverterSelecaoPlugBoletoClick()
{
    ClientDataSet& c = *CDS_RetornoPlugBoleto;
    if (!c.Active())
        return;
    c.DisableControls();
    for (c.First(); !c.Eof(); c.Next()) {
        c.Edit();
        c.FieldByName(QStringLiteral("SELECIONA_EXCLUI")).setAsFloat(c.FieldByName(QStringLiteral("SELECIONA_EXCLUI")).AsFloat() != 0 ? 0 : 1);
        c.Post();
    }
    c.First();
    c.EnableControls();
}

// Deletes the marked lines by way of the id list in TORVA.CLAUSULA_IN: the list is emptied, filled
// from the marks, and used by ExcluiLinhasPlugBoleto. The grid's own rows are not removed one by
// one; the reopening at the end makes them disappear.
void TF_ArquivoRetornoDetalhe::B_ExcluiTituloPlugBoletoClick()
{
    if (ExibeMensagem(QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"), confirmacao) != kel::ui::mrYes)
        return;
    ClientDataSet& c = *CDS_RetornoPlugBoleto;
    kel::db::Connection& db = *conexao();
    c.DisableControls();
    try {
        // Ids left under this key by an earlier use would be deleted together with the marked
        // ones, so the list is emptied before it is filled.
        db.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :1"), {kChaveExclusao});
        for (c.First(); !c.Eof(); c.Next())
            if (c.FieldByName(QStringLiteral("SELECIONA_EXCLUI")).AsFloat() == 1)
                db.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:1, :2)"),
                           {kChaveExclusao, c.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).AsFloat()});
        ExcluiLinhasPlugBoleto();
    } catch (...) {
        // The controls come back on the failing path too; otherwise the grid would stay detached
        // from its dataset after the error is shown.
        c.EnableControls();
        throw;
    }
    c.EnableControls();
    AbreRetornoPlugBoleto();
}

// Deletes the lines whose ids the caller has put in the list, then empties the list. An empty list
// deletes nothing. Going through a table keeps the statement the same for any number of marks,
// with no IN list to build.
void TF_ArquivoRetornoDetalhe::ExcluiLinhasPlugBoleto()
{
    kel::db::Connection& db = *conexao();
    db.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO IN "
                              "(SELECT C.NUMERO FROM TORVA.CLAUSULA_IN C WHERE C.CHAVE = :1)"),
               {kChaveExclusao});
    db.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :1"), {kChaveExclusao});
}

// The parameter hides the window's method of the same name, so the row updated is the one the
// caller names. This does not commit; gravaResultadoServico calls it just before its own commit.
void TF_ArquivoRetornoDetalhe::MarcaRetornoProcessadoPlugBoleto(double SequencialRetorno)
{
    conexao()->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET SITUACAO_PLUGBOLETO = 'Processado' WHERE SEQUENCIAL_RETORNO = :1"),
                       {SequencialRetorno});
}

// --- Processing of the web-service lines -----------------------------------------------------

namespace {

using ItemServico = kel::retorno::ItemLogRetorno;
using kel::retorno::ParametrosCobranca;
using kel::retorno::ResultadoLinhas;

// Tells whether a database value counts as missing: null, invalid, or an empty string. A numeric 0
// and a string holding one space are both values, so neither is empty here.
bool vazio(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

// The web-service rows of a run posted one by one through the block, under
// the lock: each row's values from its title, its log item, what the company
// holds back, the parameters of its posting, then the block's execution.
struct TF_ArquivoRetornoDetalhe::ProcessaLinhasServico : kel::retorno::ExecucaoDasLinhas {
    // The base part carries the connection, the block, the company's parameters, the return's key
    // and the result to fill. Both queries are used by reference and must outlive this object. The
    // linhas query has to be open already, because the fields below are looked up during
    // construction.
    ProcessaLinhasServico(TF_ArquivoRetornoDetalhe& janela, const kel::retorno::ExecucaoDasLinhas& execucao, Query& linhas,
                          Query& dadosDoTitulo)
        : ExecucaoDasLinhas(execucao), janela(janela), linhas(linhas), dadosDoTitulo(dadosDoTitulo)
    {
    }

    TF_ArquivoRetornoDetalhe& janela;
    Query& linhas;
    Query& dadosDoTitulo;   // opened again for each row's title

    kel::db::Field& campo(const char* nome) { return linhas.FieldByName(QLatin1String(nome)); }
    // The fields are bound once and then read for each row as the cursor moves, which saves a
    // lookup by name per row. Members are initialised in declaration order, so linhas must stay
    // declared above them. Each name must be in the result of the query set by abreLinhasServico.
    kel::db::Field& fId = campo("ID_ARQUIVO_RETORNO");
    kel::db::Field& fLinha = campo("LINHA");
    kel::db::Field& fObs = campo("OBS_IMPORTACAO");
    kel::db::Field& fTitulo = campo("SEQUENCIAL_TITULO_RECEBER");
    kel::db::Field& fValorTitulo = campo("VALOR_TITULO");
    kel::db::Field& fPago = campo("VALOR_PAGO");
    kel::db::Field& fAcrescimo = campo("VALOR_ACRESCIMO");
    kel::db::Field& fDesconto = campo("VALOR_DESCONTO");
    kel::db::Field& fBruto = campo("VALOR_BRUTO");
    kel::db::Field& fContaAcrescimo1 = campo("CONTA_ACRESCIMO1");
    kel::db::Field& fContaDesconto1 = campo("CONTA_DESCONTO1");
    kel::db::Field& fCodigoTipoBaixa = campo("CODIGO_TIPO_BAIXA");
    kel::db::Field& fCodigoHistorico = campo("CODIGO_HISTORICO");
    kel::db::Field& fCodigoEspecieMovimento = campo("CODIGO_ESPECIE_MOVIMENTO");
    kel::db::Field& fConta = campo("SEQUENCIAL_CONTA_CORRENTE");
    kel::db::Field& fCarteiraTitulo = campo("CARTEIRA_TITULO");
    kel::db::Field& fMovimento = campo("DATA_MOVIMENTO");
    kel::db::Field& fCredito = campo("DATA_CREDITO");
    kel::db::Field& fOperacao = campo("DATA_OPERACAO");
    kel::db::Field& fDataBaixaDaConta = campo("RETORNO_DATA_BAIXA_TITULO");
    kel::db::Field& fOcorrencia = campo("CODIGO_OCORRENCIA");
    kel::db::Field& fDescricao = campo("DESCRICAO_OCORRENCIA");
    kel::db::Field& fVencimento = campo("DATA_VENCIMENTO");
    kel::db::Field& fNossoNumero = campo("NOSSO_NUMERO");
    kel::db::Field& fAtualizaNossoNumero = campo("ATUALIZA_NOSSO_NUMERO");
    kel::db::Field& fNossoNumeroCorrespondente = campo("NOSSO_NUMERO_CORRESPONDENTE");
    kel::db::Field& fMovBancario = campo("EXECUTA_MOV_BANCARIO");
    kel::db::Field& fVencido = campo("VENCIDO");
    kel::db::Field& fRetInstrucao = campo("EXECUTA_RET_INSTRUCAO");
    kel::db::Field& fMotivoRejeicao = campo("MOTIVO_REJEICAO");
    kel::db::Field& fComplemento = campo("COMPLEMENTO");
    kel::db::Field& fEmpresa = campo("CODIGO_EMPRESA");
    kel::db::Field& fNumeroTitulo = campo("NUMERO_TITULO");

    // Every row is processed; the run stops at a complement that does not
    // fit its instruction.
    void executa()
    {
        kel::retorno::Progressao& progresso = janela.ProgressaoServico;
        janela.faseDoProcessamento(QStringLiteral("Processando as linhas: %p%"), *janela.PGB_RetornoPlugBoleto, progresso);
        for (linhas.First(); !linhas.Eof(); linhas.Next()) {
            // The step is counted before the row is posted, and the messages are then processed so
            // that the window can repaint during a long run.
            progresso.passo();
            kel::retorno::processaMensagens(progresso);
            kel::retorno::ParametrosProcessamento parametros;   // every parameter afresh
            // The posting is passed as a function so that PostaLinhaGuardada can run it and record
            // its outcome in resultado together with the row's id, line and observation. A false
            // result ends the loop, and the rows after it are not tried.
            if (!kel::retorno::PostaLinhaGuardada(resultado, {fId, fLinha, fObs, /*complementoSemObservacao*/ true},
                                                  parametros, [&] { posta(parametros); }))
                break;
        }
    }

    // What a row posts: its own values, or, for a row with a title, the
    // title's open value with the payment split into gross, surcharge and
    // discount, and the title's accounts and kinds of settlement.
    struct ValoresDoTitulo {
        // The order of these members matters, since valoresDoTitulo fills them by position. Two
        // numbers exchanged here would compile and post wrong values.
        double aberto, pago, acrescimo, desconto, bruto;
        QVariant contaAcrescimo, contaDesconto, tipoBaixa, historico, especie, dataBaixa;
    };
    ValoresDoTitulo valoresDoTitulo(double titulo)
    {
        // Starts from what the row itself says, with no settlement date. These values are returned
        // unchanged when the row has no title or when the title's query finds nothing.
        ValoresDoTitulo valores{fValorTitulo.AsFloat(),      fPago.AsFloat(),           fAcrescimo.AsFloat(),
                                fDesconto.AsFloat(),         fBruto.AsFloat(),          fContaAcrescimo1.Value(),
                                fContaDesconto1.Value(),     fCodigoTipoBaixa.Value(),  fCodigoHistorico.Value(),
                                fCodigoEspecieMovimento.Value(), QVariant()};
        if (titulo <= 0)
            return valores;
        Query& dados = dadosDoTitulo;
        dados.Close();
        // The query depends on the title as well as on the row's account and portfolio, so it is
        // closed and opened again for each row, even when two rows share a title.
        dados.ParamByName(QStringLiteral("TITULO")).setAsFloat(titulo);
        dados.ParamByName(QStringLiteral("CONTA")).setAsFloat(fConta.AsFloat());
        dados.ParamByName(QStringLiteral("CARTEIRA")).setValue(fCarteiraTitulo.Value());
        dados.Open();
        if (dados.Eof())
            return valores;
        // From here the title's data replace the row's. The open value comes from the database at
        // this moment, so a receipt posted by an earlier row of the same run can already be
        // reflected in it. The paid value stays the one the row brought.
        valores.aberto = dados.FieldByName(QStringLiteral("VALOR")).AsFloat();
        valores.dataBaixa = dados.FieldByName(QStringLiteral("DATA_BAIXA")).Value();
        // The title's discount counts while it is due and before any receipt.
        const QVariant limite = dados.FieldByName(QStringLiteral("DATA_DESCONTO")).Value();
        // Only the dates are compared, and the last day counts. With DATA_DESCONTO on 10 March, a
        // movement on 10 March at 15:00 still gets the discount, and one on 11 March does not. A
        // missing date on either side, or a single earlier receipt, also sets the percentage
        // passed on to 0.
        const double percentual = dados.FieldByName(QStringLiteral("DESCONTO")).AsFloat();
        const bool noPrazo = !vazio(limite) && !fMovimento.IsNull()
                             && fMovimento.AsDateTime().date() <= limite.toDateTime().date()
                             && dados.FieldByName(QStringLiteral("QTD_RECEBIMENTO")).AsInteger() == 0;
        const kel::retorno::DivisaoRecebimento divisao =
            kel::retorno::divideRecebimento(valores.aberto, valores.pago, noPrazo ? percentual : 0);
        valores.bruto = divisao.bruto;
        valores.acrescimo = divisao.acrescimo;
        valores.desconto = divisao.desconto;
        // The accounts and codes are taken from the title's query even when they are null there;
        // the row's own values are not used as a second choice.
        valores.contaAcrescimo = dados.FieldByName(QStringLiteral("CONTA_ACRESCIMO1")).Value();
        valores.contaDesconto = dados.FieldByName(QStringLiteral("CONTA_DESCONTO1")).Value();
        valores.tipoBaixa = dados.FieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).Value();
        valores.historico = dados.FieldByName(QStringLiteral("CODIGO_HISTORICO")).Value();
        valores.especie = dados.FieldByName(QStringLiteral("CODIGO_ESPECIE_MOVIMENTO")).Value();
        return valores;
    }

    // The row's log item: its dates and values as the row settles the title.
    ItemServico itemDaLinha(double titulo, const ValoresDoTitulo& valores, bool pelaDataCredito)
    {
        ItemServico item = kel::retorno::ItemDaLinha(titulo, fOcorrencia.Value(), fDescricao.Value(), fVencimento.Value());
        // The account's setting decides which date the log shows: the credit date for "C", the
        // movement date otherwise. The same flag goes on to the receipt, so that both follow one
        // rule.
        item.liquidacao = pelaDataCredito ? fCredito.Value() : fMovimento.Value();
        item.acrescimo = valores.acrescimo;
        // Affects only the log. With a discount of 12.50 the item gets 12.50, but 0 when
        // tipoDesconto is "P"; a negative discount is also logged as 0. The value in valores is
        // unchanged and is still what the posting uses.
        item.desconto = cobranca.tipoDesconto != QStringLiteral("P") && valores.desconto > 0 ? valores.desconto : 0;
        item.valorTitulo = valores.aberto;
        item.valorPago = valores.pago;
        return item;
    }

    // An instruction the title already has only gets its date: the row
    // inserts none.
    bool instrucaoJaNoTitulo(double titulo, double ocorrencia)
    {
        // Looks for the title by the bank's number. When none is found the key is not above 0, and
        // the instruction is not looked up at all.
        const double chave = janela.LocalizaSequencialTitulo(cobranca.banco, 0, fNossoNumero.AsString(), 0);
        const bool instrucaoExiste = chave > 0 && janela.ExisteInstrucaoTitulo(chave, ocorrencia);
        if (instrucaoExiste)
            janela.AtualizaDataInstrucaoTitulo(ocorrencia, titulo);
        return instrucaoExiste;
    }

    // The row's posting, in its steps; the log's item kept once the block ran.
    void posta(kel::retorno::ParametrosProcessamento& parametros)
    {
        // Works in a fixed order: the title's values, the log item, the decision on what to post,
        // the receipt if one is due, the complement check, and last the block. An exception in any
        // step before the block means that nothing of this row is sent to it.
        const double titulo = fTitulo.AsFloat();
        const ValoresDoTitulo valores = valoresDoTitulo(titulo);
        const bool pelaDataCredito = fDataBaixaDaConta.AsString() == QStringLiteral("C");
        ItemServico item = itemDaLinha(titulo, valores, pelaDataCredito);
        // A title key on the row does not prove that the title is still there, so it is looked up.
        // For a key of 0 or less the query is skipped and existe is false.
        const bool existe =
            titulo > 0 && !db.ExecSQLScalar(QStringLiteral("SELECT 1 FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                            {titulo})
                               .isNull();
        // Only a title's row can have a settlement date, so a row without a title is always passed
        // as 0.
        parametros.BAIXADO = vazio(valores.dataBaixa) ? 0 : 1;
        const double ocorrencia = fOcorrencia.AsFloat();
        const bool instrucaoExiste = instrucaoJaNoTitulo(titulo, ocorrencia);
        parametros.ATUALIZA_NOSSO_NUMERO = fAtualizaNossoNumero.AsInteger();
        parametros.NOSSO_NUMERO = fNossoNumero.Value();
        parametros.NOSSO_NUMERO_BCOCORRESPONDENTE = fNossoNumeroCorrespondente.Value();
        parametros.SEQUENCIAL_TITULO_RECEBER = titulo;
        // What the company holds back, else what the row posts.
        const bool movimenta = fMovBancario.AsInteger() == 1;
        // The values go in by position. The instruction flag is forced to 0 when the title already
        // has the instruction, because its date was updated just above and inserting it would make
        // a second one. Both parametros and item are completed from this decision, so the steps
        // that read them come after it.
        kel::retorno::DecideLancamentos(cobranca,
                                        {valores.aberto, valores.pago, valores.acrescimo, valores.desconto, movimenta,
                                         fVencido.AsInteger(), instrucaoExiste ? 0 : fRetInstrucao.AsInteger(),
                                         movimenta ? 1 : 0, existe},
                                        parametros, item);
        item.carteira = fCarteiraTitulo.Value();
        // The returned instruction and its complement.
        parametros.INSTRUCAO_RETORNADA = int(ocorrencia);
        parametros.SEQUENCIAL_RETORNO = retorno;
        parametros.OBS_INSTRUCAO = fMotivoRejeicao.Value();
        parametros.COMPLEMENTO = fComplemento.Value();
        parametros.INSTRUCAO_ABATIMENTO_COBRANCA = cobranca.instrucaoAbatimento;
        // INSERE_RECEBIMENTO is set by the decision above, not by this method, so this test must
        // stay below DecideLancamentos. When no receipt is posted, its parameters keep their
        // initial values.
        if (parametros.INSERE_RECEBIMENTO == 1)
            parametrosRecebimento(parametros, valores, pelaDataCredito);
        // The bank's portfolio; the complement must fit the instruction's type.
        parametros.CARTEIRA_RETORNO_BANCO = fCarteiraTitulo.Value();
        // This test reads the row's own flag, not the one reduced by instrucaoExiste, so the
        // complement is checked even when the title already has the instruction. An empty
        // complement is checked as "-".
        if (fRetInstrucao.AsInteger() == 1)
            janela.confereComplemento(parametros.INSTRUCAO_RETORNADA,
                                      vazio(parametros.COMPLEMENTO) ? QStringLiteral("-") : parametros.COMPLEMENTO.toString());
        // The item is added only after the block has run, so a row whose block throws leaves no
        // item in resultado.itens.
        bloco.executa(parametros);
        resultado.itens.push_back(item);
    }

    // The receipt of a posted row: keys and dates, the title's kind of
    // settlement, and the values as split.
    void parametrosRecebimento(kel::retorno::ParametrosProcessamento& parametros, const ValoresDoTitulo& valores,
                               bool pelaDataCredito)
    {
        // The values go in by position, with the three dates in the order credit, operation,
        // movement. Which of them the receipt uses depends on pelaDataCredito.
        kel::retorno::PreencheRecebimento(
            parametros, {fEmpresa.Value(), fConta.Value(), valores.historico, valores.especie, fNumeroTitulo.Value(),
                         pelaDataCredito, fCredito.Value(), fOperacao.Value(), fMovimento.Value(), valores.bruto,
                         valores.pago, valores.desconto, valores.acrescimo});
        // The settlement code and the two accounts are not among the values passed above, so they
        // are set separately from what valoresDoTitulo found.
        parametros.CODIGO_TIPO_BAIXA = valores.tipoBaixa;
        parametros.CONTA_DESCONTO1 = valores.contaDesconto;
        parametros.CONTA_ACRESCIMO1 = valores.contaAcrescimo;
    }
};

// Brings the screen's pending edits to rest before a run and returns the file path from the log,
// or an empty string when there is no log. The line dataset must be open: a closed one is not in
// Browse either, and Post would be called on it. ProcessaRetornoServico makes sure of this.
QString TF_ArquivoRetornoDetalhe::gravaPendenciasDoServico()
{
    ClientDataSet* listaRetornos = lista();
    if (CDS_RetornoPlugBoleto->State() != kel::data::DataSetState::Browse)
        CDS_RetornoPlugBoleto->Post();
    if (listaRetornos && (listaRetornos->State() == kel::data::DataSetState::Edit ||
                          listaRetornos->State() == kel::data::DataSetState::Insert))
        listaRetornos->Post();
    // A return whose log is missing gets one now, since gravaResultadoServico edits the log row
    // and needs it to exist. GravaLogRetornoPlugBoleto reopens cdsLog, so the second test sees the
    // new row.
    AbreLog();
    if (cdsLog.IsEmpty())
        GravaLogRetornoPlugBoleto();
    return cdsLog.IsEmpty() ? QString() : cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString();
}

// Opens the rows of the run but only sets the text of the title's query, whose parameters change
// with each row and which valoresDoTitulo opens. The left join keeps a row whose account is not
// found; it then has no date setting and does not count as "C".
void TF_ArquivoRetornoDetalhe::abreLinhasServico(double retorno, Query& linhas, Query& dadosDoTitulo)
{
    // The rows as stored (what the grid shows; its marks are not read).
    linhas.setSQL(QStringLiteral("SELECT AR.*, CC.RETORNO_DATA_BAIXA_TITULO FROM TORVA_FIN.ARQUIVO_RETORNO AR "
                                 "LEFT JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = AR.SEQUENCIAL_CONTA_CORRENTE "
                                 "WHERE AR.SEQUENCIAL_RETORNO = :1 ORDER BY AR.ID_ARQUIVO_RETORNO"));
    linhas.Params(0).setAsFloat(retorno);
    linhas.Open();
    // The history and settlement codes found for the account, title and portfolio come first, and
    // the company's parameters fill in where they are null. The joins to PARAMETROS and to
    // PPL_CONTA_CORRENTE_RETORNO are inner joins, so a title without a row in either gives no
    // result, and the posting falls back on the return row's own values.
    dadosDoTitulo.setSQL(QStringLiteral(
        "SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR, T.DATA_BAIXA, T.DATA_DESCONTO, "
        "T.DESCONTO, (SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER = "
        "T.SEQUENCIAL_TITULO_RECEBER) QTD_RECEBIMENTO, HB.CODIGO_ESPECIE_MOVIMENTO, "
        "NVL(PPL.CODIGO_HISTORICO_BANCARIO, P.CODIGO_HISTORICO) CODIGO_HISTORICO, "
        "NVL(PPL.CODIGO_TIPO_BAIXA, P.CODIGO_TIPO_BAIXA) CODIGO_TIPO_BAIXA, P.REC_ACRESCIMO1 CONTA_ACRESCIMO1, "
        "P.REC_DESCONTO1 CONTA_DESCONTO1 FROM TORVA_FIN.TITULO_RECEBER T "
        "JOIN TORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL "
        "JOIN TORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO(:CONTA, :TITULO, :CARTEIRA) PPL ON 1 = 1 "
        "LEFT JOIN TORVA_FIN.HISTORICO_BANCARIO HB ON HB.CODIGO_HISTORICO = P.CODIGO_HISTORICO "
        "WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO"));
}

// Writes the log counters, the log items, the file's content and the processed mark, then commits
// them together with the postings. It must run inside the transaction opened by
// lancaLinhasServico, and only when no row failed.
void TF_ArquivoRetornoDetalhe::gravaResultadoServico(double retorno, const QString& arquivo, ResultadoLinhas& resultado)
{
    kel::db::Connection& db = *conexao();
    faseDoProcessamento(QStringLiteral("Gravando o resultado do processamento..."), *PGB_RetornoPlugBoleto, ProgressaoServico);
    AbreLog();
    cdsLog.Edit();
    // The log's key returned here ties the items to their log row, so the counters are written
    // first.
    const double log = kel::retorno::GravaContadoresLog(cdsLog, resultado.processadas, 0, 1);
    kel::retorno::gravaItensLog(db, log, resultado.itens);
    // Storing the content is optional: if the path is empty or the file can no longer be opened,
    // ARQUIVO_RETORNO stays as it is and the run is still committed. The file must still have its
    // original name at this point; it is renamed only after the commit.
    QFile conteudo(arquivo);
    if (!arquivo.isEmpty() && conteudo.open(QIODevice::ReadOnly))
        db.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET ARQUIVO_RETORNO = :1 WHERE SEQUENCIAL_RETORNO = :2"),
                   {conteudo.readAll(), retorno});
    // Marked in the same transaction, so that it can never be processed again.
    MarcaRetornoProcessadoPlugBoleto(retorno);
    // Has to stay last. A failure in any statement above leaves the whole run uncommitted,
    // postings included.
    db.Commit();
}

void TF_ArquivoRetornoDetalhe::mostraBarraDoServico()
{
    // The number of rows is not known yet; ProcessaRetornoServico sets the real maximum once the
    // query is open.
    ProgressaoServico.setMax(0);
    ProgressaoServico.setPosition(0);
    PGB_RetornoPlugBoleto->setVisible(true);
    faseDoProcessamento(QStringLiteral("Lendo as linhas do retorno..."), *PGB_RetornoPlugBoleto, ProgressaoServico);
}

// The lines posted in one transaction, kept whole or not at all. The
// transaction takes the lock when it begins, waiting for another user's run,
// and the return is checked again under it.
void TF_ArquivoRetornoDetalhe::lancaLinhasServico(const ExecucaoServico& execucao, Query& linhas, Query& dadosDoTitulo,
                                                  ResultadoLinhas& resultado)
{
    kel::db::Connection& db = *conexao();
    // The transaction must begin before the second check. A user who waited here for another run
    // could otherwise act on the answer from before that run ended and post the same return twice.
    db.StartTransaction();
    recusaRetornoJaProcessado(execucao.retorno, /*peloServicoTambem*/ true, /*desfazTransacao*/ true);
    kel::retorno::BlocoProcessaRetorno bloco(db);
    ProcessaLinhasServico(*this, {db, bloco, execucao.cobranca, execucao.retorno, resultado}, linhas, dadosDoTitulo)
        .executa();
    // One failed row is enough to undo the others: with 50 rows and 1 failure, the 49 good
    // postings are rolled back too. The failures are kept in resultado, which
    // encerraProcessamentoServico reads afterwards.
    if (resultado.falhas.empty()) {
        gravaResultadoServico(execucao.retorno, execucao.arquivo, resultado);
        // Set only after the commit inside gravaResultadoServico has returned, so an exception
        // anywhere before that leaves it false.
        processamentoGravado = true;
    } else {
        db.Rollback();
    }
}

// Runs in three stages: checks and pending edits, the postings in one transaction, and the closing
// of the screen. The first stage ends the run early for a return with no lines or one already
// processed. The flag is reset at the start because the same window can run more than once.
void TF_ArquivoRetornoDetalhe::ProcessaRetornoServico()
{
    processamentoGravado = false;
    kel::db::Connection& db = *conexao();
    // The web-service lines of the return.
    if (!CDS_RetornoPlugBoleto->Active())
        AbreRetornoPlugBoleto();
    if (CDS_RetornoPlugBoleto->IsEmpty())
        recusaRetornoSemTitulos();
    const double retorno = SequencialRetorno();
    // Checked now, and again once the transaction holds the lock.
    recusaRetornoJaProcessado(retorno, /*peloServicoTambem*/ true, /*desfazTransacao*/ true);
    // Pending edits are posted before abreLinhasServico reads the rows from the database, and
    // before the transaction begins. The path is taken from the log here because both the storing
    // of the content and the renaming need it.
    const QString arquivo = gravaPendenciasDoServico();
    const ParametrosCobranca cobranca = leParametrosCobranca();

    // From here the bar says which phase runs; a run that ends before its
    // screen is closed puts it away and gives the controls back.
    kel::retorno::ControlesDaExecucao controles(
        {B_ProcessarRetorno, B_ImportarArquivo, B_ConsultaRetornoPlugBoleto, B_ExcluiTituloPlugBoleto},
        {B_Novo, B_Grava, B_Sair, btnDetalhes});
    // Covers an exception at any later point, including while the rows are being read. On the
    // normal path fechaTela has already hidden the bar, and doing it again changes nothing.
    const auto guardaBarra = qScopeGuard([this] {
        PGB_RetornoPlugBoleto->setVisible(false);
        PGB_RetornoPlugBoleto->resetFormat();
    });
    mostraBarraDoServico();
    // Both queries live until the end of this method, because ProcessaLinhasServico keeps
    // references to them and to the fields of linhas.
    Query linhas(&db), dadosDoTitulo(&db);
    abreLinhasServico(retorno, linhas, dadosDoTitulo);
    ProgressaoServico.setMax(linhas.RecordCount());

    ResultadoLinhas resultado;
    // Shared by the successful, rejected and failed endings. The lines are reopened before the
    // buttons are set, as AtualizaBotoesPlugBoleto depends on them.
    const auto fechaTela = [&] {
        // (the window's own controls back however the screen ends)
        const auto devolve = qScopeGuard([&] { controles.devolve(); });
        PGB_RetornoPlugBoleto->setVisible(false);
        PGB_RetornoPlugBoleto->resetFormat();
        AbreRetornoPlugBoleto();
        AtualizaBotoesPlugBoleto(true);
    };
    // An exception here is different from a rejected row: rejected rows are collected in resultado
    // and reach the code below normally. If encerraExecucaoFalha returned, control would go on to
    // encerraProcessamentoServico, which takes an empty list of failures as a run that was kept.
    try {
        lancaLinhasServico({retorno, arquivo, cobranca}, linhas, dadosDoTitulo, resultado);
    } catch (...) {
        // Nothing was kept: the controls as they were, then as the database
        // says the return now stands.
        encerraExecucaoFalha([&] {
            controles.devolve();
            fechaTela();
        });
    }
    // A run that committed sets the controls as the processed return has them.
    if (processamentoGravado)
        controles.entrega();
    // The lambda refers to local variables of this method, so it may only be called before the
    // method returns and must not be stored.
    encerraProcessamentoServico(resultado, arquivo, [&] {
        if (processamentoGravado)
            faseDoProcessamento(QStringLiteral("Atualizando a tela..."), *PGB_RetornoPlugBoleto, ProgressaoServico);
        fechaTela();
    });
}

// From here on the run is kept: a failure while the screen and the list's
// row are brought up to date is told as such, never as a run that kept
// nothing.
void TF_ArquivoRetornoDetalhe::encerraProcessamentoServico(const ResultadoLinhas& resultado, const QString& arquivo,
                                                           const std::function<void()>& fechaTela)
{
    // What the window shows when the screen could not be brought up to date
    // (the list's row is read again by atualizaTelaGravada).
    const auto reabre = [&] {
        // The bar is hidden first, so that it does not stay on the screen if one of the reopenings
        // fails as well.
        PGB_RetornoPlugBoleto->setVisible(false);
        AbreRetornoPlugBoleto();
        AbreLog();
        AbreErros();
        AtualizaBotoesPlugBoleto(true);
    };
    // This is the same test that made lancaLinhasServico choose between commit and rollback. The
    // two must stay alike, or a run that was rolled back would be shown as processed.
    if (resultado.falhas.empty()) {
        // Renamed only now that the commit is done. The file of a rejected run keeps its name, so
        // the path in the log still leads to it.
        kel::retorno::RenomeiaArquivoProcessado(arquivo);
        encerraExecucaoGravada(resultado.processadas, fechaTela, reabre);
        LBL_SituacaoPB->setText(QStringLiteral("Processado"));
        return;
    }
    // The rollback has also undone whatever the run wrote to the rows, so the rejection is
    // recorded afterwards, by key. Each failed row gets SITUACAO 'R', which the panel's query
    // translates as REJEITADO. Rows that posted well before the rollback are not marked.
    gravaExecucaoRejeitada(resultado.erros, int(resultado.falhas.size()), std::nullopt, fechaTela, [&] {
        for (double id : resultado.falhas)
            conexao()->ExecSQL(
                QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = 'R', REJEITADO = 1 WHERE ID_ARQUIVO_RETORNO = :1"),
                {id});
    });
    // Comes after the rejection is stored, so that the lines and errors shown when the screen is
    // reopened include the new marks.
    encerraExecucaoRejeitada(resultado.complementoInvalido, resultado.falhas.size(), fechaTela, reabre);
}
