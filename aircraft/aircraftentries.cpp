/*
 * Registers a factory for each of the four aircraft-group tables. Each factory builds a GroupEntry
 * that opens the aircraft group and calls the matching rules object's insert. The log, item and
 * squawk entries also name their aircraft by Acft_No first.
 */
#include "aircraftentries.h"

#include "acftlogtotals.h"
#include "aircraftrules.h"
#include "acftinsprules.h"
#include "squawkrules.h"
#include "datacore/dmops.h"
#include "schema/tables.h"

#include <QtGlobal>

namespace wg {

namespace {
// The master shared by the log, item and squawk entries: tblAircraft, located through the row's
// Acft_No.
const GroupEntry::Master kAircraft{"tblAircraft", tbl::ACFTLOG::Acft_No, QT_TRANSLATE_NOOP("TableEntries", "aircraft")};
} // namespace

void AddAircraftEntries(TdmOps& ops, AircraftRules& aircraft, AcftLogTotals& log, InspectionRules& inspections,
                        SquawkRules& squawks)
{
    TableEntries& entries = ops.entries();
    // A single group opener, copied into all four factories.
    const auto group = [&ops](bool open) { return ops.OpenAircraftGroup(open); };
    entries.add(tbl::AIRCRAFT::TableName, [&ops, &aircraft, group] {
        return std::make_unique<GroupEntry>(ops, group, "tblAircraft", [&aircraft] { aircraft.tblAircraftInsert(); });
    });
    entries.add(tbl::ACFTLOG::TableName, [&ops, &log, group] {
        return std::make_unique<GroupEntry>(ops, group, "tblAcftLog", [&log] { log.tblAcftLogInsert(); }, kAircraft);
    });
    entries.add(tbl::ACFTINSP::TableName, [&ops, &inspections, group] {
        return std::make_unique<GroupEntry>(ops, group, "tblAcftInsp", [&inspections] { inspections.tblAcftInspInsert(); },
                                            kAircraft);
    });
    entries.add(tbl::SQUAWK::TableName, [&ops, &squawks, group] {
        return std::make_unique<GroupEntry>(ops, group, "tblSquawk", [&squawks] { squawks.tblSquawkInsert(); }, kAircraft);
    });
}

} // namespace wg
