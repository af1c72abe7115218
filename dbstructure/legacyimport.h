#pragma once

#include "datamanager.h"

#include "platform/db/fielddef.h"
#include "platform/db/indexdef.h"
#include "platform/paradox/paradoxtable.h"

#include <QCoreApplication>

namespace wg {

// The import of the old single-user tables (Paradox) into a data location: each table is
// created afresh with the old fields, filled, and given the old indexes. A table that
// cannot be read or made is logged and the rest go on; a value that cannot be stored is
// logged and its record kept with that field empty.
class LegacyImport {
    Q_DECLARE_TR_FUNCTIONS(LegacyImport)
public:
    // The new table's fields; throws db::RuleError "Unknown Data Type Encountered".
    static QList<db::FieldDef> fieldDefinitions(const QList<paradox::Field>& fields);
    // The tag of an old index: "PRIMARY" for the unnamed primary one, the case-insensitive
    // character fields as UPPER(field).
    static db::IndexDef indexDefinition(const paradox::Index& index, const QList<db::FieldDef>& fields);

    // Imports one table (its file NAME.DB in the source folder); true when its rows are in.
    static bool importTable(db::Connection& connection, const QString& sourceFolder, const QString& table,
                            const LogLine& log);

    // Every old table of the source folder; progress gets each table's position before it
    // is read. Returns the tables imported, or -1 when the location cannot be reached.
    static int importFolder(const QString& location, const QString& sourceFolder, const LogLine& log,
                            const std::function<void(int position, int count)>& progress = {});
};

} // namespace wg
