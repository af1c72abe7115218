/*
 * Writes one table as CSV by opening it read-only through db::Table, with an optional index order
 * and filter, then emitting a header of its data-field names and one record per row, counting the
 * rows written.
 */
#include "tableexport.h"

#include "platform/csv/csvrecords.h"
#include "platform/csv/csvvalues.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"

#include <QCoreApplication>

namespace wg {

int ExportTable(db::Connection& connection, const QString& table, QTextStream& out, const QString& order,
                const QString& filter)
{
    if (!db::schema::tableExists(connection, table))
        throw db::DbError(db::ErrorCode::NoSuchTable,
                          QCoreApplication::translate("TableExport", "%1: no such table").arg(table));
    db::Table rows(&connection, table);
    QString tag = order;
    if (tag.isEmpty()) {
        // With no tag named, PRIMARY is used only when it exists; otherwise no index is set.
        if (db::schema::findIndex(connection, table, QStringLiteral("PRIMARY")))
            tag = QStringLiteral("PRIMARY");
    } else if (!db::schema::findIndex(connection, table, tag)) {
        throw db::DbError(db::ErrorCode::General,
                          QCoreApplication::translate("TableExport", "%1: no index tag %2").arg(table, tag));
    }
    if (!tag.isEmpty())
        rows.setIndexName(tag);
    if (!filter.isEmpty()) {
        rows.setFilter(filter);
        rows.setFiltered(true);
    }
    rows.setReadOnly(true);
    rows.open();

    QList<db::Field*> fields;
    QStringList cells;
    for (const auto& field : rows.fields())
        if (field->kind() == db::Field::Kind::Data) {
            fields << field.get();
            cells << field->name();
        }
    csv::writeRecord(out, cells);
    int count = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        cells.clear();
        for (const db::Field* field : std::as_const(fields))
            cells << csv::cellText(field->type(), field->value());
        csv::writeRecord(out, cells);
        ++count;
    }
    return count;
}

} // namespace wg
