// The boleto web service's panel of the return detail window (accounts of
// type "PM" and "PA"): the return file uploaded to the service, its result
// consulted as return lines, the lines marked and deleted.
#include "boleto_service/U_PlugBoleto.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/data/DataSource.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Mensagem.h"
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
    modelo->setColumns({{QStringLiteral("SELECIONA_EXCLUI"), QStringLiteral("Excluir"), {}},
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
