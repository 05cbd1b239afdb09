/*
 * Lists the remittances of one company and bank account, and lets the operator create, save,
 * delete and print them. Typing an account number or picking one in the search sets
 * FSequencial_CT_Corrente and FCodigo_Banco, which the listing and new rows then use. A listing
 * opens Main_CDS and goes straight on to purge today's empty remittances, marked under key 22 of
 * CLAUSULA_IN. A new remittance goes to the boleto service's wizard or is inserted here: numbered
 * when the row is created, then numbered again as GravaRemessa stores it in a transaction.
 */
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include "platform/ui/GuardedEvents.h"
#include "workbench/remessa/TF_RemessaPlugBoleto.h"
#include "core/GlobalLibrary.h"
#include "boleto_service/MarcaRemessa.h"
#include "boleto_service/U_PlugBoleto.h"
#include "core/Rotinas.h"
#include "platform/data/DataSetTableModel.h"
#include "ui/base/AjusteColunas.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TztDataControl.h"
#include "ui/controls/TztFiltro.h"
#include "ui/controls/TztPesquisa.h"
#include "ui/preview/GridReport.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include "workbench/ExibeJanela.h"
#include "workbench/ListaEmpresas.h"
#include "workbench/remessa/RelatorioRemessa.h"
#include "workbench/remessa/SqlVinculoInstrucoes.h"
#include "workbench/remessa/ServicoBoleto.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

// The constructor points this at the newest window. The destructor resets it only when it still
// points at the window being destroyed, so closing an older window does not lose a newer one.
TF_ArquivoRemessa* F_ArquivoRemessa = nullptr;

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

// The list of remittances of one company and account, newest first. The
// identifiers of the default file names are worked out here from the date, the
// number, the account's yearly numbering and the bank.
const char* const kSqlLista = R"SQL(SELECT /*PRG# 7571*/
  R.SEQUENCIAL_REMESSA, R.CODIGO_EMPRESA, R.CODIGO_BANCO, R.DATA, R.NUMERO_REMESSA, R.NOME_ARQUIVO,
  R.DATA_ENVIO, R.USUARIO, R.ID_LAYOUT_REM, R.SEQUENCIAL_CONTA_CORRENTE,
  C.NUMERO_CONTA AS NUMERO_CONTA,
  C.NOME AS NOME_CONTA_CORRENTE,
  DECODE(C.TIPO_REMESSA, 'QK', 'Kelmoran (Manual)', 'PM', 'PlugBoleto (Manual)', 'PA', 'PlugBoleto (Automático)') AS DESC_TIPO_REMESSA,
  (SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA) AS TITULOS,
  (SELECT SUM(T.VALOR) FROM TORVA_FIN.INSTRUCAO_TITULO I
     JOIN TORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER
    WHERE I.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA) AS VALOR_AGREGADO,
  CASE WHEN :CODIGO_BANCO = 348 THEN TO_CHAR(R.DATA, 'DDMM')
       WHEN :CODIGO_BANCO = 623 THEN TO_CHAR(R.DATA, 'DDMM') || '.REM'
       WHEN NVL(C.NUMERACAO_REMESSA_ANUAL, 0) = 0 AND :CODIGO_BANCO <> 748 THEN TO_CHAR(R.DATA, 'DDMM')
            || CASE WHEN :CODIGO_BANCO = 707 THEN TO_CHAR(R.NUMERO_REMESSA) ELSE LPAD(R.NUMERO_REMESSA, 4, '0') END
       WHEN NVL(C.NUMERACAO_REMESSA_ANUAL, 0) = 0 AND :CODIGO_BANCO = 748 THEN
            DECODE(TO_CHAR(R.DATA, 'MM'), '10', 'O', '11', 'N', '12', 'D', SUBSTR(TO_CHAR(R.DATA, 'MM'), 2, 1))
            || TO_CHAR(R.DATA, 'DD')
       ELSE CASE WHEN :CODIGO_BANCO = 707 THEN TO_CHAR(R.NUMERO_REMESSA) ELSE LPAD(R.NUMERO_REMESSA, 4, '0') END
  END AS IDENTIFICADOR_REMESSA,
  CASE WHEN NVL(C.NUMERACAO_REMESSA_ANUAL, 0) = 0 THEN TO_CHAR(R.DATA, 'DD') ELSE '' END
    || CASE WHEN :CODIGO_BANCO = 707 THEN TO_CHAR(R.NUMERO_REMESSA) ELSE LPAD(R.NUMERO_REMESSA, 4, '0') END
    AS IDENTIFICADOR_REMESSA_SEM_EXT,
  (SELECT COUNT(*) FROM TORVA_FIN.PARAMETROS_COBRANCA P WHERE P.SEQUENCIAL_REMESSA = R.SEQUENCIAL_REMESSA)
    AS REMESSA_PARAMETRO_COBRANCA
FROM TORVA_FIN.REMESSA R
  JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE
WHERE R.CODIGO_EMPRESA = :EMPRESA
  AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CT_CORRENTE
ORDER BY R.DATA DESC, R.NUMERO_REMESSA DESC)SQL";

// Only the companies in EMPRESAS_PERMITIDAS are offered. The label puts the code, padded to two
// digits, before the name: code 7 becomes "(07) " and the name. TRIM drops the blank that TO_CHAR
// reserves for the sign. ORDER BY 2 sorts by that built label, so the list runs by code and not by
// name.
const char* const kSqlEmpresas = R"SQL(SELECT /*PRG# 7571*/ E.CODIGO_EMPRESA,
  '(' || TRIM(TO_CHAR(E.CODIGO_EMPRESA, '09')) || ') ' || E.RAZAO_SOCIAL AS RAZAO_SOCIAL
FROM TORVA_FIS.EMPRESA E
WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM TORVA.EMPRESAS_PERMITIDAS P)
ORDER BY 2)SQL";

// Both joins are inner and the account must be active, so an inactive account, or one whose agency
// or bank has no row, gives no row at all. preencheConta opens this query, and its callers go on
// reading names from it.
const char* const kSqlConta = R"SQL(SELECT /*PRG# 7571*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.NOME AS NOME_CONTA,
  A.CODIGO_BANCO, B.NOME AS NOME_BANCO, A.CODIGO_AGENCIA, A.NOME AS NOME_AGENCIA, A.SEQUENCIAL_AGENCIA
FROM TORVA_FIN.CONTA_CORRENTE C
  JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  JOIN TORVA_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE AND C.ATIVA = 'S')SQL";

// Columns computed by the list query: never written back.
const QStringList kCalculadas = {QStringLiteral("NUMERO_CONTA"), QStringLiteral("NOME_CONTA_CORRENTE"),
                                 QStringLiteral("IDENTIFICADOR_REMESSA"), QStringLiteral("DESC_TIPO_REMESSA"),
                                 QStringLiteral("TITULOS"), QStringLiteral("VALOR_AGREGADO"),
                                 QStringLiteral("IDENTIFICADOR_REMESSA_SEM_EXT"),
                                 QStringLiteral("REMESSA_PARAMETRO_COBRANCA")};

