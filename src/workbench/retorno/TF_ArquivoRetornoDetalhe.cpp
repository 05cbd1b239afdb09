/*
 * Builds the detail window of one return and keeps its bank account, its imported lines and its
 * log in step with the list's current row. FormShow reads that row through CampoRetorno, opens
 * lines, log and errors, and then decides what may be edited. An account typed or picked goes
 * through DBEContaCorrenteExit, which writes number and key to the row, saves it and lets the
 * account's TIPO_REMESSA choose between the lines panel and the web-service panel. Once lines
 * exist the account is fixed, so later focus changes only store the row. FormClose deletes the
 * logs of a return that ended up without lines.
 */
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include "workbench/retorno/FechamentoRetorno.h"
#include "workbench/retorno/MensagensDaJanela.h"
#include "platform/ui/GuardedEvents.h"
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/base/ToolBarStrip.h"
#include "ui/controls/TztPesquisa.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/PesquisaConta.h"
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

// The bank of the return with what its accounts use: the outside component,
// a reader of their own, CNAB 240 remittances.
const char* const kSqlBanco = R"SQL(SELECT /*PRG# 7581*/ B.CODIGO_BANCO, B.NOME, B.RETORNO_COBRANCA_ELETRONICA,
  B.PREFIXO_RETORNO, B.EXTENSAO_RETORNO,
  (SELECT COUNT(*) FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
    WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND NVL(C.UTILIZA_COBREBEMX, 0) = 1) AS UTILIZA_COBREBEMX,
  (SELECT COUNT(*) FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
    WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND TRIM(C.RETORNO_COBRANCA_ELETRONICA) IS NOT NULL) AS RETORNO_COBRANCA_CONTA,
  (SELECT COUNT(*) FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
    WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND C.LAYOUT_REMESSA = 0) AS POSSUI_CNAB240
FROM TORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = :CODIGO_BANCO)SQL";

// The active accounts of a bank, a number (0: any), a company or the
// companies it is the head of, and a key (0: any).
const char* const kSqlConta = R"SQL(SELECT /*PRG# 7581*/ C.UTILIZA_COBREBEMX, A.CODIGO_AGENCIA, A.DIGITO AS DIGITO_AGENCIA,
  C.NUMERO_CONTA, C.DIGITO AS DIGITO_CONTA, C.SEQUENCIAL_CONTA_CORRENTE, C.NOME, C.LAYOUT_REMESSA, C.LAYOUT_RETORNO,
  COUNT(*) OVER () AS QTDE
FROM TORVA_FIN.CONTA_CORRENTE C
  JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
WHERE A.CODIGO_BANCO = :CODIGO_BANCO
  AND (:NUMERO_CONTA = 0 OR C.NUMERO_CONTA = :NUMERO_CONTA)
  AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA
       OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))
  AND (:SEQUENCIAL_CONTA_CORRENTE = 0 OR C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE)
  AND C.ATIVA = 'S'
ORDER BY C.SEQUENCIAL_CONTA_CORRENTE)SQL";

// True while the current row can take values. Callers that first test IsEmpty also accept this
// state, so that a row still being inserted counts as a row, and they call Edit only when it is
// false.
bool editando(const ClientDataSet& ds)
{
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

// The button belongs to pai, but the caller still has to put it in a layout. The object name is
// the same text as the member's name.
QPushButton* botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    // Enter moves between the window's controls: no button is drawn as the
    // one Enter would press.
    b->setAutoDefault(false);
    return b;
}

// Adds a 12 by 12 coloured square and its text to linha. Both labels belong to pai. The text label
// is returned for callers that want to change it later; the two legends built below ignore it.
QLabel* legenda(const QColor& cor, const QString& texto, QWidget* pai, QHBoxLayout* linha)
{
    auto* quadro = new QLabel(pai);
    quadro->setFixedSize(12, 12);
    quadro->setStyleSheet(QStringLiteral("background: %1; border: 1px solid black;").arg(cor.name()));
    linha->addWidget(quadro);
    auto* l = new QLabel(texto, pai);
    linha->addWidget(l);
    return l;
}

} // namespace

