#pragma once

#include "currencyperiods.h"
#include "keyedcounts.h"

#include <QList>
#include <QString>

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
    {
    }

    // Block minutes in each period, landings and approaches by aircraft key.
    void addLogEntry(const CurrencyLogEntry& entry);
    // The whole 24-hour rests in the month and the quarter, from the shifts in time order.
    void countRest(const QList<DutySpan>& shifts);

    std::array<int, kBlockPeriodCount> blockMinutes{};
    KeyedCounts<4> landings;
    KeyedCounts<2> approaches;
    int restMonth = 0;
    int restQuarter = 0;

private:
    const CurrencyPeriods& m_periods;
};

// When the pilot may fly again under his 24-hour block limit: entries newest first, those
// that end after the scan start and begin before the day's end; the limit in minutes (more
// than 60). Without entries both moments are 24 hours before the day's end.
LimitMoments CalcLimitMoments(const QList<CurrencyLogEntry>& newestFirst, int limitMinutes, TDateTime dayEnd);

} // namespace wg
