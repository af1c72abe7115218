#pragma once

namespace wg {

class AcftLogTotals;
class AircraftRules;
class InspectionRules;
class SquawkRules;
class TdmOps;

// The aircraft group's rules, owned by the data module they are installed on.
struct AircraftSubsystem {
    AircraftRules* aircraft = nullptr;
    AcftLogTotals* log = nullptr;
    InspectionRules* inspections = nullptr;
    SquawkRules* squawks = nullptr;
};

AircraftSubsystem InstallAircraftRules(TdmOps& ops);

} // namespace wg
