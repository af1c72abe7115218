/*
 * Reads the records back through plain table walks and checks them against a RecordReference. The
 * four per-flight logs are counted by flight number. Each flight's counts are then compared with
 * its FLIGHT row: a closed flight must match its reference counts exactly, and an open one must
 * have none. Aircraft totals are rebuilt as the base plus every airframe-log entry. Pilot block
 * time from the legs of closed flights is set against the logbooks. Hours are compared as whole
 * tenths.
 */
#include "recordaudit.h"

#include "platform/db/table.h"
#include "schema/tables.h"

#include <functional>

namespace wg::test {

using namespace tbl;

namespace {

// Each call builds and opens its own Table, so every walk rereads the table from its first record
// to eof.
void forEachRow(db::Connection& connection, QLatin1StringView table, const std::function<void(db::Table&)>& row)
{
    db::Table t(&connection, table);
    t.open();
    for (t.first(); !t.eof(); t.next())
        row(t);
}

// Keys are trimmed before they serve as map keys, so trailing blanks in one table's field do not
// split one flight or aircraft into two entries.
QString text(db::Table& t, QLatin1StringView field) { return t.field(field)->asString().trimmed(); }
// Hours become whole tenths, rounded: 1.3 hours gives 13. Sums of these integers compare exactly,
// where float sums could differ in their last bits.
qint64 tenths(db::Table& t, QLatin1StringView field) { return qRound64(t.field(field)->asFloat() * 10); }

// The four arrays are read together by index: index 0 is the airframe and 1 to 4 are engines E1 to
// E4. An aircraft field and a log field at the same index must name the same counter.
const QLatin1StringView kAircraftHours[] = {AIRCRAFT::AF_Hrs, AIRCRAFT::E1_Hrs, AIRCRAFT::E2_Hrs, AIRCRAFT::E3_Hrs,
                                            AIRCRAFT::E4_Hrs};
const QLatin1StringView kAircraftCycles[] = {AIRCRAFT::AF_Ldgs, AIRCRAFT::E1_Cycles, AIRCRAFT::E2_Cycles,
                                             AIRCRAFT::E3_Cycles, AIRCRAFT::E4_Cycles};
const QLatin1StringView kLogHours[] = {ACFTLOG::AF_Hrs, ACFTLOG::E1_Hrs, ACFTLOG::E2_Hrs, ACFTLOG::E3_Hrs,
                                       ACFTLOG::E4_Hrs};
const QLatin1StringView kLogCycles[] = {ACFTLOG::AF_Ldgs, ACFTLOG::E1_Cycles, ACFTLOG::E2_Cycles, ACFTLOG::E3_Cycles,
                                        ACFTLOG::E4_Cycles};
// The crew seats of a leg and the field that says the member did not fly it.
const std::pair<QLatin1StringView, QLatin1StringView> kSeats[] = {{FLTLEG::Captain, FLTLEG::C_NotFlying},
                                                                  {FLTLEG::FirstOfficer, FLTLEG::F_NotFlying},
                                                                  {FLTLEG::ACM1, FLTLEG::A1_NotFlying},
                                                                  {FLTLEG::ACM2, FLTLEG::A2_NotFlying}};

QString describe(const FlightPostings& p)
{
    return QStringLiteral("%1 logbook, %2 airframe log, %3 duty, %4 per diem")
        .arg(p.pilotLog)
        .arg(p.airframeLog)
        .arg(p.dutyRecord)
        .arg(p.perDiem);
}

} // namespace

// QMap's operator[] creates a zeroed entry on first sight, so a flight with no record in one log
// keeps 0 there. The per diem log is keyed by its Log_No field rather than FltLog_No.
QMap<QString, FlightPostings> PostingsByFlight(db::Connection& connection)
{
    QMap<QString, FlightPostings> postings;
    forEachRow(connection, PILOTLOG::TableName, [&](db::Table& t) { ++postings[text(t, PILOTLOG::FltLog_No)].pilotLog; });
    forEachRow(connection, ACFTLOG::TableName, [&](db::Table& t) { ++postings[text(t, ACFTLOG::FltLog_No)].airframeLog; });
    forEachRow(connection, SHIFTLOG::TableName, [&](db::Table& t) { ++postings[text(t, SHIFTLOG::FltLog_No)].dutyRecord; });
    forEachRow(connection, PDLOG::TableName, [&](db::Table& t) { ++postings[text(t, PDLOG::Log_No)].perDiem; });
    return postings;
}

// insert replaces, so if two FLIGHT rows share a number, the last one read decides its flag.
QMap<QString, bool> ClosedFlags(db::Connection& connection)
{
    QMap<QString, bool> closed;
    forEachRow(connection, FLIGHT::TableName,
               [&](db::Table& t) { closed.insert(text(t, FLIGHT::Log_No), t.field(FLIGHT::Closed)->asBoolean()); });
    return closed;
}

QMap<QString, AircraftTotals> StoredAircraftTotals(db::Connection& connection)
{
    QMap<QString, AircraftTotals> totals;
    forEachRow(connection, AIRCRAFT::TableName, [&](db::Table& t) {
        AircraftTotals& a = totals[text(t, AIRCRAFT::Acft_No)];
        for (std::size_t i = 0; i < 5; ++i) {
            a.tenths[i] = tenths(t, kAircraftHours[i]);
            a.cycles[i] = t.field(kAircraftCycles[i])->asInteger();
        }
    });
    return totals;
}

QStringList AuditRecords(db::Connection& connection, const RecordReference& reference)
{
    QStringList faults;
    const QMap<QString, bool> closed = ClosedFlags(connection);
    const QMap<QString, FlightPostings> postings = PostingsByFlight(connection);
    // A flight missing from closedPostings expects all zeros even when closed. Example: a closed
    // flight referenced as {2,3,2,2} but found with {2,0,2,2} gives one fault.
    for (auto it = closed.cbegin(); it != closed.cend(); ++it) {
        const FlightPostings found = postings.value(it.key());
        const FlightPostings expected = it.value() ? reference.closedPostings.value(it.key()) : FlightPostings{};
        if (found != expected)
            faults << QStringLiteral("flight %1 (%2) has %3, expected %4")
                          .arg(it.key(), it.value() ? QStringLiteral("closed") : QStringLiteral("open"), describe(found),
                               describe(expected));
    }
    // Postings under a number absent from FLIGHT, such as one left by a renamed flight, are faults
    // of their own.
    for (const QString& flight : postings.keys())
        if (!closed.contains(flight))
            faults << QStringLiteral("postings of a flight not on file: %1 (%2)").arg(flight, describe(postings[flight]));

    // Aircraft: the base plus every airframe-log entry.
    QMap<QString, AircraftTotals> expectedAircraft = reference.aircraftBase;
    forEachRow(connection, ACFTLOG::TableName, [&](db::Table& t) {
        const QString acft = text(t, ACFTLOG::Acft_No);
        // Log entries add up whether or not their flight is closed. An aircraft absent from the
        // base is skipped.
        if (!expectedAircraft.contains(acft))
            return; // an aircraft no longer on file keeps its log only
        for (std::size_t i = 0; i < 5; ++i) {
            expectedAircraft[acft].tenths[i] += tenths(t, kLogHours[i]);
            expectedAircraft[acft].cycles[i] += t.field(kLogCycles[i])->asInteger();
        }
    });
    const QMap<QString, AircraftTotals> stored = StoredAircraftTotals(connection);
    // Any of the ten counters differing raises the fault, though the message shows only the
    // airframe's. A stored aircraft absent from the base is not checked.
    for (auto it = expectedAircraft.cbegin(); it != expectedAircraft.cend(); ++it)
        if (stored.value(it.key()) != it.value())
            faults << QStringLiteral("aircraft %1: airframe %2 tenths and %3 landings stored, its log makes %4 and %5")
                          .arg(it.key())
                          .arg(stored.value(it.key()).tenths[0])
                          .arg(stored.value(it.key()).cycles[0])
                          .arg(it.value().tenths[0])
                          .arg(it.value().cycles[0]);

    // Pilots: the logbooks hold the block time of every seat flown on a closed flight's legs.
    QMap<QString, qint64> flown;
    forEachRow(connection, FLTLEG::TableName, [&](db::Table& t) {
        // value() yields false for a leg whose flight is not on file, so such legs count as not
        // closed.
        if (!closed.value(text(t, FLTLEG::Log_No)))
            return;
        for (const auto& [seat, notFlying] : kSeats)
            if (!text(t, seat).isEmpty() && !t.field(notFlying)->asBoolean())
                flown[text(t, seat)] += tenths(t, FLTLEG::Block_Time);
    });
    QMap<QString, qint64> logged;
    forEachRow(connection, PILOTLOG::TableName,
               [&](db::Table& t) { logged[text(t, PILOTLOG::Pilot_No)] += tenths(t, PILOTLOG::Block_Time); });
    // A pilot in both maps is visited twice here; removeDuplicates below drops the repeated line.
    if (logged != flown)
        for (const QString& pilot : QStringList(flown.keys()) + logged.keys())
            if (logged.value(pilot) != flown.value(pilot))
                faults << QStringLiteral("pilot %1: %2 tenths logged, the closed flights make %3")
                              .arg(pilot)
                              .arg(logged.value(pilot))
                              .arg(flown.value(pilot));
    faults.removeDuplicates();
    return faults;
}

} // namespace wg::test
