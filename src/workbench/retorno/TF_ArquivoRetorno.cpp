/*
 * Runs the window that lists bank return files by company, bank and period, starts new ones, and
 * ignores or deletes those not yet processed. The filter controls feed the parameters of Main_QRY,
 * whose rows reach the grid through Main_CDS; the dataset's events check and fill a return as it
 * is inserted, posted or deleted. A data control opens the detail window for a row. The selected
 * company is the current row of qryEmpresa, so that cursor must be moved before the list or the
 * pending check is read. A second window lists the pending returns and, through the global
 * F_ArquivoRetorno, reads the company from the first and drives its filter back to the row
 * double-clicked.
 */
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "platform/ui/GuardedEvents.h"
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "ui/base/AjusteColunas.h"
#include "ui/preview/GridReport.h"
#include "ui/base/ToolBarStrip.h"
#include "ui/controls/TNumEdit.h"
#include "ui/controls/TztDataControl.h"
#include "ui/controls/TztPesquisa.h"
#include "workbench/ListaEmpresas.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor. The pending-returns window reaches the
// main window through it and tests it for null first.
TF_ArquivoRetorno* F_ArquivoRetorno = nullptr;

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::db::Query;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

// The companies a return may be shown for: the chosen one, or under
// "< Todas >" (code 0) every company the user may see, as the company combo
// lists them, and the returns stored without a company. A company outside the
// permitted set is never shown, whatever code is bound.
#define KEL_RETORNO_EMPRESA_PERMITIDA                                                                                   \
    "(:EMPRESA = 0 OR R.CODIGO_EMPRESA = :EMPRESA) AND (NVL(R.CODIGO_EMPRESA, 0) = 0 OR EXISTS (SELECT 1 "              \
    "FROM TORVA_FIS.EMPRESA E, TORVA.EMPRESAS_PERMITIDAS P WHERE E.CODIGO_EMPRESA = R.CODIGO_EMPRESA "                    \
    "AND P.CODIGO_EMPRESA = E.CODIGO_EMPRESA))"

// The returns of the chosen companies and a bank in a period, with their
// status and counters from the import logs, newest first.
const char* const kSqlLista = R"SQL(SELECT /*PRG# 7580*/
  R.SEQUENCIAL_RETORNO, R.CODIGO_BANCO, R.CODIGO_EMPRESA, R.DATA, R.NOME_ARQUIVO, R.SEQUENCIAL_CONTA_CORRENTE,
  R.SITUACAO_PLUGBOLETO, R.TOKEN_RETORNO_PLUGBOLETO, R.EXCLUIDO,
  B.NOME AS NOME_BANCO,
  NVL(MAX(NVL(L.PROCESSADO, 0)), 0) AS PROCESSADO,
  SUM(L.IMPORTADOS) AS REGISTROS_IMPORTADOS,
  SUM(L.REJEITADOS) AS REGISTROS_REJEITADOS,
  NVL(SUM(NVL(L.EXCLUIDO, 0)), 0) AS REGISTROS_EXCLUIDOS,
  SUM(NVL(L.REJEITADOS, 0) + NVL(L.IMPORTADOS, 0) + NVL(L.EXCLUIDO, 0)) AS TOTAL_REGISTROS,
  C.NUMERO_CONTA,
  CASE WHEN NVL(R.EXCLUIDO, 0) = 1 THEN 'Excluída'
       WHEN NVL(MAX(NVL(L.PROCESSADO, 0)), 0) = 0 THEN 'Pendente'
       ELSE 'Processada' END AS SITUACAO
FROM TORVA_FIN.RETORNO R
  JOIN TORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO
  LEFT JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN TORVA_FIN.LOG_RETORNO L ON L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO
WHERE )SQL" KEL_RETORNO_EMPRESA_PERMITIDA R"SQL(
  AND R.CODIGO_BANCO = :BANCO
  AND TRUNC(R.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL
GROUP BY R.SEQUENCIAL_RETORNO, R.CODIGO_BANCO, R.CODIGO_EMPRESA, R.DATA, R.NOME_ARQUIVO, R.SEQUENCIAL_CONTA_CORRENTE,
  R.SITUACAO_PLUGBOLETO, R.TOKEN_RETORNO_PLUGBOLETO, R.EXCLUIDO, B.NOME, C.NUMERO_CONTA
ORDER BY R.DATA DESC, R.SEQUENCIAL_RETORNO DESC)SQL";

// "< Todas >" first, then the permitted companies.
const char* const kSqlEmpresas = R"SQL(SELECT /*PRG# 7580*/ 0 AS CODIGO_EMPRESA, '< Todas >' AS RAZAO_SOCIAL, 0 AS ORDEM FROM DUAL
UNION ALL
SELECT E.CODIGO_EMPRESA, '(' || TRIM(TO_CHAR(E.CODIGO_EMPRESA, '09')) || ') ' || E.RAZAO_SOCIAL AS RAZAO_SOCIAL, 1 AS ORDEM
FROM TORVA_FIS.EMPRESA E
WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM TORVA.EMPRESAS_PERMITIDAS P)
ORDER BY ORDEM, RAZAO_SOCIAL)SQL";

// A return waits for processing when it is not deleted and no log of it was
// processed (or it has no log at all).
const char* const kCondicaoPendente =
    "NVL(R.EXCLUIDO, 0) <> 1 AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.LOG_RETORNO L "
    "WHERE L.SEQUENCIAL_RETORNO = R.SEQUENCIAL_RETORNO AND NVL(L.PROCESSADO, 0) <> 0)";