QString titulo() { return QString::fromUtf8(kel::ui::kApplicationTitle); }

// Main_CDSBeforeDelete hands this function or caixaAviso to its refusal lambda as a plain function
// pointer, so the two must keep the same signature.
void caixaErro(const QString& texto)
{
    dialogs().messageBox(titulo(), texto, MsgIcon::Error, MsgButtons::OK);
}

void caixaAviso(const QString& texto)
{
    dialogs().messageBox(titulo(), texto, MsgIcon::Warning, MsgButtons::OK);
}

// An insert counts as editing too. The callers use this to tell a row still open for typing from
// one already posted on the client.
bool editando(const ClientDataSet& ds)
{
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

// The typed account number as a number; a text that is not one raises the
// conversion error.
double numeroDigitado(const QLineEdit* edit)
{
    // Blank text is not a number either and raises the same error, so callers that may meet an
    // empty edit check it first, as ztFiltro1Param does through exigeConta.
    return kel::text::StrToFloat(edit->text().trimmed());
}

} // namespace

// Builds the queries first, then the filter panel, the grid and the detail control, and connects
// the signals near the end, once the widgets they touch exist. Nothing is read from the database
// for the list here: its parameters are left null until an account is chosen.
TF_ArquivoRemessa::TF_ArquivoRemessa(QWidget* owner, kel::db::Connection* connection)
    : TCF_EntryGrid7(owner, connection)
{
    F_ArquivoRemessa = this;
    setObjectName(QStringLiteral("F_ArquivoRemessa"));
    setWindowTitle(QStringLiteral("Arquivo de Remessa"));
    resize(900, 560);

    Main_QRY->setSQL(QString::fromUtf8(kSqlLista));
    // The parameters get their type here because they are cleared just below, and a null value
    // says nothing about its own type.
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).DataType = kel::db::FieldType::Float;
    Main_QRY->ParamByName(QStringLiteral("SEQUENCIAL_CT_CORRENTE")).DataType = kel::db::FieldType::Float;
    Main_QRY->ParamByName(QStringLiteral("CODIGO_BANCO")).DataType = kel::db::FieldType::Float;
    // Until an account is chosen the list reads no row.
    for (const char* p : {"EMPRESA", "SEQUENCIAL_CT_CORRENTE", "CODIGO_BANCO"})
        Main_QRY->ParamByName(QLatin1String(p)).Clear();
    // The list joins the account and computes several columns, so the provider has to be told
    // which single table its updates go to. Main_CDSAfterOpen then marks the columns that do not
    // belong to that table.
    Main_DSP->UpdateTable = QStringLiteral("TORVA_FIN.REMESSA");
    Main_CDS->PacketRecords = 5;
    // These three hooks hold the rules of a row: AfterInsert fills the defaults and a first
    // number, BeforePost completes the account and settles the number, and BeforeDelete refuses
    // remittances that must stay.
    Main_CDS->AfterInsert = [this](ClientDataSet& ds) { Main_CDSAfterInsert(ds); };
    Main_CDS->BeforePost = [this](ClientDataSet& ds) { Main_CDSBeforePost(ds); };
    Main_CDS->BeforeDelete = [this](ClientDataSet& ds) { Main_CDSBeforeDelete(ds); };

    // The companies pass from query to provider to client dataset to data source. Each object
    // refers to the one before it, which is why the destructor deletes them in the opposite order.
    Q_Empresa = new Query(this->connection());
    Q_Empresa->Name = QStringLiteral("Q_Empresa");
    Q_Empresa->setSQL(QString::fromUtf8(kSqlEmpresas));
    DSP_Empresa = new kel::data::DataSetProvider(Q_Empresa);
    CDS_Empresa = new ClientDataSet();
    CDS_Empresa->Name = QStringLiteral("CDS_Empresa");
    CDS_Empresa->setProvider(DSP_Empresa);
    DTS_Empresa = new kel::data::DataSource(CDS_Empresa, this);
    // Kept as a member and not as a local query because preencheConta leaves it open, and
    // EDT_ContaCorrenteExit and B_ContaClick read further fields of the same row afterwards.
    Q_Conta = new Query(this->connection());
    Q_Conta->Name = QStringLiteral("Q_Conta");
    Q_Conta->setSQL(QString::fromUtf8(kSqlConta));
    Q_Relatorio = new Query(this->connection());
    Q_Relatorio->Name = QStringLiteral("Q_Relatorio");
    Q_Relatorio->setSQL(RelatorioRemessa::sql());

    // Filter panel: company, account, bank and agency.
    ztFiltro1 = new TztFiltro(clientArea());
    ztFiltro1->setObjectName(QStringLiteral("ztFiltro1"));
    ztFiltro1->setFixedHeight(78);
    ztFiltro1->KelmoranOptions->MainTable = Main_CDS;
    ztFiltro1->KelmoranOptions->ShowMessage = false;
    auto* campos = new QWidget(ztFiltro1);
    // Nothing moves when an account is found: the combo keeps its own width,
    // the labels that fill in have room to their right and never widen the
    // columns of the edit and its search button.
    auto* grade = new QGridLayout(campos);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setColumnStretch(3, 1);
    grade->addWidget(new QLabel(QStringLiteral("Empresa"), campos), 0, 0);
    DBKLP_Empresa = new kel::workbench::ComboEmpresas(campos);
    DBKLP_Empresa->setObjectName(QStringLiteral("DBKLP_Empresa"));
    DBKLP_Empresa->setMinimumWidth(320);
    grade->addWidget(DBKLP_Empresa, 0, 1, 1, 3, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Conta Corrente"), campos), 1, 0);
    EDT_ContaCorrente = new QLineEdit(campos);
    EDT_ContaCorrente->setObjectName(QStringLiteral("EDT_ContaCorrente"));
    EDT_ContaCorrente->setMaximumWidth(120);
    grade->addWidget(EDT_ContaCorrente, 1, 1);
    B_Conta = new QToolButton(campos);
    B_Conta->setObjectName(QStringLiteral("B_Conta"));
    B_Conta->setIcon(GlyphLupa());
    B_Conta->setToolTip(QStringLiteral("Pesquisar conta corrente (F3)"));
    grade->addWidget(B_Conta, 1, 2);
    LBL_NomeBanco = new QLabel(QStringLiteral("-"), campos);
    LBL_NomeBanco->setObjectName(QStringLiteral("LBL_NomeBanco"));
    grade->addWidget(LBL_NomeBanco, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Banco"), campos), 2, 0);
    auto* bancoAgencia = new QHBoxLayout();
    LBL_DescBanco = new QLabel(QStringLiteral("-"), campos);
    LBL_DescBanco->setObjectName(QStringLiteral("LBL_DescBanco"));
    bancoAgencia->addWidget(LBL_DescBanco);
    bancoAgencia->addSpacing(12);
    bancoAgencia->addWidget(new QLabel(QStringLiteral("Agência"), campos));
    LBL_DescAgencia = new QLabel(QStringLiteral("-"), campos);
    LBL_DescAgencia->setObjectName(QStringLiteral("LBL_DescAgencia"));
    bancoAgencia->addWidget(LBL_DescAgencia);
    bancoAgencia->addStretch(1);
    grade->addLayout(bancoAgencia, 2, 1, 1, 3);
    ztFiltro1->addInput(campos);
    ztFiltro1->OnParam = [this](TztFiltro*) { ztFiltro1Param(); };
    // The clear empties the account number: the account goes with it, as
    // when the operator empties the edit and leaves it.
    connect(ztFiltro1->BtnClear, &QToolButton::clicked, this,
            [this] { kel::ui::guarded([this] { EDT_ContaCorrenteExit(); }); });
    clientLayout()->addWidget(ztFiltro1);

    cxGrid1 = createDataGrid(Main_CDS);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The global library may not exist, in which case the grid keeps the default look.
    if (Global_Library)
        cxGrid1->setStyleSheet(Global_Library->Default);
    // The unchecked cast relies on createDataGrid giving the grid a DataSetTableModel. If that
    // model is ever wrapped in a proxy, this line has to change with it.
    auto* modelo = static_cast<kel::data::DataSetTableModel*>(cxGrid1->model());
    modelo->setColumns({{QStringLiteral("SEQUENCIAL_REMESSA"), QStringLiteral("Chave"), {}},
                        {QStringLiteral("DATA"), QStringLiteral("Data"), {}},
                        {QStringLiteral("NUMERO_REMESSA"), QStringLiteral("Remessa"), {}},
                        {QStringLiteral("DESC_TIPO_REMESSA"), QStringLiteral("Tipo Remessa"), {}},
                        {QStringLiteral("TITULOS"), QStringLiteral("Títulos"), {}},
                        {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), {}},
                        {QStringLiteral("DATA_ENVIO"), QStringLiteral("Data Envio"), {}},
                        {QStringLiteral("USUARIO"), QStringLiteral("Usuário"), {}}});
    // The columns fill the grid's width.
    kel::ui::ajustaColunas(cxGrid1, true);
    clientLayout()->addWidget(cxGrid1, 1);
    PrintGrid->setCurrentLink(cxGrid1);

    // The data control shows the detail window for a new or the current row.
    Main_ztDataControl = kel::workbench::CriaControleDados(*this, cxGrid1, [this] { B_NovoClick(B_Novo); });

    // The activated signal comes from the operator's choice and not from a selection made in code,
    // so filling the combo in FormShow does not ask for a new account lookup.
    connect(DBKLP_Empresa, qOverload<int>(&QComboBox::activated), this,
            [this] { kel::ui::guarded([this] { DBKLP_EmpresaCloseUp(); }); });
    // textChanged also fires when code sets the text. The methods here that write to this edit
    // therefore hold a QSignalBlocker; without it their own writing would count as typing and
    // start another lookup when the focus leaves.
    connect(EDT_ContaCorrente, &QLineEdit::textChanged, this, [this] { EDT_ContaCorrenteChange(); });
    connect(B_Conta, &QToolButton::clicked, this, [this] { kel::ui::guarded([this] { B_ContaClick(); }); });
    kel::ui::installGuardedEventFilter(EDT_ContaCorrente, this);

    B_XML = m_strip.addButton(QStringLiteral("B_XML"), QStringLiteral("&XML"), QStringLiteral("Enviar XML"),
                              kel::ui::standardGlyph(QStyle::SP_DialogSaveButton));
    m_strip.buttons->insertWidget(m_strip.buttons->indexOf(B_Sair), B_XML);
    connect(B_XML, &QToolButton::clicked, this, [this] { kel::ui::guarded([this] { B_XMLClick(); }); });
}

