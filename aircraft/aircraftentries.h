#pragma once

namespace wg {

class AcftLogTotals;
class AircraftRules;
class InspectionRules;
class SquawkRules;
class TdmOps;

// Aircraft, their log entries, items and squawks entered as the aircraft window enters them:
// the group open, the aircraft named by the row's Acft_No chosen first, then the table's insert.
void AddAircraftEntries(TdmOps& ops, AircraftRules& aircraft, AcftLogTotals& log, InspectionRules& inspections,
                        SquawkRules& squawks);

} // namespace wg
