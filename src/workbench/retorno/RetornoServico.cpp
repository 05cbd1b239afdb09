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
#include "workbench/retorno/LogRetorno.h"
#include <QFile>
#include <vector>
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using kel::data::ClientDataSet;
using kel::db::Query;
using kel::ui::dialogs;
namespace pb = kel::plugboleto;

namespace {

const int kChaveExclusao = 22;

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
    LBL_SituacaoProcessamento = new QLabel(painel);
    LBL_SituacaoProcessamento->setObjectName(QStringLiteral("LBL_SituacaoProcessamento"));
    LBL_SituacaoProcessamento->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(B_MarcarTodosPlugBoleto), static_cast<QWidget*>(B_DesmarcarTodosPlugBoleto),
                       static_cast<QWidget*>(B_InverterSelecaoPlugBoleto), static_cast<QWidget*>(LBL_SituacaoProcessamento)})
        botoes->addWidget(w);
    botoes->addStretch(1);
    botoes->addWidget(B_ExcluiTituloPlugBoleto);
    layout->addLayout(botoes);

    Q_RetornoPlugBoleto = new Query(conexao());
    Q_RetornoPlugBoleto->Name = QStringLiteral("Q_RetornoPlugBoleto");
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
    DSP_RetornoPlugBoleto = new kel::data::DataSetProvider(Q_RetornoPlugBoleto);
    CDS_RetornoPlugBoleto = new ClientDataSet();
    CDS_RetornoPlugBoleto->Name = QStringLiteral("CDS_RetornoPlugBoleto");
    CDS_RetornoPlugBoleto->setProvider(DSP_RetornoPlugBoleto);
    qryInserirConciliado = new Query(conexao());
    qryInserirConciliado->setSQL(pb::sqlInserirConciliado());
    qryInserirNaoConciliado = new Query(conexao());
    qryInserirNaoConciliado->setSQL(pb::sqlInserirNaoConciliado());

    CXG_RetornoPlugBoleto = createDataGrid(CDS_RetornoPlugBoleto, painel);
    CXG_RetornoPlugBoleto->setObjectName(QStringLiteral("CXG_RetornoPlugBoleto"));
    auto* modelo = static_cast<kel::data::DataSetTableModel*>(CXG_RetornoPlugBoleto->model());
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

    auto liga = [this](QToolButton* b, void (TF_ArquivoRetornoDetalhe::*h)()) {
        connect(b, &QToolButton::clicked, this, [this, h] { kel::ui::guarded([this, h] { (this->*h)(); }); });
    };
    liga(B_ConsultaRetornoPlugBoleto, &TF_ArquivoRetornoDetalhe::B_ConsultaRetornoPlugBoletoClick);
    liga(B_ExcluiTituloPlugBoleto, &TF_ArquivoRetornoDetalhe::B_ExcluiTituloPlugBoletoClick);
    liga(B_MarcarTodosPlugBoleto, &TF_ArquivoRetornoDetalhe::B_MarcarTodosPlugBoletoClick);
    liga(B_DesmarcarTodosPlugBoleto, &TF_ArquivoRetornoDetalhe::B_DesmarcarTodosPlugBoletoClick);
    liga(B_InverterSelecaoPlugBoleto, &TF_ArquivoRetornoDetalhe::B_InverterSelecaoPlugBoletoClick);
}

void TF_ArquivoRetornoDetalhe::AbreRetornoPlugBoleto()
{
    CDS_RetornoPlugBoleto->Close();
    Q_RetornoPlugBoleto->ParamByName(QStringLiteral("SEQUENCIAL_RETORNO")).setAsFloat(SequencialRetorno());
    CDS_RetornoPlugBoleto->Open();
    // The return's lines are the same rows: the window's line dataset follows
    // (closing the window keeps the logs of a return that has lines).
    AbreLinhas();
}

