/*
 * Shows a client dataset in a Qt item view and carries the view's edits back to it. Reads go
 * through m_fieldIndexes, which maps each column to a dataset field, and model row r stands for
 * record number r + 1. The dataset's observer callbacks become model resets, row insertions and
 * dataChanged signals. With a selection model attached, cursor moves travel both ways, and
 * m_syncing marks the moves made by the model itself. The dataset is not owned: the pointer is
 * dropped when the dataset is destroyed first.
 */
#include "platform/data/DataSetTableModel.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include <QItemSelectionModel>

namespace kel::data {

using db::FieldType;

namespace {

// Decides both the right alignment of a cell and whether a column's displayFormat is used as a
// number mask.
bool isNumeric(FieldType t)
{
    switch (t) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

DataSetTableModel::DataSetTableModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    // Paired with removeObserver in the destructor, which is skipped when dataSetDestroyed has
    // already cleared the pointer.
    if (m_dataSet)
        m_dataSet->addObserver(this);
    resolveColumns();
}

DataSetTableModel::~DataSetTableModel()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void DataSetTableModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    // From here on resolveColumns keeps the given list, even an empty one, and only looks up its
    // field indexes again.
    m_defaultColumns = false;
    resolveColumns();
    endResetModel();
    // A reset makes the attached selection model forget its current index, so the dataset's row
    // has to be selected again.
    syncSelection();
}

QList<DataSetTableModel::Column> DataSetTableModel::columns() const
{
    return m_columns;
}

void DataSetTableModel::resolveColumns()
{
    // Default columns are rebuilt on each call, so they follow the dataset's current field
    // definitions.
    if (m_defaultColumns) {
        m_columns.clear();
        if (m_dataSet)
            for (const db::FieldDef& d : m_dataSet->fieldDefs())
                if (!(d.providerFlags & db::pfHidden))
                    m_columns.append(Column{d.name, {}, {}});
    }
    m_fieldIndexes.clear();
    for (const Column& c : m_columns) {
        db::Field* f = m_dataSet ? m_dataSet->FindField(c.field) : nullptr;
        // One entry is stored per column, found or not, so the two lists stay aligned. A column
        // with an unknown field keeps its place and header and shows empty cells.
        m_fieldIndexes.push_back(f ? f->Index() : -1);
    }
}

bool DataSetTableModel::isCheckBox(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns[column].checkBox;
}

int DataSetTableModel::fieldIndex(int column) const
{
    return (column >= 0 && column < int(m_fieldIndexes.size())) ? m_fieldIndexes[column] : -1;
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->viewRowCount();
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DataSetTableModel::displayText(int row, int column) const
{
    const int f = fieldIndex(column);
    if (!m_dataSet || f < 0)
        return {};
    const QVariant v = m_dataSet->valueAt(row, f);
    // An invalid date is no value either.
    if (v.isNull() || (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid()))
        return {};
    const QString& mask = m_columns[column].displayFormat;
    const FieldType t = m_dataSet->fieldDefs()[f].type;
    // A mask applies to numbers and dates only; on a column of another type it is ignored and the
    // field's own text is shown.
    if (!mask.isEmpty()) {
        if (isNumeric(t))
            return text::FormatFloat(mask, v.toDouble());
        if (t == FieldType::DateTime)
            return text::FormatDateTime(mask, v.toDateTime());
    }
    return db::variantAsString(v);
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataSet)
        return {};
    switch (role) {
    case Qt::CheckStateRole: {
        if (!isCheckBox(index.column()))
            return QVariant();
        const QString v = displayText(index.row(), index.column()).trimmed();
        double n = 0;
        // Ticked unless the text is empty or parses to 0: "1" and "S" give a tick, "0" and blanks
        // do not. The test reads the display text, so a mask on the column takes part in it.
        const bool ticked = !v.isEmpty() && !(text::TryStrToFloat(v, n) && n == 0);
        return ticked ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DisplayRole:
        // A check-box column shows its tick, never the flag's text.
        if (isCheckBox(index.column()))
            return QVariant();
        [[fallthrough]];
    case Qt::EditRole: {
        const int f = fieldIndex(index.column());
        if (f < 0)
            return QVariant();
        // A null cell (an invalid date is none either) is no value in the
        // grid too, as in the dataset: not an empty text.
        const QVariant v = m_dataSet->valueAt(index.row(), f);
        if (v.isNull() || (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid()))
            return QVariant();
        if (role == Qt::DisplayRole)
            return displayText(index.row(), index.column());
        // The editor starts from the field's text without the column's mask, since setData hands
        // the edited text back to setAsString.
        return QVariant(db::variantAsString(v));
    }
    case Qt::TextAlignmentRole: {
        const int f = fieldIndex(index.column());
        if (f >= 0 && isNumeric(m_dataSet->fieldDefs()[f].type))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Counts from 1, as RecNo does.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns.size())
        return {};
    const Column& c = m_columns[section];
    return c.caption.isEmpty() ? c.field : c.caption;
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int f = fieldIndex(index.column());
    // Without a field, or with the dataset or field read-only, the cell can be selected but not
    // changed. setData checks these same flags before it writes.
    if (m_dataSet && f >= 0 && !m_dataSet->ReadOnly && !m_dataSet->fieldDefs()[f].readOnly) {
        // A yes/no column is ticked, never typed.
        if (!isCheckBox(index.column()))
            fl |= Qt::ItemIsEditable;
        else if (m_checkBoxToggles)
            fl |= Qt::ItemIsUserCheckable;
    }
    return fl;
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole && index.isValid() && (flags(index) & Qt::ItemIsUserCheckable)) {
        const int f = fieldIndex(index.column());
        const bool ticked = value.toInt() == Qt::Checked;
        return ui::guarded([&] {
            // Rows count from 0 and RecNo from 1, so row 4 is record 5. The cursor must be on that
            // record first, because Edit and Fields act on the current one.
            if (m_dataSet->RecNo() != index.row() + 1)
                m_dataSet->setRecNo(index.row() + 1);
            m_dataSet->Edit();
            m_dataSet->Fields(f).setAsInteger(ticked ? 1 : 0);
            m_dataSet->Post();
        });
    }
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int f = fieldIndex(index.column());
    return ui::guarded([&] {
        if (m_dataSet->RecNo() != index.row() + 1)
            m_dataSet->setRecNo(index.row() + 1);
        // No Post follows here, unlike the check box branch, so other cells of the same record can
        // be filled in before it is posted.
        m_dataSet->Edit();
        if (value.typeId() == QMetaType::QString)
            m_dataSet->Fields(f).setAsString(value.toString());
        else
            m_dataSet->Fields(f).setValue(value);
    });
}

void DataSetTableModel::attachSelectionModel(QItemSelectionModel* selection)
{
    // Without this, moves in the grid attached earlier would still move the dataset's cursor.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection)
        return;
    // The comparison with the dataset's current row also ends the round trip, when the dataset's
    // own move has already brought the grid there.
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // While the dataset's controls are disabled the grid follows it, never
        // the other way: a row being built (an import's line) stays where it
        // is when the grid takes the focus meanwhile and picks a first row.
        if (m_syncing || !m_dataSet || !current.isValid() || current.row() == m_dataSet->currentRow() ||
            m_dataSet->ControlsDisabled())
            return;
        ui::guarded([&] { m_dataSet->setRecNo(current.row() + 1); });
        // The dataset may refuse to move (a record that cannot be posted).
        syncSelection();
    });
    syncSelection();
}

