// The review of a return's lines between import and processing: the grid of
// 36 columns with its colours, the title pick with its audit row, ignoring and
// marking lines, the bank-341 correction, the title's details and the export.
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include "platform/ui/GuardedEvents.h"
#include "core/Error.h"
#include "core/Rotinas.h"
#include "platform/data/DataSetTableModel.h"
#include "platform/db/Connection.h"
#include "ui/base/AjusteColunas.h"
#include "platform/text/Format.h"
#include "platform/text/MascaraValor.h"
#include "platform/ui/DialogService.h"
#include "ui/base/TCF_Single_Form7.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using kel::data::ClientDataSet;
using kel::data::DataSetState;
using kel::ui::dialogs;
using kel::ui::MsgButtons;
using kel::ui::MsgIcon;

namespace {

// The semicolon parts the mask for positive amounts and zero from the one for negatives, so a
// negative amount carries its minus sign after "R$". configuraGradeRetorno hands it to each column
// flagged moeda, which affects only how the value is shown.
const QString kMoeda = QStringLiteral("R$ ,0.00;R$ - ,0.00");

// One row of the table from which the model, the hidden columns and the colour lookup are all
// built. A column's position here is its index in the grid, so inserting or moving a row shifts
// each index after it, including the one held in kColunaChave.
struct ColunaRevisao {
    // Data set field name, plain ASCII because it is read with fromLatin1 and compared byte by
    // byte with qstrcmp.
    const char* campo;
    // Caption in UTF-8, since configuraGradeRetorno converts it with fromUtf8 and the captions
    // have accents.
    const char* titulo;
    // Can only take editing away: ModeloRevisao::flags clears the editable flag when this is
    // false, but never sets it when the base model leaves it out.
    bool editavel;
    bool moeda;
};

// The grid's columns in display order; an empty caption is a hidden column.
const ColunaRevisao kColunas[] = {
    {"SELECIONA", "Excluir", true, false},
    {"LINHA", "Linha", false, false},
    {"SEQUENCIAL_TITULO_RECEBER", "Chave Título", true, false},
    {"NUMERO_CONTA_CORRENTE", "Nº C/C", true, false},
    {"DIGITO_CONTA_CORRENTE", "Dig. C/C", false, false},
    {"NUMERO_AGENCIA", "Nº Agência", false, false},
    {"DIGITO_AGENCIA", "Dig. Agência", false, false},
    {"NUMERO_TITULO", "Nº Título", false, false},
    {"NOSSO_NUMERO", "Nosso Nº", false, false},
    {"NOSSO_NUMERO_CORRESPONDENTE", "Nosso Nº Corresp.", false, false},
    {"CODIGO_OCORRENCIA", "Ocorrência", false, false},
    {"DESCRICAO_OCORRENCIA", "Descrição da Ocorrência", false, false},
    {"CARTEIRA_TITULO", "Carteira Título", true, false},
    {"CARTEIRA_BANCO", "Carteira Banco", true, false},
    {"VALOR_ABERTO", "Valor Aberto", false, true},
    {"VALOR_PAGO", "Valor Pago", false, true},
    {"VALOR_DESPESA", "Valor Despesas", false, true},
    {"VALOR_ACRESCIMO", "Valor Acréscimo", false, true},
    {"VALOR_DESCONTO", "Valor Desconto", false, true},
    {"VALOR_BRUTO", "Valor Bruto", false, true},
    {"MOTIVO_PROTESTO", "Motivo Protesto", true, false},
    {"VALOR_ENCARGOS", "Valor Encargos", false, true},
    {"CODIGO_EMPRESA_BANCO", "Cód. da Empresa no Banco", false, false},
    {"IDENTIFICACAO_EMPRESA", "Id. da Empresa Cobradora", false, false},
    {"DATA_CREDITO", "Data Crédito", false, false},
    {"DATA_MOVIMENTO", "Data Movimento", false, false},
    {"DATA_BAIXA", "Data Baixa", false, false},
    {"SEU_NUMERO", "Seu Nº", false, false},
    {"OBS_IMPORTACAO", "Observação da Importação", false, false},
    {"PROCESSADO", "", false, false},
    {"REJEITADO", "", false, false},
    {"MOTIVO_REJEICAO", "Motivo Rejeição", false, false},
    {"ATUALIZA_NOSSO_NUMERO", "", false, false},
    {"DESC_SITUACAO", "Situação", false, false},
    {"EXCLUIDO", "", false, false},
    {"IDENTIFICADOR_TITULO_BANCO", "Identificador Título Factoring", true, false},
};
// Must stay the index of SEQUENCIAL_TITULO_RECEBER in kColunas: SELECIONA is 0, LINHA is 1, so the
// title key is 2. FiltroChaveTitulo opens the title search on F3 only in this column.
constexpr int kColunaChave = 2;

// True for an inserted line as well as an edited one. Callers use it to decide whether Edit() is
// needed before writing a field, or Post() before the record is left.
bool emEdicao(const ClientDataSet& ds)
{
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

// The lines' grid: editable columns, colours, and typed keys checked.
class ModeloRevisao : public kel::data::DataSetTableModel {
public:
    // The window is kept as a plain pointer because colours, edit state and validation all come
    // from it; the model owns neither the window nor the data set.
    ModeloRevisao(TF_ArquivoRetornoDetalhe* janela, ClientDataSet* ds, QObject* pai)
        : DataSetTableModel(ds, pai), m_janela(janela)
    {
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Starts from what the base model allows and only removes flags, so a cell is editable
        // when both the base model and kColunas agree.
        Qt::ItemFlags f = DataSetTableModel::flags(index);
        if (index.isValid() && index.column() < int(std::size(kColunas)) && !kColunas[index.column()].editavel)
            f &= ~Qt::ItemIsEditable;
        // "Excluir" is ticked only while the lines may be edited.
        if (m_janela->grdTitulos->editTriggers() == QAbstractItemView::NoEditTriggers)
            f &= ~Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The colour belongs to the line, not the cell: only the row is passed on, so all columns
        // of a line come out alike.
        if (role == Qt::ForegroundRole && index.isValid())
            return m_janela->CorTextoLinha(index.row());
        return DataSetTableModel::data(index, role);
    }
    // Gate for typed values. Only the title key and the account number are checked through the
    // window; edits to other columns go straight to the base model. An accepted title key stops
    // here because AtribuiTituloLinha has written it, while an accepted account number still has
    // to be stored by the base call at the end.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::EditRole && index.isValid()) {
            const QString campo = QString::fromLatin1(kColunas[index.column()].campo);
            if ((campo == QStringLiteral("SEQUENCIAL_TITULO_RECEBER") || campo == QStringLiteral("NUMERO_CONTA_CORRENTE"))) {
                // Starts as false and is set only when the validation returns, so an error handled
                // by guarded counts as a refusal and the typed value is not stored.
                bool aceito = false;
                kel::ui::guarded([&] {
                    // The validation reads and writes the current record, so the data set must
                    // stand on the edited row first. Rows count from 0 and records from 1: row 4
                    // is record 5. Without this step the key could land on another line.
                    if (dataSet()->RecNo() != index.row() + 1)
                        dataSet()->setRecNo(index.row() + 1);
                    aceito = m_janela->ValidaDigitacaoLinha(campo, value);
                });
                // A title key accepted is in the line already, with the
                // line completed from its title.
                if (!aceito || campo == QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))
                    return aceito;
            }
        }
        return DataSetTableModel::setData(index, value, role);
    }

