#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace wg::db {
class Table;
class Field;
} // namespace wg::db

namespace wg {

class TdmOps;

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

    // Leg only: the flight's required crew and engine count (from its aircraft).
    std::function<int()> requiredCrew;
    std::function<int()> engineCount;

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
};

} // namespace wg
