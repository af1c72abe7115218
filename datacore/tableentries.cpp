/*
 * Gives each table the TableEntry that adds records to it: a registered factory when the table's
 * rules have an insert of their own, otherwise a plain table object with stamps. A GroupEntry
 * holds its table group open from construction to destruction. For a detail table, it checks that
 * the given values name an existing master before the rules' insert runs.
 */
#include "tableentries.h"

#include "dmops.h"
#include "platform/db/table.h"

#include <QCoreApplication>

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

GroupEntry::GroupEntry(TdmOps& ops, std::function<bool(bool)> openGroup, const char* tableObject,
                       std::function<void()> insert, std::optional<Master> master)
    : m_ops(ops)
    , m_openGroup(std::move(openGroup))
    , m_table(ops.table(QString::fromLatin1(tableObject)))
    , m_insert(std::move(insert))
    , m_master(master)
{
    // If the group fails to open, openGroup(false) still gives back whatever was opened, because
    // the destructor never runs for a constructor that throws.
    if (!m_openGroup(true)) {
        m_openGroup(false);
        throw db::RuleError(QCoreApplication::translate("TableEntries", "The tables of %1 cannot be opened.")
                                .arg(m_table.tableName()));
    }
}

GroupEntry::~GroupEntry() { m_openGroup(false); }

void GroupEntry::insert(const QVariantHash& given)
{
    if (m_master) {
        const QString number = given.value(QString(m_master->key)).toString();
        const QString noun = QCoreApplication::translate("TableEntries", m_master->noun);
        if (number.isEmpty())
            throw db::RuleError(
                QCoreApplication::translate("TableEntries", "%1: a record needs its %2.").arg(m_master->key, noun));
        // locate puts the master table on that record, so the rules' insert starts from the master
        // the row names.
        if (!m_ops.table(QString::fromLatin1(m_master->tableObject)).locate(m_master->key, number))
            throw db::RuleError(
                QCoreApplication::translate("TableEntries", "%1: there is no %2 %3.").arg(m_master->key, noun, number));
    }
    m_insert();
}

void TableEntries::add(QLatin1StringView table, Factory factory) { m_factories.insert(QString(table).toUpper(), std::move(factory)); }

std::unique_ptr<TableEntry> TableEntries::open(const QString& table) const
{
    // Names are upper-cased both when added and when looked up, so any letter case matches. An
    // unregistered name gives a default-constructed, empty Factory and falls through to
    // PlainEntry.
    const Factory factory = m_factories.value(table.toUpper());
    if (factory)
        return factory();
    return std::make_unique<PlainEntry>(m_ops, table);
}

} // namespace wg