// Builds all the controls once and wires their events; no query is opened here. Everything that
// depends on a particular return waits for FormShow, because the same window can be shown again
// for another row.
TF_ArquivoRetornoDetalhe::TF_ArquivoRetornoDetalhe(QWidget* owner, kel::db::Connection* connection)
    : TCF_DetailGrid7(owner, connection), kel::retorno::ContratoRetorno(connection)
{
    setObjectName(QStringLiteral("F_ArquivoRetornoDetalhe"));
    setWindowTitle(QStringLiteral("Importação do Arquivo Retorno"));
    resize(1000, 700);
    // Connection and SQL are set only here. Later uses close the query, change its parameters and
    // open it again.
    qryBanco.setConnection(conexao());
    qryBanco.Name = QStringLiteral("qryBanco");
    qryBanco.setSQL(QString::fromUtf8(kSqlBanco));
    qryContaCorrente.setConnection(conexao());
    qryContaCorrente.Name = QStringLiteral("qryContaCorrente");
    qryContaCorrente.setSQL(QString::fromUtf8(kSqlConta));

    B_ImportarArquivo = m_strip.addButton(QStringLiteral("B_ImportarArquivo"), QStringLiteral("&Importar Arquivo"),
                                          QStringLiteral("Importar Arquivo"), kel::ui::standardGlyph(QStyle::SP_DialogOpenButton));
    // Each new button goes in at the place of B_Sair, which moves B_Sair one further. With B_Sair
    // at 4, importing takes 4 and processing then takes 5, so both stand before the exit button in
    // that order.
    m_strip.buttons->insertWidget(m_strip.buttons->indexOf(B_Sair), B_ImportarArquivo);
    B_ProcessarRetorno = m_strip.addButton(QStringLiteral("B_ProcessarRetorno"), QStringLiteral("&Processar Retorno"),
                                           QStringLiteral("Processar Retorno"), kel::ui::standardGlyph(QStyle::SP_MediaPlay));
    m_strip.buttons->insertWidget(m_strip.buttons->indexOf(B_Sair), B_ProcessarRetorno);
    B_ProcessarRetorno->setEnabled(false);

    // Top panel: date, bank, file, account and the layout of the account's files.
    pnlTopo = new QWidget(clientArea());
    pnlTopo->setObjectName(QStringLiteral("pnlTopo"));
    auto* topo = new QHBoxLayout(pnlTopo);
    auto* dados = new QGridLayout();
    dados->addWidget(new QLabel(QStringLiteral("Data"), pnlTopo), 0, 0);
    lblData = new QLabel(pnlTopo);
    lblData->setObjectName(QStringLiteral("lblData"));
    dados->addWidget(lblData, 0, 1, 1, 3);
    dados->addWidget(new QLabel(QStringLiteral("Banco"), pnlTopo), 1, 0);
    lblBanco = new QLabel(pnlTopo);
    lblBanco->setObjectName(QStringLiteral("lblBanco"));
    dados->addWidget(lblBanco, 1, 1, 1, 3);
    dados->addWidget(new QLabel(QStringLiteral("Arquivo"), pnlTopo), 2, 0);
    lblArquivo = new QLabel(pnlTopo);
    lblArquivo->setObjectName(QStringLiteral("lblArquivo"));
    dados->addWidget(lblArquivo, 2, 1, 1, 3);
    Label4 = new QLabel(QStringLiteral("Conta Corrente"), pnlTopo);
    Label4->setObjectName(QStringLiteral("Label4"));
    dados->addWidget(Label4, 3, 0);
    // A plain edit, not bound to the dataset. mostraLinhaLista copies the row's number into it and
    // DBEContaCorrenteExit copies what was typed back, so a change to the row alone does not
    // appear here.
    DBEContaCorrente = new QLineEdit(pnlTopo);
    DBEContaCorrente->setObjectName(QStringLiteral("DBEContaCorrente"));
    DBEContaCorrente->setMaximumWidth(120);
    dados->addWidget(DBEContaCorrente, 3, 1);
    ztPesquisa1 = new TztPesquisa(pnlTopo);
    ztPesquisa1->setObjectName(QStringLiteral("ztPesquisa1"));
    dados->addWidget(ztPesquisa1, 3, 2);
    Label6 = new QLabel(pnlTopo);
    Label6->setObjectName(QStringLiteral("Label6"));
    dados->addWidget(Label6, 3, 3);
    topo->addLayout(dados, 1);
    rgLayout = new TRadioGroup(pnlTopo);
    rgLayout->setObjectName(QStringLiteral("rgLayout"));
    rgLayout->setTitle(QStringLiteral("Layout do Arquivo"));
    // The position of an item is the value stored in LAYOUT_RETORNO: 0 is CNAB240 Febraban, 1 is
    // CNAB 400, 2 is CNAB 444 and 3 is CNAB240 Autbank. FormShow and DBEContaCorrenteExit pass the
    // field straight to setItemIndex, so reordering the items would show the wrong layout.
    rgLayout->setItems({QStringLiteral("CNAB240 Febraban"), QStringLiteral("CNAB 400"), QStringLiteral("CNAB 444"),
                        QStringLiteral("CNAB240 Autbank")});
    rgLayout->setItemIndex(1);
    // The group only displays the layout. Its value comes from the imported lines or from the
    // account found, and FormShow disables it again after HabilitaControles.
    rgLayout->setEnabled(false);
    topo->addWidget(rgLayout);
    clientLayout()->addWidget(pnlTopo);

    // The lines panel and the web-service panel, one in front.
    auto* divisor = new QSplitter(Qt::Vertical, clientArea());
    // The splitter has to stay the direct parent of this panel: FormShow finds it through
    // parentWidget() when it divides the height, and skips that step if the parent is something
    // else.
    PNL_Grids = new QWidget(divisor);
    PNL_Grids->setObjectName(QStringLiteral("PNL_Grids"));
    auto* grids = new QVBoxLayout(PNL_Grids);
    grids->setContentsMargins(0, 0, 0, 0);
    // Only one of the two pages shows at a time. ConfiguraPainelTipoRemessa picks it, and
    // PainelServicoNaFrente tells which one is in front.
    paineis = new QStackedWidget(PNL_Grids);
    pnlTitulos = new QWidget(paineis);
    pnlTitulos->setObjectName(QStringLiteral("pnlTitulos"));
    auto* titulos = new QVBoxLayout(pnlTitulos);
    // The grid's band: F3 searches in the columns with a search button.
    lblBandaTitulos = new QLabel(QStringLiteral("Pressione <F3> para pesquisar nas colunas Destacadas"), pnlTitulos);
    lblBandaTitulos->setObjectName(QStringLiteral("lblBandaTitulos"));
    lblBandaTitulos->setTextFormat(Qt::PlainText);
    lblBandaTitulos->setAlignment(Qt::AlignCenter);
    lblBandaTitulos->setFrameShape(QFrame::StyledPanel);
    titulos->addWidget(lblBandaTitulos);
    grdTitulos = createDataGrid(&cdsRetorno, pnlTitulos);
    grdTitulos->setObjectName(QStringLiteral("grdTitulos"));
    // The cast is unchecked and relies on createDataGrid having given the grid a
    // DataSetTableModel. Each entry holds the field name, the heading and the display format,
    // which stays empty where the value is shown as it is.
    static_cast<kel::data::DataSetTableModel*>(grdTitulos->model())
        ->setColumns({{QStringLiteral("LINHA"), QStringLiteral("Linha"), {}},
                      {QStringLiteral("SEU_NUMERO"), QStringLiteral("Seu Número"), {}},
                      {QStringLiteral("NOSSO_NUMERO"), QStringLiteral("Nosso Número"), {}},
                      {QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), {}},
                      {QStringLiteral("CODIGO_OCORRENCIA"), QStringLiteral("Ocorrência"), {}},
                      {QStringLiteral("DESCRICAO_OCORRENCIA"), QStringLiteral("Descrição"), {}},
                      {QStringLiteral("DATA_MOVIMENTO"), QStringLiteral("Movimento"), {}},
                      {QStringLiteral("DATA_CREDITO"), QStringLiteral("Crédito"), {}},
                      {QStringLiteral("VALOR_PAGO"), QStringLiteral("Valor Pago"), QStringLiteral("#,##0.00")},
                      {QStringLiteral("VALOR_DESPESA"), QStringLiteral("Despesa"), QStringLiteral("#,##0.00")},
                      {QStringLiteral("MOTIVO_REJEICAO"), QStringLiteral("Motivo"), {}},
                      {QStringLiteral("OBS_IMPORTACAO"), QStringLiteral("Observação"), {}}});
    grdTitulos->horizontalHeader()->setStretchLastSection(true);
    titulos->addWidget(grdTitulos, 1);
    pnlMenuBotoes = new QWidget(pnlTitulos);
    pnlMenuBotoes->setObjectName(QStringLiteral("pnlMenuBotoes"));
    auto* menu = new QHBoxLayout(pnlMenuBotoes);
    menu->setContentsMargins(0, 0, 0, 0);
    btnSelecionarTodos = botao(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"), pnlMenuBotoes);
    btnDesmarcarTodos = botao(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), pnlMenuBotoes);
    btnInverterSelecao = botao(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"), pnlMenuBotoes);
    btnExportar = botao(QStringLiteral("btnExportar"), QStringLiteral("Exportar"), pnlMenuBotoes);
    for (QPushButton* b : {btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao, btnExportar})
        menu->addWidget(b);
    menu->addStretch(1);
    titulos->addWidget(pnlMenuBotoes);
    auto* acoes = new QHBoxLayout();
    B_Corrige = botao(QStringLiteral("B_Corrige"), QStringLiteral("&Corrige"), pnlTitulos);
    btnDetalhes = botao(QStringLiteral("btnDetalhes"), QStringLiteral("&Detalhes"), pnlTitulos);
    btnExcluir = botao(QStringLiteral("btnExcluir"), QStringLiteral("&Excluir"), pnlTitulos);
    // The buttons keep their width whether the bar beside them shows or not.
    for (QPushButton* b : {B_Corrige, btnDetalhes, btnExcluir}) {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        acoes->addWidget(b);
    }
    barraProgressao = new QProgressBar(pnlTitulos);
    barraProgressao->setObjectName(QStringLiteral("ProgressaoImportacao"));
    barraProgressao->setVisible(false);
    acoes->addWidget(barraProgressao, 1);
    // With the progress bar hidden, this empty space is the only item in the row that can grow,
    // and it keeps the fixed-width buttons at the left. With the bar visible, the bar's stretch of
    // 1 takes the room instead.
    acoes->addStretch(0);
    titulos->addLayout(acoes);
    paineis->addWidget(pnlTitulos);
    PNL_RetornoPlugBoleto = new QWidget(paineis);
    PNL_RetornoPlugBoleto->setObjectName(QStringLiteral("PNL_RetornoPlugBoleto"));
    auto* servico = new QVBoxLayout(PNL_RetornoPlugBoleto);
    LBL_SituacaoPB = new QLabel(PNL_RetornoPlugBoleto);
    LBL_SituacaoPB->setObjectName(QStringLiteral("LBL_SituacaoPB"));
    servico->addWidget(LBL_SituacaoPB);
    montaPainelServico(PNL_RetornoPlugBoleto, servico);
    paineis->addWidget(PNL_RetornoPlugBoleto);
    grids->addWidget(paineis, 1);
    auto* faixa = new QHBoxLayout();
    // The legend sits in PNL_Grids below the stack, not inside a page, so it stays visible
    // whichever panel is in front.
    legenda(Qt::red, QStringLiteral("Título já liquidado"), PNL_Grids, faixa);
    legenda(Qt::gray, QStringLiteral("Linha excluída"), PNL_Grids, faixa);
    faixa->addStretch(1);
    grids->addLayout(faixa);
    divisor->addWidget(PNL_Grids);

    auto* erros = new QWidget(divisor);
    auto* errosLayout = new QVBoxLayout(erros);
    errosLayout->setContentsMargins(0, 0, 0, 0);
    errosLayout->addWidget(new QLabel(QStringLiteral("Erros do Retorno"), erros));
    grdErros = createDataGrid(&cdsErros, erros);
    grdErros->setObjectName(QStringLiteral("grdErros"));
    static_cast<kel::data::DataSetTableModel*>(grdErros->model())
        ->setColumns({{QStringLiteral("LINHA"), QStringLiteral("Linha"), {}},
                      {QStringLiteral("MENSAGEM"), QStringLiteral("Mensagem de Erro"), {}}});
    grdErros->horizontalHeader()->setStretchLastSection(true);
    errosLayout->addWidget(grdErros);
    divisor->addWidget(erros);
    // Index 0 is the lines panel and index 1 the errors, in the order they were added. The lines
    // therefore get the larger part when the window grows; the starting split is set in FormShow.
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    clientLayout()->addWidget(divisor, 1);

    // The import counts on ProgressaoImportacao, and this hook carries its changes to the visible
    // bar, so the counting code needs no knowledge of the widget.
    ProgressaoImportacao.aoMudar = kel::retorno::moveBarra(barraProgressao);

    // The account search: the active accounts of the return's bank for its
    // company and the companies it heads.
    // The pick writes the account's number (the Conta column).
    kel::workbench::configuraPesquisaConta(*ztPesquisa1, conexao(), 7581, 1, DBEContaCorrente, Label6);
    // The search asks for its bank and company each time, since the row shown can differ from one
    // showing to the next. A picked account then goes through the same routine as a typed one, so
    // both are checked and saved alike.
    ztPesquisa1->OnParam = [this](TztPesquisa*) { ztPesquisa1Param(); };
    ztPesquisa1->OnClick = [this](TztPesquisa*) { kel::ui::guarded([this] { DBEContaCorrenteExit(); }); };
    // The filter is what makes leaving the edit and pressing F3 work; both are handled in
    // eventFilter.
    kel::ui::installGuardedEventFilter(DBEContaCorrente, this);

    configuraGradeRetorno();
    cdsLog.AfterInsert = [this](ClientDataSet& ds) { cdsLogAfterInsert(ds); };
    cdsLog.AfterPost = [this](ClientDataSet& ds) { cdsLogAfterPost(ds); };
    connect(B_ImportarArquivo, &QToolButton::clicked, this, [this] {
        kel::ui::guarded([this] {
            // The tool bar takes no focus: an account typed and not yet left
            // (Alt+I straight after the number) is taken first.
            if (DBEContaCorrente->hasFocus() && DBEContaCorrente->isEnabled())
                DBEContaCorrenteExit();
            B_ImportarArquivoClick();
        });
    });
    connect(B_ProcessarRetorno, &QToolButton::clicked, this, [this] { kel::ui::guarded([this] { B_ProcessarRetornoClick(); }); });
}

