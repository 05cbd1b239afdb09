/*
 * Shows one remittance and lets the operator add, remove, generate and undo. The row on display
 * belongs to the list window and is reached through linha(), so both windows share one dataset,
 * its position and its edit state. FormShow binds the header to that row, rereads the instructions
 * and then sets the buttons, which depend on the row count and the sending date. Removals and the
 * undo check and write inside one transaction, report refusals after it, and then reread the
 * grids. A separate group of text helpers pads and trims fixed-width fields inside a growing
 * string.
 */
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include "boleto_service/MarcaRemessa.h"
#include "platform/ui/GuardedEvents.h"
#include "ui/base/FundoEdicao.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include <algorithm>
#include <cstring>
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "platform/ui/GravadoSemTela.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TztDBEdit.h"
#include "ui/controls/TztPesquisa.h"
#include "ui/controls/WindowShortcut.h"
#include "workbench/remessa/ServicoBoleto.h"
#include "workbench/remessa/SqlVinculoInstrucoes.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalheAdiciona.h"
#include "workbench/PesquisaConta.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::guarded;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

// The remittance's instructions whose titles (and, with payment approval,
// whose instructions) are approved.
const char* const kSqlInstrucaoTitulo = R"SQL(SELECT /*PRG# 7572*/
  I.SEQUENCIAL_INSTRUCAO_RECEBER, I.SEQUENCIAL_REMESSA, I.CODIGO_INSTRUCAO_COBRANCA, I.SEQUENCIAL_TITULO_RECEBER,
  I.DATA, I.USUARIO, I.COMPLEMENTO, I.SEQUENCIAL_BORDERO,
  T.NUMERO_TITULO, T.ID_INTEGRACAO_PLUGBOLETO, T.DATA_EMISSAO, T.VALOR, T.CODIGO_EMPRESA, T.NUMERO_TITULO_BANCO,
  T.NOSSO_NUMERO_BCOCORRESPONDENTE, T.HOMOLOGACAO,
  CASE WHEN EC.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL ELSE T.DATA_VENCIMENTO END
    AS DATA_VENCIMENTO_ORIGINAL,
  CL.RAZAO_SOCIAL,
  IC.DESCRICAO,
  E.CODIGO_ESPECIE,
  NVL(CT.NUMERO_CONTA, CB.NUMERO_CONTA) AS CONTA_CORRENTE_TITULO,
  0 AS SELECIONA,
  CASE WHEN :ENVIADO = 0 THEN 'Não Envio  ' ELSE 'Enviado' END AS SITUACAO,
  EC.ID_ESPECIE_COBRANCA,
  EC.DESCRICAO AS DESCRICAO_ESPECIE_COBRANCA
FROM TORVA_FIN.INSTRUCAO_TITULO I
  JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA
  JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN TORVA_FIN.ESPECIE_TITULO E ON E.CODIGO_ESPECIE = T.CODIGO_ESPECIE
  LEFT JOIN TORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN TORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
  LEFT JOIN TORVA_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN TORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO
  LEFT JOIN TORVA_FIN.CONTA_CORRENTE CB ON CB.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE
WHERE I.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA
  AND NVL(T.SITUACAO_APROVACAO, 'A') = 'A'
  AND (NVL((SELECT MAX(S.APROVACAO_PAGAMENTO) FROM TORVA.CONFIG_TORVA S), 0) <> 1 OR I.SITUACAO_APROVACAO = 'A')
ORDER BY T.NUMERO_TITULO, I.SEQUENCIAL_INSTRUCAO_RECEBER)SQL";

// Gives one row for an instruction code. A title carrying the same instruction twice counts once
// in QUANTIDADE_TITULO, while VALOR adds up the instruction rows: the complement read as a number
// when TIPO_COMPLEMENTO is 'N', the title's value otherwise. Two 'N' rows on one title with
// complements 10 and 20 give quantity 1 and value 30. TO_NUMBER raises an error on text that is
// not a number, so an 'N' instruction has to carry a numeric complement.
const char* const kSqlResumo = R"SQL(SELECT /*PRG# 7572*/
  I.CODIGO_INSTRUCAO_COBRANCA,
  IC.DESCRICAO AS DESCRICAO_INSTRUCAO,
  COUNT(DISTINCT I.SEQUENCIAL_TITULO_RECEBER) AS QUANTIDADE_TITULO,
  SUM(CASE WHEN IC.TIPO_COMPLEMENTO = 'N' THEN TO_NUMBER(I.COMPLEMENTO) ELSE T.VALOR END) AS VALOR
FROM TORVA_FIN.INSTRUCAO_TITULO I
  JOIN TORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA
  JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
WHERE I.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA
  AND NVL(T.SITUACAO_APROVACAO, 'A') = 'A'
GROUP BY I.CODIGO_INSTRUCAO_COBRANCA, IC.DESCRICAO
ORDER BY IC.DESCRICAO)SQL";

// Neither DECODE has a default, so a null or a code outside the listed ones gives null instead of
// a description. The left join keeps the remittance's row when its account is not found; just the
// type description is then null.
const char* const kSqlSituacao = R"SQL(SELECT /*PRG# 7572*/
  DECODE(R.SITUACAO, 'G', 'Gerada', 'E', 'Enviada', 'F', 'Falha') AS DESC_SITUACAO,
  R.NOME_ARQUIVO, R.ARQUIVO, R.MENSAGEM,
  DECODE(C.TIPO_REMESSA, 'QK', 'Kelmoran (Manual)', 'PM', 'PlugBoleto (Manual)', 'PA', 'PlugBoleto (Automático)')
    AS DESC_TIPO_REMESSA,
  R.SEQUENCIAL_REMESSA
FROM TORVA_FIN.REMESSA R
  LEFT JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE
WHERE R.SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA)SQL";

// The button shows an icon without text, so the tip is what tells the operator its purpose. The
// widget passed as pai owns the button.
QToolButton* botaoLateral(QWidget* pai, const char* nome, const QString& dica, QStyle::StandardPixmap glifo)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(dica);
    b->setIcon(pai->style()->standardIcon(glifo));
    b->setIconSize(QSize(20, 20));
    return b;
}

QToolButton* botaoTexto(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// fundoEdicao is told whether the field is editable, the opposite of travado, hence the negation.
// The read-only state is set separately, so a change of lock has to touch both.
void cinza(QWidget* w, bool travado)
{
    kel::ui::fundoEdicao(w, !travado);
}

// Insert counts as well as Edit, because a new row also has values waiting to be posted. It is
// asked before assigning to the list's row, before saving it and before calling Edit on it.
bool editando(const ClientDataSet& ds)
{
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

// The instruction grid: the rows the generation's checks marked
// ("Advertência") in red.
class DesenhoInstrucoes : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the model, palette included, so the red has to be set
    // after it or it would be overwritten. The value is read by the painted row's index, not from
    // the dataset's current record, so painting does not depend on where the operator stands.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        auto* modelo = qobject_cast<const kel::data::DataSetTableModel*>(i.model());
        if (modelo && modelo->dataSet()) {
            // A dataset without SITUACAO gives -1, and the row keeps its normal colour instead of
            // failing in the middle of painting.
            const int campo = modelo->dataSet()->FindField(QStringLiteral("SITUACAO"))
                                  ? modelo->dataSet()->FieldByName(QStringLiteral("SITUACAO")).Index()
                                  : -1;
            // Selected rows are left alone so that the highlight's own text colour stays readable.
            // The first letter is enough to tell the marks apart: the query itself yields texts
            // starting with "N" or "E", and the marked rows start with "A".
            const bool selecionada = o->state & QStyle::State_Selected;
            if (campo >= 0 && !selecionada
                && modelo->dataSet()->valueAt(i.row(), campo).toString().startsWith(QLatin1Char('A')))
                o->palette.setColor(QPalette::Text, Qt::red);
        }
    }
};

// Clicks of the file-name label.
class Clique : public QObject {
public:
    // The filter is a QObject child of pai, so it is deleted together with it. The callback is
    // moved into the member and may capture the window, as the file-name label's does.
    Clique(QObject* pai, std::function<void()> f) : QObject(pai), m_f(std::move(f)) {}
    // Fires on the release of whichever mouse button was pressed and returns true, which ends the
    // event there, so the watched label does not handle it. Other events return false and go on as
    // usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            m_f();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_f;
};

// A path shown in the room its column has, cut in the middle when it is
// longer; the label's text stays the whole path (its tip shows it).
class RotuloDeCaminho : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Takes the place of QLabel's own painting, so rich text, pixmaps and word wrap would not be
    // drawn: text() has to be plain. The cut is worked out at paint time from the current width,
    // so a resize shows more or less of the path while text() stays intact.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
    }
};

