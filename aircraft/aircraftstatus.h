#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

namespace wg::db {
class Connection;
}

namespace wg {

// An aircraft's maintenance status as of a day: what remains to its nearest inspection in
// days (0 once overdue), hours and cycles (each empty when no inspection gives one), and
// whether a squawk is still open.
struct AircraftStatus {
    std::optional<int> daysRemaining;
    std::optional<double> hoursRemaining;
    std::optional<int> cyclesRemaining;
    bool openSquawks = false;
};

// The status of every aircraft that has inspections or squawks, by aircraft number; one
// pass over each table.
QHash<QString, AircraftStatus> ReadAircraftStatus(db::Connection& connection, const QDate& today);

// The VOR check falls due 30 days after it was done; none done is due.
QDate VorCheckDue(const QDate& checked);

} // namespace wg