TF_ArquivoRetornoDetalhe::~TF_ArquivoRetornoDetalhe()
{
    // The web service panel's datasets are the window's own plain objects.
    delete CDS_RetornoPlugBoleto;
    delete DSP_RetornoPlugBoleto;
    delete Q_RetornoPlugBoleto;
    delete qryInserirConciliado;
    delete qryInserirNaoConciliado;
}

// The index can be compared directly with a LAYOUT_RETORNO value, as the items stand in that
// order.
int TF_ArquivoRetornoDetalhe::rgLayoutItemIndex() const
{
    return rgLayout->ItemIndex();
}

// Watches only the account edit. Focus changes are acted on but still passed along, so the edit
// handles them as usual; F3 is the one event that stops here.
bool TF_ArquivoRetornoDetalhe::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEContaCorrente) {
        // Leaving the edit for another control takes the account; losing the
        // focus to a box (the account's own message) or a menu does not, nor
        // does the window going: its close checks what was typed itself.
        const auto motivo = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
        // The reason is read only from a FocusOut event and is a neutral value for other events. A
        // disabled edit is skipped because its account is already settled.
        if (event->type() == QEvent::FocusOut && DBEContaCorrente->isEnabled() && motivo != Qt::ActiveWindowFocusReason
            && motivo != Qt::PopupFocusReason) {
            // Once the return has lines its account is fixed: leaving the
            // edit (the buttons give its focus away after an import) looks
            // nothing up and only stores the list's row; after an import that
            // was kept, a failure of that is told as such.
            if (cdsRetorno.Active() && !cdsRetorno.IsEmpty())
                kel::ui::guarded([this] {
                    if (importacaoGravada)
                        atualizaTelaGravada(QStringLiteral("A importação do arquivo foi gravada"),
                                            [this] { kel::retorno::GravaLinhaDaLista(lista()); });
                    else
                        kel::retorno::GravaLinhaDaLista(lista());
                });
            else
                kel::ui::guarded([this] { DBEContaCorrenteExit(); });
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
            // Returning true consumes the key, so neither the edit nor the base class acts on F3 a
            // second time.
            ztPesquisa1->Click();
            return true;
        }
    }
    return TCF_DetailGrid7::eventFilter(watched, event);
}