TF_ArquivoRemessa::~TF_ArquivoRemessa()
{
    // The detail window goes first: it reads this window while it closes.
    delete Main_ztDataControl;
    // FormDetalhe() tests this pointer, so a call later in the teardown gets null instead of a
    // deleted control.
    Main_ztDataControl = nullptr;
    if (F_ArquivoRemessa == this)
        F_ArquivoRemessa = nullptr;
    // Deleted from the consumer back to the query, so none of them is left pointing at an object
    // already gone. The data source also has this window as its parent; deleting it here takes it
    // out of the parent's children, and it is not deleted twice.
    delete DTS_Empresa;
    delete CDS_Empresa;
    delete DSP_Empresa;
    delete Q_Empresa;
    delete Q_Conta;
    delete Q_Relatorio;
}

// Returns null when there is no data control, when the control has no detail window at the moment,
// or when its window is of another class. Callers have to test the result.
TF_ArquivoRemessaDetalhe* TF_ArquivoRemessa::FormDetalhe() const
{
    return Main_ztDataControl ? qobject_cast<TF_ArquivoRemessaDetalhe*>(Main_ztDataControl->FormDetail()) : nullptr;
}

// Watches the account edit alone: leaving it looks the account up, F3 opens the search, and a
// mouse press clears a blank text. Except for F3, events go on to the base class, so the edit
// still handles its own focus and clicks.
bool TF_ArquivoRemessa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EDT_ContaCorrente) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the edit for another control of this window; another
            // window or a menu taking the focus (a box, the detail window)
            // leaves it where it was.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                kel::ui::guarded([this] { EDT_ContaCorrenteExit(); });
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
            B_Conta->click();
            // The key is consumed here, so neither the edit nor a handler further up acts on the
            // same F3 again.
            return true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            EDT_ContaCorrenteClick();
        }
    }
    return TCF_EntryGrid7::eventFilter(watched, event);
}

// --- Company -------------------------------------------------------------------

void TF_ArquivoRemessa::carregaEmpresas()
{
    kel::workbench::CarregaEmpresas(*CDS_Empresa, *DBKLP_Empresa);
}

// The company is read from the current row of CDS_Empresa and not from the combo. Whatever changes
// the combo must move that row as well, or the queries here go on using the former company.
double TF_ArquivoRemessa::EmpresaSelecionada() const
{
    return kel::workbench::EmpresaSelecionada(*CDS_Empresa);
}

bool TF_ArquivoRemessa::SelecionaEmpresa(double codigo)
{
    return kel::workbench::SelecionaEmpresa(*CDS_Empresa, *DBKLP_Empresa, codigo);
}

// Moves the dataset to the company just chosen, because EmpresaSelecionada reads it from there.
// The list is not refreshed here: raising V_PesquisarConta makes the next exit from the account
// edit look the same number up again, now under the new company.
void TF_ArquivoRemessa::DBKLP_EmpresaCloseUp()
{
    const QVariant codigo = DBKLP_Empresa->currentData();
    if (codigo.isValid())
        CDS_Empresa->Locate(QStringLiteral("CODIGO_EMPRESA"), codigo);
    V_PesquisarConta = true;
}

// --- Creation and show ------------------------------------------------------------