// The situation's texts take the width the window gives them: a long one
// (a service's answer, a long path) never widens the window off the screen.
void cabeNaLargura(QLabel* rotulo)
{
    // With Ignored the layout disregards the label's size hint, so the length of the text no
    // longer counts towards the window's minimum width. The vertical policy is kept as it was. In
    // the situation box the labels get their room from the stretch of column 1.
    QSizePolicy politica = rotulo->sizePolicy();
    politica.setHorizontalPolicy(QSizePolicy::Ignored);
    rotulo->setSizePolicy(politica);
}

} // namespace

TF_ArquivoRemessaDetalhe::TF_ArquivoRemessaDetalhe(kel::db::Connection* connection, QWidget* parent)
    : TCF_DetailGrid7(parent, connection)
{
    // Builds the widgets, datasets and connections without reading the remittance. The edits get
    // their data source later in ligaCampos(), and the queries their parameters in
    // reabreInstrucoes() and MostraFalhas(), since the list's row they depend on is taken when the
    // window is shown.
    setObjectName(QStringLiteral("F_ArquivoRemessaDetalhe"));
    setWindowTitle(QStringLiteral("Arquivo de Remessa Detalhe"));
    resize(980, 600);

    // Tool bar: the base buttons, a divider, generate and undo.
    m_strip.addSeparator(QStringLiteral("Divisor"), 4);
    b_Enviar = m_strip.addButton(QStringLiteral("b_Enviar"), QStringLiteral("Ge&rar Arquivo"),
                                 QStringLiteral("Gerar o arquivo de remessa"),
                                 kel::ui::standardGlyph(QStyle::SP_DialogSaveButton));
    b_cancela = m_strip.addButton(QStringLiteral("b_cancela"), QStringLiteral("Desfazer Remessa"),
                                  QStringLiteral("Desfazer a remessa"), kel::ui::standardGlyph(QStyle::SP_BrowserReload));
    m_strip.addStretch();

    // Header.
    auto* cabecalho = new QWidget(clientArea());
    auto* topo = new QHBoxLayout(cabecalho);
    auto* dados = new QGridLayout;
    dados->addWidget(new QLabel(QStringLiteral("Data Remessa"), cabecalho), 0, 0);
    cxDBDateEditDATA = new QDateEdit(cabecalho);
    cxDBDateEditDATA->setObjectName(QStringLiteral("cxDBDateEditDATA"));
    cxDBDateEditDATA->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDBDateEditDATA->setReadOnly(true);
    cxDBDateEditDATA->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cxDBDateEditDATA->setMaximumWidth(90);
    dados->addWidget(cxDBDateEditDATA, 0, 1);
    dados->addWidget(new QLabel(QStringLiteral("Conta Corrente"), cabecalho), 1, 0);
    DBEditNUMERO_CONTA = new TztDBEdit(cabecalho);
    DBEditNUMERO_CONTA->setObjectName(QStringLiteral("DBEditNUMERO_CONTA"));
    DBEditNUMERO_CONTA->setMaximumWidth(90);
    dados->addWidget(DBEditNUMERO_CONTA, 1, 1);
    ztPesquisa1 = new TztPesquisa(cabecalho);
    ztPesquisa1->setObjectName(QStringLiteral("ztPesquisa1"));
    dados->addWidget(ztPesquisa1, 1, 2);
    DBTextNOME_CONTA_CORRENTE = new QLabel(cabecalho);
    DBTextNOME_CONTA_CORRENTE->setObjectName(QStringLiteral("DBTextNOME_CONTA_CORRENTE"));
    DBTextNOME_CONTA_CORRENTE->setMinimumWidth(220);
    dados->addWidget(DBTextNOME_CONTA_CORRENTE, 1, 3);
    // Bound by ligaCampos() to SEQUENCIAL_CONTA_CORRENTE. The account lookup writes the picked key
    // through this edit into the list's row, so it has to exist even though it is hidden.
    DBEdit1 = new TztDBEdit(cabecalho);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->hide();
    dados->addWidget(new QLabel(QStringLiteral("Número Remessa"), cabecalho), 2, 0);
    DBEditNUMERO_REMESSA = new TztDBEdit(cabecalho);
    DBEditNUMERO_REMESSA->setObjectName(QStringLiteral("DBEditNUMERO_REMESSA"));
    DBEditNUMERO_REMESSA->setMaximumWidth(90);
    dados->addWidget(DBEditNUMERO_REMESSA, 2, 1);
    topo->addLayout(dados);

    auto* situacao = new QGroupBox(QStringLiteral("Situação da Remessa"), cabecalho);
    auto* gs = new QGridLayout(situacao);
    gs->addWidget(new QLabel(QStringLiteral("Tipo"), situacao), 0, 0);
    LBL_TipoRemessa = new QLabel(situacao);
    LBL_TipoRemessa->setObjectName(QStringLiteral("DESC_TIPO_REMESSA"));
    gs->addWidget(LBL_TipoRemessa, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("Situação"), situacao), 1, 0);
    LBL_Situacao = new QLabel(situacao);
    LBL_Situacao->setObjectName(QStringLiteral("DESC_SITUACAO"));
    cabeNaLargura(LBL_Situacao);
    gs->addWidget(LBL_Situacao, 1, 1);
    gs->addWidget(new QLabel(QStringLiteral("Arquivo"), situacao), 2, 0);
    DBT_Arquivo = new RotuloDeCaminho(situacao);
    cabeNaLargura(DBT_Arquivo);
    DBT_Arquivo->setObjectName(QStringLiteral("DBT_Arquivo"));
    DBT_Arquivo->setCursor(Qt::PointingHandCursor);
    kel::ui::installGuardedEventFilter(DBT_Arquivo, new Clique(DBT_Arquivo, [this] { DBT_ArquivoClick(); }));
    gs->addWidget(DBT_Arquivo, 2, 1);
    gs->addWidget(new QLabel(QStringLiteral("Mensagem"), situacao), 3, 0);
    LBL_Msgs = new QLabel(QStringLiteral("Mensagens"), situacao);
    LBL_Msgs->setObjectName(QStringLiteral("LBL_Msgs"));
    LBL_Msgs->setWordWrap(true);
    cabeNaLargura(LBL_Msgs);
    AoClicarNoRotulo(LBL_Msgs, [this] { EvMostraErrosRemessa(this); });
    gs->addWidget(LBL_Msgs, 3, 1);
    gs->setColumnStretch(1, 1);
    topo->addWidget(situacao, 1);

    rgLayout = new TRadioGroup(cabecalho);
    rgLayout->setObjectName(QStringLiteral("rgLayout"));
    rgLayout->setTitle(QStringLiteral(" Layout do Arquivo  "));
    // mostraLayoutDaConta() uses the stored LAYOUT_REMESSA directly as an item index, so the order
    // here is tied to the database values: 0 selects "CNAB240 Febraban" and 2 selects "CNAB 444".
    // Inserting or reordering items would show the wrong layout for existing accounts. The group
    // is disabled below because the layout comes from the account, not from the operator.
    rgLayout->setItems({QStringLiteral("CNAB240 Febraban"), QStringLiteral("CNAB 400"), QStringLiteral("CNAB 444"),
                        QStringLiteral("CNAB240 Autbank")});
    rgLayout->setItemIndex(cnab400);
    rgLayout->setEnabled(false);
    topo->addWidget(rgLayout);
    clientLayout()->addWidget(cabecalho);

    // Pages.
    Paginas = new QTabWidget(clientArea());
    Paginas->setObjectName(QStringLiteral("Paginas"));
    auto* paginaRemessa = new QWidget(Paginas);
    auto* lr = new QVBoxLayout(paginaRemessa);
    auto* meio = new QHBoxLayout;

    // The rows travel from the query through the provider into the client dataset, which feeds the
    // grid and the data source. Query, provider and client dataset are created without a Qt
    // parent, so the destructor has to free them.
    Q_InstrucaoTitulo = new Query(this->connection());
    Q_InstrucaoTitulo->Name = QStringLiteral("Q_InstrucaoTitulo");
    Q_InstrucaoTitulo->setSQL(QString::fromUtf8(kSqlInstrucaoTitulo));
    Q_InstrucaoTitulo->ParamByName(QStringLiteral("ENVIADO")).DataType = kel::db::FieldType::Float;
    Q_InstrucaoTitulo->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).DataType = kel::db::FieldType::Float;
    DSP_InstrucaoTitulo = new kel::data::DataSetProvider(Q_InstrucaoTitulo);
    DSP_InstrucaoTitulo->updateMode = kel::data::upWhereKeyOnly;
    CDS_InstrucaoTitulo = new ClientDataSet();
    CDS_InstrucaoTitulo->Name = QStringLiteral("CDS_InstrucaoTitulo");
    CDS_InstrucaoTitulo->setProvider(DSP_InstrucaoTitulo);
    DTS_InstrucaoTitulo = new kel::data::DataSource(CDS_InstrucaoTitulo, this);

    cxGrid1 = createDataGrid(CDS_InstrucaoTitulo, paginaRemessa);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // SELECIONA has to stay the first column: the click handler below recognises it by column
    // number 0, not by its field name.
    static_cast<kel::data::DataSetTableModel*>(cxGrid1->model())
        ->setColumns({{QStringLiteral("SELECIONA"), QStringLiteral("Excluir"), {}, true},
                      {QStringLiteral("NUMERO_TITULO"), QStringLiteral("No. Título"), {}},
                      {QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), {}},
                      {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Sacado"), {}},
                      {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), {}},
                      {QStringLiteral("DATA_VENCIMENTO_ORIGINAL"), QStringLiteral("Vencimento"), {}},
                      {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), {}},
                      {QStringLiteral("VALOR"), QStringLiteral("Valor Título"), QStringLiteral("###,###,##0.00")},
                      {QStringLiteral("DESCRICAO"), QStringLiteral("Instrução"), {}},
                      {QStringLiteral("NUMERO_TITULO_BANCO"), QStringLiteral("Número Título Banco"), {}},
                      {QStringLiteral("NOSSO_NUMERO_BCOCORRESPONDENTE"), QStringLiteral("Nosso Nº Corresp."), {}},
                      {QStringLiteral("CONTA_CORRENTE_TITULO"), QStringLiteral("Conta Corrente"), {}},
                      {QStringLiteral("SEQUENCIAL_BORDERO"), QStringLiteral("Borderô"), {}},
                      {QStringLiteral("ID_ESPECIE_COBRANCA"), QStringLiteral("Código"), {}},
                      {QStringLiteral("DESCRICAO_ESPECIE_COBRANCA"), QStringLiteral("Espécie de Cobrança"), {}}});
    // The "Excluir" column ticks and clears with a click, posted at once,
    // while lines may be removed.
    static_cast<kel::data::DataSetTableModel*>(cxGrid1->model())->setCheckBoxToggles(false);
    // A disabled b_Exclui means the remittance was sent or has no lines, so the tick is refused
    // too. The change goes to the dataset's current row rather than to the clicked index, and runs
    // inside guarded because it is called from a Qt signal. The tick lives in the client dataset:
    // the query selects a constant 0 for SELECIONA, so a reread clears it.
    connect(cxGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() != 0 || !b_Exclui->isEnabled())
            return;
        guarded([this] {
            CDS_InstrucaoTitulo->Edit();
            auto& f = CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA"));
            f.setAsInteger(f.AsInteger() == 1 ? 0 : 1);
            CDS_InstrucaoTitulo->Post();
        });
    });
    // Rows the generation's checks marked are drawn red.
    cxGrid1->setItemDelegate(new DesenhoInstrucoes(cxGrid1));
    meio->addWidget(cxGrid1, 1);
    auto* lateral = new QVBoxLayout;
    b_Adiciona = botaoLateral(paginaRemessa, "b_Adiciona", QStringLiteral("Incluir Registro"), QStyle::SP_FileDialogNewFolder);
    b_Exclui = botaoLateral(paginaRemessa, "b_Exclui", QStringLiteral("Excluir Registro"), QStyle::SP_DialogDiscardButton);
    b_remove = botaoLateral(paginaRemessa, "b_remove", QStringLiteral("Excluir Todos os Registros"), QStyle::SP_TrashIcon);
    lateral->addWidget(b_Adiciona);
    lateral->addWidget(b_Exclui);
    lateral->addWidget(b_remove);
    lateral->addStretch(1);
    meio->addLayout(lateral);
    lr->addLayout(meio, 1);
    auto* rodape = new QHBoxLayout;
    B_SelecionarTodos = botaoTexto(paginaRemessa, "B_SelecionarTodos", QStringLiteral("Selecionar Todos"));
    B_DesmarcarTodos = botaoTexto(paginaRemessa, "B_DesmarcarTodos", QStringLiteral("Desmarcar Todos"));
    B_InverterSelecao = botaoTexto(paginaRemessa, "B_InverterSelecao", QStringLiteral("Inverter Seleção"));
    rodape->addWidget(B_SelecionarTodos);
    rodape->addWidget(B_DesmarcarTodos);
    rodape->addWidget(B_InverterSelecao);
    LBL_AvisoRemessa = new QLabel(QStringLiteral("Gerando o Arquivo de Remessa. Por Favor, Aguarde..."), paginaRemessa);
    LBL_AvisoRemessa->setObjectName(QStringLiteral("LBL_AvisoRemessa"));
    LBL_AvisoRemessa->setVisible(false);
    // Both names point to the same label, so showing or hiding it through one is seen through the
    // other, and it is deleted once, by its parent widget.
    lbGerando = LBL_AvisoRemessa;
    rodape->addWidget(LBL_AvisoRemessa, 1);
    lr->addLayout(rodape);
    Paginas->addTab(paginaRemessa, QStringLiteral("Remessa"));

    Q_Resumo = new Query(this->connection());
    Q_Resumo->Name = QStringLiteral("Q_Resumo");
    Q_Resumo->setSQL(QString::fromUtf8(kSqlResumo));
    Q_Resumo->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).DataType = kel::db::FieldType::Float;
    DSP_Resumo = new kel::data::DataSetProvider(Q_Resumo);
    CDS_Resumo = new ClientDataSet();
    CDS_Resumo->Name = QStringLiteral("CDS_Resumo");
    CDS_Resumo->setProvider(DSP_Resumo);
    cxGrid2 = createDataGrid(CDS_Resumo, Paginas);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    static_cast<kel::data::DataSetTableModel*>(cxGrid2->model())
        ->setColumns({{QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QStringLiteral("Instrução"), {}},
                      {QStringLiteral("DESCRICAO_INSTRUCAO"), QStringLiteral("Descrição"), {}},
                      {QStringLiteral("QUANTIDADE_TITULO"), QStringLiteral("Quantidade"), QStringLiteral("#,0")},
                      {QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral(",0.00")}});
    Paginas->addTab(cxGrid2, QStringLiteral("Resumo"));
    clientLayout()->addWidget(Paginas, 1);

    Q_SituacaoRemessa = new Query(this->connection());
    Q_SituacaoRemessa->Name = QStringLiteral("Q_SituacaoRemessa");
    Q_SituacaoRemessa->setSQL(QString::fromUtf8(kSqlSituacao));
    // Counts the recorded errors of the remittance. MostraFalhas() uses the number to choose
    // between the stored message and the clickable failure text.
    Q_CountErrors = new Query(this->connection());
    Q_CountErrors->Name = QStringLiteral("Q_CountErrors");
    Q_CountErrors->setSQL(QStringLiteral("SELECT /*PRG# 7572*/ COUNT(*) AS QT_ERROS FROM TORVA_FIN.ERROS_REMESSA_PLUGBOLETO"
                                         " WHERE SEQUENCIAL_REMESSA = :SEQUENCIAL_REMESSA"));

    // Lookup of the account.
    // The pick writes the account's key (the ID column); the typed text is
    // matched from its start.
    kel::workbench::configuraPesquisaConta(*ztPesquisa1, this->connection(), 7572, 3, DBEdit1, DBTextNOME_CONTA_CORRENTE);
    ztPesquisa1->KelmoranOptions->Operator = TOperador::Iniciado;
    ztPesquisa1->OnParam = [this](TztPesquisa*) { ztPesquisa1Param(); };
    ztPesquisa1->OnClick = [this](TztPesquisa*) { ztPesquisa1Click(); };

    connect(b_Enviar, &QToolButton::clicked, this, [this] { guarded([this] { b_EnviarClick(); }); });
    connect(b_cancela, &QToolButton::clicked, this, [this] { guarded([this] { b_cancelaClick(); }); });
    connect(b_Adiciona, &QToolButton::clicked, this, [this] { guarded([this] { b_AdicionaClick(); }); });
    connect(b_Exclui, &QToolButton::clicked, this, [this] { guarded([this] { b_ExcluiClick(); }); });
    connect(b_remove, &QToolButton::clicked, this, [this] { guarded([this] { b_removeClick(); }); });
    connect(B_SelecionarTodos, &QToolButton::clicked, this, [this] { guarded([this] { B_SelecionarTodosClick(); }); });
    connect(B_DesmarcarTodos, &QToolButton::clicked, this, [this] { guarded([this] { B_DesmarcarTodosClick(); }); });
    connect(B_InverterSelecao, &QToolButton::clicked, this, [this] { guarded([this] { B_InverterSelecaoClick(); }); });
    connect(DBEditNUMERO_CONTA, &TztDBEdit::exited, this, [this] { guarded([this] { DBEditNUMERO_CONTAExit(); }); });
    // The menu actions go through the buttons' click(), which does nothing on a disabled
    // QToolButton. The button's state therefore also guards the shortcut, and the work stays in
    // one handler. atualizaBotoes() keeps the actions' own enabled state in step.
    connect(Adiciona1, &QAction::triggered, b_Adiciona, &QToolButton::click);
    // Ctrl+Ins adds instructions from any control, the edits included.
    kel::ui::shortcutWinsOverControls(this, Adiciona1);
    connect(Exclui1, &QAction::triggered, b_Exclui, &QToolButton::click);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popupAt(Child_PopupMenu, cxGrid1->viewport()->mapToGlobal(p)); });

    // The writer datasets.
    qryRemessaCNAB400.Name = QStringLiteral("qryRemessaCNAB400");
    Q_ArquivoReal.Name = QStringLiteral("Q_ArquivoReal");
    Q_ArquivoItau.Name = QStringLiteral("Q_ArquivoItau");
    Q_BradescoRegistro7.Name = QStringLiteral("Q_BradescoRegistro7");
    Q_Banco.Name = QStringLiteral("Q_Banco");
    Q_Parametros.Name = QStringLiteral("Q_Parametros");
    Q_Remessa.Name = QStringLiteral("Q_Remessa");
    // These queries are plain members built without a connection, so they are given the window's
    // connection here, before PreparaDatasetsRemessa() receives the whole window to set them up.
    for (kel::db::Query* q : {&qryRemessaCNAB400, &Q_ArquivoReal, &Q_ArquivoItau, &Q_BradescoRegistro7, &Q_Banco,
                              &Q_Parametros, &Q_Remessa})
        q->setConnection(this->connection());
    PreparaDatasetsRemessa(*this);
}

