#pragma once

namespace wg {

struct PilotsSubsystem;
class TdmOps;

// Pilots, ratings, check rides, duty shifts and per diem entries entered as the pilot window
// enters them: the group open, the pilot named by the row's Pilot_No chosen first, then the
// table's insert.
void AddPilotEntries(TdmOps& ops, const PilotsSubsystem& rules);

} // namespace wg
