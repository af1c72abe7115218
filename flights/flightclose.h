#pragma once

#include "aircraft/aircraftsubsystem.h"
#include "datacore/dmops.h"
#include "pilots/pilotssubsystem.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace wg::db {
class Table;
}

namespace wg {

class DutyPeriodTable;
class TdmOps;

// Closing a flight posts it into the records of everyone and everything on it, in one
// transaction: a duty record per crew duty period, a logbook entry per flying crew member per
// leg, an airframe-log entry per leg (moving the aircraft's and its items' totals), a per diem
// record per crew member, the unposted squawks, the Hobbs reading and the VOR check; then the
// flight is closed. Reopening voids those postings (squawks, Hobbs and VOR excepted). Either
// completes or leaves every table as it was.
class FlightClose : public QObject {
    Q_OBJECT
public:
    FlightClose(TdmOps& ops, const AircraftSubsystem& aircraft, const PilotsSubsystem& pilots);

    // The user's commands on the current flight: the right, the confirmations, the progress
    // window and the outcome told. True when the flight was closed (opened).
    bool CloseFlight();
    bool ReopenFlight();
    // Every open (closed) flight, from the first, until done or cancelled; a flight that fails
    // is left as it was. The number of flights closed (opened).
    int CloseAllFlights();
    int ReopenAllFlights();

    // The warnings a close of one flight asks about when its duty or block time is over the
    // options' limits.
    static QStringList LengthWarnings();

    // The postings themselves, on the current flight. Interactive asks about long duty and
    // block time. False when refused or failed; nothing is then changed.
    bool CloseFlightLog(bool interactive);
    bool ReopenFlightLog();

    // A crew seat of a leg: its pilot field, the prefix of its own fields, its logbook seat.
    struct Seat {
        QLatin1StringView pilot;
        const char* prefix;
        const char* logbookSeat;
    };

private:
    void postDutyPeriods(db::Table& flight, const DutyPeriodTable& duty);
    void postLogbookEntry(db::Table& flight, db::Table& leg, const Seat& seat);
    void postAirframeEntry(db::Table& flight, db::Table& leg);
    // The unposted squawks, noted at the aircraft's hours after this flight.
    void postSquawks(db::Table& flight, double hoursNoted);
    void postHobbsAndVor(db::Table& flight, double maxHobbs);
    // The flight's aircraft's airframe and engine counters as stored now; none without it.
    std::optional<QVariantList> aircraftCounters(db::Table& flight);
    void voidPostings(db::Table& table, QLatin1StringView keyField, const QString& flightNo);
    // Runs the postings with the groups and work tables open and Closing set, in one
    // transaction; everything shown again afterwards.
    bool runPosting(const std::function<void()>& posting);

    TdmOps& m_ops;
    AircraftSubsystem m_aircraft;
    PilotsSubsystem m_pilots;
    // What a reopen gives back once its transaction has ended.
    QList<db::Table*> m_reopenAfter;
    std::optional<TLogbookTag> m_logbookTag;
};

} // namespace wg