void TF_ArquivoRetornoDetalhe::ImportaRetornoPlugBoleto()
{
    kel::ui::FileDialogOptions o;
    o.initialDir = F_ArquivoRetorno ? F_ArquivoRetorno->DiretorioRetorno : QString();
    const QString caminho = dialogs().openFile(o);
    if (caminho.isEmpty())
        return;
    ClientDataSet& l = *lista();
    ArquivoImportado = caminho;
    if (F_ArquivoRetorno)
        F_ArquivoRetorno->SetarDiretorioRetorno(QFileInfo(caminho).absolutePath(), l.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
    const QByteArray arquivo = pb::LeArquivoRetornoServico(caminho);
    const double retorno = SequencialRetorno();
    // The return's earlier lines go once the service took the file.
    pb::PlugBoleto(pb::ambienteDe(conexao())).EnviaArquivoRetorno(pb::RetornoServico::daLinha(l), arquivo, true);
    if (F_ArquivoRetorno && l.State() == kel::data::DataSetState::Browse) {
        l.Close();
        F_ArquivoRetorno->SetarParametroMainQuery();
        l.Open();
        l.Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno);
    }
    AbreRetornoPlugBoleto();
    AtualizaBotoesPlugBoleto(true);
}

void TF_ArquivoRetornoDetalhe::B_ConsultaRetornoPlugBoletoClick()
{
    bool substitui = false;
    if (CDS_RetornoPlugBoleto->Active() && !CDS_RetornoPlugBoleto->IsEmpty()) {
        if (ExibeMensagem(QStringLiteral("Deseja realmente sobrepor os registros já carregados?\r\rOBS: TODOS OS REGISTROS DESSE "
                                         "RETORNO SERÃO APAGADOS!"),
                          confirmacao)
            != kel::ui::mrYes)
            kel::ui::Abort();
        substitui = true;
    }
    const double retorno = SequencialRetorno();
    if (conexao()->ExecSQLScalar(QStringLiteral("SELECT TOKEN_RETORNO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                                 {retorno})
            .toString()
            .isEmpty()) {
        ExibeMensagem(QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"), alerta);
        kel::ui::Abort();
    }
    LBL_SituacaoProcessamento->setText(QStringLiteral("Processo de Consulta de Títulos Iniciado... Aguarde!!"));
    LBL_SituacaoProcessamento->setVisible(true);
    B_ConsultaRetornoPlugBoleto->setEnabled(false);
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
    AbreRetornoPlugBoleto();
    GravaLogRetornoPlugBoleto();
    LBL_SituacaoProcessamento->setText(QStringLiteral("Processo de Consulta de Títulos Concluido!"));
    amb.espera(4000);
    LBL_SituacaoProcessamento->setVisible(false);
    restaura.feito = true;
    ExibeMensagem(QStringLiteral("Processo de Consulta de títulos no Plug Boleto concluído!"), informacao);
    AtualizaBotoesPlugBoleto(true);
    if (!B_ProcessarRetorno->isEnabled())
        B_ProcessarRetorno->setEnabled(true);
}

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
    AbreLog();
}

void TF_ArquivoRetornoDetalhe::AtualizaBotoesPlugBoleto(bool VerificaToken)
{
    const double retorno = SequencialRetorno();
    const QString situacao =
        conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno})
            .toString();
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

void TF_ArquivoRetornoDetalhe::MarcaLinhasPlugBoleto(double Valor, double ValorAnterior)
{
    ClientDataSet& c = *CDS_RetornoPlugBoleto;
    if (!c.Active())
        return;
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

void TF_ArquivoRetornoDetalhe::B_ExcluiTituloPlugBoletoClick()
{
    if (ExibeMensagem(QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"), confirmacao) != kel::ui::mrYes)
        return;
    ClientDataSet& c = *CDS_RetornoPlugBoleto;
    kel::db::Connection& db = *conexao();
    c.DisableControls();
    try {
        db.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :1"), {kChaveExclusao});
        for (c.First(); !c.Eof(); c.Next())
            if (c.FieldByName(QStringLiteral("SELECIONA_EXCLUI")).AsFloat() == 1)
                db.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:1, :2)"),
                           {kChaveExclusao, c.FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).AsFloat()});
        ExcluiLinhasPlugBoleto();
    } catch (...) {
        c.EnableControls();
        throw;
    }
    c.EnableControls();
    AbreRetornoPlugBoleto();
}

void TF_ArquivoRetornoDetalhe::ExcluiLinhasPlugBoleto()
{
    kel::db::Connection& db = *conexao();
    db.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO IN "
                              "(SELECT C.NUMERO FROM TORVA.CLAUSULA_IN C WHERE C.CHAVE = :1)"),
               {kChaveExclusao});
    db.ExecSQL(QStringLiteral("DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :1"), {kChaveExclusao});
}

