#pragma once

#include <QLatin1StringView>
#include <QStringList>

class QObject;

namespace wg::db {
class Connection;
class Table;
} // namespace wg::db

namespace wg {

// The name of the field a lookup table shows its records by.
inline constexpr QLatin1StringView kLookupShown("Shown");

// A read-only table of a list for a window's pick lists, open in the given order, showing
// each record by the named fields joined with " - " (field kLookupShown). Owned by parent.
db::Table* OpenLookupTable(db::Connection* connection, QLatin1StringView table, QLatin1StringView index,
                           const QStringList& shownFields, QObject* parent);

} // namespace wg
