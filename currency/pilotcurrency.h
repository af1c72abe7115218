#pragma once

#include "currencyperiods.h"
#include "keyedcounts.h"

#include <QList>
#include <QString>
#include <optional>

namespace wg {

// An aircraft as the landing and approach counts see it: category, class and type upper-cased.
struct CurrencyAircraft {
    QString category;
    QString cls;
    QString type;
    bool ratingRequired = false;
};

// A logbook entry with its out and in moments already local to the compile's zone.
struct CurrencyLogEntry {
    TDateTime out;
    TDateTime in;
    bool blockTime = true; // false for "NCT" and "91N"
    std::array<int, 4> landings{}; // day take-offs, day landings, night take-offs, night landings
    std::array<int, 2> approaches{}; // approaches, holds
    CurrencyAircraft aircraft;
};

// A duty shift, local to the compile's zone.
struct DutySpan {
    TDateTime on;
    TDateTime off;
};

// The 24-hour limit moments of a pilot.
struct LimitMoments {
    TDateTime limitedAfter;
    TDateTime unrestrictedAfter;
};

// One pilot's figures as a compile counts them.
class PilotCurrency {
public:
    static inline const QString kNonSpecific = QStringLiteral("Non-Specific");

    explicit PilotCurrency(const CurrencyPeriods& periods)
        : m_periods(periods)
        , m_monthMark(periods[CurrencyPeriod::Month].start)
        , m_quarterMark(periods[CurrencyPeriod::Quarter].start)
    {
    }

    // Block minutes in each period, landings and approaches by aircraft key; entries newest first.
    void addLogEntry(const CurrencyLogEntry& entry);
    // The whole 24-hour rests in the month and the quarter: the shifts in time order, then
    // finishRests for the rest after the last one.
    void addShift(const DutySpan& shift);
    void finishRests();

    std::array<int, kBlockPeriodCount> blockMinutes{};
    KeyedCounts<4> landings;
    KeyedCounts<2> approaches;
    int restMonth = 0;
    int restQuarter = 0;

private:
    const CurrencyPeriods& m_periods;
    TDateTime m_monthMark;
    TDateTime m_quarterMark;
};

// When a pilot may fly again under his 24-hour block limit, walked over his logbook entries
// newest first (those that end after the scan start and begin before the day's end).
class LimitWalk {
public:
    // The limit in minutes (a limit of an hour or less is not valid and is not walked).
    explicit LimitWalk(int limitMinutes)
        : m_limit(limitMinutes)
    {
    }
    void add(const CurrencyLogEntry& entry);
    // Without entries both moments are 24 hours before the day's end.
    LimitMoments moments(TDateTime dayEnd) const;

private:
    int m_limit;
    bool m_started = false;
    bool m_done = false;
    TDateTime m_windowStart;
    TDateTime m_windowEnd;
    int m_sum = 0;
    std::optional<TDateTime> m_earliestOut;
};

} // namespace wg
