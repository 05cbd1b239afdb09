/*
 * Shows one refused record in a dialog and turns the operator's choice into a reconcile action.
 * The constructor reads the record's values from the dataset once, as texts, and derives from them
 * the grid's columns and the actions on offer. DisplayFieldValues fills the grid from these copies
 * according to the two filters and the chosen action, and typed corrections go back into the
 * copies. The dataset itself is written in OKBtnClick, when the action is to correct. m_rowFields
 * ties the shown rows to m_fields and is rebuilt on each refill.
 */
#include "ui/reconcile/TReconcileErrorForm.h"
#include "platform/ui/DialogService.h"
#include "ui/controls/TRadioGroup.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using kel::data::ReconcileAction;
using kel::ui::guarded;

// Also a marker: DisplayFieldValues compares the stored texts with it to decide whether a field
// has a value.
const QString TReconcileErrorForm::Unchanged = QStringLiteral("<Inalterado>");
const QString TReconcileErrorForm::Binary = QStringLiteral("(Binary)");
const QString TReconcileErrorForm::NoRecords = QStringLiteral("<Sem Registros>");

namespace {

QString kindName(kel::data::UpdateKind kind)
{
    switch (kind) {
    case kel::data::ukModify: return QStringLiteral("Alteração");
    case kel::data::ukInsert: return QStringLiteral("Inclusão");
    case kel::data::ukDelete: return QStringLiteral("Exclusão");
    }
    return {};
}

QString columnCaption(TReconcileErrorForm::ValueColumn c, kel::data::UpdateKind kind)
{
    switch (c) {
    case TReconcileErrorForm::FieldNameColumn: return QStringLiteral("Nome do Campo");
    // A modification gives "Alteração do Valor", an insertion "Inclusão do Valor".
    case TReconcileErrorForm::NewValueColumn: return kindName(kind) + QStringLiteral(" do Valor");
    case TReconcileErrorForm::CurValueColumn: return QStringLiteral("Valor Conflitante");
    case TReconcileErrorForm::OldValueColumn: return QStringLiteral("Valor Original");
    }
    return {};
}

} // namespace

QString TReconcileErrorForm::FieldValueText(const kel::db::Field& field, const QVariant& value)
{
    // Tested before the blob case, so that a blob without a value reads as Unchanged and not as
    // Binary. A null held in a valid QVariant counts as a value and goes on.
    if (!value.isValid())
        return Unchanged;
    if (field.DataType() == kel::db::FieldType::Blob)
        return Binary;
    try {
        return kel::db::variantAsString(value);
    } catch (...) {
        // A failed conversion becomes the cell's text, so one unreadable value does not keep the
        // dialog from opening.
        return kel::ui::exceptionText(std::current_exception());
    }
}