const QStringList kCalculadas = {QStringLiteral("NOME_BANCO"),          QStringLiteral("REGISTROS_IMPORTADOS"),
                                 QStringLiteral("REGISTROS_REJEITADOS"), QStringLiteral("REGISTROS_EXCLUIDOS"),
                                 QStringLiteral("TOTAL_REGISTROS"),      QStringLiteral("PROCESSADO"),
                                 QStringLiteral("NUMERO_CONTA"),         QStringLiteral("SITUACAO")};

// Shows the warning and returns: it does not stop the caller. Where the operation must end, the
// caller follows it with Abort.
int aviso(const QString& texto)
{
    return dialogs().messageBox(QStringLiteral(".:: Advertência ::."), texto, MsgIcon::Warning, MsgButtons::OK);
}

// The status colours of a row: pending in red, deleted in grey; the selected
// row white on dark blue.
class CoresSituacao : public QStyledItemDelegate {
public:
    // Keeps a plain pointer to the model, which must outlive the delegate's painting; the delegate
    // itself is a child of the grid.
    CoresSituacao(kel::data::DataSetTableModel* modelo, QObject* parent) : QStyledItemDelegate(parent), m_modelo(modelo) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills the option first, palette included; run later, it could overwrite the
        // colours set below.
        QStyledItemDelegate::initStyleOption(option, index);
        // Black stays for a status that matches neither prefix, such as "Processada".
        QColor cor = Qt::black;
        int coluna = -1;
        // The status column is found by field name at each cell, so the colours still work when
        // the columns are reordered. Without a SITUACAO column the index stays -1, the text is
        // empty and the row is black.
        const auto colunas = m_modelo->columns();
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas[i].field == QStringLiteral("SITUACAO"))
                coluna = i;
        // Compares three capital letters of the text built in kSqlLista: "Excluída" gives "EXC",
        // "Pendente" gives "PEN", "Processada" gives "PRO". Rewording a status in the query can
        // therefore change its colour. The row comes from the cell being painted, so each cell of
        // a row gets the same colour.
        const QString situacao = coluna >= 0 ? m_modelo->displayText(index.row(), coluna).left(3).toUpper() : QString();
        if (situacao == QStringLiteral("EXC"))
            cor = option->palette.color(QPalette::Disabled, QPalette::Text);
        else if (situacao == QStringLiteral("PEN"))
            cor = Qt::red;
        // Changes the palette of this cell's option alone; the grid's own palette is untouched.
        option->palette.setColor(QPalette::Text, cor);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        option->palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    }
    // A return without a file yet stores "." as its file name: the grid shows
    // no name rather than a dot.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        // The delegate serves the whole grid, so this runs for each column, but it blanks a text
        // that is exactly "."; a dot inside a name is kept. The dot is written by
        // Main_CDSBeforePost.
        const QString texto = QStyledItemDelegate::displayText(value, locale);
        return texto == QStringLiteral(".") ? QString() : texto;
    }

private:
    kel::data::DataSetTableModel* m_modelo;
};

} // namespace