private:
    TF_ArquivoRetornoDetalhe* m_janela;
};

// "Detalhes do Título": the title of a line, and its client in the group
// "Cliente"; the base window's "&Sair" closes it, and Esc as it.
class TF_ArquivoRetornoDetalheTitulo : public TCF_Single_Form7 {
public:
    TF_ArquivoRetornoDetalheTitulo(QWidget* owner, kel::db::Connection* c, double chave_titulo)
        : TCF_Single_Form7(owner, c)
    {
        setObjectName(QStringLiteral("F_ArquivoRetornoDetalheTitulo"));
        setWindowTitle(QStringLiteral("Detalhes do Título"));
        // A line without a title key shows nothing.
        const QVariantList t = chave_titulo > 0
                                   ? c->ExecSQLFirstRow(QStringLiteral(
                                                            "SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO, "
                                                            "T.VALOR, C.RAZAO_SOCIAL, C.NOME_FANTAZIA FROM TORVA_FIN.TITULO_RECEBER T "
                                                            "JOIN TORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
                                                            "WHERE T.SEQUENCIAL_TITULO_RECEBER = :1"),
                                                        {chave_titulo})
                                   : QVariantList();
        // A null date gives an empty text instead of the formatting of an invalid date.
        const auto data = [](const QVariant& v) { return v.isNull() ? QString() : kel::text::DateToStr(v.toDateTime().date()); };
        // Adds one caption and value pair. The label takes its parent from the layout, so the
        // layout must already belong to a widget when this is called; that is why the title's form
        // is added to the client layout before its first row. The caption doubles as the object
        // name.
        const auto rotulo = [](QFormLayout* layout, const QString& titulo, const QString& texto) {
            auto* l = new QLabel(texto, layout->parentWidget());
            l->setObjectName(titulo);
            l->setTextInteractionFlags(Qt::TextSelectableByMouse);
            layout->addRow(titulo, l);
        };
        auto* titulo = new QFormLayout;
        clientLayout()->addLayout(titulo);
        rotulo(titulo, QStringLiteral("N° Titulo"), t.value(0).toString());
        rotulo(titulo, QStringLiteral("Vencimento Original"), data(t.value(1)));
        rotulo(titulo, QStringLiteral("Vencimento"), data(t.value(2)));
        // The amount needs its own test for an empty list: an invalid QVariant converts to 0, and
        // the window would show a zero amount for a line that has no title.
        rotulo(titulo, QStringLiteral("Valor"),
               t.isEmpty() ? QString() : kel::text::FormatFloat(kel::text::kMascaraValor, t.value(3).toDouble()));
        auto* cliente = new QGroupBox(QStringLiteral("Cliente"), clientArea());
        cliente->setObjectName(QStringLiteral("grpCliente"));
        auto* doCliente = new QFormLayout(cliente);
        rotulo(doCliente, QStringLiteral("Razão Social"), t.value(4).toString());
        rotulo(doCliente, QStringLiteral("Nome Fantasia"), t.value(5).toString());
        clientLayout()->addWidget(cliente);
        clientLayout()->addStretch(1);
        resize(460, 260);
        kel::ui::fechaComEsc(Sair1);
    }
};