void DataSetTableModel::syncSelection()
{
    if (!m_selection || !m_dataSet)
        return;
    const int row = m_dataSet->currentRow();
    // The selection calls below emit currentRowChanged before they return; the flag makes the
    // handler in attachSelectionModel ignore it.
    m_syncing = true;
    if (row < 0 || row >= rowCount()) {
        m_selection->clearCurrentIndex();
    } else if (m_selection->currentIndex().row() != row) {
        // Keeps the operator's column, limited to those that exist: column 5 in a grid of 3
        // becomes min(5, 2) = 2, and no current index (-1) becomes 0.
        const int col = std::max(m_selection->currentIndex().column(), 0);
        m_selection->setCurrentIndex(index(row, std::min(col, std::max(columnCount() - 1, 0))),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

void DataSetTableModel::dataSetChanged(ClientDataSet&)
{
    beginResetModel();
    // Runs inside the reset because the columns, not just the rows, may differ afterwards.
    resolveColumns();
    endResetModel();
    syncSelection();
}

bool DataSetTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->Active() && m_dataSet->HasMoreRows();
}

void DataSetTableModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        m_dataSet->GetNextPacket();
}

void DataSetTableModel::rowsAboutToBeAppended(ClientDataSet&, int first, int count)
{
    // Both ends are inclusive: first 200 with count 100 announces rows 200 to 299. Each call needs
    // its rowsAppended, or the insertion is left open.
    beginInsertRows({}, first, first + count - 1);
}

void DataSetTableModel::rowsAppended(ClientDataSet&)
{
    endInsertRows();
}

void DataSetTableModel::recordChanged(ClientDataSet&, int row)
{
    // Guards against a dataset with no current record (row -1) and a grid without columns, where
    // there is no valid index to report.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetTableModel::scrolled(ClientDataSet& ds)
{
    // The selection moves before the signal goes out, so listeners find the grid on the new row.
    syncSelection();
    emit currentRowChanged(ds.currentRow());
}

void DataSetTableModel::stateChanged(ClientDataSet& ds)
{
    recordChanged(ds, ds.currentRow());
}

void DataSetTableModel::dataSetDestroyed(ClientDataSet&)
{
    beginResetModel();
    // Cleared before resolveColumns so that the dying dataset is not asked for its fields. Default
    // columns disappear; columns given to setColumns stay, with index -1, over zero rows.
    m_dataSet = nullptr;
    resolveColumns();
    endResetModel();
}

} // namespace kel::data