TF_ArquivoRetorno::TF_ArquivoRetorno(QWidget* owner, kel::db::Connection* connection)
    : TCF_EntryGrid7(owner, connection)
{
    // Published at the start of the constructor, before the controls exist; code that goes through
    // the pointer to a control has to wait until construction ends.
    F_ArquivoRetorno = this;
    setObjectName(QStringLiteral("F_ArquivoRetorno"));
    setWindowTitle(QStringLiteral("Arquivo de Retorno"));
    resize(940, 580);

    // Read as UTF-8 because the query holds accented text ('Excluída') that the grid shows.
    Main_QRY->setSQL(QString::fromUtf8(kSqlLista));
    // The types are declared by hand because the values start out null and tell nothing of their
    // own type. A null bank also makes R.CODIGO_BANCO = :BANCO unknown for each row, which is how
    // the unlocated list comes out empty.
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).DataType = kel::db::FieldType::Float;
    Main_QRY->ParamByName(QStringLiteral("BANCO")).DataType = kel::db::FieldType::Float;
    Main_QRY->ParamByName(QStringLiteral("DATA_INICIAL")).DataType = kel::db::FieldType::DateTime;
    Main_QRY->ParamByName(QStringLiteral("DATA_FINAL")).DataType = kel::db::FieldType::DateTime;
    // Until the first listing the list reads no row.
    for (const char* p : {"EMPRESA", "BANCO", "DATA_INICIAL", "DATA_FINAL"})
        Main_QRY->ParamByName(QLatin1String(p)).Clear();
    // The list joins and groups several tables, so the provider is told which one receives the
    // changes.
    Main_DSP->UpdateTable = QStringLiteral("TORVA_FIN.RETORNO");
    // A changed row is found by its key alone, without comparing the old values of the other
    // columns. This depends on the key being marked in Main_CDSAfterOpen.
    Main_DSP->updateMode = kel::data::upWhereKeyOnly;
    // BeforeInsert can refuse the new return before a row exists, AfterInsert fills its key and
    // defaults, BeforePost completes the file name, and BeforeDelete clears the logs that belong
    // to the return.
    Main_CDS->BeforeInsert = [this](ClientDataSet& ds) { Main_CDSBeforeInsert(ds); };
    Main_CDS->AfterInsert = [this](ClientDataSet& ds) { Main_CDSAfterInsert(ds); };
    Main_CDS->BeforePost = [this](ClientDataSet& ds) { Main_CDSBeforePost(ds); };
    Main_CDS->BeforeDelete = [this](ClientDataSet& ds) { Main_CDSBeforeDelete(ds); };

    // Query, provider and dataset form a chain, each reading from the one before. The destructor
    // frees them by hand in the opposite order.
    Q_Empresa = new Query(this->connection());
    Q_Empresa->Name = QStringLiteral("Q_Empresa");
    Q_Empresa->setSQL(QString::fromUtf8(kSqlEmpresas));
    DSP_Empresa = new kel::data::DataSetProvider(Q_Empresa);
    qryEmpresa = new ClientDataSet();
    qryEmpresa->Name = QStringLiteral("qryEmpresa");
    qryEmpresa->setProvider(DSP_Empresa);

    // Filter panel: company, bank, period and the pending-returns box.
    auto* filtro = new QWidget(clientArea());
    auto* linha = new QHBoxLayout(filtro);
    linha->setContentsMargins(4, 4, 4, 4);
    auto* grade = new QGridLayout();
    grade->addWidget(new QLabel(QStringLiteral("Empresa"), filtro), 0, 0);
    comboEmpresas = new QComboBox(filtro);
    comboEmpresas->setObjectName(QStringLiteral("comboEmpresas"));
    comboEmpresas->setMinimumWidth(320);
    grade->addWidget(comboEmpresas, 0, 1, 1, 4);
    grade->addWidget(new QLabel(QStringLiteral("Banco"), filtro), 1, 0);
    nedtCodBanco = new TNumEdit(filtro);
    nedtCodBanco->setObjectName(QStringLiteral("nedtCodBanco"));
    // Bank codes are whole numbers, though the control hands its value over as a double.
    nedtCodBanco->setDecimals(0);
    nedtCodBanco->setMaximumWidth(80);
    grade->addWidget(nedtCodBanco, 1, 1);
    ztPesquisa1 = new TztPesquisa(filtro);
    ztPesquisa1->setObjectName(QStringLiteral("ztPesquisa1"));
    grade->addWidget(ztPesquisa1, 1, 2);
    lblBanco = new QLabel(filtro);
    lblBanco->setObjectName(QStringLiteral("lblBanco"));
    grade->addWidget(lblBanco, 1, 3, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Período"), filtro), 2, 0);
    cxDataInicial = new QDateEdit(filtro);
    cxDataInicial->setObjectName(QStringLiteral("cxDataInicial"));
    cxDataInicial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDataInicial->setCalendarPopup(true);
    grade->addWidget(cxDataInicial, 2, 1, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("a"), filtro), 2, 3);
    cxDataFinal = new QDateEdit(filtro);
    cxDataFinal->setObjectName(QStringLiteral("cxDataFinal"));
    cxDataFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDataFinal->setCalendarPopup(true);
    grade->addWidget(cxDataFinal, 2, 4);
    linha->addLayout(grade);
    grpAtencao = new QGroupBox(QStringLiteral(" Atenção "), filtro);
    grpAtencao->setObjectName(QStringLiteral("grpAtencao"));
    auto* atencao = new QVBoxLayout(grpAtencao);
    auto* textoAtencao = new QLabel(QStringLiteral("Exitem arquivos de retornos pendentes de processamento."), grpAtencao);
    textoAtencao->setStyleSheet(QStringLiteral("color: red;"));
    textoAtencao->setWordWrap(true);
    atencao->addWidget(textoAtencao);
    btnVerAtencao = new QPushButton(QStringLiteral("Verificar Casos"), grpAtencao);
    btnVerAtencao->setObjectName(QStringLiteral("btnVerAtencao"));
    atencao->addWidget(btnVerAtencao);
    linha->addWidget(grpAtencao);
    linha->addStretch(1);
    clientLayout()->addWidget(filtro);

    // The bank search: banks with a reader, and banks with an account served
    // by the outside component.
    ztPesquisa1->KelmoranOptions->Connection = this->connection();
    ztPesquisa1->KelmoranOptions->MsgNotFound = QStringLiteral("Banco Não Encontrado ou sem Rotina de Retorno cadastrada");
    ztPesquisa1->KelmoranOptions->setSQL(QStringLiteral(
        "SELECT /*PRG# 7580*/ B.NOME AS \"Nome\", B.CODIGO_BANCO AS \"Código\" FROM TORVA_FIN.BANCO B"
        " WHERE B.RETORNO_COBRANCA_ELETRONICA IS NOT NULL"
        " OR B.CODIGO_BANCO IN (SELECT A.CODIGO_BANCO FROM TORVA_FIN.CONTA_CORRENTE C"
        " JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA WHERE C.UTILIZA_COBREBEMX = 1)"));
    // These are column positions in the select above: 2 is the code, which goes to nedtCodBanco,
    // and 1 is the name, which goes to lblBanco. Reordering the select means changing them as
    // well.
    ztPesquisa1->KelmoranOptions->Result = 2;
    ztPesquisa1->KelmoranOptions->Default = 1;
    ztPesquisa1->KelmoranOptions->ResultDesc = 1;
    ztPesquisa1->KelmoranOptions->setReturn(nedtCodBanco);
    ztPesquisa1->KelmoranOptions->setDescription(lblBanco);

    grdRetornoPrincipal = createDataGrid(Main_CDS);
    grdRetornoPrincipal->setObjectName(QStringLiteral("grdRetornoPrincipal"));
    // Without the global library the grid keeps its default style.
    if (Global_Library)
        grdRetornoPrincipal->setStyleSheet(Global_Library->Default2);
    // The cast is unchecked: it relies on createDataGrid having put a DataSetTableModel on the
    // grid.
    auto* modelo = static_cast<kel::data::DataSetTableModel*>(grdRetornoPrincipal->model());
    // NOME_ARQUIVO has to stay third, because its width is set below through the fixed index 2.
    // The other columns may move freely as far as the status colours are concerned.
    modelo->setColumns({{QStringLiteral("SEQUENCIAL_RETORNO"), QStringLiteral("Nº Retorno"), {}},
                        {QStringLiteral("DATA"), QStringLiteral("Data"), {}},
                        {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Nome do Arquivo"), {}},
                        {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), {}},
                        {QStringLiteral("REGISTROS_IMPORTADOS"), QStringLiteral("Registros: Importados"), {}},
                        {QStringLiteral("REGISTROS_REJEITADOS"), QStringLiteral("Rejeitados"), {}},
                        {QStringLiteral("REGISTROS_EXCLUIDOS"), QStringLiteral("Ignorado"), {}},
                        {QStringLiteral("TOTAL_REGISTROS"), QStringLiteral("Total"), {}}});
    // Set on the grid and not on one column, so that the whole row takes the colour of its status.
    grdRetornoPrincipal->setItemDelegate(new CoresSituacao(modelo, grdRetornoPrincipal));
    // A file's name is read to its end (the day and sequence that tell one
    // return from another): the column is as wide as the longest one listed.
    kel::ui::colunaInteira(grdRetornoPrincipal, 2);
    clientLayout()->addWidget(grdRetornoPrincipal, 1);
    PrintGrid->setCurrentLink(grdRetornoPrincipal);
    btnExportaExcel = new QToolButton(clientArea());
    btnExportaExcel->setObjectName(QStringLiteral("btnExportaExcel"));
    btnExportaExcel->setToolTip(QStringLiteral("Exportar"));
    btnExportaExcel->setIcon(kel::ui::standardGlyph(QStyle::SP_DialogSaveButton));
    clientLayout()->addWidget(btnExportaExcel, 0, Qt::AlignLeft);

    // "&Exclui" ignores or deletes; the inherited delete button stays hidden.
    btnIgnorado->setText(QStringLiteral("&Exclui"));
    btnIgnorado->setVisible(true);
    // Hidden but still in use: btnIgnoradoClick clicks it from code once a return has passed the
    // checks.
    B_Exclui->setVisible(false);

    // Needs the grid, so it is created after it. What detail window it opens is settled later, in
    // FormCreate.
    Main_ztDataControl = kel::workbench::CriaControleDados(*this, grdRetornoPrincipal);
    // The activated signal comes from a choice made by the user, not from code that changes the
    // combo. The handler moves qryEmpresa to the chosen company before comboEmpresasExit, because
    // the pending check reads the company from that dataset.
    connect(comboEmpresas, qOverload<int>(&QComboBox::activated), this, [this] {
        kel::ui::guarded([this] {
            const QVariant codigo = comboEmpresas->currentData();
            // A combo with no current item gives an invalid value; the dataset then stays on its
            // row.
            if (codigo.isValid())
                qryEmpresa->Locate(QStringLiteral("CODIGO_EMPRESA"), codigo);
            comboEmpresasExit();
        });
    });
    connect(btnVerAtencao, &QPushButton::clicked, this, [this] { kel::ui::guarded([this] { btnVerAtencaoClick(); }); });
    connect(btnExportaExcel, &QToolButton::clicked, this, [this] { kel::ui::guarded([this] { btnExportaExcelClick(); }); });
    kel::ui::installGuardedEventFilter(nedtCodBanco, this);
    // Setting the value from code does not emit editingFinished, so FormShow and the pending
    // window call nedtCodBancoExit themselves after filling in a bank.
    connect(nedtCodBanco, &QLineEdit::editingFinished, this, [this] { kel::ui::guarded([this] { nedtCodBancoExit(); }); });
}