// Opens the title search when F3 is pressed in the title key column of the grid. It is a child of
// the grid, so it is destroyed with it.
class FiltroChaveTitulo : public QObject {
public:
    FiltroChaveTitulo(TF_ArquivoRetornoDetalhe* janela, QTableView* grade) : QObject(grade), m_janela(janela), m_grade(grade) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // With no current cell the column is -1, which fails the comparison, and F3 goes on to the
        // grid like any other key.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 &&
            m_grade->currentIndex().column() == kColunaChave) {
            kel::ui::guarded([this] { m_janela->DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick(); });
            // The key is consumed even when the click handler returns without opening the search,
            // for example on a processed return, so the grid does not act on it too.
            return true;
        }
        return false;
    }

private:
    TF_ArquivoRetornoDetalhe* m_janela;
    QTableView* m_grade;
};

} // namespace

// Sets up the review grid once its widgets exist: model and columns first, then hidden columns and
// key filter, then the data set event and the buttons. CorTextoLinha depends on the model
// installed here having its columns in the order of kColunas.
void TF_ArquivoRetornoDetalhe::configuraGradeRetorno()
{
    auto* modelo = new ModeloRevisao(this, &cdsRetorno, grdTitulos);
    QList<kel::data::DataSetTableModel::Column> colunas;
    // The last value of each column is true only for SELECIONA, the column that flags() treats as
    // a tick box.
    for (const ColunaRevisao& c : kColunas)
        colunas.append({QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.moeda ? kMoeda : QString(),
                        qstrcmp(c.campo, "SELECIONA") == 0});
    modelo->setColumns(colunas);
    // The old model is remembered before the swap and deleted after it, because
    // QTableView::setModel does not delete the model it replaces and the view must not be left
    // pointing at a destroyed one.
    QAbstractItemModel* antigo = grdTitulos->model();
    grdTitulos->setModel(modelo);
    // Has to follow setModel, which gives the view a new selection model; attaching earlier would
    // tie the data set to the one being replaced.
    modelo->attachSelectionModel(grdTitulos->selectionModel());
    delete antigo;
    // Hidden columns stay in the model on purpose: CorTextoLinha reads EXCLUIDO through its column
    // although the user never sees it. Hiding comes after setModel because the view has these
    // columns only from then on.
    for (int i = 0; i < int(std::size(kColunas)); ++i)
        grdTitulos->setColumnHidden(i, kColunas[i].titulo[0] == '\0');
    kel::ui::ajustaColunas(grdTitulos);
    kel::ui::installGuardedEventFilter(grdTitulos, new FiltroChaveTitulo(this, grdTitulos));

    cdsRetorno.AfterDelete = [this](ClientDataSet& ds) { cdsRetornoAfterDelete(ds); };
    // Connects a button to a parameterless method of this window, run inside guarded so that an
    // error raised by the method does not escape into Qt's signal delivery. The window is the
    // context object, so the connection ends with it.
    const auto liga = [this](QPushButton* b, void (TF_ArquivoRetornoDetalhe::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { kel::ui::guarded([this, f] { (this->*f)(); }); });
    };
    liga(btnExcluir, &TF_ArquivoRetornoDetalhe::btnExcluirClick);
    liga(btnSelecionarTodos, &TF_ArquivoRetornoDetalhe::b_SelecionarTodosClick);
    liga(btnDesmarcarTodos, &TF_ArquivoRetornoDetalhe::b_DesmarcarTodosClick);
    liga(btnInverterSelecao, &TF_ArquivoRetornoDetalhe::b_InverterSelecaoClick);
    liga(btnDetalhes, &TF_ArquivoRetornoDetalhe::btnDetalhesClick);
    liga(B_Corrige, &TF_ArquivoRetornoDetalhe::B_CorrigeClick);
    liga(btnExportar, &TF_ArquivoRetornoDetalhe::btnExportaExcelClick);
}