TF_ArquivoRemessaDetalhe::~TF_ArquivoRemessaDetalhe()
{
    // Freed from the consumer back to the source: data source, client dataset, provider, query.
    // Each one refers to the next, so the reverse order would leave a live object pointing at a
    // deleted one. The data source also has this window as its Qt parent; deleting it here takes
    // it off the parent's child list, so it is not deleted twice.
    delete DTS_InstrucaoTitulo;
    delete CDS_InstrucaoTitulo;
    delete DSP_InstrucaoTitulo;
    delete Q_InstrucaoTitulo;
    delete CDS_Resumo;
    delete DSP_Resumo;
    delete Q_Resumo;
    delete Q_SituacaoRemessa;
    delete Q_CountErrors;
}

// --- The writers' helpers -----------------------------------------------------

void TF_ArquivoRemessaDetalhe::RetSpaceEm(QString& texto, qsizetype desde, int quant)
{
    // Pads in place the part of texto that starts at desde, leaving what stands before it alone,
    // so a record can be built in one string. With "AB12", desde 2 and quant 5 the part "12"
    // becomes "12" plus three blanks and the whole has 7 characters. A part already as long as
    // quant is kept whole, not cut. desde must not lie beyond the end of the text.
    if (texto.size() - desde < quant)
        texto.resize(desde + quant, u' ');
}