void TF_ArquivoRemessa::FormCreate(QObject* Sender)
{
    TCF_EntryGrid7::FormCreate(Sender);
    // The factory captures this window and uses its connection and its data control, so it must
    // not run once the window is being taken apart. The destructor deletes the control first for
    // that reason as well.
    Main_ztDataControl->setFormDetail([this](QWidget* owner) -> QDialog* {
        auto* detalhe = new TF_ArquivoRemessaDetalhe(connection(), owner);
        // Save posts the remittance and closes; save-and-new posts and starts another.
        // The save stores the row in one transaction with its number's reading.
        Main_ztDataControl->setButtonPost(detalhe->B_Grava, [this] { GravaRemessa(); });
        Main_ztDataControl->setButtonPostInsert(detalhe->B_Novo, [detalhe] { detalhe->B_NovoClick(detalhe->B_Novo); });
        return detalhe;
    });
    FContaDuplicada = false;
}

// The companies must be loaded before one can be selected. V_PesquisarConta is lowered after both
// steps, so leaving the untouched edit does not complain about an account nobody has typed yet.
void TF_ArquivoRemessa::FormShow(QObject* Sender)
{
    TCF_EntryGrid7::FormShow(Sender);
    carregaEmpresas();
    SelecionaEmpresa(RetornaEmpresa().toDouble());
    V_PesquisarConta = false;
    // No remittance is listed until an account is chosen.
    AtualizaBotoes();
    // Set after AtualizaBotoes so that this condition has the last word: a new remittance needs an
    // account, where an id of 0 stands for none, and the right to insert.
    B_Novo->setEnabled(FSequencial_CT_Corrente > 0 && !NO_Insert);
    // The company comes selected: the operator types the account first.
    EDT_ContaCorrente->setFocus(Qt::OtherFocusReason);
}

void TF_ArquivoRemessa::Main_CDSAfterOpen(ClientDataSet& DataSet)
{
    TCF_EntryGrid7::Main_CDSAfterOpen(DataSet);
    // Names the key that identifies a row and marks the columns of kCalculadas. A column added to
    // kSqlLista that is not a field of REMESSA has to be added to that list too, or a save would
    // try to write it.
    kel::workbench::MarcaChaveECalculadas(DataSet, QStringLiteral("SEQUENCIAL_REMESSA"), kCalculadas);
}

// --- Account --------------------------------------------------------------------------

void TF_ArquivoRemessa::LimpaContaCorrente()
{
    // Zero means that no account is chosen. The bank code and the stored descriptions keep their
    // former values, and the buttons and the list are left to the caller.
    FSequencial_CT_Corrente = 0;
    // Clearing the text would otherwise raise V_PesquisarConta, and the next exit from the edit
    // would run the lookup again for an empty number.
    const QSignalBlocker bloqueio(EDT_ContaCorrente);
    EDT_ContaCorrente->clear();
    LBL_NomeBanco->setText(QStringLiteral("-"));
    LBL_DescBanco->setText(QStringLiteral("-"));
    LBL_DescAgencia->setText(QStringLiteral("-"));
}

// New text makes the last lookup stale and ends a pending question about a repeated number, so the
// next exit from the edit starts afresh.
void TF_ArquivoRemessa::EDT_ContaCorrenteChange()
{
    V_PesquisarConta = true;
    FContaDuplicada = false;
}

// A cancelled search leaves a single space in the edit. A click removes it so that the operator
// types into an empty field, with the signals blocked because this is no change of account.
void TF_ArquivoRemessa::EDT_ContaCorrenteClick()
{
    if (EDT_ContaCorrente->text().trimmed().isEmpty()) {
        const QSignalBlocker bloqueio(EDT_ContaCorrente);
        EDT_ContaCorrente->clear();
    }
}

// Loads the account and makes it the current one: the id and bank that listing and inserting use,
// and the labels. `nomeDoBanco` chooses what LBL_NomeBanco shows: the account's own name after a
// typed number, the bank's name after a search. Q_Conta stays open on the row for the caller.
void TF_ArquivoRemessa::preencheConta(double sequencial, bool nomeDoBanco)
{
    Q_Conta->Close();
    Q_Conta->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setAsFloat(sequencial);
    Q_Conta->Open();
    FSequencial_CT_Corrente = sequencial;
    FCodigo_Banco = Q_Conta->FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat();
    LBL_NomeBanco->setText(Q_Conta->FieldByName(nomeDoBanco ? QStringLiteral("NOME_BANCO") : QStringLiteral("NOME_CONTA")).AsString());
    LBL_DescBanco->setText(Q_Conta->FieldByName(QStringLiteral("CODIGO_BANCO")).AsString() + QStringLiteral("      ")
                           + Q_Conta->FieldByName(QStringLiteral("NOME_BANCO")).AsString());
    LBL_DescAgencia->setText(Q_Conta->FieldByName(QStringLiteral("CODIGO_AGENCIA")).AsString()
                             + QStringLiteral("      ") + Q_Conta->FieldByName(QStringLiteral("NOME_AGENCIA")).AsString());
}

// Looks up the typed number when something has changed since the last time. An empty text clears
// the account and closes the list; one match fills the labels and lists; no match reports it and
// clears; several matches open the search limited to that number. B_NovoClick calls it too, after
// raising the flag, to force a fresh lookup.
void TF_ArquivoRemessa::EDT_ContaCorrenteExit()
{
    if (!V_PesquisarConta)
        return;
    // Lowered before any box or search can open, so a focus change caused by those windows does
    // not start the same lookup a second time.
    V_PesquisarConta = false;
    const QString digitado = EDT_ContaCorrente->text().trimmed();
    if (digitado.isEmpty()) {
        LimpaContaCorrente();
        B_Novo->setEnabled(false);
        B_Altera->setEnabled(false);
        Main_CDS->Close();
        return;
    }
    // Run after the account was cleared, so the listing finds an empty edit, closes the list, asks
    // for an account and aborts. The guard keeps that abort from cutting short the rest of the
    // caller.
    const auto semConta = [this] {
        kel::ui::guarded([this] { B_LocalizaClick(B_Localiza); });
    };
    // The lookup counts first, because zero, one and several matches are handled differently
    // below. Only active accounts of the selected company count here, while the search in
    // B_ContaClick also offers accounts of companies related through FILIAL.
    int quantidade = 0;
    try {
        Query q(connection());
        q.setSQL(QStringLiteral("SELECT /*PRG# 7571*/ COUNT(*) AS QTDE FROM TORVA_FIN.CONTA_CORRENTE C"
                                " JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA"
                                " WHERE C.ATIVA = 'S' AND C.CODIGO_EMPRESA = :EMPRESA AND C.NUMERO_CONTA = :NUMERO"));
        q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaSelecionada());
        q.ParamByName(QStringLiteral("NUMERO")).setAsString(digitado);
        q.Open();
        quantidade = q.FieldByName(QStringLiteral("QTDE")).AsInteger();
    } catch (const kel::ui::SilentAbort&) {
        // An abort has already been dealt with where it was raised. It must get past the catch-all
        // below, which would treat it as a failed lookup and clear the account.
        throw;
    } catch (const kel::db::EngineFailure&) {
        // A failure of the database (another user's lock, a full disk, a
        // damaged file) is told, not taken for an unknown account.
        throw;
    } catch (...) {
        // A failure here is not shown: the account is cleared and the list closed.
        LimpaContaCorrente();
        B_Novo->setEnabled(false);
        B_Altera->setEnabled(false);
        Main_CDS->Close();
        semConta();
        return;
    }

    if (quantidade == 1) {
        const QVariant id = BuscaValorCampo(QStringLiteral("TORVA_FIN.CONTA_CORRENTE"),
                                            QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), QStringLiteral("NUMERO_CONTA"),
                                            digitado,
                                            QStringLiteral("ATIVA = 'S' AND CODIGO_EMPRESA = '%1'")
                                                .arg(qint64(EmpresaSelecionada())));
        // The count and this read are two separate statements, so the account may have been
        // deactivated or removed between them. The edit keeps its text and gets the focus back for
        // a correction.
        if (id.isNull()) {
            caixaErro(QStringLiteral("Conta não encontrada! Por favor, verifique!"));
            EDT_ContaCorrente->setFocus();
            return;
        }
        preencheConta(kel::text::StrToFloat(id.toString()), false);
        FDescricaoContaBanco = EDT_ContaCorrente->text() + QStringLiteral(" - ") + LBL_NomeBanco->text();
        FNomeConta = Q_Conta->FieldByName(QStringLiteral("NOME_CONTA")).AsString();
        B_Novo->setEnabled(!NO_Insert);
        if (!FContaDuplicada)
            B_LocalizaClick(B_Localiza);
    } else if (quantidade == 0) {
        caixaErro(QStringLiteral("Conta não encontrada ou não pertence a esta empresa, ou não está homologada! "
                                 "Por favor, verifique!"));
        B_Novo->setEnabled(false);
        LimpaContaCorrente();
        EDT_ContaCorrente->setFocus();
        semConta();
    } else {
        // The flag carries the question through the search: raised here, it makes B_ContaClick
        // filter by the typed number, and B_ContaClick lowers it once an account is picked. If it
        // is still up afterwards, the operator cancelled, and nothing is listed.
        FContaDuplicada = true;
        caixaAviso(QStringLiteral("Existe mais de uma conta com esse número, por favor, use a pesquisa."));
        B_ContaClick();
        if (!FContaDuplicada)
            B_LocalizaClick(B_Localiza);
    }
}

