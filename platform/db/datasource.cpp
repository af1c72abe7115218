/*
 * Relays a table object's signals to controls, the owner's handler seeing each change before the
 * re-emitted signal.
 */
#include "datasource.h"

namespace wg::db {

DataSource::DataSource(Table* table, QObject* parent)
    : QObject(parent)
{
    setDataSet(table);
}

void DataSource::setDataSet(Table* table)
{
    // Links to the previous table are cut first; a null table leaves the source unconnected.
    disconnect(m_dataLink);
    disconnect(m_stateLink);
    disconnect(m_viewLink);
    m_table = table;
    if (!table)
        return;
    m_dataLink = connect(table, &Table::dataChanged, this, [this](Field* field) {
        if (onDataChange)
            onDataChange(*this, field);
        Q_EMIT dataChanged(field);
    });
    m_stateLink = connect(table, &Table::stateChanged, this, [this] {
        if (onStateChange)
            onStateChange(*this);
        Q_EMIT stateChanged();
    });
    m_viewLink = connect(table, &Table::viewChanged, this, &DataSource::viewChanged);
}

} // namespace wg::db
