/*
 * Builds the pilot group's rules on a data module in a fixed order. The change guard comes first
 * because PilotRules takes it, then the other rules. The table entries come last, because their
 * insert lambdas copy the rules pointers.
 */
#include "pilotssubsystem.h"

#include "chkriderules.h"
#include "perdiemlogrules.h"
#include "pilotchangeguard.h"
#include "pilotentries.h"
#include "pilotrules.h"
#include "ratingrules.h"
#include "shiftrules.h"

namespace wg {

PilotsSubsystem InstallPilotRules(TdmOps& ops)
{
    PilotsSubsystem installed;
    installed.guard = new PilotChangeGuard(ops);
    installed.pilots = new PilotRules(ops, *installed.guard);
    installed.ratings = new RatingRules(ops);
    installed.chkRides = new ChkRideRules(ops);
    installed.shifts = new ShiftRules(ops);
    installed.perDiem = new PerDiemLogRules(ops);
    AddPilotEntries(ops, installed);
    return installed;
}

} // namespace wg