// The open list window comes first. Without it, the dataset kept in ListaRetorno is used, and the
// result is null when that is not a ClientDataSet, which is why callers test the pointer before
// using it.
ClientDataSet* TF_ArquivoRetornoDetalhe::lista() const
{
    if (F_ArquivoRetorno)
        return F_ArquivoRetorno->Main_CDS;
    return dynamic_cast<ClientDataSet*>(ListaRetorno);
}

// With the list window open this can be 0, its choice for all companies, even though the row
// itself has a company. Without the list window the row's own company is used.
double TF_ArquivoRetornoDetalhe::empresaSelecionada() const
{
    return F_ArquivoRetorno ? F_ArquivoRetorno->EmpresaSelecionada() : CampoRetorno(QStringLiteral("CODIGO_EMPRESA")).toDouble();
}

void TF_ArquivoRetornoDetalhe::FormCreate(QObject* Sender)
{
    TCF_DetailGrid7::FormCreate(Sender);
    // The error grid keeps its normal look when the global library does not exist.
    if (Global_Library)
        grdErros->setStyleSheet(Global_Library->Default2);
}

// Copies date, bank and account number from the row to the controls. It only displays: no account
// is looked up and the row is not changed.
void TF_ArquivoRetornoDetalhe::mostraLinhaLista()
{
    lblData->setText(kel::text::DateTimeToStr(CampoRetorno(QStringLiteral("DATA")).toDateTime()));
    lblBanco->setText(CampoRetorno(QStringLiteral("NOME_BANCO")).toString());
    const QVariant numero = CampoRetorno(QStringLiteral("NUMERO_CONTA"));
    // Filling the edit from the row must not look like typing, so its signals are held back until
    // the end of the method. A null number gives an empty edit, not a 0 that could be taken for an
    // account.
    const QSignalBlocker bloqueio(DBEContaCorrente);
    DBEContaCorrente->setText(numero.isNull() ? QString() : kel::text::FloatToStr(numero.toDouble()));
}

