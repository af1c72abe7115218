#pragma once

#include "table.h"

namespace wg::db {

// A private in-memory table for the rules' temporary rows: named fields, orders
// (index tags or field lists) and filters in the same expression language as any
// table object. Its rows vanish with it.
class MemTable : public Table {
public:
    explicit MemTable(const QList<FieldDef>& fields, QObject* parent = nullptr);
    ~MemTable() override;

    void addIndex(const IndexDef& index);

private:
    std::unique_ptr<Connection> m_memory;
};

} // namespace wg::db