TF_ArquivoRetorno::~TF_ArquivoRetorno()
{
    // The detail window goes first: it reads this window while it closes.
    delete Main_ztDataControl;
    // Makes FormDetalhe answer null for the rest of the teardown instead of reading a deleted
    // control.
    Main_ztDataControl = nullptr;
    // The pointer is cleared only when it still names this window; a window created later may have
    // taken it over.
    if (F_ArquivoRetorno == this)
        F_ArquivoRetorno = nullptr;
    // The dataset goes before its provider, and the provider before its query, so none outlives
    // what it reads from.
    delete qryEmpresa;
    delete DSP_Empresa;
    delete Q_Empresa;
}

// Returns null when there is no data control, when no detail window exists, or when the window is
// of another class. Callers must test the result.
TF_ArquivoRetornoDetalhe* TF_ArquivoRetorno::FormDetalhe() const
{
    return Main_ztDataControl ? qobject_cast<TF_ArquivoRetornoDetalhe*>(Main_ztDataControl->FormDetail()) : nullptr;
}

// --- Company ---------------------------------------------------------------------

void TF_ArquivoRetorno::carregaEmpresas()
{
    kel::workbench::CarregaEmpresas(*qryEmpresa, *comboEmpresas);
}

// Reads the current row of qryEmpresa, not the combo. The result is 0 on "< Todas >", which the
// queries take as no choice of a single company.
double TF_ArquivoRetorno::EmpresaSelecionada() const
{
    return kel::workbench::EmpresaSelecionada(*qryEmpresa);
}

// Takes the dataset and the combo together, since the queries follow the first and the user sees
// the second.
bool TF_ArquivoRetorno::SelecionaEmpresa(double codigo)
{
    return kel::workbench::SelecionaEmpresa(*qryEmpresa, *comboEmpresas, codigo);
}