// Shows the file of the log's current row, or nothing when the log is closed or empty. FormShow
// therefore calls it after AbreLog.
void TF_ArquivoRetornoDetalhe::mostraArquivoImportado()
{
    lblArquivo->setText(!cdsLog.Active() || cdsLog.IsEmpty() ? QString()
                                                            : cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString());
}

// The order of the steps counts. The stored account key is read before step 4 overwrites it, the
// lines are opened before anything asks whether there are any, and general enabling comes before
// its exceptions. The account lookup comes late because it can save the row and change the panel
// in front.
void TF_ArquivoRetornoDetalhe::FormShow(QObject* Sender)
{
    TCF_DetailGrid7::FormShow(Sender);
    ClientDataSet* l = lista();
    ListaRetorno = l;
    // Nothing of an earlier showing carries over.
    ArquivoImportado.clear();
    SeqConta = 0;
    FSequencialContaCorrente = 0;
    LinhasArquivo = LinhasGravadas = LinhasIgnoradas = 0;
    ApenasVerificacao = false;
    ProgressaoImportacao.setPosition(0);
    ProgressaoImportacao.setMax(0);
    barraProgressao->setVisible(false);

    // 1.
    codigo_banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toDouble();
    // Kept now because step 4 replaces this field with the lines' account or clears it. If the row
    // holds 55 and there are no lines, the field becomes null while k0 is still 55 for the choice
    // of panel in step 11.
    const double k0 = CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).toDouble();
    processou = false;
    utiliza_cobrebemx = 0;
    mostraLinhaLista();
    // 2.
    qryBanco.Close();
    qryBanco.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(codigo_banco);
    qryBanco.Open();
    // The three columns are counts of accounts, so a single account of the bank with one of these
    // features is enough.
    if (!qryBanco.Eof() && (qryBanco.FieldByName(QStringLiteral("UTILIZA_COBREBEMX")).AsFloat() != 0 ||
                            qryBanco.FieldByName(QStringLiteral("RETORNO_COBRANCA_CONTA")).AsFloat() != 0 ||
                            qryBanco.FieldByName(QStringLiteral("POSSUI_CNAB240")).AsFloat() != 0))
        Label4->setVisible(true);
    // At least 109 pixels, and as high as the layout group needs: a lower
    // panel squeezes its radio buttons until their circles are cut.
    pnlTopo->setFixedHeight(std::max(109, pnlTopo->sizeHint().height()));
    // 3.
    AbreLinhas();
    // Read once, straight after the lines are opened. It decides below whether the account is
    // fixed, which buttons work and where the layout and account name come from.
    const bool temLinhas = !cdsRetorno.IsEmpty();
    // 4. and 6.
    if (l && l->Active() && (!l->IsEmpty() || editando(*l))) {
        // The row must be in edit state before a field is set. A row already being edited or
        // inserted is left as it is, with its pending values.
        if (!editando(*l))
            l->Edit();
        kel::db::Field& conta = l->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"));
        cdsRetorno.First();
        // The lines say which account the return belongs to, so the first one's key wins over the
        // stored key. Without lines the key is cleared, and step 11 finds it again from
        // NUMERO_CONTA if the row has a number.
        if (temLinhas)
            conta.setValue(cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).Value());
        else
            conta.Clear();
    }
    // 5.
    LBL_SituacaoPB->setText(CampoRetorno(QStringLiteral("SITUACAO_PLUGBOLETO")).toString() == QStringLiteral("Processado")
                                ? QStringLiteral("Processado")
                                : QStringLiteral("Em Processamento"));
    if (temLinhas) {
        rgLayout->setItemIndex(cdsRetorno.FieldByName(QStringLiteral("LAYOUT_RETORNO")).AsInteger());
        Label6->setText(cdsRetorno.FieldByName(QStringLiteral("NOME")).AsString());
    } else {
        Label6->clear();
    }
    // 7.
    AbreLog();
    AbreErros();
    mostraArquivoImportado();
    // 8.
    if (F_ArquivoRetorno) {
        // Emptied before the lookup, so that a failure in it cannot leave the directory of the
        // company shown before.
        F_ArquivoRetorno->DiretorioRetorno.clear();
        F_ArquivoRetorno->DiretorioRetorno = F_ArquivoRetorno->PegarDiretorioRetorno(empresaSelecionada());
    }
    // 9. and 10.
    const double excluido = CampoRetorno(QStringLiteral("EXCLUIDO")).toDouble();
    const double processado = CampoRetorno(QStringLiteral("PROCESSADO")).toDouble();
    // A null in either field reads as 0, so a row without these values counts as neither excluded
    // nor processed. Exclusion is tested first: a row with EXCLUIDO 1 and PROCESSADO 0 gets
    // importing and saving disabled.
    if (excluido > 0) {
        B_ImportarArquivo->setEnabled(false);
        B_Grava->setEnabled(false);
    } else if (processado == 0) {
        B_ImportarArquivo->setEnabled(true);
        B_Grava->setEnabled(true);
    }
    // The return can be changed only when it is neither processed nor excluded; one positive value
    // is enough for the read-only branch.
    if (processado <= 0 && excluido <= 0) {
        // This switches the controls as a whole, so the exceptions have to follow it. Moved above
        // this call, the disabled layout group and the fixed account could be enabled again.
        HabilitaControles(this, true);
        rgLayout->setEnabled(false);
        DBEContaCorrente->setEnabled(!temLinhas);
        ztPesquisa1->setEnabled(!temLinhas);
        // B_Corrige is offered only for bank 341, and only if some line has occurrence 16 with a
        // reason that begins with the given text; whatever follows that beginning is ignored. The
        // scan ends at the first such line.
        bool corrige = false;
        if (codigo_banco == 341)
            for (cdsRetorno.First(); !cdsRetorno.Eof() && !corrige; cdsRetorno.Next())
                corrige = cdsRetorno.FieldByName(QStringLiteral("CODIGO_OCORRENCIA")).AsInteger() == 16 &&
                          cdsRetorno.FieldByName(QStringLiteral("MOTIVO_REJEICAO")).AsString().startsWith(
                              QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA"));
        // The scan leaves the cursor past the matching line or at the end; the grid should open on
        // the first line.
        cdsRetorno.First();
        B_Corrige->setEnabled(corrige);
        btnDetalhes->setEnabled(temLinhas);
        btnExcluir->setEnabled(temLinhas);
        grdTitulos->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        Novo1->setEnabled(true);
        Grava1->setEnabled(true);
    } else {
        // Everything is switched off first, and then what a finished return still allows is given
        // back: details if there are lines, exporting and leaving the window.
        HabilitaControles(this, false);
        Novo1->setEnabled(false);
        Grava1->setEnabled(false);
        btnDetalhes->setEnabled(temLinhas);
        grdTitulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
        B_Sair->setEnabled(true);
        btnExportar->setEnabled(true);
        // Only a processed or excluded return gets this message. For one still open, having no
        // lines is the normal state before an import.
        if (!temLinhas)
            dialogs().messageBox(QStringLiteral(".:: Informação ::."),
                                 QStringLiteral("Esse Retorno não possui Histórico de Importação de Arquivo! "),
                                 MsgIcon::Information, MsgButtons::OK);
    }
    // 11.
    if (CampoRetorno(QStringLiteral("NUMERO_CONTA")).isNull()) {
        // Without an account number the edit is opened again, even where the branches above had
        // disabled it, and the lines panel is in front because no account has chosen a panel yet.
        DBEContaCorrente->setEnabled(true);
        ztPesquisa1->setEnabled(true);
        DBEContaCorrente->setStyleSheet(QString());
        paineis->setCurrentWidget(pnlTitulos);
    } else {
        // Runs before the edit is disabled, since the routine takes the edit's text only while it
        // is enabled. It chooses a panel for the account it finds; the next call then decides
        // again with the key the row had at the start.
        DBEContaCorrenteExit();
        const QString tipo = ConfiguraPainelTipoRemessa(k0);
        DBEContaCorrente->setEnabled(false);
        ztPesquisa1->setEnabled(false);
        DBEContaCorrente->setStyleSheet(QStringLiteral("background: palette(button);"));
        ExibeBotoesSelecao(tipo != QStringLiteral("PM") && tipo != QStringLiteral("PA"));
    }
    // 12. The lines panel takes 482 pixels, as far as the window's height
    // leaves the errors below a few lines; a fixed minimum would push the
    // window past a 768-pixel screen.
    if (auto* divisor = qobject_cast<QSplitter*>(PNL_Grids->parentWidget())) {
        // With a height of 700 and a handle of 5, the errors get 213 pixels. With 560 only 73
        // would remain, so 110 is asked for; 482 and 110 are then more than there is, and the
        // splitter shrinks both in proportion.
        const int resto = std::max(divisor->height() - 482 - divisor->handleWidth(), 110);
        divisor->setSizes({482, resto});
    }
    // The focus where the operator types first: the account while it can
    // still be entered, else the lines (never a button the last showing
    // left it on, where a typed account number would be lost).
    if (DBEContaCorrente->isEnabled())
        DBEContaCorrente->setFocus(Qt::OtherFocusReason);
    else if (PainelServicoNaFrente())
        CXG_RetornoPlugBoleto->setFocus(Qt::OtherFocusReason);
    else
        grdTitulos->setFocus(Qt::OtherFocusReason);
}