TReconcileErrorForm::TReconcileErrorForm(kel::data::ClientDataSet& DataSet, kel::data::UpdateKind UpdateKind,
                                         const kel::data::ReconcileError& ReconcileError, QWidget* owner)
    : kel::ui::GuardedEvents<QDialog>(owner), m_dataSet(DataSet), m_kind(UpdateKind)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Erro"));

    // The record's values, as texts, once.
    bool anyConflict = false;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const kel::db::Field& f = DataSet.Fields(i);
        FieldValues v;
        v.index = i;
        v.name = f.FieldName();
        // The client dataset's own readings of the refused record.
        const QVariant server = DataSet.fieldCurValue(i);
        v.newValue = UpdateKind == kel::data::ukDelete ? Unchanged : FieldValueText(f, DataSet.fieldNewValue(i));
        v.curValue = FieldValueText(f, server);
        v.oldValue = UpdateKind == kel::data::ukInsert ? Unchanged : FieldValueText(f, DataSet.fieldOldValue(i));
        // One valid server value is enough to bring in the conflict column, the conflict filter
        // and two more actions below.
        anyConflict = anyConflict || server.isValid();
        m_fields.append(v);
    }

    // The order is name, new, conflicting, original for a modification; name, new, conflicting for
    // an insertion; name, original, conflicting for a deletion. Since positions vary, later code
    // asks m_columns which value a column holds.
    m_columns.append(FieldNameColumn);
    if (UpdateKind == kel::data::ukDelete)
        m_columns.append(OldValueColumn);
    else
        m_columns.append(NewValueColumn);
    if (anyConflict)
        m_columns.append(CurValueColumn);
    if (UpdateKind == kel::data::ukModify)
        m_columns.append(OldValueColumn);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout();
    UpdateTypeLabel = new QLabel(QStringLiteral("Tipo de Atualização:"), this);
    UpdateType = new QLabel(kindName(UpdateKind), this);
    UpdateType->setObjectName(QStringLiteral("UpdateType"));
    QFont bold = UpdateType->font();
    bold.setBold(true);
    UpdateType->setFont(bold);
    ErrorMsgLabel = new QLabel(QStringLiteral("Mensagem de Erro:"), this);
    ErrorMsg = new QPlainTextEdit(this);
    ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
    ErrorMsg->setReadOnly(true);
    ErrorMsg->setPlainText(ReconcileError.Context.isEmpty()
                               ? ReconcileError.Message
                               : ReconcileError.Message + QLatin1Char('\n') + ReconcileError.Context);
    ErrorMsg->setFixedHeight(ErrorMsg->fontMetrics().height() * 4);
    top->addWidget(UpdateTypeLabel, 0, 0);
    top->addWidget(UpdateType, 0, 1);
    top->addWidget(ErrorMsgLabel, 1, 0, Qt::AlignTop);
    top->addWidget(ErrorMsg, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    UpdateData = new QTableWidget(this);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    UpdateData->setColumnCount(m_columns.size());
    QStringList captions;
    for (ValueColumn c : m_columns)
        captions.append(columnCaption(c, UpdateKind));
    UpdateData->setHorizontalHeaderLabels(captions);
    UpdateData->verticalHeader()->setVisible(false);
    // Measured on tall and descending letters, plus 7 pixels: a text of 15 pixels gives rows of
    // 22.
    UpdateData->verticalHeader()->setDefaultSectionSize(
        UpdateData->fontMetrics().boundingRect(QStringLiteral("SWgjp")).height() + 7);
    // The field names keep their width; the value columns share the rest.
    UpdateData->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int c = 1; c < m_columns.size(); ++c)
        UpdateData->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    // The triggers allow editing in general; the item flags set in DisplayFieldValues narrow it to
    // the new values while correcting.
    UpdateData->setEditTriggers(QAbstractItemView::AllEditTriggers);
    UpdateData->setMinimumSize(520, 180);
    layout->addWidget(UpdateData, 1);

    auto* bottom = new QHBoxLayout();
    ActionGroup = new TRadioGroup(this);
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    ActionGroup->setTitle(QStringLiteral("Ação"));
    QStringList items = {QStringLiteral("Pular"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir")};
    // Runs parallel to the items, since Action() looks up the item's index here: 1 is raCancel
    // and, with a conflict, 3 is raRefresh. Both lists must grow in the same order.
    m_actions = {kel::data::raSkip, kel::data::raCancel, kel::data::raCorrect};
    if (anyConflict) {
        items << QStringLiteral("Atualizar") << QStringLiteral("Juntar");
        m_actions << kel::data::raRefresh << kel::data::raMerge;
    }
    ActionGroup->setItems(items);
    ActionGroup->setItemIndex(0);
    bottom->addWidget(ActionGroup);

    auto* checks = new QVBoxLayout();
    ConflictsOnly = new QCheckBox(QStringLiteral("Mostrar somente campos conflitantes"), this);
    ConflictsOnly->setObjectName(QStringLiteral("ConflictsOnly"));
    // Without a server value this filter would hide the whole record, so it is then unchecked and
    // disabled.
    ConflictsOnly->setEnabled(anyConflict);
    ConflictsOnly->setChecked(anyConflict);
    ChangedOnly = new QCheckBox(QStringLiteral("Mostrar todos campos alterados"), this);
    ChangedOnly->setObjectName(QStringLiteral("ChangedOnly"));
    // False for a deletion, which has no new value column: filtering on it would leave no rows.
    ChangedOnly->setEnabled(ColumnOf(NewValueColumn) >= 0);
    checks->addWidget(ConflictsOnly);
    checks->addWidget(ChangedOnly);
    checks->addStretch(1);
    bottom->addLayout(checks, 1);

    auto* buttons = new QVBoxLayout();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);

    setWindowTitle(QStringLiteral("Erro na Atualização - ") + DataSet.Name);

    // Connected after the initial item and checks are set, so that building the dialog causes no
    // refills; the first fill is the explicit call below.
    connect(ActionGroup, &TRadioGroup::itemIndexChanged, this, [this] { guarded([this] { DisplayFieldValues(); }); });
    connect(ConflictsOnly, &QCheckBox::toggled, this, [this] { guarded([this] { DisplayFieldValues(); }); });
    connect(ChangedOnly, &QCheckBox::toggled, this, [this] { guarded([this] { DisplayFieldValues(); }); });
    connect(UpdateData, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { itemChanged(item); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    DisplayFieldValues();
}

ReconcileAction TReconcileErrorForm::Action() const
{
    const int i = ActionGroup->ItemIndex();
    // With no item selected the answer is raAbort.
    return i >= 0 && i < m_actions.size() ? m_actions[i] : kel::data::raAbort;
}

void TReconcileErrorForm::setAction(ReconcileAction action)
{
    const int i = m_actions.indexOf(action);
    if (i >= 0)
        ActionGroup->setItemIndex(i);
}

void TReconcileErrorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // leaves the rows alone.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TReconcileErrorForm::FormShow()
{
    // The constructor has filled the grid already, but a virtual call made there cannot reach an
    // override in a derived class; this one can.
    DisplayFieldValues();
}

void TReconcileErrorForm::DisplayFieldValues()
{
    const ReconcileAction action = Action();
    // Setting items makes the table report changes; the flag keeps itemChanged from taking them
    // for the operator's typing.
    m_filling = true;
    UpdateData->clearContents();
    m_rowFields.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldValues& f = m_fields[i];
        // The filters add up: with both checked, a row needs a server value and a new value.
        if (ConflictsOnly->isChecked() && f.curValue == Unchanged)
            continue;
        if (ChangedOnly->isChecked() && f.newValue == Unchanged)
            continue;
        m_rowFields.append(i);
    }
    // One row remains even when the filters leave no field, to hold the NoRecords text.
    // m_rowFields is then empty, so UpdateDataSetEditText ignores that row.
    UpdateData->setRowCount(std::max<qsizetype>(1, m_rowFields.size()));
    const Qt::ItemFlags readOnly = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_rowFields.isEmpty()) {
        auto* item = new QTableWidgetItem(NoRecords);
        item->setFlags(readOnly);
        UpdateData->setItem(0, 0, item);
        for (int c = 1; c < m_columns.size(); ++c) {
            auto* empty = new QTableWidgetItem();
            empty->setFlags(readOnly);
            UpdateData->setItem(0, c, empty);
        }
    }
    for (int row = 0; row < m_rowFields.size(); ++row) {
        const FieldValues& f = m_fields[m_rowFields[row]];
        for (int c = 0; c < m_columns.size(); ++c) {
            QString text;
            Qt::ItemFlags flags = readOnly;
            switch (m_columns[c]) {
            case FieldNameColumn:
                text = f.name;
                break;
            case NewValueColumn:
                // A typed correction survives a change of action: under raSkip the cell shows the
                // refused value again, and back under raCorrect the typed text returns.
                if (action == kel::data::raCorrect && f.wasEdited)
                    text = f.edited;
                else if (action == kel::data::raCancel || action == kel::data::raRefresh)
                    text = Unchanged;
                else
                    text = f.newValue;
                if (action == kel::data::raCorrect)
                    flags |= Qt::ItemIsEditable;
                break;
            case CurValueColumn:
                text = f.curValue;
                break;
            case OldValueColumn:
                // Merge and refresh show the server's value as the original one: with 10 as the
                // original and 12 on the server, the cell reads 12.
                if ((action == kel::data::raMerge || action == kel::data::raRefresh) && f.curValue != Unchanged)
                    text = f.curValue;
                else
                    text = f.oldValue;
                break;
            }
            auto* item = new QTableWidgetItem(text);
            item->setFlags(flags);
            UpdateData->setItem(row, c, item);
        }
    }
    m_filling = false;
}