// Picks the colour of a whole line; the first rule that matches wins. An ignored line is grey even
// if its title is settled, and red is left for lines that need attention.
QColor TF_ArquivoRetornoDetalhe::CorTextoLinha(int linha) const
{
    auto* modelo = static_cast<kel::data::DataSetTableModel*>(grdTitulos->model());
    // Finds the field's column by its position in kColunas and takes the text from the model by
    // row, because the line being painted need not be the current record of cdsRetorno. A name
    // that is not in the table gives an empty text.
    const auto texto = [modelo, linha](const char* campo) {
        for (int i = 0; i < int(std::size(kColunas)); ++i)
            if (qstrcmp(kColunas[i].campo, campo) == 0)
                return modelo->displayText(linha, i);
        return QString();
    };
    if (texto("EXCLUIDO") == QStringLiteral("1"))
        return QColor(Qt::gray);
    // A settlement date alone is not enough: a line with a date and the situation "OK" passes this
    // rule, while the same date with any other situation, an empty one included, turns it red.
    if (!texto("DATA_BAIXA").trimmed().isEmpty() && texto("DESC_SITUACAO") != QStringLiteral("OK"))
        return QColor(Qt::red);
    // Applies only until the return is processed. B_CorrigeClick replaces the occurrence 16 with
    // 12, after which this rule no longer matches the line.
    if (!processou && CampoRetorno(QStringLiteral("CODIGO_BANCO")).toInt() == 341 && texto("CODIGO_OCORRENCIA") == QStringLiteral("16"))
        return QColor(Qt::red);
    return QColor(Qt::black);
}

// --- Audit ----------------------------------------------------------------------------------

bool TF_ArquivoRetornoDetalhe::GravaLogAuditoria(const QString& form, const QString& action, const QString& observacao)
{
    try {
        // The setting's value 0 switches the audit on; null, missing or any
        // other value leaves it off.
        const QVariant ativa = BuscaConfiguracao(QStringLiteral("ativa_log_auditoria"));
        bool numero = false;
        if (ativa.isNull() || ativa.toDouble(&numero) != 0 || !numero)
            return false;
        conexao()->ExecSQL(QStringLiteral("INSERT INTO TORVA.LOG_TORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO) "
                                          "VALUES (USER, SYSDATE, SUBSTR(:1, 1, 50), SUBSTR(:2, 1, 50), SUBSTR(:3, 1, 50))"),
                           {form, action, observacao});
        return true;
    } catch (...) {
        return false;
    }
}