// --- Account entry ----------------------------------------------------------------------

double TF_ArquivoRetornoDetalhe::BuscaContaPorNumero(int empresa, int banco, double numeroConta)
{
    // Finds the key of the one account with this number. A company or bank of 0 drops that
    // condition. ATIVA is not tested, so inactive accounts count here as well; the caller's
    // qryContaCorrente is the query that asks for active ones.
    Query q(conexao());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7581*/ C.SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.CONTA_CORRENTE C "
                            "JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                            "WHERE C.NUMERO_CONTA = :NUMERO AND (:EMPRESA = 0 OR C.CODIGO_EMPRESA = :EMPRESA) "
                            "AND (:BANCO = 0 OR A.CODIGO_BANCO = :BANCO) ORDER BY C.SEQUENCIAL_CONTA_CORRENTE"));
    q.ParamByName(QStringLiteral("NUMERO")).setAsFloat(numeroConta);
    q.ParamByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    q.ParamByName(QStringLiteral("BANCO")).setAsInteger(banco);
    q.Open();
    // No match ends the operation after the message. The caller is still filling its parameters
    // then, so its query stays closed and no account key is written to the row.
    if (q.RecordCount() == 0) {
        dialogs().messageBox(QStringLiteral("Atenção"), QStringLiteral("Não existe uma conta com esse número, por favor, verifique!"),
                             MsgIcon::Error, MsgButtons::OK);
        kel::ui::Abort();
    }
    // Two accounts with the same number cannot be told apart by typing, so none is chosen; the
    // search lets the operator pick.
    if (q.RecordCount() > 1) {
        dialogs().messageBox(QStringLiteral("Atenção"),
                             QStringLiteral("Existe mais de uma conta com esse número, por favor, use a pesquisa."),
                             MsgIcon::Warning, MsgButtons::OK);
        kel::ui::Abort();
    }
    return q.Fields(0).AsFloat();
}

