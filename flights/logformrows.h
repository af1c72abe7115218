#pragma once

#include <QCoreApplication>
#include <memory>

namespace wg::db {
class Connection;
}
namespace wg::report {
class TableRows;
}

namespace wg {

// The data a flight log form prints: one row per leg (the first 9 of each flight), each with
// its flight, aircraft and crew. Columns are named pipeline_field: Flights_, Legs_,
// Aircraft_ (with Aircraft_VC_Due), Captain_, FirstOfficer_, ACM1_, ACM2_ (each with
// _Pilot_Name), and per flight Passengers_List (the lead marked "* ") and Squawks_List (the
// aircraft's open squawks, "flight-seq" or "Shop").
class LogFormRows {
    Q_DECLARE_TR_FUNCTIONS(LogFormRows)
public:
    static constexpr int kMaximumLegs = 9;
    static QStringList columns(db::Connection& connection);
    // Every flight when the number is empty.
    static std::shared_ptr<report::TableRows> read(db::Connection& connection, const QString& logNo);
};

} // namespace wg