void TF_ArquivoRemessaDetalhe::RetZeroEm(QString& texto, qsizetype desde, int quant)
{
    // Pads on the left with zeros, again touching just the part from desde on. With "AB12", desde
    // 2 and quant 5, n is 2: the text grows to 7, "12" moves three places right and three zeros
    // fill the gap, giving "AB00012". A part that is already long enough stays uncut.
    const qsizetype n = texto.size() - desde;
    if (n >= quant)
        return;
    texto.resize(desde + quant);
    // The pointer is taken after the resize, which may move the string to another buffer.
    QChar* d = texto.data() + desde;
    // Old and new places can overlap, for example three characters moved by one, so memmove is
    // needed and memcpy would not do. Its length is in bytes, hence the factor sizeof(QChar).
    std::memmove(d + (quant - n), d, size_t(n) * sizeof(QChar));
    std::fill_n(d, quant - n, QChar(u'0'));
}

void TF_ArquivoRemessaDetalhe::FormataCampoEm(QString& texto, qsizetype desde, QChar tipoDado, int qtdPosicoes,
                                              bool cortar)
{
    // Trim as the run time did: every character up to the blank counts as space.
    const QChar* p = texto.constData();
    // Trims and fits the field that runs from desde to the end of texto, in place and without a
    // temporary string. b and e close in on the part without outer blanks. A field made of blanks
    // alone ends with b equal to e and n 0, and is then filled entirely: type N and width 3 give
    // "000", type A three blanks.
    qsizetype b = desde, e = texto.size();
    while (b < e && p[b] <= u' ')
        ++b;
    while (e > b && p[e - 1] <= u' ')
        --e;
    const qsizetype n = e - b;
    // Covers fields that need no padding, and also types other than A and N, which are trimmed and
    // perhaps cut but not filled. "ABCDEF" at width 4 becomes "ABCD" with cortar and stays whole
    // without it, so a caller that passes false must be ready for a field wider than its column.
    if (n >= qtdPosicoes || (tipoDado != u'A' && tipoDado != u'N')) {
        // (a negative width keeps everything from the first non-blank on)
        const qsizetype tamanho = !cortar ? n : qtdPosicoes >= 0 ? std::min<qsizetype>(n, qtdPosicoes) : texto.size() - b;
        // The tail goes first, while b still points at the first kept character; removing the
        // leading blanks first would shift the text and make b wrong.
        texto.truncate(b + tamanho);
        if (b > desde)
            texto.remove(desde, b - desde);
        return;
    }
    // shorter: padded on the right with blanks (A) or on the left with zeros (N)
    const qsizetype fim = desde + qtdPosicoes;
    // Grows the text when it is too short, but does not shrink it yet: outer blanks may make it
    // longer than fim, and the characters still to be moved could lie there. The places added by
    // the resize have no defined content until the fills below write them.
    if (texto.size() < fim)
        texto.resize(fim);
    QChar* d = texto.data();
    const bool alfa = tipoDado == u'A';
    // The target of the trimmed text: the field's start for A, its right end for N. With "  12 "
    // from 0 at width 5, b is 2, n is 2 and fim is 5, so N moves the digits to position 3 and
    // gives "00012", while A moves them to 0 and gives "12" plus three blanks.
    const qsizetype para = alfa ? desde : fim - n;
    // The move can go left or right and may overlap itself, so memmove is required. It has to come
    // before the fills, which would otherwise overwrite characters not yet moved.
    std::memmove(d + para, d + b, size_t(n) * sizeof(QChar));
    if (alfa)
        std::fill(d + desde + n, d + fim, QChar(u' '));
    else
        std::fill(d + desde, d + para, QChar(u'0'));
    // Drops what is left of the outer blanks beyond the field's width, so the string ends exactly
    // at desde + qtdPosicoes.
    texto.truncate(fim);
}

QString TF_ArquivoRemessaDetalhe::RetSpace(const QString& space, int quant)
{
    // Works on a copy, so the caller's string keeps its value. The padding rules are those of
    // RetSpaceEm from position 0.
    QString t = space;
    RetSpaceEm(t, 0, quant);
    return t;
}

QString TF_ArquivoRemessaDetalhe::RetZero(const QString& zeros, int quant)
{
    QString t = zeros;
    RetZeroEm(t, 0, quant);
    return t;
}

QString TF_ArquivoRemessaDetalhe::FormataCampo(const QString& dado, QChar tipoDado, int qtdPosicoes, bool cortar)
{
    // Value-returning form of FormataCampoEm, with the same trimming, padding and cutting applied
    // to a copy of dado.
    QString t = dado;
    FormataCampoEm(t, 0, tipoDado, qtdPosicoes, cortar);
    return t;
}

int TF_ArquivoRemessaDetalhe::ExibeMensagem(const QString& msg, int tipoMensagem)
{
    // The leading :: is needed: inside the class the bare name finds this method, not the global
    // function. The int is cast back to the enumeration the global one takes.
    return ::ExibeMensagem(msg, static_cast<TtipoMensagem>(tipoMensagem));
}

// --- The list row -----------------------------------------------------------------

