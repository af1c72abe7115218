#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QVariantHash>
#include <functional>
#include <memory>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// Adding records as a user adds them: the table object the table's rules are wired to,
// and the table's own insert operation. Held for the length of a batch of records.
class TableEntry {
public:
    virtual ~TableEntry() = default;
    // The table object, open.
    virtual db::Table& table() = 0;
    // Starts a new record in insert with the rules' defaults. First it stands where a user
    // would stand, on the master record that the given values (by field name) name.
    // Throws db::RuleError when it cannot.
    virtual void insert(const QVariantHash& given) = 0;
};

// The entries of the tables whose rules have an insert operation of their own; any other
// table is entered through a plain table object of the data with its stamps.
class TableEntries {
public:
    using Factory = std::function<std::unique_ptr<TableEntry>()>;

    explicit TableEntries(TdmOps& ops)
        : m_ops(ops)
    {
    }

    void add(QLatin1StringView table, Factory factory);
    // The table's entry; the table name in any letter case.
    std::unique_ptr<TableEntry> open(const QString& table) const;

private:
    TdmOps& m_ops;
    QHash<QString, Factory> m_factories;
};

} // namespace wg
