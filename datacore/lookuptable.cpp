/*
 * Builds a read-only pick-list table, ordered by the given index. Its 120-character calculated
 * field is recomputed on each calc-fields event by trimming the display text of each shown field
 * and joining the parts with " - ".
 */
#include "lookuptable.h"

#include "platform/db/table.h"

namespace wg {

db::Table* OpenLookupTable(db::Connection* connection, QLatin1StringView table, QLatin1StringView index,
                           const QStringList& shownFields, QObject* parent)
{
    auto* t = new db::Table(connection, table, parent);
    t->setIndexName(index);
    t->setReadOnly(true);
    t->addCalculatedField(kLookupShown, db::FieldType::Character, 120);
    t->events.onCalcFields.add(db::EventPhase::Window, [shownFields](db::Table& record) {
        QStringList parts;
        for (const QString& name : shownFields)
            parts << record.field(name)->displayText().trimmed();
        record.field(kLookupShown)->setValue(parts.join(QStringLiteral(" - ")));
    }, parent);
    t->open();
    return t;
}

} // namespace wg