ClientDataSet& TF_ArquivoRemessaDetalhe::linha() const
{
    // Returns the list's dataset itself, not a copy: assigning to its fields changes the list's
    // current row, and moving the list moves what this window works on. Without the list window it
    // throws, so callers that must cope with its absence test F_ArquivoRemessa first.
    if (!F_ArquivoRemessa)
        throw kel::db::DbError(QStringLiteral("A janela de remessas não está aberta."));
    return *F_ArquivoRemessa->Main_CDS;
}

void TF_ArquivoRemessaDetalhe::ligaCampos()
{
    // Runs at each show but binds once: a second connect would call mostraData() twice for each
    // change. The flag is set after the test for the list window, so a show without it leaves the
    // binding to be made later.
    if (m_ligado || !F_ArquivoRemessa)
        return;
    m_ligado = true;
    const struct {
        TztDBEdit* edit;
        const char* campo;
    } campos[] = {{DBEditNUMERO_CONTA, "NUMERO_CONTA"},
                  {DBEdit1, "SEQUENCIAL_CONTA_CORRENTE"},
                  {DBEditNUMERO_REMESSA, "NUMERO_REMESSA"}};
    for (const auto& c : campos) {
        c.edit->setDataSource(F_ArquivoRemessa->Main_DTS);
        c.edit->setDataField(QLatin1String(c.campo));
    }
    // The date edit is a plain QDateEdit that has no data field to bind, so it is refreshed by
    // hand whenever the list's data source reports a change. Using this as context ends the
    // connection when the window is destroyed.
    connect(F_ArquivoRemessa->Main_DTS, &kel::data::DataSource::dataChanged, this, [this] { mostraData(); });
}

void TF_ArquivoRemessaDetalhe::mostraData()
{
    // Also called from the data source's signal, which can arrive while the list's dataset is
    // closed. There is then no field to read, and the date on screen stays as it was.
    if (!F_ArquivoRemessa || !F_ArquivoRemessa->Main_CDS->Active())
        return;
    cxDBDateEditDATA->setDate(F_ArquivoRemessa->Main_CDS->FieldByName(QStringLiteral("DATA")).AsDateTime().date());
}

double TF_ArquivoRemessaDetalhe::NumeroAnual(kel::db::Connection& db, double empresa, double banco, double conta,
                                             const QDateTime& data)
{
    // Takes the highest number stored for the company, bank and account in the year of data, plus
    // one. A highest number of 41 gives 42, and a year without remittances gives 0 + 1 = 1 through
    // NVL, so the count starts again each year. The year is that of the date passed in, not
    // today's. Nothing is reserved: another session can read the same number, which is why saving
    // a new row takes it again inside its transaction.
    Query q(&db);
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ NVL(MAX(NUMERO_REMESSA), 0) + 1 AS NUMERO FROM TORVA_FIN.REMESSA"
                            " WHERE CODIGO_EMPRESA = :EMPRESA AND CODIGO_BANCO = :BANCO"
                            " AND SEQUENCIAL_CONTA_CORRENTE = :CONTA AND TO_CHAR(DATA, 'YYYY') = :ANO"));
    q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.ParamByName(QStringLiteral("BANCO")).setAsFloat(banco);
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
    q.ParamByName(QStringLiteral("ANO")).setAsString(QString::number(data.date().year()));
    q.Open();
    return q.IsEmpty() ? 1 : q.FieldByName(QStringLiteral("NUMERO")).AsFloat();
}

void TF_ArquivoRemessaDetalhe::mostraLayoutDaConta(double conta)
{
    // Shows the layout of the given account in the radio group, using LAYOUT_REMESSA as the item
    // index. An unknown account and a null layout are treated alike.
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ LAYOUT_REMESSA FROM TORVA_FIN.CONTA_CORRENTE"
                            " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_CONTA")).setAsFloat(conta);
    q.Open();
    // An account without a layout selects the first item.
    rgLayout->setItemIndex(q.IsEmpty() || q.FieldByName(QStringLiteral("LAYOUT_REMESSA")).IsNull()
                               ? 0
                               : q.FieldByName(QStringLiteral("LAYOUT_REMESSA")).AsInteger());
}

void TF_ArquivoRemessaDetalhe::travaCabecalho(bool travar)
{
    // Read-only state and background change together, so the field looks the way it behaves. The
    // lookup is locked as well, since a pick would change the account just as typing would. The
    // date is greyed whatever travar says, because the constructor made it permanently read-only.
    for (TztDBEdit* e : {DBEditNUMERO_REMESSA, DBEditNUMERO_CONTA}) {
        e->setReadOnly(travar);
        cinza(e, travar);
    }
    ztPesquisa1->setEnabled(!travar);
    cinza(cxDBDateEditDATA, true);
}