// Takes the account in the edit: number to the row, lookup of its key, then name, layout and
// panel. It runs on leaving the edit, after a pick, before an import, on showing a return that has
// a number and from ConfereContaAoFechar, so it must also cope with a number that has not changed.
void TF_ArquivoRetornoDetalhe::DBEContaCorrenteExit()
{
    ClientDataSet* l = lista();
    // The number typed goes to the return's row first.
    double numero = 0;
    const QString digitado = DBEContaCorrente->text().trimmed();
    // Text that is not a number is treated like an empty edit, so it clears the row's number
    // below.
    if (!digitado.isEmpty() && !kel::text::TryStrToFloat(digitado, numero))
        numero = 0;
    if (l && l->Active() && (!l->IsEmpty() || editando(*l)) && DBEContaCorrente->isEnabled()) {
        const QVariant atual = l->FieldByName(QStringLiteral("NUMERO_CONTA")).Value();
        // A null counts as 0 in the comparison, so an empty edit over a row without a number
        // changes nothing and does not put the row into edit state.
        if ((atual.isNull() ? 0.0 : atual.toDouble()) != numero) {
            if (!editando(*l))
                l->Edit();
            // No account is stored as null, never as 0, because FormShow and the end of this
            // method test the field with isNull.
            if (numero == 0)
                l->FieldByName(QStringLiteral("NUMERO_CONTA")).Clear();
            else
                l->FieldByName(QStringLiteral("NUMERO_CONTA")).setAsFloat(numero);
        }
    }
    // Read back from the row, not from the text: with the edit disabled, the text was skipped
    // above and the row's number is the one that counts. Without a number there is nothing to look
    // up.
    const double n = CampoRetorno(QStringLiteral("NUMERO_CONTA")).toDouble();
    if (n == 0)
        return;
    const int empresa = int(empresaSelecionada());
    const int banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toInt();
    qryContaCorrente.Close();
    qryContaCorrente.ParamByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(banco);
    qryContaCorrente.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    qryContaCorrente.ParamByName(QStringLiteral("NUMERO_CONTA")).setAsFloat(n);
    // The number alone could match several accounts, so it is first resolved to a single key, and
    // the query is then limited to that key. An unknown or repeated number stops here, before the
    // query is opened.
    qryContaCorrente.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setAsFloat(BuscaContaPorNumero(empresa, banco, n));
    qryContaCorrente.Open();
    if (!qryContaCorrente.Eof()) {
        FSequencialContaCorrente = qryContaCorrente.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
        Label6->setText(qryContaCorrente.FieldByName(QStringLiteral("NOME")).AsString());
        rgLayout->setItemIndex(qryContaCorrente.FieldByName(QStringLiteral("LAYOUT_RETORNO")).AsInteger());
        rgLayout->setEnabled(false);
        // The key is saved at once, together with any other pending change of the row, such as the
        // number just typed. Setting the key always needs edit state, even when the number was
        // unchanged.
        if (FSequencialContaCorrente != 0 && l) {
            if (!editando(*l))
                l->Edit();
            l->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setAsFloat(FSequencialContaCorrente);
            l->Post();
            l->ApplyUpdates(0);
        }
        utiliza_cobrebemx = qryContaCorrente.FieldByName(QStringLiteral("UTILIZA_COBREBEMX")).AsInteger() == 1 ? 1 : 0;
    } else {
        // Reached when the number has a key but the account fails the stricter query, for example
        // because it is not active. Number and key are cleared in the row, which stays in edit
        // state and is not saved here.
        dialogs().messageBox(QStringLiteral(".:: Erro ::."), QStringLiteral("Conta Corrente não encontrada! "), MsgIcon::Error,
                             MsgButtons::OK);
        paineis->setCurrentWidget(pnlTitulos);
        const QSignalBlocker bloqueio(DBEContaCorrente);
        DBEContaCorrente->clear();
        if (l && l->Active() && (!l->IsEmpty() || editando(*l))) {
            if (!editando(*l))
                l->Edit();
            l->FieldByName(QStringLiteral("NUMERO_CONTA")).Clear();
            l->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).Clear();
        }
        Label6->clear();
        utiliza_cobrebemx = 0;
    }
    // After a failed lookup the number is null again, so the lines panel brought forward above
    // stays.
    if (!CampoRetorno(QStringLiteral("NUMERO_CONTA")).isNull())
        ConfiguraPainelTipoRemessa(FSequencialContaCorrente);
}

// The check made on closing, when the edit may not have lost its focus to another control. A
// disabled or blank edit needs none.
void TF_ArquivoRetornoDetalhe::ConfereContaAoFechar()
{
    if (!DBEContaCorrente->isEnabled() || DBEContaCorrente->text().trimmed().isEmpty())
        return;
    double digitado = 0;
    if (kel::text::TryStrToFloat(DBEContaCorrente->text().trimmed(), digitado)) {
        const QVariant numero = CampoRetorno(QStringLiteral("NUMERO_CONTA"));
        const QVariant conta = CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"));
        // Nothing is left to do only if the typed number is the row's and the row already has its
        // key. With 1234 typed and 1234 in the row but a null key, the lookup still runs; text
        // that is not a number also goes on to it.
        if (!numero.isNull() && numero.toDouble() == digitado && !conta.isNull() && conta.toDouble() != 0)
            return;
    }
    DBEContaCorrenteExit();
}

