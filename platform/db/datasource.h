#pragma once

#include "table.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace wg::db {

// Connects a table object to the controls that show it. The owner's handlers run
// first (the data module's rules), then the signals reach the controls.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Table* table = nullptr, QObject* parent = nullptr);

    Table* dataSet() const { return m_table; }
    void setDataSet(Table* table);

    // Whether typing into a control may put the record into edit by itself.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    std::function<void(DataSource&, Field*)> onDataChange;
    std::function<void(DataSource&)> onStateChange;

Q_SIGNALS:
    void dataChanged(wg::db::Field* field);
    void stateChanged();
    void viewChanged();

private:
    QPointer<Table> m_table;
    QMetaObject::Connection m_dataLink;
    QMetaObject::Connection m_stateLink;
    QMetaObject::Connection m_viewLink;
    bool m_autoEdit = true;
};

} // namespace wg::db
