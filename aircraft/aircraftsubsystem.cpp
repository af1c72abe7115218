#include "aircraftsubsystem.h"

#include "acftlogtotals.h"
#include "aircraftentries.h"
#include "aircraftrules.h"
#include "acftinsprules.h"
#include "squawkrules.h"

namespace wg {

// Creates the aircraft, log-totals, inspection and squawk rules on the data module, and registers
// their table entries with them before returning the four pointers.
AircraftSubsystem InstallAircraftRules(TdmOps& ops)
{
    AircraftSubsystem installed{new AircraftRules(ops), new AcftLogTotals(ops), new InspectionRules(ops),
                                new SquawkRules(ops)};
    AddAircraftEntries(ops, *installed.aircraft, *installed.log, *installed.inspections, *installed.squawks);
    return installed;
}

} // namespace wg