void TF_ArquivoRetornoDetalhe::MarcaRetornoProcessadoPlugBoleto(double SequencialRetorno)
{
    conexao()->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET SITUACAO_PLUGBOLETO = 'Processado' WHERE SEQUENCIAL_RETORNO = :1"),
                       {SequencialRetorno});
}

// --- Processing of the web-service lines -----------------------------------------------------

namespace {

using ItemServico = kel::retorno::ItemLogRetorno;
using ErroServico = kel::retorno::ErroLogRetorno;

bool vazio(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

void TF_ArquivoRetornoDetalhe::ProcessaRetornoServico()
{
    processamentoGravado = false;
    kel::db::Connection& c = *conexao();
    ClientDataSet* l = lista();
    // The web-service lines of the return.
    if (!CDS_RetornoPlugBoleto->Active())
        AbreRetornoPlugBoleto();
    if (CDS_RetornoPlugBoleto->IsEmpty()) {
        dialogs().messageBox(QStringLiteral(".:: Advertência ::."),
                             QStringLiteral("Não existe nenhum título importado para processar o retorno.\r\r"
                                            "Importe algum \"arquivo retorno\" para poder processá-lo !"),
                             kel::ui::MsgIcon::Warning, kel::ui::MsgButtons::OK);
        kel::ui::Abort();
    }
    const double retorno = SequencialRetorno();
    // A processed return is never posted twice: checked now, and again once
    // the transaction holds the lock, as another user's run may end meanwhile.
    const auto recusaSeProcessado = [&] {
        if (RetornoProcessado()
            || c.ExecSQLScalar(QStringLiteral("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno})
                       .toString()
                   == QStringLiteral("Processado")) {
            if (c.InTransaction())
                c.Rollback();
            ExibeMensagem(QStringLiteral("Este retorno já foi processado e não pode ser processado de novo."), alerta);
            kel::ui::Abort();
        }
    };
    recusaSeProcessado();
    if (CDS_RetornoPlugBoleto->State() != kel::data::DataSetState::Browse)
        CDS_RetornoPlugBoleto->Post();
    if (l && (l->State() == kel::data::DataSetState::Edit || l->State() == kel::data::DataSetState::Insert))
        l->Post();
    AbreLog();
    if (cdsLog.IsEmpty())
        GravaLogRetornoPlugBoleto();
    const QString arquivo = cdsLog.IsEmpty() ? QString() : cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString();

    // The company's collection settings.
    const QVariantList parametros = c.ExecSQLFirstRow(
        QStringLiteral("SELECT INSTRUCAO_ABATIMENTO_COBRANCA, TIPO_ACRESCIMO_COBRANCA, TIPO_DESCONTO_COBRANCA "
                       "FROM TORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :1"),
        {F_ArquivoRetorno ? F_ArquivoRetorno->EmpresaSelecionada() : CampoRetorno(QStringLiteral("CODIGO_EMPRESA")).toDouble()});
    const QVariant instrucaoAbatimento = parametros.value(0);
    const QString tipoAcrescimo = parametros.value(1).toString().toUpper();
    const QString tipoDesconto = parametros.value(2).toString();
    const double banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toDouble();

    // The rows as stored (what the grid shows; its marks are not read).
    Query linhas(&c);
    linhas.setSQL(QStringLiteral("SELECT AR.*, CC.RETORNO_DATA_BAIXA_TITULO FROM TORVA_FIN.ARQUIVO_RETORNO AR "
                                 "LEFT JOIN TORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = AR.SEQUENCIAL_CONTA_CORRENTE "
                                 "WHERE AR.SEQUENCIAL_RETORNO = :1 ORDER BY AR.ID_ARQUIVO_RETORNO"));
    linhas.Params(0).setAsFloat(retorno);
    linhas.Open();
    Query dados(&c);
    dados.setSQL(QStringLiteral(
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

    const int total = linhas.RecordCount();
    PGB_RetornoPlugBoleto->setRange(0, total);
    PGB_RetornoPlugBoleto->setValue(0);
    PGB_RetornoPlugBoleto->setVisible(true);
    B_ImportarArquivo->setEnabled(false);
    int processadas = 0;
    std::vector<double> falhas;
    std::vector<ErroServico> erros;
    std::vector<ItemServico> itens;
    int complementoInvalido = -1;
    const auto fechaTela = [&] {
        PGB_RetornoPlugBoleto->setVisible(false);
        AbreRetornoPlugBoleto();
        AtualizaBotoesPlugBoleto(true);
    };

    // The transaction takes the lock when it begins, waiting for another user's run.
    try {
        c.StartTransaction();
        recusaSeProcessado();
        kel::retorno::BlocoProcessaRetorno bloco(c);
        for (linhas.First(); !linhas.Eof(); linhas.Next()) {
            PGB_RetornoPlugBoleto->setValue(PGB_RetornoPlugBoleto->value() + 1);
            auto f = [&](const char* nome) -> kel::db::Field& { return linhas.FieldByName(QLatin1String(nome)); };
            kel::retorno::ParametrosProcessamento p;   // every parameter afresh
            try {
                const double titulo = f("SEQUENCIAL_TITULO_RECEBER").AsFloat();
                // The values of a line with a title.
                double aberto = f("VALOR_TITULO").AsFloat(), pago = f("VALOR_PAGO").AsFloat();
                double acrescimo = f("VALOR_ACRESCIMO").AsFloat(), desconto = f("VALOR_DESCONTO").AsFloat();
                double bruto = f("VALOR_BRUTO").AsFloat();
                QVariant contaAcrescimo = f("CONTA_ACRESCIMO1").Value(), contaDesconto = f("CONTA_DESCONTO1").Value();
                QVariant tipoBaixa = f("CODIGO_TIPO_BAIXA").Value(), historico = f("CODIGO_HISTORICO").Value();
                QVariant especie = f("CODIGO_ESPECIE_MOVIMENTO").Value();
                QVariant dataBaixa;
                if (titulo > 0) {
                    dados.Close();
                    dados.ParamByName(QStringLiteral("TITULO")).setAsFloat(titulo);
                    dados.ParamByName(QStringLiteral("CONTA")).setAsFloat(f("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
                    dados.ParamByName(QStringLiteral("CARTEIRA")).setValue(f("CARTEIRA_TITULO").Value());
                    dados.Open();
                    if (!dados.Eof()) {
                        aberto = dados.FieldByName(QStringLiteral("VALOR")).AsFloat();
                        const QVariant limite = dados.FieldByName(QStringLiteral("DATA_DESCONTO")).Value();
                        const double percentual = dados.FieldByName(QStringLiteral("DESCONTO")).AsFloat();
                        const bool noPrazo = !vazio(limite) && !f("DATA_MOVIMENTO").IsNull()
                                             && f("DATA_MOVIMENTO").AsDateTime().date() <= limite.toDateTime().date()
                                             && dados.FieldByName(QStringLiteral("QTD_RECEBIMENTO")).AsInteger() == 0;
                        const kel::retorno::DivisaoRecebimento d =
                            kel::retorno::divideRecebimento(aberto, pago, noPrazo ? percentual : 0);
                        bruto = d.bruto;
                        acrescimo = d.acrescimo;
                        desconto = d.desconto;
                        contaAcrescimo = dados.FieldByName(QStringLiteral("CONTA_ACRESCIMO1")).Value();
                        contaDesconto = dados.FieldByName(QStringLiteral("CONTA_DESCONTO1")).Value();
                        tipoBaixa = dados.FieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).Value();
                        historico = dados.FieldByName(QStringLiteral("CODIGO_HISTORICO")).Value();
                        especie = dados.FieldByName(QStringLiteral("CODIGO_ESPECIE_MOVIMENTO")).Value();
                        dataBaixa = dados.FieldByName(QStringLiteral("DATA_BAIXA")).Value();
                    }
                }
                // The log item; an instruction the title already has only gets its date.
                const bool pelaDataCredito = f("RETORNO_DATA_BAIXA_TITULO").AsString() == QStringLiteral("C");
                ItemServico item;
                item.titulo = titulo;
                item.ocorrencia = f("CODIGO_OCORRENCIA").Value();
                item.descricao = f("DESCRICAO_OCORRENCIA").Value();
                item.vencimento = f("DATA_VENCIMENTO").Value();
                item.liquidacao = pelaDataCredito ? f("DATA_CREDITO").Value() : f("DATA_MOVIMENTO").Value();
                item.acrescimo = acrescimo;
                item.desconto = tipoDesconto != QStringLiteral("P") && desconto > 0 ? desconto : 0;
                item.valorTitulo = aberto;
                item.valorPago = pago;
                const bool existe = titulo > 0
                                    && !c.ExecSQLScalar(QStringLiteral("SELECT 1 FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                                        {titulo})
                                            .isNull();
                p.BAIXADO = vazio(dataBaixa) ? 0 : 1;
                const double ocorrencia = f("CODIGO_OCORRENCIA").AsFloat();
                const double chave = LocalizaSequencialTitulo(banco, 0, f("NOSSO_NUMERO").AsString(), 0);
                const bool instrucaoExiste = chave > 0 && ExisteInstrucaoTitulo(chave, ocorrencia);
                if (instrucaoExiste)
                    AtualizaDataInstrucaoTitulo(ocorrencia, titulo);
                // The title and its nosso número; then what the line posts (nothing for a line held
                // for its surcharge or discount).
                p.ATUALIZA_NOSSO_NUMERO = f("ATUALIZA_NOSSO_NUMERO").AsInteger();
                p.NOSSO_NUMERO = f("NOSSO_NUMERO").Value();
                p.NOSSO_NUMERO_BCOCORRESPONDENTE = f("NOSSO_NUMERO_CORRESPONDENTE").Value();
                p.SEQUENCIAL_TITULO_RECEBER = titulo;
                const bool movimenta = f("EXECUTA_MOV_BANCARIO").AsInteger() == 1;
                const bool retido = movimenta
                                    && ((tipoDesconto.toUpper() == QStringLiteral("N") && aberto > pago)
                                        || (tipoAcrescimo == QStringLiteral("N") && acrescimo > 0 && f("VENCIDO").AsInteger() == 0)
                                        || (tipoAcrescimo == QStringLiteral("T") && acrescimo > 0));
                if (retido) {
                    item.motivo = acrescimo > 0 ? QStringLiteral("Titulo com acréscimo") : QStringLiteral("Titulo com desconto");
                } else {
                    p.INSERE_INSTRUCAO = instrucaoExiste ? 0 : f("EXECUTA_RET_INSTRUCAO").AsInteger();
                    p.INSERE_RECEBIMENTO = movimenta ? 1 : 0;
                    p.INSERE_INSTRUCAO_ABATIMENTO = tipoDesconto == QStringLiteral("I") ? 1 : 0;
                    if (tipoDesconto == QStringLiteral("P") && desconto > 0) {
                        p.LIQUIDACAO_PARCIAL = 1;
                        item.motivo = QStringLiteral("Liquidação Parcial");
                    }
                }
                item.liquidado = (tipoDesconto == QStringLiteral("P") && desconto > 0) ? 0 : (p.INSERE_RECEBIMENTO == 1 ? 1 : 0);
                item.carteira = f("CARTEIRA_TITULO").Value();
                if ((p.INSERE_INSTRUCAO == 1 || p.INSERE_RECEBIMENTO == 1) && !existe)
                    throw kel::core::Error(QStringLiteral("Título não encontrado."));
                // The returned instruction and its complement.
                p.INSTRUCAO_RETORNADA = int(ocorrencia);
                p.SEQUENCIAL_RETORNO = retorno;
                p.OBS_INSTRUCAO = f("MOTIVO_REJEICAO").Value();
                p.COMPLEMENTO = f("COMPLEMENTO").Value();
                p.INSTRUCAO_ABATIMENTO_COBRANCA = instrucaoAbatimento;
                // The receipt of a posted line.
                if (p.INSERE_RECEBIMENTO == 1) {
                    p.CODIGO_EMPRESA = f("CODIGO_EMPRESA").Value();
                    p.SEQUENCIAL_CONTA_CORRENTE = f("SEQUENCIAL_CONTA_CORRENTE").Value();
                    p.CODIGO_HISTORICO = historico;
                    p.CODIGO_ESPECIE_MOVIMENTO = especie;
                    p.CODIGO_TIPO_BAIXA = tipoBaixa;
                    p.NUMERO_TITULO = f("NUMERO_TITULO").Value();
                    if (pelaDataCredito) {
                        p.DATA_CREDITO = f("DATA_CREDITO").Value();
                        p.DATA_OPERACAO = f("DATA_OPERACAO").Value();
                    } else {
                        p.DATA_CREDITO = f("DATA_MOVIMENTO").Value();
                    }
                    p.VALOR_BRUTO = bruto;
                    p.VALOR_PAGO = pago;
                    p.VALOR_DESCONTO = desconto;
                    p.VALOR_ACRESCIMO = acrescimo;
                    p.CONTA_DESCONTO1 = contaDesconto;
                    p.CONTA_ACRESCIMO1 = contaAcrescimo;
                }
                // The bank's portfolio; the complement must fit the instruction's type.
                p.CARTEIRA_RETORNO_BANCO = f("CARTEIRA_TITULO").Value();
                if (f("EXECUTA_RET_INSTRUCAO").AsInteger() == 1) {
                    const QString tipo = TipoComplemento(p.INSTRUCAO_RETORNADA);
                    const QString complemento = vazio(p.COMPLEMENTO) ? QStringLiteral("-") : p.COMPLEMENTO.toString();
                    if (!kel::retorno::ComplementoConverte(c, tipo, complemento)) {
                        complementoInvalido = p.INSTRUCAO_RETORNADA;
                        falhas.push_back(f("ID_ARQUIVO_RETORNO").AsFloat());
                        erros.push_back({f("LINHA").Value(), QStringLiteral("Chave Tit(") + kel::text::FloatToStr(titulo)
                                                                 + QStringLiteral(")Complemento inválido para a instrução ")
                                                                 + QString::number(p.INSTRUCAO_RETORNADA)});
                        break;
                    }
                }
                bloco.executa(p);
                itens.push_back(item);
                ++processadas;
            } catch (const kel::ui::SilentAbort&) {
                throw;
            } catch (const kel::db::EngineFailure&) {
                // A failure of the database (another user's lock, a full disk, a
                // damaged file) is no fault of the line: the run stops.
                throw;
            } catch (...) {
                falhas.push_back(f("ID_ARQUIVO_RETORNO").AsFloat());
                itens.clear();
                erros.push_back({f("LINHA").Value(), f("OBS_IMPORTACAO").AsString().trimmed() + QStringLiteral(" Chave Tit(")
                                                         + kel::text::FloatToStr(p.SEQUENCIAL_TITULO_RECEBER) + QStringLiteral(")")
                                                         + kel::ui::exceptionText(std::current_exception())});
            }
        }
        if (falhas.empty()) {
            AbreLog();
            cdsLog.Edit();
            const double log = kel::retorno::GravaContadoresLog(cdsLog, processadas, 0, 1);
            kel::retorno::gravaItensLog(c, log, itens);
            QFile f(arquivo);
            if (!arquivo.isEmpty() && f.open(QIODevice::ReadOnly))
                c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET ARQUIVO_RETORNO = :1 WHERE SEQUENCIAL_RETORNO = :2"),
                          {f.readAll(), retorno});
            // Marked in the same transaction, so that it can never be processed again.
            MarcaRetornoProcessadoPlugBoleto(retorno);
            c.Commit();
            processamentoGravado = true;
        } else {
            c.Rollback();
        }
    } catch (...) {
        encerraExecucaoFalha(fechaTela);
    }

    // From here on the run is kept: a failure while the screen and the list's
    // row are brought up to date is told as such, never as a run that kept
    // nothing.
    const auto reabre = [&] {
        if (l && l->Active() && l->State() != kel::data::DataSetState::Browse)
            l->Cancel();
        if (l && l->Active() && l->ChangeCount() > 0)
            l->CancelUpdates();
        PGB_RetornoPlugBoleto->setVisible(false);
        AbreRetornoPlugBoleto();
        AbreLog();
        AbreErros();
        AtualizaBotoesPlugBoleto(true);
    };
    if (falhas.empty()) {
        kel::retorno::RenomeiaArquivoProcessado(arquivo);
        encerraExecucaoGravada(processadas, fechaTela, reabre);
        LBL_SituacaoPB->setText(QStringLiteral("Processado"));
    } else {
        gravaExecucaoRejeitada(erros, int(falhas.size()), std::nullopt, fechaTela, [&] {
            for (double id : falhas)
                c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.ARQUIVO_RETORNO SET SITUACAO = 'R', REJEITADO = 1 WHERE ID_ARQUIVO_RETORNO = :1"),
                          {id});
        });
        encerraExecucaoRejeitada(complementoInvalido, falhas.size(), fechaTela, reabre);
    }
}