namespace {
QString observacaoAuditoria(const QString& arquivo, const QString& linha, const QString& antiga, const QString& nova)
{
    return QStringLiteral("Alterou registro de retorno do arquivo \"") + arquivo + QStringLiteral("\":") +
           QStringLiteral(" Linha(") + linha + QStringLiteral("),") + QStringLiteral(" chave Tit. Antiga(") + antiga +
           QStringLiteral("),") + QStringLiteral(" chave Tit. Nova(") + nova + QStringLiteral(")");
}
} // namespace

// Checks a typed title key or account number for the current record of cdsRetorno, and returns
// true when it is accepted. The two cases leave different work to the caller: a title key is fully
// written here, while for an account only SEQUENCIAL_CONTA_CORRENTE is set and the typed number
// itself is stored by ModeloRevisao::setData.
bool TF_ArquivoRetornoDetalhe::ValidaDigitacaoLinha(const QString& campo, const QVariant& valor)
{
    if (RetornoProcessado())
        return false;
    // Stays 0 when the cell was emptied. For a title key that means no title and skips the
    // existence check; for an account number 0 is looked up like any other number.
    double numero = 0;
    const QString texto = valor.toString().trimmed();
    if (!texto.isEmpty() && !kel::text::TryStrToFloat(texto, numero)) {
        ExibeMensagem(QStringLiteral("Valor inválido: ") + texto, alerta);
        return false;
    }
    const double banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toDouble();
    const QString arquivo = cdsLog.Active() && !cdsLog.IsEmpty() ? cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString() : QString();
    const QString linha = cdsRetorno.FieldByName(QStringLiteral("LINHA")).AsString();
    if (campo == QStringLiteral("SEQUENCIAL_TITULO_RECEBER")) {
        const QString antiga = cdsRetorno.FieldByName(campo).AsString();
        // The title must belong to the return's bank, not merely exist, so a valid key of another
        // bank is refused with the same message.
        if (numero > 0 && conexao()
                                  ->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER "
                                                                 "WHERE SEQUENCIAL_TITULO_RECEBER = :1 AND CODIGO_BANCO = :2"),
                                                  {numero, banco})
                                  .toInt() == 0) {
            ExibeMensagem(QStringLiteral("Título ") + texto + QStringLiteral(" não encontrado entre os títulos do banco do retorno."),
                          alerta);
            return false;
        }
        // Typed text is passed on trimmed, and a value that is already numeric keeps its type;
        // AtribuiTituloLinha chooses between setAsString and setValue by that type.
        AtribuiTituloLinha(valor.typeId() == QMetaType::QString ? QVariant(texto) : valor);
        // Logged only after the assignment, which throws when the title cannot be applied, so a
        // failed change leaves no audit row. The old key was read beforehand because the
        // assignment overwrites it.
        if (antiga != kel::text::FloatToStr(numero))
            GravaLogAuditoria(QStringLiteral("F_ArquivoRetornoDetalhe"), QStringLiteral("update"),
                              observacaoAuditoria(arquivo, linha, antiga, kel::text::FloatToStr(numero)));
        return true;
    }
    // An account number: an account of the return's bank, whose key the line then takes.
    const QVariant conta = conexao()->ExecSQLScalar(
        QStringLiteral("SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.CONTA_CORRENTE C "
                       "JOIN TORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                       "WHERE C.NUMERO_CONTA = :1 AND A.CODIGO_BANCO = :2 ORDER BY C.SEQUENCIAL_CONTA_CORRENTE"),
        {numero, banco});
    if (conta.isNull()) {
        ExibeMensagem(QStringLiteral("Conta ") + texto + QStringLiteral(" não encontrada entre as contas do banco do retorno."),
                      alerta);
        return false;
    }
    const QString antiga = cdsRetorno.FieldByName(campo).AsString();
    // The model may have put the line in edit already, and an edit in progress is kept. The line
    // is not posted here.
    if (!emEdicao(cdsRetorno))
        cdsRetorno.Edit();
    cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setValue(conta);
    if (antiga != texto)
        GravaLogAuditoria(QStringLiteral("F_ArquivoRetornoDetalhe"), QStringLiteral("update"),
                          QStringLiteral("Alterou conta da linha ") + linha + QStringLiteral(" do retorno: ") + antiga +
                              QStringLiteral(" -> ") + texto);
    return true;
}