void TF_ArquivoRetornoDetalhe::ztPesquisa1Param()
{
    // A hidden search is not given parameters. Bank and company come from the return's own row,
    // not from the company selected in the list, which may be all companies.
    if (!ztPesquisa1->isVisible())
        return;
    ztPesquisa1->KelmoranOptions->ParamByName(QStringLiteral("CODIGO_BANCO")).setValue(CampoRetorno(QStringLiteral("CODIGO_BANCO")));
    ztPesquisa1->KelmoranOptions->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setValue(CampoRetorno(QStringLiteral("CODIGO_EMPRESA")));
}

// --- Panels ---------------------------------------------------------------------------------

QString TF_ArquivoRetornoDetalhe::TipoRemessaConta()
{
    // The row's key is preferred; a null or non-positive one leads to a search by number. A
    // company or bank of 0 is not a condition there, and if several accounts match, the lowest key
    // is used without a message, unlike in BuscaContaPorNumero.
    double conta = double(CampoRetorno(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).toInt());
    if (conta <= 0) {
        const QVariant c = conexao()->ExecSQLScalar(
            QStringLiteral("SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.CONTA_CORRENTE C "
                           "JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                           "WHERE C.NUMERO_CONTA = :1 AND (:2 = 0 OR C.CODIGO_EMPRESA = :2) AND (:3 = 0 OR A.CODIGO_BANCO = :3) "
                           "ORDER BY C.SEQUENCIAL_CONTA_CORRENTE"),
            {CampoRetorno(QStringLiteral("NUMERO_CONTA")).toInt(), int(empresaSelecionada()),
             CampoRetorno(QStringLiteral("CODIGO_BANCO")).toInt()});
        conta = c.isNull() ? 0 : c.toDouble();
    }
    // When no account was found the key is 0. A null result becomes an empty text, so callers need
    // no separate test for it.
    const QVariant tipo = conexao()->ExecSQLScalar(
        QStringLiteral("SELECT TIPO_REMESSA FROM TORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :1"), {conta});
    return tipo.isNull() ? QString() : tipo.toString();
}

// Brings the web-service panel forward for types PM and PA, and the lines panel for the rest,
// including an unknown account or a null type. The type is returned so that FormShow can use it
// without a second query.
QString TF_ArquivoRetornoDetalhe::ConfiguraPainelTipoRemessa(double conta)
{
    const QVariant tipo = conexao()->ExecSQLScalar(
        QStringLiteral("SELECT TIPO_REMESSA FROM TORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :1"), {conta});
    const QString t = tipo.isNull() ? QString() : tipo.toString();
    const bool servico = t == QStringLiteral("PM") || t == QStringLiteral("PA");
    paineis->setCurrentWidget(servico ? PNL_RetornoPlugBoleto : pnlTitulos);
    ExibeBotoesSelecao(!servico);
    if (servico) {
        // The panel's data is opened only when the panel is going to be seen, and before its
        // buttons are updated.
        AbreRetornoPlugBoleto();
        AtualizaBotoesPlugBoleto(true);
    }
    return t;
}

bool TF_ArquivoRetornoDetalhe::PainelServicoNaFrente() const
{
    return paineis->currentWidget() == PNL_RetornoPlugBoleto;
}

// The selection buttons act on the lines grid, so they go away while the web-service panel is in
// front.
void TF_ArquivoRetornoDetalhe::ExibeBotoesSelecao(bool exibe)
{
    for (QPushButton* b : {btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao, btnExportar})
        b->setVisible(exibe);
    // The strip is hidden as well as its buttons, so that it takes no height in the layout.
    pnlMenuBotoes->setVisible(exibe);
}

// --- Closing ------------------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::FormClose(QObject* Sender, TCloseAction& Action)
{
    TCF_DetailGrid7::FormClose(Sender, Action);
    // Only an open dataset with no rows proves that the return has no lines. A closed one says
    // nothing, so the logs are kept then.
    if (!cdsRetorno.Active() || !cdsRetorno.IsEmpty())
        return;
    // A return without lines keeps no log: each log goes with its error rows
    // and items, one at a time.
    const double retorno = SequencialRetorno();
    Query logs(conexao());
    logs.setSQL(QStringLiteral("SELECT ID_LOG_RETORNO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1"));
    logs.Params(0).setAsFloat(retorno);
    logs.Open();
    for (logs.First(); !logs.Eof(); logs.Next()) {
        const double id = logs.Fields(0).AsFloat();
        kel::db::Connection& c = *conexao();
        // A transaction is started only if none is running. Inside an outer one, the deletes
        // belong to it, and whoever started it decides on commit or rollback.
        const bool propria = !c.InTransaction();
        if (propria)
            c.StartTransaction();
        try {
            // Error rows and items refer to the log by its key, so they are deleted before the log
            // itself.
            c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO_ERRO WHERE ID_LOG_RETORNO = :1"), {id});
            c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE ID_LOG_RETORNO = :1"), {id});
            c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO WHERE ID_LOG_RETORNO = :1"), {id});
            if (propria)
                c.Commit();
        } catch (...) {
            if (propria)
                c.Rollback();
            // The failure is passed on and ends the loop. With transactions of their own, the logs
            // deleted in earlier rounds stay deleted, the failed one is kept whole and later ones
            // are not touched.
            throw;
        }
    }
}