// A change of company refreshes the pending-returns box at once. The list keeps its rows until the
// next B_LocalizaClick.
void TF_ArquivoRetorno::comboEmpresasExit()
{
    ExibeAtencao(VisualizaAtencao());
}

void TF_ArquivoRetorno::nedtCodBancoExit()
{
    // An unknown code gives null and blanks the label, so the name of the previous bank does not
    // stay beside the new code. Main_CDSAfterInsert later copies this label into the new return.
    const QVariant nome = BuscaValorCampo(QStringLiteral("TORVA_FIN.BANCO"), QStringLiteral("NOME"),
                                          QStringLiteral("CODIGO_BANCO"), nedtCodBanco->Value());
    lblBanco->setText(nome.isNull() ? QString() : nome.toString());
}

// --- Creation and show -------------------------------------------------------------

void TF_ArquivoRetorno::FormCreate(QObject* Sender)
{
    TCF_EntryGrid7::FormCreate(Sender);
    // The data control calls this factory when it needs the detail window. Both hooks are set
    // inside it because they capture the window just created, and they are valid only while that
    // window lives.
    Main_ztDataControl->setFormDetail([this](QWidget* owner) -> QDialog* {
        auto* detalhe = new TF_ArquivoRetornoDetalhe(owner, connection());
        // A line stays in edit until another is posted (a title just picked
        // in it): closing the window keeps it or drops it with the return.
        Main_ztDataControl->DetailTables = [detalhe] { return QList<kel::data::ClientDataSet*>{&detalhe->cdsRetorno}; };
        // A return is never kept under a number that names no account.
        Main_ztDataControl->DetailCloseQuery = [detalhe] { detalhe->ConfereContaAoFechar(); };
        return detalhe;
    });
}

// The order matters: the companies are loaded before one can be selected, and the default bank is
// looked up for the company selected. The pending check comes after both.
void TF_ArquivoRetorno::FormShow(QObject* Sender)
{
    TCF_EntryGrid7::FormShow(Sender);
    carregaEmpresas();
    // A null company code converts to 0, which is the code of "< Todas >".
    SelecionaEmpresa(RetornaEmpresa().toDouble());
    // The same clock dates new returns in Main_CDSAfterInsert, so a return created today falls
    // inside the period proposed here.
    const QDate hoje = DataHoraServidor().date();
    cxDataInicial->setDate(hoje);
    cxDataFinal->setDate(hoje);
    // The window starts without a listing; the rows are read once the user locates or creates a
    // return.
    Main_CDS->Close();
    const QVariant padrao = BuscaValorCampo(QStringLiteral("TORVA_FIN.PARAMETROS"), QStringLiteral("BANCO_PADRAO"),
                                            QStringLiteral("CODIGO_EMPRESA"), EmpresaSelecionada());
    // The default bank fills an empty field only. A code already there, for example from an
    // earlier showing of the window, is kept.
    if (!padrao.isNull() && nedtCodBanco->Value() == 0) {
        nedtCodBanco->setValue(padrao.toDouble());
        nedtCodBancoExit();
    }
    ExibeAtencao(VisualizaAtencao());
    AtualizaBotoes();
}

void TF_ArquivoRetorno::Main_CDSAfterOpen(ClientDataSet& DataSet)
{
    TCF_EntryGrid7::Main_CDSAfterOpen(DataSet);
    // Repeated at each open. The key marked here is what upWhereKeyOnly uses to find the row, and
    // the marked computed fields are those that do not exist in TORVA_FIN.RETORNO.
    kel::workbench::MarcaChaveECalculadas(DataSet, QStringLiteral("SEQUENCIAL_RETORNO"), kCalculadas);
}

// --- Listing ---------------------------------------------------------------------------

void TF_ArquivoRetorno::SetarParametroMainQuery()
{
    // With 0 the first test of the company condition is true for every row, leaving the permitted
    // set as the limit. With 3, only the returns of company 3 pass, and only if that company is
    // permitted.
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaSelecionada());
    // Unlike the company, a bank of 0 is no wildcard: it is compared with CODIGO_BANCO like any
    // other code.
    Main_QRY->ParamByName(QStringLiteral("BANCO")).setAsFloat(nedtCodBanco->Value());
    // The query truncates R.DATA to the day, so both ends of the period are included whole: a
    // return stored at 23:50 on the final date is still listed.
    Main_QRY->ParamByName(QStringLiteral("DATA_INICIAL")).setAsDate(cxDataInicial->date());
    Main_QRY->ParamByName(QStringLiteral("DATA_FINAL")).setAsDate(cxDataFinal->date());
}

void TF_ArquivoRetorno::B_LocalizaClick(QObject*)
{
    // A date editor that loses focus settles the text typed in it, so the focus is moved before
    // the dates are read.
    nedtCodBanco->setFocus();
    // Equal dates pass and list a single day. The check comes before the list is closed, so a
    // refused period leaves the previous listing on screen.
    if (cxDataFinal->date() < cxDataInicial->date()) {
        dialogs().messageBox(QString::fromUtf8(kel::ui::kApplicationTitle),
                             QStringLiteral("A Data Inicial não poderá ser maior que a Data Final! Por favor, verifique! "),
                             MsgIcon::Error, MsgButtons::OK);
        kel::ui::Abort();
    }
    // The parameters are changed between Close and Open, so the rows read always match the filter
    // just taken.
    Main_CDS->Close();
    SetarParametroMainQuery();
    Main_CDS->Open();
    ExibeAtencao(VisualizaAtencao());
    AtualizaBotoes();
}

