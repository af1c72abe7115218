/*
 * Adds calculated display fields. The pilot lookup table gets a "Last, F." field, and the new-log
 * table gets four crew names computed from the pilot numbers stored under FO, SO, CM1 and CM2,
 * looked up in that pilot table. Opening the new-log table sets the date format, opens the pilot
 * table and refreshes, so the names can be computed; closing the new-log table closes the pilot
 * table.
 */
#include "newlogrules.h"

#include "datacore/dmops.h"
#include "platform/db/table.h"
#include "schema/tables.h"

#include <QLocale>

namespace wg {

QString LastFI(const QString& lastName, const QString& firstName)
{
    // For example, " Smith " and "John" give "Smith, J."; an empty first name gives "Smith, .".
    return lastName.trimmed() + QStringLiteral(", ") + firstName.trimmed().left(1) + QLatin1Char('.');
}

NewLogRules::NewLogRules(TdmOps& ops)
    : QObject(&ops)
{
    db::Table& pilots = ops.table(QStringLiteral("tblPilotLookup"));
    pilots.addCalculatedField(QStringLiteral("LastFI"), db::FieldType::Character, 30);
    pilots.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        t.field(QStringLiteral("LastFI"))
            ->setValue(LastFI(t.field(tbl::PILOTS::Last_Name)->asString(), t.field(tbl::PILOTS::First_Name)->asString()));
    }, this);

    // The crew by name: computed from the pilot records, a lookup can only give stored fields.
    db::Table& legs = ops.table(QStringLiteral("tblNewLog"));
    // The array is static so the lambda can use it without a capture; each pair holds the
    // calculated field and the stored field with that seat's pilot number.
    static const std::pair<const char*, const char*> crew[] = {
        {"Captain", "FO"}, {"FirstOfficer", "SO"}, {"CrewMember1", "CM1"}, {"CrewMember2", "CM2"}};
    for (const auto& [name, key] : crew)
        legs.addCalculatedField(QString::fromLatin1(name), db::FieldType::Character, 30);
    legs.events.onCalcFields.add(db::EventPhase::Rules, [&pilots](db::Table& t) {
        for (const auto& [name, key] : crew) {
            const QString number = t.field(QString::fromLatin1(key))->asString().trimmed();
            const QStringList keyField{tbl::PILOTS::Pilot_No};
            // With no number, or with the pilot table closed, the name is null; otherwise the last
            // name is looked up first and then the first name.
            const QVariant last = number.isEmpty() || !pilots.isActive()
                                      ? QVariant()
                                      : pilots.lookup(keyField, {number}, tbl::PILOTS::Last_Name);
            t.field(QString::fromLatin1(name))
                ->setValue(last.isNull() ? QVariant()
                                         : QVariant(LastFI(last.toString(), pilots.lookup(keyField, {number}, tbl::PILOTS::First_Name)
                                                                                .toString())));
        }
    }, this);
    legs.events.afterOpen.add(db::EventPhase::Rules, [&pilots](db::Table& t) {
        if (db::Field* date = t.findField(QStringLiteral("Dep_Date")))
            date->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
        pilots.open();
        // The refresh comes after the pilot table opens, so the calculated names are recomputed
        // with the lookups available.
        t.refresh();
    }, this);
    legs.events.afterClose.add(db::EventPhase::Rules, [&pilots](db::Table&) { pilots.close(); }, this);
}

} // namespace wg
