#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QVariantHash>
#include <functional>
#include <memory>
#include <optional>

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

// A table of a table group entered as its window enters it: the group open for the batch,
// for a detail the master record that the row names chosen first, then the rules' insert.
class GroupEntry : public TableEntry {
public:
    // The master of a detail table: its table object, and the key field that the detail
    // rows and the master share; the noun names a master in messages ("pilot").
    struct Master {
        const char* tableObject;
        QLatin1StringView key;
        const char* noun;
    };

    // openGroup(true) opens the group and says whether it is open; openGroup(false) gives it back.
    GroupEntry(TdmOps& ops, std::function<bool(bool)> openGroup, const char* tableObject, std::function<void()> insert,
               std::optional<Master> master = std::nullopt);
    ~GroupEntry() override;

    db::Table& table() override { return m_table; }
    void insert(const QVariantHash& given) override;

private:
    TdmOps& m_ops;
    std::function<bool(bool)> m_openGroup;
    db::Table& m_table;
    std::function<void()> m_insert;
    std::optional<Master> m_master;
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