void TF_ArquivoRemessaDetalhe::reabreInstrucoes()
{
    // Each dataset is closed before its parameters change, because the new values take effect when
    // it is opened again. The reread loses the operator's ticks and any marks written into
    // SITUACAO. It reads the remittance id from the list's row, so a new row has to be saved
    // before its instructions can be found here.
    ClientDataSet& l = linha();
    CDS_InstrucaoTitulo->Close();
    Q_InstrucaoTitulo->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA"))
        .setAsFloat(l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
    // An empty sending date gives 0 and any date gives 1. The query turns this flag into the text
    // of the SITUACAO column, the same for the whole remittance.
    Q_InstrucaoTitulo->ParamByName(QStringLiteral("ENVIADO"))
        .setAsInteger(l.FieldByName(QStringLiteral("DATA_ENVIO")).IsNull() ? 0 : 1);
    CDS_InstrucaoTitulo->Open();
    CDS_Resumo->Close();
    Q_Resumo->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA"))
        .setAsFloat(l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
    CDS_Resumo->Open();
}

void TF_ArquivoRemessaDetalhe::atualizaBotoes()
{
    // An empty DATA_ENVIO is what makes a remittance open. Open, it can take instructions and be
    // generated, and lines can be removed if it has some; sent, it can just be undone. The row
    // count comes from the instruction dataset, so call this after reabreInstrucoes(), or the
    // buttons follow the previous rows.
    const bool naoEnviada = linha().FieldByName(QStringLiteral("DATA_ENVIO")).IsNull();
    const bool temLinhas = CDS_InstrucaoTitulo->Active() && CDS_InstrucaoTitulo->RecordCount() > 0;
    b_Adiciona->setEnabled(naoEnviada);
    b_Exclui->setEnabled(naoEnviada && temLinhas);
    b_remove->setEnabled(b_Exclui->isEnabled());
    b_Enviar->setEnabled(naoEnviada);
    b_cancela->setEnabled(!naoEnviada);
    Adiciona1->setEnabled(b_Adiciona->isEnabled());
    Exclui1->setEnabled(b_Exclui->isEnabled());
}

// --- Creation and show ---------------------------------------------------------------

void TF_ArquivoRemessaDetalhe::FormCreate(QObject* Sender)
{
    TCF_DetailGrid7::FormCreate(Sender);
    // The grids take the shared style sheet if the global library exists; without it they keep the
    // default look and the creation goes on.
    if (Global_Library) {
        cxGrid1->setStyleSheet(Global_Library->Default);
        cxGrid2->setStyleSheet(Global_Library->Default);
    }
}

void TF_ArquivoRemessaDetalhe::FormShow(QObject* Sender)
{
    // Runs at each showing, so it must reset what the previous remittance left behind.
    // ligaCampos() comes before the steps that use the edits. travaCabecalho() sets the general
    // lock first, and the account step further down then sets the account edit and the lookup
    // again; swapping the two would undo that choice.
    TCF_DetailGrid7::FormShow(Sender);
    ligaCampos();
    mostraData();
    ClientDataSet& l = linha();
    TF_ArquivoRemessa& lista = *F_ArquivoRemessa;
    const bool inserindo = l.State() == DataSetState::Insert;

    // a. Header editable only for a new remittance.
    travaCabecalho(!inserindo);
    Paginas->setCurrentIndex(0);

    // b. The undo right of the connected user.
    bool podeDesfazer = false;
    // If the right cannot be read, the undo button stays hidden and the window still opens. A
    // silent abort is passed on, because it is a request to stop and not a failed query. A user
    // without an employee row also gets no undo.
    try {
        Query q(connection());
        q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ PERMITE_DESFAZER_REMESSA_BANC FROM TORVA_RH.FUNCIONARIO"
                                " WHERE USERNAME = :USUARIO"));
        q.ParamByName(QStringLiteral("USUARIO")).setAsString(RetornaUsuario());
        q.Open();
        podeDesfazer = !q.IsEmpty() && q.FieldByName(QStringLiteral("PERMITE_DESFAZER_REMESSA_BANC")).AsInteger() == 1;
    } catch (const kel::ui::SilentAbort&) {
        throw;
    } catch (...) {
        podeDesfazer = false;
    }
    b_cancela->setVisible(podeDesfazer);

    // c, d. Instructions and buttons.
    reabreInstrucoes();
    atualizaBotoes();

    // e. A bank without a writer and without a component account.
    if (inserindo) {
        // Asked for a new remittance alone. The warning needs both conditions: a blank
        // REMESSA_COBRANCA_ELETRONICA and not a single account of the bank with UTILIZA_COBREBEMX
        // = 1. One such account is enough to stay quiet. It is a notice and does not stop the
        // window from showing.
        Query q(connection());
        q.setSQL(QStringLiteral(
            "SELECT /*PRG# 7572*/ B.REMESSA_COBRANCA_ELETRONICA,"
            " (SELECT COUNT(*) FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A"
            "   ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA"
            "  WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND NVL(C.UTILIZA_COBREBEMX, 0) = 1) AS CONTAS_COBREBEMX"
            " FROM TORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = :BANCO"));
        q.ParamByName(QStringLiteral("BANCO")).setAsFloat(lista.Codigo_Banco());
        q.Open();
        if (q.FieldByName(QStringLiteral("REMESSA_COBRANCA_ELETRONICA")).AsString().trimmed().isEmpty()
            && q.FieldByName(QStringLiteral("CONTAS_COBREBEMX")).AsInteger() == 0)
            dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                                 QStringLiteral("É necessário configurar a Remessa no Cadastro de Bancos!"),
                                 MsgIcon::Warning, MsgButtons::OK);
    }

    // f. The bank with the account's overrides, and the account's layout.
    Q_Banco.Close();
    Q_Banco.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(lista.Codigo_Banco());
    Q_Banco.ParamByName(QStringLiteral("SEQUENCIAL_CONTA")).setAsFloat(lista.Sequencial_CT_Corrente());
    Q_Banco.Open();
    if (l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat() > 0)
        mostraLayoutDaConta(l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());

    // g. State of the remittance.
    LBL_Msgs->setStyleSheet(QString());
    LBL_Msgs->setText(QString());
    MostraFalhas();

    // h, i. The account typed in the list window.
    const QString contaLista = lista.EDT_ContaCorrente->text().trimmed();
    if (!contaLista.isEmpty()) {
        // Treated as if the operator had typed the account and left the field, which gives a new
        // row its remittance number; outside Insert the handler returns at once. The typed number
        // is put in the field after it, and the edit's text is set separately for rows that are
        // not being edited. The account is then locked because it was already chosen in the list.
        DBEditNUMERO_CONTAExit();
        if (editando(l))
            l.FieldByName(QStringLiteral("NUMERO_CONTA")).setAsString(contaLista);
        DBEditNUMERO_CONTA->setText(contaLista);
        DBEditNUMERO_CONTA->setReadOnly(true);
        cinza(DBEditNUMERO_CONTA, true);
        ztPesquisa1->setEnabled(false);
    } else {
        DBEditNUMERO_CONTA->setReadOnly(false);
        cinza(DBEditNUMERO_CONTA, false);
        ztPesquisa1->setEnabled(true);
    }
    if (!DBEditNUMERO_CONTA->text().isEmpty())
        DBTextNOME_CONTA_CORRENTE->setText(lista.FNomeConta);

    // j. Caption of the generation button.
    // Alt+R runs it under either caption; "Enviar Arquivo" has no "r" of its
    // own to underline, so the key is bound directly.
    if (TipoRemessaConta() == QLatin1String("PA")) {
        // The caption has to be set before the shortcut: in Qt, setText replaces the button's
        // shortcut with the one its text defines, or clears it when there is none, so the opposite
        // order would lose Alt+R.
        b_Enviar->setText(QStringLiteral("Enviar Arquivo"));
        b_Enviar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    } else {
        // The & in the caption defines Alt+R again, replacing the key that an earlier showing with
        // the other caption had bound.
        b_Enviar->setText(QStringLiteral("Ge&rar Arquivo"));
    }

    // The focus where the operator types first, whatever the last showing
    // left it on: a new remittance's number while it can still be changed,
    // else its instructions.
    if (inserindo && !DBEditNUMERO_REMESSA->isReadOnly())
        DBEditNUMERO_REMESSA->setFocus(Qt::OtherFocusReason);
    else
        cxGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_ArquivoRemessaDetalhe::MostraFalhas()
{
    // Reads the remittance's state afresh and fills the situation box. The error count decides the
    // last label: with 0 it shows the stored MENSAGEM in navy, with 3 it shows "Existem 3
    // falha(s)" in red, underlined and with a hand cursor. Both branches set style, cursor and
    // text, so a repeated call leaves nothing of the former look.
    const double remessa = linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    Q_CountErrors->Close();
    Q_CountErrors->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
    Q_CountErrors->Open();
    Q_SituacaoRemessa->Close();
    Q_SituacaoRemessa->ParamByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(remessa);
    Q_SituacaoRemessa->Open();
    LBL_TipoRemessa->setText(Q_SituacaoRemessa->FieldByName(QStringLiteral("DESC_TIPO_REMESSA")).AsString());
    LBL_Situacao->setText(Q_SituacaoRemessa->FieldByName(QStringLiteral("DESC_SITUACAO")).AsString());
    DBT_Arquivo->setText(Q_SituacaoRemessa->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString());
    // The label may draw the path shortened, so the tip carries the whole of it.
    DBT_Arquivo->setToolTip(DBT_Arquivo->text());
    const int falhas = Q_CountErrors->FieldByName(QStringLiteral("QT_ERROS")).AsInteger();
    if (falhas == 0) {
        LBL_Msgs->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
        LBL_Msgs->setCursor(Qt::ArrowCursor);
        LBL_Msgs->setText(Q_SituacaoRemessa->FieldByName(QStringLiteral("MENSAGEM")).AsString());
    } else {
        // The failure list belongs to the boleto service's road.
        LBL_Msgs->setStyleSheet(QStringLiteral("color: red; font-weight: bold; text-decoration: underline;"));
        LBL_Msgs->setCursor(Qt::PointingHandCursor);
        LBL_Msgs->setText(QStringLiteral("Existem %1 falha(s)").arg(falhas));
    }
}

// --- Account ---------------------------------------------------------------------------

