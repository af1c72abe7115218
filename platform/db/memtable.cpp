#include "memtable.h"

#include "schema.h"

namespace wg::db {

namespace {
const QString kMemTableName = QStringLiteral("MEMTABLE");
}

MemTable::MemTable(const QList<FieldDef>& fields, QObject* parent)
    : Table(parent)
    , m_memory(Connection::openMemory())
{
    schema::createTable(*m_memory, kMemTableName, fields);
    setConnection(m_memory.get());
    setTableName(kMemTableName);
}

MemTable::~MemTable()
{
    // The base closes too, but only while the connection still exists.
    events = TableEvents{};
    close();
}

void MemTable::addIndex(const IndexDef& index) { schema::createIndex(*m_memory, kMemTableName, index); }

} // namespace wg::db