// --- Title pick ---------------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::AtribuiTituloLinha(const QVariant& chave)
{
    kel::data::ClientDataSet& ds = cdsRetorno;
    const auto campo = [&ds](const char* nome) -> kel::db::Field& { return ds.FieldByName(QString::fromLatin1(nome)); };
    // A line already in edit keeps what it held before, should the title
    // refuse it; one that was not leaves its edit as it came.
    const bool jaEditava = emEdicao(ds);
    // The copy is taken before any field is touched. It is needed only for a line already in edit,
    // because Cancel would also throw away the user's earlier unposted changes.
    const QVariantList antes = jaEditava ? ds.currentValues() : QVariantList();
    if (!jaEditava)
        ds.Edit();
    try {
        kel::db::Field& titulo = campo("SEQUENCIAL_TITULO_RECEBER");
        if (chave.typeId() == QMetaType::QString)
            titulo.setAsString(chave.toString());
        else
            titulo.setValue(chave);
        // The line as the import leaves it before it completes a line: what
        // the completion derives from a title it may not write (a remark of
        // a key not found, the split of a title's payment, a settlement
        // date) is not left from the title the line named before.
        static const QVariant nulo;
        // Cleared after the new key is set and before BuscaDadosTitulo runs, since clearing later
        // would wipe what it fills in. VALOR_BRUTO and VALOR_ACRESCIMO are reset to 0 instead of
        // null.
        for (const char* nome : {"OBS_IMPORTACAO", "VALOR_TITULO", "VALOR_ABERTO", "DATA_BAIXA"})
            campo(nome).setValue(nulo);
        for (const char* nome : {"VALOR_BRUTO", "VALOR_ACRESCIMO"})
            campo(nome).setAsFloat(0);
        // Completed from its title exactly as the import completes a line
        // whose title it found: its company's parameters, settlement type,
        // history and the payment's split, from the line's own account,
        // dates, occurrence and paid amount.
        BuscaDadosTitulo(campo("SEQUENCIAL_CONTA_CORRENTE").AsFloat(), campo("SEQUENCIAL_CONTA_ORIGINAL").AsFloat(),
                         titulo.AsFloat(), true, true, true, true, true);
        // The grid marks a title already settled, as after the import.
        const double chaveTitulo = titulo.AsFloat();
        if (chaveTitulo > 0)
            campo("DATA_BAIXA").setValue(conexao()->ExecSQLScalar(
                QStringLiteral("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                {chaveTitulo}));
    } catch (...) {
        // A line this method put in edit is simply cancelled.
        if (!jaEditava) {
            ds.Cancel();
        } else {
            // Restores each field by position: indices runs 0, 1, 2 and so on, matching the order
            // of currentValues. valores holds pointers into antes, so that list must stay alive
            // and unchanged until setFieldValues returns.
            std::vector<int> indices(antes.size());
            std::vector<const QVariant*> valores(antes.size());
            for (int i = 0; i < int(antes.size()); ++i) {
                indices[i] = i;
                valores[i] = &antes[i];
            }
            ds.setFieldValues(indices.data(), valores.data(), int(antes.size()));
        }
        // Passed on after the line is restored, so the callers skip their audit row and the error
        // still reaches the user's guarded event.
        throw;
    }
}

// Lets the user search for the title of a line whose NUMERO_TITULO is empty; a line that already
// has a number, an empty grid or a processed return is left alone. FiltroChaveTitulo calls it on
// F3.
void TF_ArquivoRetornoDetalhe::DtvRetornoSEQUENCIAL_TITULO_RECEBERPropertiesButtonClick()
{
    if (!cdsRetorno.Active() || cdsRetorno.IsEmpty() || RetornoProcessado() ||
        !cdsRetorno.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString().isEmpty())
        return;
    // The search takes the SQL as one text, so the bank is put into it directly; converting it to
    // an integer first means only a number can get there.
    const qint64 banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toLongLong();
    const QString sql =
        QStringLiteral("SELECT T.SEQUENCIAL_TITULO_RECEBER AS \"Chave Título\", T.NUMERO_TITULO AS \"N° Titulo\", "
                       "TRIM(TO_CHAR(T.VALOR, 'L999999999999G999G999G999G999D99')) AS \"Valor\", "
                       "C.RAZAO_SOCIAL AS \"Razão Social Cliente\", C.NOME_FANTAZIA AS \"Nome Fantasia Cliente\" "
                       "FROM TORVA_FIN.TITULO_RECEBER T JOIN TORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
                       "WHERE T.CODIGO_BANCO = %1 ORDER BY T.SEQUENCIAL_TITULO_RECEBER")
            .arg(banco);
    TF_PesquisaGlobal7 pesquisa(this, conexao());
    const QVariant escolhido = pesquisa.Open(sql, 1, 2, 1, pgWordSearch);
    // A null result means that nothing was picked, and the line keeps its key without entering
    // edit.
    if (escolhido.isNull())
        return;
    const QString antiga = cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsString();
    AtribuiTituloLinha(escolhido);
    const QString nova = cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsString();
    // Both keys are read through AsString of the same field, so they compare in the same format,
    // and picking the title the line already had writes no audit row.
    if (antiga != nova)
        GravaLogAuditoria(QStringLiteral("F_ArquivoRetornoDetalhe"), QStringLiteral("update"),
                          observacaoAuditoria(cdsLog.Active() && !cdsLog.IsEmpty()
                                                  ? cdsLog.FieldByName(QStringLiteral("ARQUIVO")).AsString()
                                                  : QString(),
                                              cdsRetorno.FieldByName(QStringLiteral("LINHA")).AsString(), antiga, nova));
}

// --- Ignoring and marking lines ------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::btnExcluirClick()
{
    if (!cdsRetorno.Active() || cdsRetorno.IsEmpty()) {
        dialogs().messageBox(QStringLiteral(".:: Advertência ::."), QStringLiteral("Nenhum registro selecionado para ser excluído!"),
                             MsgIcon::Warning, MsgButtons::OK);
        kel::ui::Abort();
    }
    if (dialogs().messageBox(QStringLiteral(".:: Confirmação de Exclusão ::."),
                             QStringLiteral("Deseja realmente excluir o registro selecionado?"), MsgIcon::Warning,
                             MsgButtons::YesNo) != kel::ui::mrYes)
        return;
    // A tick just made may still be in an open edit; posting it first gives the loop a settled
    // record to start from.
    if (emEdicao(cdsRetorno))
        cdsRetorno.Post();
    // Counts the ticked lines, as the loop ends on the first record and could not otherwise tell
    // whether anything was changed.
    int marcadas = 0;
    {
        // The grid follows once, when the loop ends (at every line, a large
        // return would take minutes).
        const kel::data::ScopedDisableControls grade(cdsRetorno);
        for (cdsRetorno.First(); !cdsRetorno.Eof(); cdsRetorno.Next()) {
            // A null SELECIONA reads as something other than "1", so a line that was never ticked
            // is skipped.
            if (cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).AsString() != QStringLiteral("1"))
                continue;
            ++marcadas;
            cdsRetorno.Edit();
            cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).setAsInteger(0);
            cdsRetorno.FieldByName(QStringLiteral("EXCLUIDO")).setAsInteger(1);
            cdsRetorno.Post();
        }
        // Inside the block, so the return to the first line happens before the grid follows the
        // data set again.
        cdsRetorno.First();
    }
    if (marcadas == 0) {
        ExibeMensagem(QStringLiteral("Nenhum registro selecionado para ser excluído!"), alerta);
        if (grdTitulos->isEnabled())
            grdTitulos->setFocus();
        kel::ui::Abort();
    }
    const bool temLinhas = !cdsRetorno.IsEmpty();
    // A null PROCESSADO or EXCLUIDO converts to 0 and counts as open. RetornoProcessado is asked
    // as well, so either source can close the return for ignoring and processing.
    const bool aberto = CampoRetorno(QStringLiteral("PROCESSADO")).toDouble() == 0 &&
                        CampoRetorno(QStringLiteral("EXCLUIDO")).toDouble() == 0 && !RetornoProcessado();
    // The account field and the import button are usable only while the return has no lines;
    // details, ignoring and processing need lines, and the last two an open return too.
    DBEContaCorrente->setEnabled(!temLinhas);
    btnDetalhes->setEnabled(temLinhas);
    btnExcluir->setEnabled(temLinhas && aberto);
    B_ProcessarRetorno->setEnabled(temLinhas && aberto);
    B_ImportarArquivo->setEnabled(!temLinhas);
}

// Writes the same mark, 1 or 0, to every line, lines already ignored included, and ends on the
// first one. The guard lives until the method returns, so the grid is refreshed once, after the
// final First().
void TF_ArquivoRetornoDetalhe::MarcaLinhas(int valor)
{
    if (emEdicao(cdsRetorno))
        cdsRetorno.Post();
    const kel::data::ScopedDisableControls grade(cdsRetorno);
    for (cdsRetorno.First(); !cdsRetorno.Eof(); cdsRetorno.Next()) {
        cdsRetorno.Edit();
        cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).setAsInteger(valor);
        cdsRetorno.Post();
    }
    cdsRetorno.First();
}

