#pragma once

#include "currency/currencyperiods.h"

#include <QList>
#include <QString>
#include <array>

namespace wg {

struct TOptionsRec;

// A duty shift and a logbook entry of a pilot, local to the sheet's zone.
struct DutyShift {
    TDateTime on;
    TDateTime off;
    QString type; // Type_Of_Duty
};

struct DutyFlight {
    TDateTime out;
    TDateTime in;
    QString timeType; // Type_Of_Time
    QString delay;
    int dayTakeOffs = 0;
    int nightTakeOffs = 0;
    int dayLandings = 0;
    int nightLandings = 0;
    int approaches = 0;
    int holds = 0;
    double ifrHours = 0;
};

// The figures of one pilot's monthly flight duty record: a row per day of the month and the
// sheet, quarter-to-date, last-quarter and year-to-date totals, the rests of the month and
// the quarter, and the bars of the 24-hour chart.
class FlightDutySheet {
public:
    enum Value {
        Part135, OtherCommercial, NonCommercial, Duty, Flight, Instrument, Approaches, DayTakeOffs, NightTakeOffs,
        DayLandings, NightLandings, Holds, ValueCount
    };
    enum TotalRow { SheetTotal = 32, QuarterToDate = 33, LastQuarter = 34, YearToDate = 35 };
    enum class BarKind { Part135, OtherCommercial, NonCommercial, FlightDuty, TrainingDuty, NonFlightDuty };

    struct Bar {
        int day;          // 1..31
        double fromMinute; // minutes after midnight
        double toMinute;
        BarKind kind;
        QString delayCode; // "1".."4" at the end of a flight's bar
    };

    // The sheet of a month; minutes of flights tenths-rounded when tenths is set. The delay
    // codes are left out when withDelays is not set.
    FlightDutySheet(int year, int month, const TOptionsRec& options, bool tenths, bool withDelays);

    // Where the shifts and flights to read begin (local), and the end of the sheet's last day.
    TDateTime scanStart() const { return m_scanStart; }
    TDateTime sheetEnd() const { return m_month.end; }
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }

    // Shifts in time order, then flights.
    void addShift(const DutyShift& shift);
    void finishShifts();
    void addFlight(const DutyFlight& flight);

    // Row 1..35, value: minutes for the hours columns, counts for the others.
    int value(int row, Value value) const { return m_rows[std::size_t(row - 1)][std::size_t(value)]; }
    int restsThisMonth() const { return m_restMonth; }
    int restsThisQuarter() const { return m_restQuarter; }
    const QList<Bar>& bars() const { return m_bars; }

    static BarKind FlightKind(const QString& timeType);
    static BarKind DutyKind(const QString& dutyType);
    static QString DelayCode(const QString& delay);

private:
    // The day number of a date in the sheet's month, or 0 outside it.
    int dayOf(const QDate& date) const;
    void add(int day, Value value, int amount);
    // Minutes of an interval, tenths-rounded for flights when the sheet counts tenths.
    int minutes(TDateTime later, TDateTime earlier, bool flight) const;
    const PeriodRange& totalPeriod(int row) const;

    PeriodRange m_month;
    PeriodRange m_quarter;
    PeriodRange m_lastQuarter;
    PeriodRange m_year;
    TDateTime m_scanStart;
    QDate m_first;
    QDate m_last;
    bool m_tenths;
    bool m_withDelays;
    std::array<std::array<int, ValueCount>, 35> m_rows{};
    QList<Bar> m_bars;
    TDateTime m_monthMark;
    TDateTime m_quarterMark;
    int m_restMonth = 0;
    int m_restQuarter = 0;
};

} // namespace wg
