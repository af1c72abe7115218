#pragma once

#include "fielddef.h"
#include "indexdef.h"

#include "connection.h"

#include <QStringList>
#include <optional>

namespace wg::db {

// Table and index definitions of a connection, kept in the structure file's terms:
// what is created from a field list is reported back as the same list.
namespace schema {

bool tableExists(Connection& connection, const QString& table);
QStringList tableNames(Connection& connection);

// Throws DbError when the table exists or a definition is invalid.
void createTable(Connection& connection, const QString& table, const QList<FieldDef>& fields);
void dropTable(Connection& connection, const QString& table);

// Throws DbError(NoSuchTable) for a missing table.
QList<FieldDef> tableFields(Connection& connection, const QString& table);
QList<IndexDef> tableIndexes(Connection& connection, const QString& table);
std::optional<IndexDef> findIndex(Connection& connection, const QString& table, const QString& tag);
// Fields and tags together, remembered by the connection after the first read.
const TableDefinition& definition(Connection& connection, const QString& table);

// Creates the tag, replacing a tag of the same name (any letter case).
void createIndex(Connection& connection, const QString& table, const IndexDef& index);
void dropIndex(Connection& connection, const QString& table, const QString& tag);

// Copies every record, matching fields by name without regard to case: fields the
// target lacks are dropped, fields the source lacks stay empty. Returns the count.
int copyRecords(Connection& source, const QString& sourceTable, Connection& target, const QString& targetTable);

void zapTable(Connection& connection, const QString& table);   // removes every record
void packTable(Connection& connection, const QString& table);  // gives back the room of deleted rows
void reindexTable(Connection& connection, const QString& table);

} // namespace schema
} // namespace wg::db