void TReconcileErrorForm::itemChanged(QTableWidgetItem* item)
{
    // For a column outside the list value() gives FieldNameColumn, the zero enumerator, so that
    // case returns here too.
    if (m_filling || m_columns.value(item->column()) != NewValueColumn)
        return;
    guarded([&] { UpdateDataSetEditText(item->row(), item->text()); });
}

void TReconcileErrorForm::UpdateDataSetEditText(int row, const QString& text)
{
    if (row < 0 || row >= m_rowFields.size() || Action() != kel::data::raCorrect)
        return;
    FieldValues& f = m_fields[m_rowFields[row]];
    f.edited = text;
    f.wasEdited = true;
}

void TReconcileErrorForm::OKBtnClick()
{
    if (Action() == kel::data::raCorrect) {
        // Goes through m_fields and not the shown rows, so a correction hidden by a filter is
        // written too. accept() comes last: an exception from a field leaves the dialog open.
        for (const FieldValues& f : m_fields)
            if (f.wasEdited)
                m_dataSet.Fields(f.index).setAsString(f.edited);
    }
    accept();
}

ReconcileAction ShowReconcileError(kel::data::ClientDataSet& DataSet, kel::data::UpdateKind UpdateKind,
                                   const kel::data::ReconcileError& ReconcileError, QWidget* owner)
{
    TReconcileErrorForm form(DataSet, UpdateKind, ReconcileError, owner);
    form.setModal(true);
    // The Cancelar button rejects the dialog and so aborts, whereas the Cancelar item of the
    // action group, confirmed with OK, returns raCancel.
    if (kel::ui::dialogs().execModal(form) != QDialog::Accepted)
        return kel::data::raAbort;
    return form.Action();
}