// Lets the operator pick an account and makes it the current one, without listing its remittances:
// EDT_ContaCorrenteExit does that itself after a repeated number, and after a click on the button
// the operator starts the listing.
void TF_ArquivoRemessa::B_ContaClick()
{
    const qint64 empresa = qint64(EmpresaSelecionada());
    const QVariant atual = RetornaEmpresa();
    // %1 is the company selected in the combo and %2 the one RetornaEmpresa gives; both go into
    // the text as integers. The quoted aliases are the names by which the search knows the
    // columns, so the sort column passed to Open must match one of them exactly.
    QString sql = QStringLiteral(
        "SELECT /*PRG# 7571*/ A.CODIGO_BANCO AS \"Banco\", C.NUMERO_CONTA AS \"Número Conta\", C.NOME AS \"Nome\","
        " C.SEQUENCIAL_CONTA_CORRENTE AS \"ID\","
        " DECODE(C.TIPO_REMESSA, 'QK', 'Kelmoran Manual', 'PM', 'PlugBoleto Manual', 'PA', 'PlugBoleto Automático')"
        " AS \"Tipo Remessa\""
        " FROM TORVA_FIN.CONTA_CORRENTE C JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA"
        " WHERE C.ATIVA = 'S' AND (C.CODIGO_EMPRESA = %1 OR C.CODIGO_EMPRESA IN"
        " (SELECT F.CODIGO_EMPRESA FROM TORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = %2))")
                      .arg(empresa)
                      .arg(atual.toLongLong());
    if (FContaDuplicada) {
        // The typed number enters the text as a number only.
        const double numero = numeroDigitado(EDT_ContaCorrente);
        sql += QStringLiteral(" AND C.NUMERO_CONTA = %1").arg(qint64(numero));
    }
    TF_PesquisaGlobal7 pesquisa(this, connection());
    // The dialog quotes the sort column itself.
    const QVariant id = pesquisa.Open(sql, 4, 2, 1, pgWordSearch, QStringLiteral("Número Conta"));
    if (id.isNull()) {
        const QSignalBlocker bloqueio(EDT_ContaCorrente);
        // The space still counts as empty wherever the text is trimmed, as in exigeConta and
        // EDT_ContaCorrenteExit, and EDT_ContaCorrenteClick removes it before the operator types.
        EDT_ContaCorrente->setText(QStringLiteral(" "));
        LBL_NomeBanco->setText(QStringLiteral("-"));
        LBL_DescBanco->setText(QStringLiteral("-"));
        LBL_DescAgencia->setText(QStringLiteral("-"));
        B_Novo->setEnabled(false);
        return;
    }
    // Tells EDT_ContaCorrenteExit that the repeated number has been settled, so it may go on to
    // list.
    FContaDuplicada = false;
    preencheConta(kel::text::StrToFloat(id.toString()), true);
    {
        const QSignalBlocker bloqueio(EDT_ContaCorrente);
        EDT_ContaCorrente->setText(Q_Conta->FieldByName(QStringLiteral("NUMERO_CONTA")).AsString());
    }
    FDescricaoContaBanco = Q_Conta->FieldByName(QStringLiteral("NUMERO_CONTA")).AsString() + QStringLiteral(" - ")
                           + Q_Conta->FieldByName(QStringLiteral("NOME_BANCO")).AsString();
    B_Novo->setEnabled(!NO_Insert);
    // The account is already known by its id. Counting its number again on leaving the edit could
    // find several accounts and ask the operator the same question once more.
    V_PesquisarConta = false;
}

// Turns an account number into its id within the selected company, and returns only when exactly
// one active account matches. With none it clears the account and aborts. With several it clears
// the account, opens the search and still aborts, whatever was picked, so the action that asked
// does not continue. Callers need no check of the result.
double TF_ArquivoRemessa::PesquisaSequencialCC(double ANumeroConta)
{
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7571*/ SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.CONTA_CORRENTE"
                            " WHERE NUMERO_CONTA = :NUMERO AND ATIVA = 'S' AND CODIGO_EMPRESA = :EMPRESA"));
    q.ParamByName(QStringLiteral("NUMERO")).setAsFloat(ANumeroConta);
    q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaSelecionada());
    q.Open();
    if (q.RecordCount() == 0) {
        dialogs().messageBox(QStringLiteral("Atenção"),
                             QStringLiteral("Não existe uma conta com esse número, por favor, verifique!"),
                             MsgIcon::Error, MsgButtons::OK);
        LimpaContaCorrente();
        kel::ui::Abort();
    }
    if (q.RecordCount() > 1) {
        dialogs().messageBox(QStringLiteral("Atenção"),
                             QStringLiteral("Existe mais de uma conta com esse número, por favor, use a pesquisa."),
                             MsgIcon::Warning, MsgButtons::OK);
        LimpaContaCorrente();
        B_ContaClick();
        kel::ui::Abort();
    }
    return q.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
}

