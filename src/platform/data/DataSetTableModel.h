#pragma once
#include "platform/data/ClientDataSet.h"
#include <QAbstractTableModel>
#include <QPointer>

class QItemSelectionModel;

namespace kel::data {

// A grid's view of a client dataset: one row per visible record (a record being
// inserted included), one column per field shown. Texts follow the fields'
// conversion rules (dates "dd/mm/yyyy", numbers with ","), or a column's display
// mask. The model follows the dataset's changes and, with a selection model
// attached, keeps the grid's current row and the dataset's cursor together.
class DataSetTableModel : public QAbstractTableModel, public DataSetObserver {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;         // "" -> the field name
        QString displayFormat;   // float mask for numbers, date mask for dates; "" -> the field's text
        // A yes/no column: drawn as a check box (ticked when the value is not
        // 0 nor empty), never as the text "0"/"1".
        bool checkBox = false;
    };

    explicit DataSetTableModel(ClientDataSet* dataSet, QObject* parent = nullptr);
    ~DataSetTableModel() override;

    ClientDataSet* dataSet() const { return m_dataSet; }
    // Columns shown; by default every field without pfHidden, captioned by name.
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const;
    int fieldIndex(int column) const;   // -1 when the column's field does not exist

    QString displayText(int row, int column) const;
    bool isCheckBox(int column) const;
    // Whether a click on a writable yes/no column ticks or clears it (the
    // value posted at once); off for a grid whose window toggles it itself.
    void setCheckBoxToggles(bool toggles) { m_checkBoxToggles = toggles; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves the dataset to the row, puts it in edit and sets the field from the
    // text; a refused value is shown to the operator as an error. A yes/no
    // column takes a check state: 1 or 0, posted at once.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // A dataset fetched in packets gives the next packet when the grid
    // scrolls to its last row.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Keeps the selection's current row and the dataset's cursor together.
    void attachSelectionModel(QItemSelectionModel* selection);

signals:
    void currentRowChanged(int row);

private:
    void dataSetChanged(ClientDataSet&) override;
    void recordChanged(ClientDataSet&, int row) override;
    void scrolled(ClientDataSet&) override;
    void stateChanged(ClientDataSet&) override;
    void dataSetDestroyed(ClientDataSet&) override;
    void rowsAboutToBeAppended(ClientDataSet&, int first, int count) override;
    void rowsAppended(ClientDataSet&) override;
    void resolveColumns();
    void syncSelection();

    ClientDataSet* m_dataSet;
    QList<Column> m_columns;
    bool m_defaultColumns = true;
    bool m_checkBoxToggles = true;
    std::vector<int> m_fieldIndexes;
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncing = false;
};

} // namespace kel::data
