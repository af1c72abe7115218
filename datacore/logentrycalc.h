#pragma once

#include <QString>
#include <QStringList>

namespace wg::db {
class Table;
class Field;
} // namespace wg::db

namespace wg {

class TdmOps;

// What a leg's arithmetic needs to know of its flight's aircraft; the flight rules answer.
class LegAircraft {
public:
    virtual ~LegAircraft() = default;
    virtual int requiredCrew() const = 0;
    virtual int engineCount() const = 0;
};

// The field prefixes of a leg's four crew seats: captain, first officer, two attendants.
const QStringList& LegSeatPrefixes();

// The arithmetic of one logbook entry or flight leg while it is edited: block and
// flight time from the clock times (rolling over midnight), the zulu out and in, the
// daylight windows, the distance, day and night takeoffs, landings and hours, approach
// totals, the commercial flag, and for legs the per diem overnight rate, the Hobbs
// flight time and the aircraft counters. One calculator serves a pilot-log table or a
// leg table; the leg's crew seats carry the prefixes C_, F_, A1_, A2_.
class LogEntryCalculator {
public:
    enum class Kind { PilotLog, Leg };

    LogEntryCalculator(TdmOps& ops, db::Table& record, Kind kind);

    // Leg only: the flight's aircraft, for its required crew and engine count (one each
    // while none is set).
    void setLegAircraft(const LegAircraft* aircraft) { m_aircraft = aircraft; }

    // Binds every rule to the change of the fields that drive it.
    void bind();

    void CalcOutInBlockFlight();
    void BlockChanged();
    void CalcSunRiseSetDistPD();
    void DayNitAdjust(const QString& fieldName);
    void CalcApch(const QString& fieldName);
    void Type_Of_TimeChange();
    void CalcHobbsFlightTime();
    void SetAcftFields();

    // The seat prefix of a field name: "C_" of "C_Day_Hrs", "" of "Day_Hrs".
    static QString prefixOf(const QString& fieldName);

private:
    bool silent() const;
    QStringList seats() const;
    void setDayNightCounts(const QString& prefix, int takeoffSide, int landingSide, double dayHours);
    db::Field& f(const QString& name) const;

    TdmOps& m_ops;
    db::Table& m_record;
    Kind m_kind;
    const LegAircraft* m_aircraft = nullptr;
};

} // namespace wg
