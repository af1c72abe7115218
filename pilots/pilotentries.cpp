/*
 * Registers table entries for the pilot table and its four detail tables on the module's entry
 * list. Each factory builds a GroupEntry that opens the pilot group through OpenPilotGroup. The
 * pilot entry inserts by appending to tblPilots. Each detail entry is given the pilot master and
 * calls its rules' insert method, so defaults and keys come from those rules.
 */
#include "pilotentries.h"

#include "chkriderules.h"
#include "perdiemlogrules.h"
#include "pilotssubsystem.h"
#include "ratingrules.h"
#include "shiftrules.h"
#include "datacore/dmops.h"
#include "schema/tables.h"

#include <QtGlobal>

namespace wg {

void AddPilotEntries(TdmOps& ops, const PilotsSubsystem& rules)
{
    const GroupEntry::Master pilot{"tblPilots", tbl::PILOTS::Pilot_No, QT_TRANSLATE_NOOP("TableEntries", "pilot")};
    const auto group = [&ops](bool open) { return ops.OpenPilotGroup(open); };
    TableEntries& entries = ops.entries();
    entries.add(tbl::PILOTS::TableName, [&ops, group] {
        return std::make_unique<GroupEntry>(ops, group, "tblPilots", [&ops] { ops.table(QStringLiteral("tblPilots")).append(); });
    });
    // The rules pointers are copied into the lambdas at this call, so they must already be set;
    // InstallPilotRules sets them all before it calls here.
    const std::pair<QLatin1StringView, std::pair<const char*, std::function<void()>>> details[] = {
        {tbl::RATINGS::TableName, {"tblRatings", [r = rules.ratings] { r->tblRatingsInsert(); }}},
        {tbl::CHKRIDES::TableName, {"tblChkRides", [r = rules.chkRides] { r->tblChkRidesInsert(); }}},
        {tbl::SHIFTLOG::TableName, {"tblShiftLog", [r = rules.shifts] { r->tblShiftLogInsert(); }}},
        {tbl::PDLOG::TableName, {"tblPDLog", [r = rules.perDiem] { r->tblPDLogInsert(); }}},
    };
    for (const auto& [table, entry] : details)
        entries.add(table, [&ops, group, pilot, object = entry.first, insert = entry.second] {
            return std::make_unique<GroupEntry>(ops, group, object, insert, pilot);
        });
}

} // namespace wg
