/*
 * Relays a dataset's observer callbacks to controls, each as a std::function handler followed by a
 * Qt signal. Changes of rows, values and cursor merge into one data notification, and state
 * changes travel separately. Attaching another dataset or losing the current one sends both, state
 * first.
 */
#include "platform/data/DataSource.h"

namespace kel::data {

DataSource::DataSource(ClientDataSet* dataSet, QObject* parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void DataSource::setDataSet(ClientDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    stateChange();
    dataChange();
}

void DataSource::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        stateChange();
        dataChange();
    } else {
        // The controls learn that there is nothing to show any more.
        if (OnStateChange)
            OnStateChange(*this);
        // stateChange() would return at once here, as m_enabled is already false, so the handler
        // and the signal are called directly.
        emit stateChanged();
    }
}

DataSetState DataSource::State() const
{
    return (m_dataSet && m_enabled) ? m_dataSet->State() : DataSetState::Inactive;
}

bool DataSource::Edit()
{
    // State() reads Browse only with a dataset attached and the source enabled, so the pointer
    // needs no check of its own.
    if (AutoEdit && State() == DataSetState::Browse)
        m_dataSet->Edit();
    const DataSetState s = State();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

void DataSource::dataSetDestroyed(ClientDataSet&)
{
    m_dataSet = nullptr;
    stateChange();
    dataChange();
}

void DataSource::dataChange()
{
    if (!m_enabled)
        return;
    if (OnDataChange)
        OnDataChange(*this);
    emit dataChanged();
}

void DataSource::stateChange()
{
    if (!m_enabled)
        return;
    if (OnStateChange)
        OnStateChange(*this);
    emit stateChanged();
}

} // namespace kel::data