void TF_ArquivoRemessaDetalhe::DBEditNUMERO_CONTAExit()
{
    // Settles the account of a new row and gives the row its number. It returns unless the list is
    // inserting, so leaving the field on a stored remittance cannot renumber it. FormShow and the
    // lookup call it too, so it has to stand being run several times for the same row.
    if (!F_ArquivoRemessa || F_ArquivoRemessa->Main_DTS->State() != DataSetState::Insert)
        return;
    ClientDataSet& l = linha();
    TF_ArquivoRemessa& lista = *F_ArquivoRemessa;
    const double empresa = lista.EmpresaSelecionada();
    double conta = l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
    Query q(connection());
    // Without a key the typed number is searched among the active accounts of the row's bank. With
    // a key, which the lookup supplies, the account is read directly and the bank is not compared.
    // Both queries accept accounts of the row's company and of companies that FILIAL links to it,
    // and both return the flag for yearly numbering.
    if (conta <= 0) {
        q.setSQL(QStringLiteral(
            "SELECT /*PRG# 7572*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, NVL(C.NUMERACAO_REMESSA_ANUAL, 0) AS ANUAL"
            " FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA"
            " WHERE C.ATIVA = 'S' AND A.CODIGO_BANCO = :BANCO AND C.NUMERO_CONTA = :NUMERO"
            " AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN"
            "  (SELECT F.CODIGO_EMPRESA FROM TORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"));
        q.ParamByName(QStringLiteral("BANCO")).setAsFloat(l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
        q.ParamByName(QStringLiteral("NUMERO")).setAsString(l.FieldByName(QStringLiteral("NUMERO_CONTA")).AsString());
        q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(l.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
        q.Open();
        // A number alone can match accounts of different agencies or companies, so the choice is
        // handed to the operator. The field is emptied and the abort skips the numbering below,
        // which would otherwise follow whichever account came first.
        if (q.RecordCount() > 1) {
            dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                                 QStringLiteral("Existem várias contas correntes com o número informado..\r Informe a "
                                                "conta corrente desejada clicando no botão de Pesquisa!"),
                                 MsgIcon::Warning, MsgButtons::OK);
            DBEditNUMERO_CONTA->setFocus();
            l.FieldByName(QStringLiteral("NUMERO_CONTA")).Clear();
            kel::ui::Abort();
        }
    } else {
        q.setSQL(QStringLiteral(
            "SELECT /*PRG# 7572*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, NVL(C.NUMERACAO_REMESSA_ANUAL, 0) AS ANUAL"
            " FROM TORVA_FIN.CONTA_CORRENTE C WHERE C.ATIVA = 'S' AND C.SEQUENCIAL_CONTA_CORRENTE = :CONTA"
            " AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN"
            "  (SELECT F.CODIGO_EMPRESA FROM TORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"));
        q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
        q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(l.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
        q.Open();
        // Brings the typed number into line with the key, so the row does not carry the number of
        // one account and the key of another.
        if (!q.IsEmpty())
            l.FieldByName(QStringLiteral("NUMERO_CONTA")).setValue(q.FieldByName(QStringLiteral("NUMERO_CONTA")).Value());
    }
    // An account that was not found counts as not yearly, so the row then gets the number kept by
    // the list window.
    const bool anual = !q.IsEmpty() && q.FieldByName(QStringLiteral("ANUAL")).AsInteger() == 1;
    // The key found by number is used here to count the account's remittances of the year; without
    // it NumeroAnual would look for account 0.
    if (conta <= 0 && !q.IsEmpty())
        conta = q.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
    // The yearly rule counts again from the stored rows, using the year of the row's own date. The
    // other rule takes Numero_Remessa as the list window left it, without a query here.
    const double numero = anual ? NumeroAnual(*connection(), empresa, l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat(),
                                              conta, l.FieldByName(QStringLiteral("DATA")).AsDateTime())
                                : lista.Numero_Remessa;
    l.FieldByName(QStringLiteral("NUMERO_REMESSA")).setAsFloat(numero);
    if (l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat() > 0)
        mostraLayoutDaConta(l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());
}

void TF_ArquivoRemessaDetalhe::ztPesquisa1Param()
{
    ClientDataSet& l = linha();
    ztPesquisa1->KelmoranOptions->ParamByName(QStringLiteral("CODIGO_BANCO"))
        .setAsFloat(l.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
    // Goes through the parameters one by one because the company may occur under this name more
    // than once, in whatever letter case, or not at all. Each match gets the row's company, and
    // having no match is not an error.
    for (int i = 0; i < ztPesquisa1->KelmoranOptions->ParamCount(); ++i) {
        kel::db::Param& p = ztPesquisa1->KelmoranOptions->Params(i);
        if (p.Name().compare(QLatin1String("CODIGO_EMPRESA"), Qt::CaseInsensitive) == 0)
            p.setAsFloat(l.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
    }
}

void TF_ArquivoRemessaDetalhe::ztPesquisa1Click()
{
    // A pick has to have the same effect as leaving the field. With the key now in the row, the
    // handler reads the account by key and can no longer stop at several accounts with one number.
    DBEditNUMERO_CONTAExit();
}

// --- Instructions --------------------------------------------------------------------------

void TF_ArquivoRemessaDetalhe::b_AdicionaClick()
{
    // Opens the dialog that links instructions to this remittance. A row still being edited is
    // saved first, because the links need a stored remittance to refer to; the header is locked
    // afterwards since account and number are now fixed.
    ClientDataSet& l = linha();
    if (editando(l)) {
        F_ArquivoRemessa->GravaRemessa();
        travaCabecalho(true);
    }
    if (l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat() > 0)
        mostraLayoutDaConta(l.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());
    int vinculadas = 0;
    {
        TF_ArquivoRemessaDetalheAdiciona dialogo(nullptr, connection());
        dialogo.Detalhe = this;
        dialogs().execModal(dialogo);
        vinculadas = dialogo.Vinculadas();
    }
    // With nothing linked a failed reread is an ordinary error and is passed on. With links
    // already stored, reabreDepoisDeGravar() tells the operator that they were kept; when it
    // returns false the window is closing and the buttons are left alone.
    if (vinculadas == 0)
        reabreInstrucoes();
    else if (!reabreDepoisDeGravar(QStringLiteral("Instruções adicionadas à remessa %1: %2.")
                                       .arg(l.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString())
                                       .arg(vinculadas)))
        return;
    // Follows the rows actually read, not the number just linked, so leaving the dialog without
    // linking keeps the buttons right for the instructions that were there before.
    const bool temLinhas = CDS_InstrucaoTitulo->RecordCount() > 0;
    b_Enviar->setEnabled(temLinhas);
    b_Exclui->setEnabled(temLinhas);
    b_remove->setEnabled(b_Exclui->isEnabled());
    Exclui1->setEnabled(b_Exclui->isEnabled());
}

void TF_ArquivoRemessaDetalhe::verificaDelecaoInstrucao(double sequencial_instrucao_receber, double sequencial_remessa)
{
    // Asks the database rather than the grid, whose state may be old. A row comes back just when
    // the instruction belongs to this remittance and the remittance has a sending date; the
    // message then appears and the abort ends the whole removal, not just this instruction.
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7572*/ 1 AS ENVIADA FROM TORVA_FIN.INSTRUCAO_TITULO I"
                            " JOIN TORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA"
                            " WHERE I.SEQUENCIAL_REMESSA = :REMESSA AND I.SEQUENCIAL_INSTRUCAO_RECEBER = :INSTRUCAO"
                            " AND R.DATA_ENVIO IS NOT NULL"));
    q.ParamByName(QStringLiteral("REMESSA")).setAsFloat(sequencial_remessa);
    q.ParamByName(QStringLiteral("INSTRUCAO")).setAsFloat(sequencial_instrucao_receber);
    q.Open();
    if (!q.IsEmpty()) {
        dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                             QStringLiteral("Não é permitida a exclusão da instrução ")
                                 + kel::text::FloatToStr(sequencial_instrucao_receber)
                                 + QStringLiteral(" pois já foi gerado o arquivo!"),
                             MsgIcon::Question, MsgButtons::OK);
        kel::ui::Abort();
    }
}

void TF_ArquivoRemessaDetalhe::b_ExcluiClick()
{
    if (ExibeMensagem(QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"), confirmacao) != kel::ui::mrYes)
        return;
    const double remessa = linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    // The rows of TORVA.CLAUSULA_IN with CHAVE 0 carry the ticked instructions to the SQL below.
    // They are cleared first so that an earlier selection is not removed along with this one.
    LimpaClausulaIn(0);
    CDS_InstrucaoTitulo->DisableControls();
    try {
        for (CDS_InstrucaoTitulo->First(); !CDS_InstrucaoTitulo->Eof(); CDS_InstrucaoTitulo->Next()) {
            if (CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).AsInteger() != 1)
                continue;
            const double instrucao = CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsFloat();
            verificaDelecaoInstrucao(instrucao, remessa);
            InsereClausulaIn(0, instrucao);
        }
    } catch (...) {
        // The check inside the loop stops by throwing, so the grid has to be switched back on here
        // too; otherwise it would stay frozen after the refusal.
        CDS_InstrucaoTitulo->EnableControls();
        throw;
    }
    CDS_InstrucaoTitulo->EnableControls();

    // The removal and its checks are one transaction, under the write lock:
    // a remittance another operator sent since the grid was read keeps its
    // instructions (the bank has them). The operator's boxes come after it.
    QStringList linhas;
    removeNaRemessaAberta(remessa, [&] {
        // A title's instructions in a remittance leave together or not at all.
        LimpaClausulaIn(99);
        {
            // Finds ticked instructions whose title has others in this remittance that were not
            // ticked, by comparing two counts for the title. With three instructions and two
            // ticked, 2 differs from 3 and both ticked ones are listed; with three ticked the
            // counts agree and the title may go.
            Query q(connection());
            q.setSQL(QStringLiteral(
                "SELECT /*PRG# 7572*/ I.SEQUENCIAL_INSTRUCAO_RECEBER, I.CODIGO_INSTRUCAO_COBRANCA, T.NUMERO_TITULO"
                " FROM TORVA_FIN.INSTRUCAO_TITULO I"
                " JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                " WHERE I.SEQUENCIAL_REMESSA = :REMESSA"
                " AND I.SEQUENCIAL_INSTRUCAO_RECEBER IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 0)"
                " AND (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO X WHERE X.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA"
                "      AND X.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER"
                "      AND X.SEQUENCIAL_INSTRUCAO_RECEBER IN (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 0))"
                "  <> (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO X WHERE X.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA"
                "      AND X.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER)"
                " ORDER BY T.NUMERO_TITULO, I.CODIGO_INSTRUCAO_COBRANCA"));
            q.ParamByName(QStringLiteral("REMESSA")).setAsFloat(remessa);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                linhas << QStringLiteral("Código Instrução ") + q.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).AsString()
                              + QStringLiteral(" do Título ") + q.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
                // The ids are gathered under CHAVE 99 first and taken out of CHAVE 0 by one
                // statement after the loop. Both counts of the query rest on CHAVE 0, so that list
                // stays unchanged while the result is being read.
                InsereClausulaIn(99, q.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsFloat());
            }
            if (!linhas.isEmpty())
                connection()->ExecSQL(QStringLiteral("DELETE FROM TORVA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO IN"
                                                     " (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 99)"));
        }
        LimpaClausulaIn(99);
        Query q(connection());
        // This form takes no remittance id: by now the selection under CHAVE 0 has lost the
        // incomplete titles. The refused lines do not cancel the rest, so complete titles can
        // leave in the same click.
        q.setSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA; END;"));
        q.ExecSQL();
    });
    if (!linhas.isEmpty())
        ExibeMensagem(QStringLiteral("Não é permitido excluir a instrução pois existem outras relacionadas nesta "
                                     "remessa. Por favor verifique!\r")
                          + linhas.join(QLatin1Char('\r')),
                      alerta);
    reabreInstrucoes();
    atualizaBotoes();
}