// Runs before the data control opens the list and inserts. The list is read
// again by its query when the detail window closes; one never located would
// read it with no company, bank or period and lose the new return, so it opens
// on the filter shown, which the new return (this bank, company and day) meets.
void TF_ArquivoRetorno::B_NovoClick(QObject*)
{
    // An open list keeps the parameters of its last listing, even if the filter controls were
    // changed since then.
    if (!Main_CDS->Active())
        SetarParametroMainQuery();
}

// --- Pending returns ----------------------------------------------------------------------

bool TF_ArquivoRetorno::VisualizaAtencao()
{
    Query q(connection());
    // Counts over every bank and date, since the box warns of what the current filter may hide.
    // The inner join leaves out returns without an account. The pending window uses the same join
    // and conditions, and the two must change together, or the box could appear over an empty
    // list.
    q.setSQL(QStringLiteral("SELECT /*PRG# 7580*/ COUNT(*) AS N FROM TORVA_FIN.RETORNO R "
                            "JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE "
                            "WHERE " KEL_RETORNO_EMPRESA_PERMITIDA " AND ") +
             QString::fromLatin1(kCondicaoPendente));
    // The company condition names :EMPRESA twice; one assignment by name serves both places.
    q.ParamByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaSelecionada());
    q.Open();
    // A COUNT without grouping gives exactly one row, so the field can be read without testing for
    // an empty result.
    return q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

void TF_ArquivoRetorno::ExibeAtencao(bool Value)
{
    grpAtencao->setVisible(Value);
    grpAtencao->setEnabled(Value);
    btnVerAtencao->setEnabled(Value);
}

void TF_ArquivoRetorno::btnVerAtencaoClick()
{
    // Created without an owner, so no parent widget will delete it; the guard below does.
    auto* atencao = new TF_ArquivoRetornoAtencao(nullptr, connection());
    // Frees the window when the scope ends, also when execModal leaves by an exception.
    struct Libera {
        TF_ArquivoRetornoAtencao* j;
        ~Libera() { delete j; }
    } libera{atencao};
    dialogs().execModal(*atencao);
}

void TF_ArquivoRetorno::btnExportaExcelClick()
{
    // Does nothing when no list is open or the list has no rows.
    if (Main_CDS->Active() && !Main_CDS->IsEmpty())
        ExportaGridExcel(grdRetornoPrincipal);
}

// --- Directory -------------------------------------------------------------------------------

QString TF_ArquivoRetorno::PegarDiretorioRetorno(double Empresa)
{
    // A company without a parameter row and one with a null folder both give an empty string.
    const QVariant d = BuscaValorCampo(QStringLiteral("TORVA_FIN.PARAMETROS"), QStringLiteral("DIRETORIO_RETORNO"),
                                       QStringLiteral("CODIGO_EMPRESA"), Empresa);
    return d.isNull() ? QString() : d.toString();
}

void TF_ArquivoRetorno::SetarDiretorioRetorno(const QString& Diretorio, double Empresa)
{
    // The member changes at once and the table is updated for later sessions. The UPDATE adds no
    // row: for a company without one in PARAMETROS the folder lives in the member alone, until the
    // next insert reads it again.
    DiretorioRetorno = Diretorio;
    connection()->ExecSQL(
        QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET DIRETORIO_RETORNO = :1 WHERE CODIGO_EMPRESA = :2"), {Diretorio, Empresa});
}

// --- New return ---------------------------------------------------------------------------------

void TF_ArquivoRetorno::Main_CDSBeforeInsert(ClientDataSet&)
{
    // Looks the code up in its own column, so a null result means that the bank does not exist.
    const double banco = nedtCodBanco->Value();
    if (BuscaValorCampo(QStringLiteral("TORVA_FIN.BANCO"), QStringLiteral("CODIGO_BANCO"), QStringLiteral("CODIGO_BANCO"), banco)
            .isNull()) {
        aviso(QStringLiteral("O Banco informado (") + kel::text::FloatToStr(banco) +
              QStringLiteral(") não foi localizado !\r\rInforme um Banco válido para processar um novo retorno."));
        // Stops before the row is created, so there is no half-filled return to cancel.
        kel::ui::Abort();
    }
    // Read again for each new return, because the company may have changed since the last one.
    DiretorioRetorno = PegarDiretorioRetorno(EmpresaSelecionada());
}

void TF_ArquivoRetorno::Main_CDSAfterInsert(ClientDataSet& ds)
{
    // The key is drawn at insertion, not at saving, so the return already has its number while it
    // is being filled in. An insert that is cancelled leaves a gap in the numbering.
    ds.FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).setAsFloat(RetornaSequencial(QStringLiteral("TORVA_FIN.SQ_RETORNO")));
    // Under "< Todas >" this is 0, which the list treats as a return without a company and shows
    // whichever permitted companies the user has.
    ds.FieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(EmpresaSelecionada());
    ds.FieldByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(nedtCodBanco->Value());
    // NOME_BANCO comes from a join, so a row not yet read by the query has no name; the label
    // supplies it meanwhile.
    ds.FieldByName(QStringLiteral("NOME_BANCO")).setAsString(lblBanco->text());
    // The time of day is stored too; the list drops it when it compares the period.
    ds.FieldByName(QStringLiteral("DATA")).setAsDateTime(DataHoraServidor());
    ds.FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(0);
}

