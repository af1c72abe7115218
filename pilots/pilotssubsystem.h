#pragma once

namespace wg {

class ChkRideRules;
class PerDiemLogRules;
class PilotChangeGuard;
class PilotRules;
class RatingRules;
class ShiftRules;
class TdmOps;

// The pilot group's rules, owned by the data module they are installed on. The logbook's
// own rules stay in the data core: the flight close writes logbook entries too.
struct PilotsSubsystem {
    PilotChangeGuard* guard = nullptr;
    PilotRules* pilots = nullptr;
    RatingRules* ratings = nullptr;
    ChkRideRules* chkRides = nullptr;
    ShiftRules* shifts = nullptr;
    PerDiemLogRules* perDiem = nullptr;
};

PilotsSubsystem InstallPilotRules(TdmOps& ops);

} // namespace wg