void TF_ArquivoRemessaDetalhe::removeNaRemessaAberta(double remessa, const std::function<void()>& remove)
{
    // Holds the reason for a refusal across the end of the transaction. An empty text means that
    // remove ran; the removal thus depends on a check made in the same transaction. An exception
    // thrown by remove is not caught here and reaches the caller.
    QString recusa;
    kel::remessa::EmTransacao(*connection(), [&] {
        recusa = kel::remessa::RecusaDeInstrucoes(*connection(), remessa,
                                                  linha().FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString(),
                                                  QStringLiteral("nenhuma instrução foi removida"));
        if (recusa.isEmpty())
            remove();
    });
    if (recusa.isEmpty())
        return;
    // Shown after the transaction has ended, so no lock waits for the operator to close the box.
    // The abort then keeps the callers from going on to their reread as though something had been
    // removed.
    ExibeMensagem(recusa, alerta);
    kel::ui::Abort();
}

void TF_ArquivoRemessaDetalhe::b_removeClick()
{
    if (ExibeMensagem(QStringLiteral("Deseja remover todos os títulos dessa remessa ?"), confirmacao) != kel::ui::mrYes)
        return;
    const double remessa = linha().FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
    // Passing the id selects the form of the procedure that works on the whole remittance, so
    // neither the ticks nor CLAUSULA_IN play a part. The check for a sent remittance is the same
    // as for single lines.
    removeNaRemessaAberta(remessa, [&] {
        Query q(connection());
        q.setSQL(QStringLiteral("BEGIN TORVA_FIN.PKG_INSTRUCAO_TITULO.REMOVE_INSTRUCAO_REMESSA(:sequencial_remessa); END;"));
        q.ParamByName(QStringLiteral("sequencial_remessa")).setAsFloat(remessa);
        q.ExecSQL();
    });
    reabreInstrucoes();
    atualizaBotoes();
}

void TF_ArquivoRemessaDetalhe::b_cancelaClick()
{
    if (ExibeMensagem(QStringLiteral("Deseja desfazer essa remessa ?"), confirmacao) != kel::ui::mrYes)
        return;
    ClientDataSet& l = linha();
    // Read again under the undo's own write lock: a remittance whose file
    // another operator is generating (sent and undone meanwhile) is theirs.
    QString recusa;
    // The check, the clearing of the date and the saving share one transaction, so the remittance
    // cannot become busy between the check and the write. The return leaves the lambda alone: the
    // transaction ends without a change and the refusal is shown after it.
    kel::remessa::EmTransacao(*connection(), [&] {
        recusa = kel::plugboleto::MensagemRemessaOcupada(*connection(),
                                                         l.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger(),
                                                         QStringLiteral("a remessa não foi desfeita"));
        if (!recusa.isEmpty())
            return;
        // The list's row may already be in edit, so Edit is called just when it is not. Clearing
        // DATA_ENVIO is the undo itself: that date is what locks the instructions and the
        // generation, and GravaRemessa() stores the change at once.
        if (!editando(l))
            l.Edit();
        l.FieldByName(QStringLiteral("DATA_ENVIO")).Clear();
        F_ArquivoRemessa->GravaRemessa();
    });
    if (!recusa.isEmpty()) {
        ExibeMensagem(recusa, alerta);
        kel::ui::Abort();
    }
    // The undo is stored by now, so a failed reread must not read like a failed undo. False means
    // the window is closing, and the buttons are then not touched.
    if (!reabreDepoisDeGravar(QStringLiteral("A remessa %1 foi desfeita: o seu arquivo pode ser gerado de novo.")
                                  .arg(l.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString())))
        return;
    atualizaBotoes();
}

bool TF_ArquivoRemessaDetalhe::reabreDepoisDeGravar(const QString& gravado)
{
    // To be called after a step that is already stored. True means the grids show what the
    // database holds, at the first or second attempt; false means both failed and the window was
    // told to close, so the caller should stop there. A silent abort at the first attempt passes
    // through without a message.
    try {
        reabreInstrucoes();
        return true;
    } catch (const kel::ui::SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The step was kept: the operator reads so, and the window shows what
        // the database holds (read once more), or closes when it cannot.
        const std::exception_ptr falha = std::current_exception();
        bool reaberta = false;
        try {
            reabreInstrucoes();
            reaberta = true;
        } catch (...) {
        }
        ExibeMensagem(kel::ui::textoGravadoMasNaoFeito(gravado, QStringLiteral("a tela não pôde ser atualizada"), falha),
                      alerta);
        // The close comes after the message, so the operator learns that the step was kept before
        // the window goes away.
        if (!reaberta)
            close();
        return reaberta;
    }
}

void TF_ArquivoRemessaDetalhe::B_NovoClick(QObject* Sender)
{
    // Accounts of type PM or PA leave this path for the wizard; other types, and a missing list
    // window, fall through to the base class, which inserts a row. A non-empty type implies that
    // the list window exists, so it is used below without another test.
    const QString tipo = F_ArquivoRemessa ? F_ArquivoRemessa->TipoParametrizacaoBoleto() : QString();
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
        // The boleto service's wizard makes the remittances; this window
        // inserts no row of its own.
        try {
            ExecutaRemessaPlugBoleto(this);
        } catch (...) {
            // The wizard may have stored remittances before it failed, so the list is read again
            // even then. guarded keeps an error of that reread from taking the place of the
            // wizard's own, which is thrown on.
            kel::ui::guarded([] { F_ArquivoRemessa->B_LocalizaClick(F_ArquivoRemessa->B_Localiza); });
            throw;
        }
        F_ArquivoRemessa->B_LocalizaClick(F_ArquivoRemessa->B_Localiza);
        // The normal end of the wizard's road is an abort as well: it stops the caller from
        // carrying on as if this window had inserted a row.
        kel::ui::Abort();
    }
    TCF_DetailGrid7::B_NovoClick(Sender);
}

void TF_ArquivoRemessaDetalhe::marca(int modo)
{
    // Mode 0 ticks, 1 clears and 2 inverts the lines. The loop moves the dataset's cursor, so the
    // grid is switched off meanwhile and the operator's row is bookmarked to be restored at the
    // end.
    CDS_InstrucaoTitulo->DisableControls();
    const auto marcador = CDS_InstrucaoTitulo->GetBookmark();
    try {
        for (CDS_InstrucaoTitulo->First(); !CDS_InstrucaoTitulo->Eof(); CDS_InstrucaoTitulo->Next()) {
            auto& f = CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA"));
            const int atual = f.AsInteger();
            // In mode 2 a line with 1 becomes 0 and any other value becomes 1. A line that already
            // has the wanted value is skipped, so ticking all with some ticked already posts just
            // the remaining ones.
            const int novo = modo == 0 ? 1 : (modo == 1 ? 0 : (atual == 1 ? 0 : 1));
            if (novo == atual)
                continue;
            CDS_InstrucaoTitulo->Edit();
            f.setAsInteger(novo);
            CDS_InstrucaoTitulo->Post();
        }
    } catch (...) {
        CDS_InstrucaoTitulo->EnableControls();
        throw;
    }
    // The bookmark is tested first because a dataset without rows has no position to go back to.
    // The controls are switched on after the move, so the grid is redrawn once, on the operator's
    // row.
    if (CDS_InstrucaoTitulo->BookmarkValid(marcador))
        CDS_InstrucaoTitulo->GotoBookmark(marcador);
    CDS_InstrucaoTitulo->EnableControls();
}

void TF_ArquivoRemessaDetalhe::B_SelecionarTodosClick() { marca(0); }
void TF_ArquivoRemessaDetalhe::B_DesmarcarTodosClick() { marca(1); }
void TF_ArquivoRemessaDetalhe::B_InverterSelecaoClick() { marca(2); }
