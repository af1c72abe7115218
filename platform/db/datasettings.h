#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace wg::db {

class Connection;

// Values that belong to a data location rather than to a workstation (the access
// administration key): a table of the store's own beside its catalog (WG_SETTINGS), made
// with the catalog and owned by the role that works the data. No report reads it, and a
// restore keeps the location's values.
std::optional<QString> ReadDataSetting(Connection& connection, const QString& name);
// Stored in one transaction: the value replaces any earlier one.
void WriteDataSetting(Connection& connection, const QString& name, const QString& value);
// Every value, by name: what a restore carries over to the new database.
QList<std::pair<QString, QString>> DataSettings(Connection& connection);

} // namespace wg::db