void TF_ArquivoRetornoDetalhe::b_SelecionarTodosClick()
{
    MarcaLinhas(1);
}

void TF_ArquivoRetornoDetalhe::b_DesmarcarTodosClick()
{
    MarcaLinhas(0);
}

void TF_ArquivoRetornoDetalhe::b_InverterSelecaoClick()
{
    if (emEdicao(cdsRetorno))
        cdsRetorno.Post();
    const kel::data::ScopedDisableControls grade(cdsRetorno);
    for (cdsRetorno.First(); !cdsRetorno.Eof(); cdsRetorno.Next()) {
        // Null is kept apart as -1 but ends up like 0: null and 0 become 1, and only 1 becomes 0.
        // Applying it twice therefore turns a null into 0, not back into null.
        const int atual = cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).IsNull()
                              ? -1
                              : cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).AsInteger();
        cdsRetorno.Edit();
        cdsRetorno.FieldByName(QStringLiteral("SELECIONA")).setAsInteger(atual == 1 ? 0 : 1);
        cdsRetorno.Post();
    }
    cdsRetorno.First();
}

// --- Bank 341, details, export -------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::B_CorrigeClick()
{
    if (!cdsRetorno.Active() || cdsRetorno.IsEmpty() || RetornoProcessado())
        return;
    const int banco = CampoRetorno(QStringLiteral("CODIGO_BANCO")).toInt();
    if (!emEdicao(cdsRetorno))
        cdsRetorno.Edit();
    cdsRetorno.FieldByName(QStringLiteral("CODIGO_OCORRENCIA")).setAsInteger(12);
    // The description depends on the bank: BuscaInstrucaoBanco turns occurrence 12 and the bank
    // into the instruction key by which the text is looked up.
    const QVariant descricao = BuscaValorCampo(QStringLiteral("TORVA_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO"),
                                               QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), BuscaInstrucaoBanco(12, banco));
    cdsRetorno.FieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).setValue(descricao);
    cdsRetorno.Post();
    AtualizaBotoesLinhas();
}