void TF_ArquivoRetorno::Main_CDSBeforePost(ClientDataSet& ds)
{
    kel::db::Field& nome = ds.FieldByName(QStringLiteral("NOME_ARQUIVO"));
    // A name made of spaces counts as empty as well. Oracle treats an empty string as null, so the
    // dot is what keeps a value in the column; the grid's delegate hides it again.
    if (nome.AsString().trimmed().isEmpty())
        nome.setAsString(QStringLiteral("."));
}

// --- Ignore or delete -------------------------------------------------------------------------------

bool TF_ArquivoRetorno::ValidacaoRetornoExcluir()
{
    // The result tells btnIgnoradoClick what to do next: true means that the return has no
    // imported lines and can be deleted, false that it was kept and marked as ignored. A refusal
    // does not return but ends in Abort. The number is held in a variable because reopening the
    // list below loses the current row.
    const QVariant retorno = Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).Value();
    if (Main_CDS->FieldByName(QStringLiteral("EXCLUIDO")).AsFloat() > 0) {
        aviso(QStringLiteral("ATENÇÃO: Esse Retoro já esta Excluído/Ignorado!"));
        kel::ui::Abort();
    }
    if (Main_CDS->FieldByName(QStringLiteral("PROCESSADO")).AsFloat() > 0) {
        aviso(QStringLiteral("ATENÇÃO: Não é possível excluir um retorno já processado!"));
        kel::ui::Abort();
    }
    // Counts the imported lines still active; a null EXCLUIDO counts as active. A single one is
    // enough to refuse, since the lines have to be excluded before the return.
    const int ativas = connection()
                           ->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO "
                                                          "WHERE SEQUENCIAL_RETORNO = :1 AND NVL(EXCLUIDO, 0) = 0"),
                                           {retorno})
                           .toInt();
    if (ativas > 0) {
        aviso(QStringLiteral("ATENÇÃO: Este retorno não poderá ser excluido enquanto possuir arquivo importado!\r"
                             "Excluir os itens importados antes de prosseguir com a exclusão desta retorno."));
        kel::ui::Abort();
    }
    // From here on no line is active. This counts those already excluded, and the number serves
    // both the question and the logs.
    const int ignoradas = connection()
                              ->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO "
                                                             "WHERE SEQUENCIAL_RETORNO = :1 AND EXCLUIDO = 1"),
                                              {retorno})
                              .toInt();
    // The question is asked only when there are excluded lines. With none, the method goes on to
    // the deletion path without asking here.
    if (ignoradas > 0 &&
        dialogs().messageBox(QStringLiteral(".:: Confirmação ::."),
                             QStringLiteral("Deseja realmente Ignorar/Excluir esse Retorno?\r\rOBS: ESSE RETORNO SERÁ IGNORADO POR COMPLETO!"),
                             MsgIcon::Question, MsgButtons::YesNo) != kel::ui::mrYes)
        kel::ui::Abort();
    // In the log EXCLUIDO is a quantity, not the 0 or 1 flag it is in RETORNO. A return with one
    // log and 3 excluded lines gets 3 there, which the list then shows under "Ignorado" and adds
    // to "Total".
    connection()->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.LOG_RETORNO SET EXCLUIDO = :1 WHERE SEQUENCIAL_RETORNO = :2"),
                          {ignoradas, retorno});
    const int linhas = connection()
                           ->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                                           {retorno})
                           .toInt();
    // A return that has lines is marked and kept, so that its lines do not lose the return they
    // point to.
    if (linhas > 0) {
        Main_CDS->Edit();
        Main_CDS->FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(1);
        Main_CDS->Post();
        // Post changes the row in memory; ApplyUpdates sends it to the database, and 0 means that
        // no error is tolerated.
        Main_CDS->ApplyUpdates(0);
        // The status and the counters are computed by the query, so the list has to be read again
        // to show them. The parameters are unchanged, and Locate goes back to the same return.
        Main_CDS->Close();
        Main_CDS->Open();
        Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno);
        // Stops the caller from clicking the delete button on a return that must remain.
        return false;
    }
    return true;
}

void TF_ArquivoRetorno::btnIgnoradoClick(QObject*)
{
    // Without an open list or a row there is no return to check.
    if (!Main_CDS->Active() || Main_CDS->IsEmpty())
        return;
    // Clicking the hidden button takes the inherited deletion path, which reaches
    // Main_CDSBeforeDelete. In Qt a hidden button can be clicked from code, but a disabled one
    // ignores the click.
    if (ValidacaoRetornoExcluir())
        B_Exclui->click();
}

// Repeats the checks on the dataset itself, so they also hold for a deletion that did not pass
// through ValidacaoRetornoExcluir.
void TF_ArquivoRetorno::Main_CDSBeforeDelete(ClientDataSet& ds)
{
    const QVariant retorno = ds.FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).Value();
    if (ds.FieldByName(QStringLiteral("PROCESSADO")).AsFloat() > 0) {
        aviso(QStringLiteral("ATENÇÃO: Este retorno já foi processado e não poderá ser excluido!"));
        kel::ui::Abort();
    }
    // Counts excluded lines too, unlike the first count in ValidacaoRetornoExcluir: a return with
    // lines of any kind is marked there, not deleted.
    if (connection()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1"),
                                    {retorno})
            .toInt() > 0) {
        aviso(QStringLiteral("ATENÇÃO: Este retorno não poderá ser excluido enquanto possuir arquivo importado!"));
        kel::ui::Abort();
    }
    // The logs refer to the return by its number, so they are removed before it. This statement
    // comes last because the refusals above must leave the logs untouched.
    connection()->ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno});
}

// --- Pending-returns window ---------------------------------------------------------------------------

