#pragma once

#include "datacore/datetimevalue.h"

#include <array>

namespace wg {

struct TOptionsRec;

// The periods a currency compile counts in, all local to the compile's zone.
enum class CurrencyPeriod {
    Hours24,
    Days7,
    Days30,
    Days90,
    Days365,
    Month,
    Quarter,
    LastQuarter,
    Year,
    Landings,
    Approaches,
};
inline constexpr int kCurrencyPeriodCount = 11;
// The nine periods of block time, in the order of their result fields.
inline constexpr int kBlockPeriodCount = 9;

struct PeriodRange {
    TDateTime start;
    TDateTime end;
};

// The periods as of a reference moment: d its date, e = d 23:59:59. A period whose limit
// option is 0 is not present: empty at e. The months-based periods (approaches; landings
// counted in months) start on the first day of their month, so that "six calendar months"
// are six whole months and the current one so far.
class CurrencyPeriods {
public:
    CurrencyPeriods(TDateTime asOf, const TOptionsRec& options);

    const PeriodRange& operator[](CurrencyPeriod period) const { return m_ranges[std::size_t(period)]; }
    // Where the logbook scan may stop: the earliest start of the periods past the 24 hours.
    TDateTime scanStart() const { return m_scanStart; }
    TDateTime dayEnd() const { return m_dayEnd; }

private:
    std::array<PeriodRange, kCurrencyPeriodCount> m_ranges;
    TDateTime m_scanStart;
    TDateTime m_dayEnd;
};

} // namespace wg