// Returns the account's remittance type, or a null string when its row is not found. B_NovoClick
// sends PM and PA to the wizard; anything else, the null string included, is built in this window.
QString TF_ArquivoRemessa::TipoParametrizacaoBoleto()
{
    const double id = PesquisaSequencialCC(numeroDigitado(EDT_ContaCorrente));
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7571*/ TIPO_REMESSA FROM TORVA_FIN.CONTA_CORRENTE"
                            " WHERE SEQUENCIAL_CONTA_CORRENTE = :ID"));
    q.ParamByName(QStringLiteral("ID")).setAsFloat(id);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("TIPO_REMESSA")).AsString();
}

// --- Listing and purge -------------------------------------------------------------------

void TF_ArquivoRemessa::exigeConta()
{
    // Tests the text and not the stored id, and trims it, so the space left by a cancelled search
    // counts as no account. When it is empty the list is closed and the caller is aborted; a
    // normal return means there is text, not that it names a valid account.
    if (!EDT_ContaCorrente->text().trimmed().isEmpty())
        return;
    Main_CDS->Close();
    caixaAviso(QStringLiteral("Informe uma conta corrente!"));
    kel::ui::Abort();
}

// Reads the list for the current account and then purges today's empty remittances, which may call
// this method again. That recursion ends because a further round needs a purge that deleted at
// least one row, so each round starts with fewer to purge.
void TF_ArquivoRemessa::B_LocalizaClick(QObject*)
{
    Main_CDS->Close();
    exigeConta();
    Main_QRY->ParamByName(QStringLiteral("SEQUENCIAL_CT_CORRENTE")).setAsFloat(FSequencial_CT_Corrente);
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaSelecionada());
    // The account's bank: its own default file names apply.
    Main_QRY->ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(FCodigo_Banco);
    Main_CDS->Open();
    VerificaEDeletaRemessasZeradas();
}

// Fills the parameters for a search started from the filter panel. Unlike B_LocalizaClick it finds
// the account id again from the typed number, and a number that matches no account or several
// aborts the search.
void TF_ArquivoRemessa::ztFiltro1Param()
{
    // The panel's search with no account says so, as the listing does,
    // instead of failing to read an empty number.
    exigeConta();
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaSelecionada());
    Main_QRY->ParamByName(QStringLiteral("SEQUENCIAL_CT_CORRENTE"))
        .setAsFloat(PesquisaSequencialCC(numeroDigitado(EDT_ContaCorrente)));
    Main_QRY->ParamByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(FCodigo_Banco);
}

// Walks the whole list and marks, under key 22, the remittances that have no instruction, no
// PARAMETROS_COBRANCA row and today's date. One dated today with 0 and 0 is marked; the same one
// dated yesterday stays. The list is opened again afterwards, on failure as well, so it is not
// left at its end. Returns whether anything was marked.
bool TF_ArquivoRemessa::MarcaRemessasVazias()
{
    // DATA holds the time as well, since Main_CDSAfterInsert fills it from DataHoraServidor.
    // Comparing the formatted days leaves the time out; comparing the full values would hardly
    // ever match.
    const QString hoje = kel::workbench::RelogioLocal()().date().toString(QStringLiteral("dd/MM/yyyy"));
    bool marcou = false;
    // Marks left from an earlier run would otherwise be taken for remittances found empty in this
    // one.
    LimpaClausulaIn(22);
    try {
        for (Main_CDS->First(); !Main_CDS->Eof(); Main_CDS->Next()) {
            if (Main_CDS->FieldByName(QStringLiteral("TITULOS")).AsInteger() == 0
                && Main_CDS->FieldByName(QStringLiteral("DATA")).AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) == hoje
                && Main_CDS->FieldByName(QStringLiteral("REMESSA_PARAMETRO_COBRANCA")).AsInteger() == 0) {
                InsereClausulaIn(22, Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
                marcou = true;
            }
        }
    } catch (...) {
        Main_CDS->Close();
        Main_CDS->Open();
        throw;
    }
    Main_CDS->Close();
    Main_CDS->Open();
    return marcou;
}

// Deletes the marked remittances that are still empty and returns true when at least one row went,
// which tells the caller to read the list again. A failure counts as nothing deleted and is not
// reported, because the purge is only a side task of listing; an abort is passed on.
bool TF_ArquivoRemessa::ExcluiRemessasMarcadas()
{
    int excluidas = 0;
    try {
        kel::db::Connection& db = *connection();
        kel::remessa::EmTransacao(db, [&db, &excluidas] {
            // The list was read before: another operator may have linked
            // instructions (or parameters) to a marked remittance since, sent
            // it, sent it to the boleto service or begun generating its file.
            // What follows looks again itself, under its own write lock. A
            // remittance whose batch the service may hold, or whose file is
            // being generated, is no empty one to purge, whatever emptied it:
            // its row keeps the mark. A sent one is never purged: its file
            // went to the bank under its number.
            QVariantList noServico;
            {
                // The busy remittances are collected first and unmarked after this block, when the
                // query is gone, so the table is not changed while it is being read.
                Query marcadas(&db);
                marcadas.setSQL(QStringLiteral("SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 22"));
                marcadas.Open();
                for (; !marcadas.Eof(); marcadas.Next()) {
                    const int remessa = marcadas.Fields(0).AsInteger();
                    // Only whether a message comes back matters here, not its words, so the text
                    // about what was left undone is empty.
                    if (!kel::plugboleto::MensagemRemessaOcupada(db, remessa, QString()).isEmpty())
                        noServico << remessa;
                }
            }
            for (const QVariant& remessa : noServico)
                db.ExecSQL(QStringLiteral("DELETE FROM TORVA.CLAUSULA_IN WHERE CHAVE = 22 AND NUMERO = :1"), {remessa});
            // The delete leaves every remittance that holds anything now.
            excluidas = db.ExecSQL(QStringLiteral("DELETE /*PRG# 7571*/ FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA IN"
                                                  " (SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 22)"
                                                  " AND DATA_ENVIO IS NULL AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO I"
                                                  "  WHERE I.SEQUENCIAL_REMESSA = TORVA_FIN.REMESSA.SEQUENCIAL_REMESSA)"
                                                  " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.PARAMETROS_COBRANCA P"
                                                  "  WHERE P.SEQUENCIAL_REMESSA = TORVA_FIN.REMESSA.SEQUENCIAL_REMESSA)"));
        });
    } catch (const kel::ui::SilentAbort&) {
        throw;
    } catch (...) {
        // A remittance that cannot be deleted stays; the list, read again
        // when they were marked, shows it.
        excluidas = 0;
    }
    // A rollback also brings back the marks removed inside the transaction, so they are cleared
    // here whether the purge worked or not.
    LimpaClausulaIn(22);
    return excluidas > 0;
}

