#pragma once

namespace wg {

class TdmOps;

// The per diem summary of the current flight: each leg's domestic or international hours,
// from the end of duty of the leg before (the first leg from its own start) to its own end,
// the rest non-flying; the trip date, the route and the totals, rates and pay of the flight.
// Needs the right to modify flights. False when refused or a record could not be edited.
bool CalcPerDiemSummary(TdmOps& ops);

} // namespace wg
