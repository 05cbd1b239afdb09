#pragma once
#include "platform/data/ClientDataSet.h"
#include <QObject>
#include <functional>

namespace kel::data {

// The link between a dataset and the controls that show or edit it. A data
// change is a change of values, of rows or of the current row; while the source
// is disabled nothing is passed on and State() reads Inactive.
class DataSource : public QObject, public DataSetObserver {
    Q_OBJECT
public:
    explicit DataSource(ClientDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* DataSet() const { return m_dataSet; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    DataSetState State() const;
    // Whether a control may put the dataset into edit when the operator types.
    bool AutoEdit = true;
    // What a data-aware control calls before it writes a field: puts a browsing
    // dataset into edit when AutoEdit allows it. True when the dataset is then in
    // edit or insert.
    bool Edit();

    std::function<void(DataSource&)> OnStateChange;
    std::function<void(DataSource&)> OnDataChange;

signals:
    void stateChanged();
    void dataChanged();

private:
    void dataSetChanged(ClientDataSet&) override { dataChange(); }
    void recordChanged(ClientDataSet&, int) override { dataChange(); }
    void scrolled(ClientDataSet&) override { dataChange(); }
    void stateChanged(ClientDataSet&) override { stateChange(); }
    void dataSetDestroyed(ClientDataSet&) override;
    void dataChange();
    void stateChange();

    ClientDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
};

} // namespace kel::data