// Marks first and deletes only if something was marked, so the usual listing with no empty
// remittance opens no write transaction. Key 22 is left empty on both the normal and the failing
// way out.
void TF_ArquivoRemessa::VerificaEDeletaRemessasZeradas()
{
    Main_CDS->DisableControls();
    // Turns the grid's updates back on however the method ends, by return or by exception. Without
    // it an error during the walk would leave the grid frozen.
    struct Reativa {
        ClientDataSet* ds;
        ~Reativa() { ds->EnableControls(); }
    } reativa{Main_CDS};
    try {
        // The list is read again when the purge deleted any (one it leaves
        // would be marked again).
        if (MarcaRemessasVazias() && ExcluiRemessasMarcadas()) {
            // A window not on screen is not listed again; MarcaRemessasVazias has reopened its
            // dataset, but before the rows were deleted.
            if (isVisible())
                B_LocalizaClick(B_Localiza);
        }
    } catch (...) {
        LimpaClausulaIn(22);
        throw;
    }
    LimpaClausulaIn(22);
}

// --- New row, post, delete -----------------------------------------------------------------

void TF_ArquivoRemessa::B_NovoClick(QObject*)
{
    // Decides whether a new row may be started in this window. Returning normally lets the caller
    // go on with the insert; an abort stops it, either because no account was given or because the
    // wizard has already done the work.
    if (EDT_ContaCorrente->text().trimmed().isEmpty()) {
        dialogs().messageBox(QStringLiteral("Atenção"),
                             QStringLiteral("É Obrigatório informar a conta corrente para gerar uma nova remessa."),
                             MsgIcon::Error, MsgButtons::OK);
        kel::ui::Abort();
    }
    // Raised so that the lookup runs even if the text has not changed. The id and the bank then
    // belong to the number and company shown now, before the account's type decides the way.
    V_PesquisarConta = true;
    EDT_ContaCorrenteExit();
    const QString tipo = TipoParametrizacaoBoleto();
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
        // Service remittances are built by the boleto service's wizard; the
        // list is read again however it ended, and no row is inserted here.
        const auto releLista = [this] {
            Main_CDS->DisableControls();
            struct Reativa {
                ClientDataSet* ds;
                ~Reativa() { ds->EnableControls(); }
            } reativa{Main_CDS};
            // A row still being typed is dropped, not posted. The listing at the end also purges,
            // so an empty remittance dated today that the wizard left behind can go at once.
            if (editando(*Main_CDS))
                Main_CDS->Cancel();
            Main_CDS->Close();
            Main_CDS->Open();
            B_LocalizaClick(B_Localiza);
        };
        // The wizard gone, the list takes the keys again at once, not only
        // after the operator clicks it.
        struct VoltaFoco {
            TF_ArquivoRemessa* lista;
            // Declared before the wizard runs, so this destructor comes last on each way out,
            // after the list was read again and also while an abort or an error unwinds.
            ~VoltaFoco()
            {
                lista->activateWindow();
                lista->cxGrid1->setFocus(Qt::ActiveWindowFocusReason);
            }
        } voltaFoco{this};
        try {
            ExecutaRemessaPlugBoleto(this);
        } catch (...) {
            // Guarded so that a failure while reading the list again does not replace the wizard's
            // own error, which is thrown on in the next line.
            kel::ui::guarded(releLista);
            throw;
        }
        releLista();
        kel::ui::Abort();
    }
}

// One more than the highest number of this company and account: 42 when the highest is 41, and 1
// when there is none, through the NVL. Nothing is reserved, so two sessions may read the same
// number; that is why Main_CDSBeforePost reads it again just before the row is stored.
double TF_ArquivoRemessa::proximoNumero(double conta)
{
    Query q(connection());
    q.setSQL(QStringLiteral("SELECT /*PRG# 7571*/ NVL(MAX(NUMERO_REMESSA), 0) + 1 AS NUMERO FROM TORVA_FIN.REMESSA"
                            " WHERE CODIGO_EMPRESA = :EMPRESA AND SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
    q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaSelecionada());
    q.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
    q.Open();
    return q.IsEmpty() ? 1 : q.FieldByName(QStringLiteral("NUMERO")).AsFloat();
}

// Fills the key, bank, company, date and a first number for the operator to see. The account's id
// is not set here: Main_CDSBeforePost fills it when it is still null. The typed number must match
// exactly one account, or the lookup aborts the insert.
void TF_ArquivoRemessa::Main_CDSAfterInsert(ClientDataSet& ds)
{
    ds.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).setAsFloat(RetornaSequencial(QStringLiteral("TORVA_FIN.SQ_REMESSA")));
    ds.FieldByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(FCodigo_Banco);
    ds.FieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(EmpresaSelecionada());
    ds.FieldByName(QStringLiteral("DATA")).setAsDateTime(DataHoraServidor());
    Numero_Remessa = proximoNumero(PesquisaSequencialCC(numeroDigitado(EDT_ContaCorrente)));
    ds.FieldByName(QStringLiteral("NUMERO_REMESSA")).setAsFloat(Numero_Remessa);
    // Remembered so that Main_CDSBeforePost can tell a number given here from one the operator
    // typed over it.
    m_numeroAtribuido = Numero_Remessa;
}

