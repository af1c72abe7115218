#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace wg::db {
class Connection;
}

namespace wg {

class TdmOps;

// What an aircraft's log entries add up to: hours and cycles of the airframe (0) and engines
// 1 to 4.
struct AcftLogSums {
    std::array<double, 5> hours{};
    std::array<int, 5> cycles{};
};

// The sums of every entry of the aircraft, or of those dated up to and including a day.
AcftLogSums SumAcftLog(db::Connection& connection, const QString& acftNo, const QDate& through = {});

// "Recalc. Totals": the current aircraft's airframe and engine totals set to the sums of its
// log (Hobbs and component times untouched). The aircraft is posted even when the sums fail,
// so that it does not stay locked; false when it could not be edited.
bool RecalcAcftTotals(TdmOps& ops);

} // namespace wg
