#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

namespace wg::db {
class Connection;
}

namespace wg::test {

// What a closed flight posted: records of the logbooks, the airframe log, the duty record and
// the per diem log that name it.
struct FlightPostings {
    int pilotLog = 0;
    int airframeLog = 0;
    int dutyRecord = 0;
    int perDiem = 0;
    bool operator==(const FlightPostings&) const = default;
    bool none() const { return *this == FlightPostings{}; }
};

// An aircraft's stored airframe and engine totals, in tenths of hours and in cycles.
struct AircraftTotals {
    std::array<qint64, 5> tenths{};
    std::array<qint64, 5> cycles{};
    bool operator==(const AircraftTotals&) const = default;
};

// The records as a clean run left them: what each flight posts when closed, and the
// aircraft's totals before any flight was posted.
struct RecordReference {
    QMap<QString, FlightPostings> closedPostings;
    QMap<QString, AircraftTotals> aircraftBase;
};

QMap<QString, FlightPostings> PostingsByFlight(db::Connection& connection);
QMap<QString, bool> ClosedFlags(db::Connection& connection);
QMap<QString, AircraftTotals> StoredAircraftTotals(db::Connection& connection);

// Everything that is wrong with the records, one line each; empty when every flight is fully
// closed or fully open, every aircraft's totals are its base plus its airframe log, and every
// pilot's logbook holds exactly the flying of the closed flights.
QStringList AuditRecords(db::Connection& connection, const RecordReference& reference);

} // namespace wg::test
