#include "pilotcurrency.h"

#include "datacore/timecalc.h"

namespace wg {

namespace {
bool within(const PeriodRange& period, TDateTime moment) { return period.start <= moment && moment <= period.end; }
} // namespace

void PilotCurrency::addLogEntry(const CurrencyLogEntry& entry)
{
    if (entry.blockTime)
        for (int p = 0; p < kBlockPeriodCount; ++p) {
            const PeriodRange& period = m_periods[CurrencyPeriod(p)];
            blockMinutes[std::size_t(p)] += OverlapMinutes(period.start, period.end, entry.out, entry.in);
        }
    const CurrencyAircraft& a = entry.aircraft;
    const PeriodRange& landing = m_periods[CurrencyPeriod::Landings];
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
        const KeyedCounts<2>::Counts counts = within(approach, entry.out) ? entry.approaches : KeyedCounts<2>::Counts{};
        approaches.add(a.category, a.cls, kNonSpecific, counts);
        if (a.ratingRequired)
            approaches.add(a.category, a.cls, a.type, counts);
    }
}

void PilotCurrency::countRest(const QList<DutySpan>& shifts)
{
    const auto count = [&shifts](const PeriodRange& period) {
        int rests = 0;
        TDateTime mark = period.start;
        for (const DutySpan& shift : shifts)
            rests += int(RestBeforeShift(mark, period.end, shift.off, shift.on) / 24.0);
        if (mark < period.end)
            rests += int(TenthsBetween(period.end, mark) / 24.0);
        return rests;
    };
    restMonth = count(m_periods[CurrencyPeriod::Month]);
    restQuarter = count(m_periods[CurrencyPeriod::Quarter]);
}

LimitMoments CalcLimitMoments(const QList<CurrencyLogEntry>& newestFirst, int limitMinutes, TDateTime dayEnd)
{
    const TDateTime start = dayEnd.addSeconds(-24 * 3600);
    if (newestFirst.isEmpty())
        return {start, start};
    const TDateTime windowEnd = newestFirst.first().in;
    const TDateTime windowStart = windowEnd.addSeconds(-24 * 3600);
    int sum = 0;
    std::optional<TDateTime> earliestOut;
    for (const CurrencyLogEntry& entry : newestFirst) {
        if (sum >= limitMinutes)
            break;
        if (!entry.blockTime)
            continue;
        if (entry.in < windowStart)
            break;
        earliestOut = entry.out;
        sum += OverlapMinutes(windowStart, windowEnd, entry.out, entry.in);
    }
    const TDateTime from = earliestOut ? std::max(*earliestOut, windowStart) : windowStart;
    TDateTime limited = from.addSeconds(24 * 3600);
    if (sum < limitMinutes)
        limited = limited.addSeconds(-60 * qint64(limitMinutes - sum));
    return {limited, limited.addSeconds(60 * qint64(1440 - limitMinutes))};
}

} // namespace wg