TF_ArquivoRetornoAtencao::TF_ArquivoRetornoAtencao(QWidget* owner, kel::db::Connection* connection)
    : TCF_EntryGrid7(owner, connection)
{
    setObjectName(QStringLiteral("F_ArquivoRetornoAtencao"));
    setWindowTitle(QStringLiteral("Arquivo de Retorno Atenção"));
    resize(640, 420);
    // Lists the same returns that VisualizaAtencao counts, oldest first. The bank comes by a left
    // join, so a return whose bank is not found still appears, without a name. DATA_RETORNO is the
    // date without its time, which a double-click uses as the period.
    Main_QRY->setSQL(QStringLiteral(
        "SELECT /*PRG# 7580*/ R.CODIGO_BANCO, B.NOME AS DESCRICAO_BANCO, C.NUMERO_CONTA, R.SEQUENCIAL_CONTA_CORRENTE,\n"
        "  R.SEQUENCIAL_RETORNO, R.DATA, TRUNC(R.DATA) AS DATA_RETORNO, 'Pendente' AS SITUACAO\n"
        "FROM TORVA_FIN.RETORNO R\n"
        "  JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN TORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO\n"
        "WHERE " KEL_RETORNO_EMPRESA_PERMITIDA " AND ") +
                     QString::fromLatin1(kCondicaoPendente) + QStringLiteral("\nORDER BY DATA_RETORNO, R.SEQUENCIAL_RETORNO"));
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).DataType = kel::db::FieldType::Float;
    // A null company matches no row, so nothing is listed until Main_QRYBeforeOpen sets it.
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).Clear();
    // The window shows returns and leads to them; changes are made in the main window.
    Main_CDS->ReadOnly = true;
    for (QToolButton* b : {B_Novo, B_Altera, btnIgnorado, B_Exclui, B_Localiza, B_Print})
        b->setVisible(false);
    grdAtencao = createDataGrid(Main_CDS);
    grdAtencao->setObjectName(QStringLiteral("grdAtencao"));
    auto* modelo = static_cast<kel::data::DataSetTableModel*>(grdAtencao->model());
    modelo->setColumns({{QStringLiteral("CODIGO_BANCO"), QStringLiteral("Banco"), {}},
                        {QStringLiteral("DESCRICAO_BANCO"), QStringLiteral("Nome Banco"), {}},
                        {QStringLiteral("NUMERO_CONTA"), QStringLiteral("Número Conta"), {}},
                        {QStringLiteral("SEQUENCIAL_RETORNO"), QStringLiteral("Número Retorno"), {}},
                        {QStringLiteral("DATA_RETORNO"), QStringLiteral("Data"), {}}});
    // Index 1 is the bank's name, which takes the spare width; it has to follow if the columns
    // above are reordered.
    grdAtencao->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    clientLayout()->addWidget(grdAtencao, 1);
    lblTotal = new QLabel(clientArea());
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignRight);
    clientLayout()->addWidget(lblTotal);
    connect(grdAtencao, &QTableView::doubleClicked, this, [this] { kel::ui::guarded([this] { grdAtencaoTVDblClick(); }); });
    // A window that only shows a list: Esc closes it as its exit button does.
    kel::ui::fechaComEsc(Sair1);
}

void TF_ArquivoRetornoAtencao::Main_QRYBeforeOpen()
{
    // Uses the company selected in the main window at this moment. Without a main window it falls
    // back to 0, which covers all the permitted companies.
    Main_QRY->ParamByName(QStringLiteral("EMPRESA")).setAsFloat(F_ArquivoRetorno ? F_ArquivoRetorno->EmpresaSelecionada() : 0);
}

void TF_ArquivoRetornoAtencao::FormShow(QObject* Sender)
{
    TCF_EntryGrid7::FormShow(Sender);
    // The company must be set between Close and Open: a list that is already open would keep the
    // rows of its earlier parameter.
    Main_CDS->Close();
    Main_QRYBeforeOpen();
    Main_CDS->Open();
    // Read after Open, when the dataset holds the rows of the new listing.
    lblTotal->setText(QString::number(Main_CDS->RecordCount()));
    // Hidden again here, after the inherited FormShow and the opening of the list have run, so the
    // buttons stay out of sight whatever those steps did to them.
    for (QToolButton* b : {B_Novo, B_Altera, btnIgnorado, B_Exclui, B_Localiza, B_Print})
        b->setVisible(false);
}

void TF_ArquivoRetornoAtencao::grdAtencaoTVDblClick()
{
    // Needs a main window to drive and a row to take the bank and the day from.
    if (!F_ArquivoRetorno || Main_CDS->IsEmpty())
        return;
    // The first and last dates both get this one day, so the period check in B_LocalizaClick
    // passes.
    const QDate dia = Main_CDS->FieldByName(QStringLiteral("DATA_RETORNO")).AsDateTime().date();
    F_ArquivoRetorno->nedtCodBanco->setValue(Main_CDS->FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat());
    F_ArquivoRetorno->cxDataInicial->setDate(dia);
    F_ArquivoRetorno->cxDataFinal->setDate(dia);
    // Called by hand because setting the code does not trigger the lookup of the bank's name.
    F_ArquivoRetorno->nedtCodBancoExit();
    // Runs the main window's own listing, which also refreshes its pending-returns box. The
    // company needs no change, since this list was read for the one selected there.
    F_ArquivoRetorno->B_LocalizaClick(F_ArquivoRetorno->B_Localiza);
    // Closes last, after the values have been read from the current row and the main list has been
    // opened.
    close();
}
