#include "tableentries.h"

#include "dmops.h"
#include "platform/db/table.h"

namespace wg {

namespace {
// A table without rules of its own: a table object of the data with the stamps.
class PlainEntry : public TableEntry {
public:
    PlainEntry(TdmOps& ops, const QString& table)
        : m_table(ops.adcOps(), table)
    {
        ops.wireStamps(m_table);
        m_table.open();
    }

    db::Table& table() override { return m_table; }
    void insert(const QVariantHash&) override { m_table.append(); }

private:
    db::Table m_table;
};
} // namespace

void TableEntries::add(QLatin1StringView table, Factory factory) { m_factories.insert(QString(table).toUpper(), std::move(factory)); }

std::unique_ptr<TableEntry> TableEntries::open(const QString& table) const
{
    const Factory factory = m_factories.value(table.toUpper());
    if (factory)
        return factory();
    return std::make_unique<PlainEntry>(m_ops, table);
}

} // namespace wg