// Gives the number by the account's own rule: yearly numbering when NUMERACAO_REMESSA_ANUAL is 1,
// otherwise the next after the highest. It reads the account, bank and date from the current row,
// so they must be set before the call; Main_CDSBeforePost fills the account first for this reason.
double TF_ArquivoRemessa::numeroPorRegra()
{
    ClientDataSet& ds = *Main_CDS;
    const double conta = ds.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
    Query anual(connection());
    anual.setSQL(QStringLiteral("SELECT NVL(NUMERACAO_REMESSA_ANUAL, 0) AS ANUAL FROM TORVA_FIN.CONTA_CORRENTE"
                                " WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
    anual.ParamByName(QStringLiteral("CONTA")).setAsFloat(conta);
    anual.Open();
    if (!anual.IsEmpty() && anual.FieldByName(QStringLiteral("ANUAL")).AsInteger() == 1)
        return TF_ArquivoRemessaDetalhe::NumeroAnual(*connection(), EmpresaSelecionada(),
                                                     ds.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat(), conta,
                                                     ds.FieldByName(QStringLiteral("DATA")).AsDateTime());
    return proximoNumero(conta);
}

// Completes a row before it is posted, and the order matters: the account has to be known before
// the number is worked out from it. An abort here leaves the row unposted. When GravaRemessa
// posts, these statements run in its transaction, so a failed save also undoes the change of
// BANCO_PADRAO.
void TF_ArquivoRemessa::Main_CDSBeforePost(ClientDataSet& ds)
{
    // 1. The identifier of the default file names, in the client row only.
    {
        Query q(connection());
        // For 5 October, bank 748 gets "O05", the month as one character and then the day; 7 March
        // gives "307". Bank 329 starts with "05102024" for that day in 2024, the others with
        // "0510". Those get a suffix only when no remittance of the bank has exactly this DATA:
        // "1" for bank 707, "001" for the rest, so "05101" or "0510001".
        q.setSQL(QStringLiteral(
            "SELECT /*PRG# 7571*/ CASE WHEN :BANCO = 748 THEN"
            "  DECODE(TO_CHAR(:DATA, 'MM'), '10', 'O', '11', 'N', '12', 'D', SUBSTR(TO_CHAR(:DATA, 'MM'), 2, 1)) || TO_CHAR(:DATA, 'DD')"
            " ELSE CASE WHEN :BANCO = 329 THEN TO_CHAR(:DATA, 'DDMMYYYY') ELSE TO_CHAR(:DATA, 'DDMM') END"
            "  || CASE WHEN (SELECT COUNT(*) FROM TORVA_FIN.REMESSA R WHERE R.CODIGO_BANCO = :BANCO AND R.DATA = :DATA) = 0"
            "     THEN CASE WHEN :BANCO = 707 THEN '1' ELSE '001' END ELSE '' END"
            " END AS IDENTIFICADOR FROM DUAL"));
        q.ParamByName(QStringLiteral("BANCO")).setAsFloat(ds.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
        q.ParamByName(QStringLiteral("DATA")).setAsDateTime(ds.FieldByName(QStringLiteral("DATA")).AsDateTime());
        q.Open();
        ds.FieldByName(QStringLiteral("IDENTIFICADOR_REMESSA")).setAsString(q.FieldByName(QStringLiteral("IDENTIFICADOR")).AsString());
    }
    // 2. The company's default bank, at once.
    {
        Query q(connection());
        q.setSQL(QStringLiteral("UPDATE /*PRG# 7571*/ TORVA_FIN.PARAMETROS SET BANCO_PADRAO = :BANCO"
                                " WHERE CODIGO_EMPRESA = :EMPRESA"));
        q.ParamByName(QStringLiteral("BANCO")).setAsFloat(ds.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
        q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(ds.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
        q.ExecSQL();
    }
    // 3. The account of the typed number when the row has none yet.
    if (ds.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).IsNull()) {
        Query q(connection());
        // The number must belong to the row's bank, and the account to the row's company or one
        // related to it through FILIAL. When several match, the order makes the lowest id the one
        // taken, so the choice is the same each time.
        q.setSQL(QStringLiteral(
            "SELECT /*PRG# 7571*/ C.SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.CONTA_CORRENTE C"
            " JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA"
            " WHERE C.ATIVA = 'S' AND A.CODIGO_BANCO = :BANCO AND C.NUMERO_CONTA = :NUMERO"
            " AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN"
            "  (SELECT F.CODIGO_EMPRESA FROM TORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"
            " ORDER BY C.SEQUENCIAL_CONTA_CORRENTE"));
        q.ParamByName(QStringLiteral("BANCO")).setAsFloat(ds.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
        q.ParamByName(QStringLiteral("NUMERO")).setAsFloat(numeroDigitado(EDT_ContaCorrente));
        q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(ds.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat());
        q.Open();
        if (q.IsEmpty()) {
            dialogs().messageBox(QStringLiteral(".:: Advertência ::."),
                                 QStringLiteral("Conta Corrente não informada ou inválida para o banco informado !"),
                                 MsgIcon::Warning, MsgButtons::OK);
            kel::ui::Abort();
        }
        ds.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
            .setAsFloat(q.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat());
    }
    // A new row keeps the number this window gave it unless the operator
    // typed another; it is read again now, just before the row is stored.
    if (ds.State() == DataSetState::Insert && m_numeroAtribuido.isValid()
        && ds.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsFloat() == m_numeroAtribuido.toDouble()) {
        // If the window gave 42 and another session has stored 42 meanwhile, this gives 43. Had
        // the operator typed 50, it would differ from 42 and be stored as typed.
        const double numero = numeroPorRegra();
        ds.FieldByName(QStringLiteral("NUMERO_REMESSA")).setAsFloat(numero);
        // Kept in step with the row, so that if the save fails and is tried again, the number
        // still counts as given by the window and is read once more.
        m_numeroAtribuido = numero;
    }
}

// Posts the row on the client and sends it to the database as one unit. When it fails nothing is
// stored, and the error goes on to the caller.
void TF_ArquivoRemessa::GravaRemessa()
{
    if (!editando(*Main_CDS)) {
        // No row is being typed, but one posted earlier may not have reached the database yet;
        // those pending changes are sent now.
        if (Main_CDS->ChangeCount() > 0)
            Main_CDS->ApplyUpdates(0);
        return;
    }
    // The number is read and the row inserted in one transaction: a second
    // session that read the same maximum cannot store its row before this one
    // ends, and then reads this one's number.
    kel::db::Connection& db = *connection();
    // Only the transaction started here is ended here. Inside a caller's transaction, the commit
    // and the rollback stay with that caller.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        Main_CDS->Post();
        Main_CDS->ApplyUpdates(0);
        if (propria)
            db.Commit();
    } catch (...) {
        // The transaction may already have ended when the error arrives, so this is tested before
        // the rollback.
        if (propria && db.InTransaction())
            db.Rollback();
        throw;
    }
    // Forgotten only after a successful save, so a later row is not compared with this one's
    // number. After a failure it stays for the next try.
    m_numeroAtribuido = QVariant();
}

// Refuses the delete for a remittance the boleto service or a running file generation may hold,
// and then for one that has instructions. Returning normally lets the delete go on.
void TF_ArquivoRemessa::Main_CDSBeforeDelete(ClientDataSet& ds)
{
    // Read in the delete's own transaction: a remittance whose batch the
    // boleto service may hold, or whose file is being generated, stays, with
    // its instructions and its mark.
    // A refusal is shown once the delete's transaction is undone (nothing
    // of it was written yet): no box waits for the operator under the lock.
    const auto recusa = [this](void (*caixa)(const QString&), const QString& texto) {
        kel::db::Connection& db = *connection();
        if (db.InTransaction())
            db.Rollback();
        caixa(texto);
        // The abort throws, so a refusal does not return: the second check runs only when the
        // first one passed, and no row is deleted after a refusal.
        kel::ui::Abort();
    };
    const QString noServico = kel::plugboleto::MensagemRemessaOcupada(
        *connection(), ds.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsInteger(),
        QStringLiteral("a remessa não foi excluída"));
    if (!noServico.isEmpty())
        recusa(caixaAviso, noServico);
    Query q(connection());
    // Counted in the database and not taken from the list's TITULOS column, which is only as fresh
    // as the last listing; another operator may have added instructions since.
    q.setSQL(QStringLiteral("SELECT /*PRG# 7571*/ COUNT(*) AS QTDE FROM TORVA_FIN.INSTRUCAO_TITULO"
                            " WHERE SEQUENCIAL_REMESSA = :REMESSA"));
    q.ParamByName(QStringLiteral("REMESSA")).setAsFloat(ds.FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
    q.Open();
    if (q.FieldByName(QStringLiteral("QTDE")).AsInteger() > 0)
        recusa(caixaErro, QStringLiteral("Não é possível excluir esta Remessa pois existem instruções adicionadas.\r\n"
                                         "Exclua as instruções para continuar."));
}

// --- Report -----------------------------------------------------------------------------------

void TF_ArquivoRemessa::B_PrintClick(QObject*)
{
    // With the list closed or empty there is no current remittance whose key could be read, so
    // nothing is printed.
    if (!Main_CDS->Active() || Main_CDS->IsEmpty())
        return;
    RelatorioRemessa::mostra(*this, *Q_Relatorio, Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat());
}
