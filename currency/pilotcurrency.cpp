/*
 * Accumulates one pilot's figures against fixed period ranges, and walks a 24-hour window back
 * from the newest entry to find when the block limit frees. PilotCurrency adds block minutes per
 * period, landing and approach counts under a non-specific key and, when the aircraft needs a
 * rating, under its type too. It also counts whole 24-hour rests between shifts, from a mark kept
 * for each period. LimitWalk fixes its window on the first entry it sees, so it needs entries
 * newest first.
 */
#include "pilotcurrency.h"

#include "datacore/timecalc.h"

namespace wg {

namespace {
bool within(const PeriodRange& period, TDateTime moment) { return period.start <= moment && moment <= period.end; }
} // namespace

void PilotCurrency::addLogEntry(const CurrencyLogEntry& entry)
{
    // Entries without block time add no minutes but still count landings and approaches.
    if (entry.blockTime)
        for (int p = 0; p < kBlockPeriodCount; ++p) {
            const PeriodRange& period = m_periods[CurrencyPeriod(p)];
            blockMinutes[std::size_t(p)] += OverlapMinutes(period.start, period.end, entry.out, entry.in);
        }
    const CurrencyAircraft& a = entry.aircraft;
    const PeriodRange& landing = m_periods[CurrencyPeriod::Landings];
    // The entry only has to overlap the period. The first two figures count when its out moment
    // lies inside, the last two when its in moment does: a flight out before the period start and
    // in after it adds only the last two.
    if (entry.in > landing.start && entry.out < landing.end) {
        const bool outIn = within(landing, entry.out);
        const bool inIn = within(landing, entry.in);
        const KeyedCounts<4>::Counts counts{outIn ? entry.landings[0] : 0, outIn ? entry.landings[1] : 0,
                                            inIn ? entry.landings[2] : 0, inIn ? entry.landings[3] : 0};
        landings.add(a.category, a.cls, kNonSpecific, counts);
        if (a.ratingRequired)
            landings.add(a.category, a.cls, a.type, counts);
    }
    const PeriodRange& approach = m_periods[CurrencyPeriod::Approaches];
    if (entry.in > approach.start && entry.out < approach.end) {
        // Approaches count only when the out moment is inside the period; otherwise the key still
        // gets an entry with zeros.
        const KeyedCounts<2>::Counts counts = within(approach, entry.out) ? entry.approaches : KeyedCounts<2>::Counts{};
        approaches.add(a.category, a.cls, kNonSpecific, counts);
        if (a.ratingRequired)
            approaches.add(a.category, a.cls, a.type, counts);
    }
}

void PilotCurrency::addShift(const DutySpan& shift)
{
    const auto count = [&shift](const PeriodRange& period, TDateTime& mark) {
        // The result is divided by 24 and truncated, so only whole units count: 47 gives one. The
        // mark is passed by reference, so the call can move it.
        return int(RestBeforeShift(mark, period.end, shift.off, shift.on) / 24.0);
    };
    restMonth += count(m_periods[CurrencyPeriod::Month], m_monthMark);
    restQuarter += count(m_periods[CurrencyPeriod::Quarter], m_quarterMark);
}

void PilotCurrency::finishRests()
{
    const auto count = [](const PeriodRange& period, TDateTime mark) {
        // After the last shift, the stretch from the mark to the period end counts too; a mark at
        // or past the end adds nothing.
        return mark < period.end ? int(TenthsBetween(period.end, mark) / 24.0) : 0;
    };
    restMonth += count(m_periods[CurrencyPeriod::Month], m_monthMark);
    restQuarter += count(m_periods[CurrencyPeriod::Quarter], m_quarterMark);
}

void LimitWalk::add(const CurrencyLogEntry& entry)
{
    // The window ends at the first entry's in moment and starts 24 hours earlier: an in at 18:00
    // gives 18:00 the day before to 18:00.
    if (!m_started) {
        m_started = true;
        m_windowEnd = entry.in;
        m_windowStart = entry.in.addSeconds(-24 * 3600);
    }
    // Once the sum reaches the limit nothing more is added; non-block entries are skipped without
    // ending the walk.
    if (m_done || m_sum >= m_limit || !entry.blockTime)
        return;
    // With entries newest first, the first one that ends before the window start ends the walk.
    if (entry.in < m_windowStart) {
        m_done = true;
        return;
    }
    // Each counted entry overwrites this value, so it holds the oldest counted out moment.
    m_earliestOut = entry.out;
    m_sum += OverlapMinutes(m_windowStart, m_windowEnd, entry.out, entry.in);
}

LimitMoments LimitWalk::moments(TDateTime dayEnd) const
{
    if (!m_started) {
        const TDateTime start = dayEnd.addSeconds(-24 * 3600);
        return {start, start};
    }
    // Example: limit 480, sum 300, window from 08:00, earliest out 10:00. From is 10:00, limited
    // is the next day at 10:00 less 180 minutes, so 07:00. Unrestricted is 960 minutes later, at
    // 23:00.
    const TDateTime from = m_earliestOut ? std::max(*m_earliestOut, m_windowStart) : m_windowStart;
    TDateTime limited = from.addSeconds(24 * 3600);
    if (m_sum < m_limit)
        limited = limited.addSeconds(-60 * qint64(m_limit - m_sum));
    return {limited, limited.addSeconds(60 * qint64(1440 - m_limit))};
}

} // namespace wg