void TF_ArquivoRetornoDetalhe::btnDetalhesClick()
{
    // Without a current line the key is 0, and the window opens with blank values instead of
    // running its query.
    const double chave = cdsRetorno.Active() && !cdsRetorno.IsEmpty()
                             ? cdsRetorno.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat()
                             : 0;
    TF_ArquivoRetornoDetalheTitulo janela(this, conexao(), chave);
    dialogs().execModal(janela);
}

void TF_ArquivoRetornoDetalhe::btnExportaExcelClick()
{
    if (cdsRetorno.Active() && !cdsRetorno.IsEmpty())
        ExportaGridExcel(grdTitulos);
}

// --- Deleting lines ---------------------------------------------------------------------------------

void TF_ArquivoRetornoDetalhe::cdsRetornoAfterDelete(ClientDataSet& ds)
{
    // A count above 0 means the deletion was refused; throwing here also keeps the log from being
    // cleared for a line that is still in the database.
    if (ds.ApplyUpdates(0) > 0)
        throw kel::core::Error(QStringLiteral("Não foi possível excluir a linha do retorno."));
    if (!ds.IsEmpty())
        return;
    // No line left: the return keeps no log.
    kel::db::Connection& c = *conexao();
    const double retorno = SequencialRetorno();
    // The order matters: errors and items are found through LOG_RETORNO, so its rows must go last.
    // Deleted first, they would leave both subqueries empty and the dependent rows behind.
    c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO_ERRO WHERE ID_LOG_RETORNO IN "
                             "(SELECT ID_LOG_RETORNO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1)"),
              {retorno});
    c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO_ITEM WHERE ID_LOG_RETORNO IN "
                             "(SELECT ID_LOG_RETORNO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1)"),
              {retorno});
    c.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1"), {retorno});
    // Reopens the error list after its rows were deleted, so that the window does not go on
    // showing them.
    AbreErros();
}
