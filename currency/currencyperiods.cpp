/*
 * Works out the start and end of every currency period as of a local moment, once per compile.
 * Ranges are clipped to the end of the as-of day. A period whose limit option is 0 collapses to an
 * empty range at that end. The landing and approach periods are set whatever the options. The
 * earliest start among all periods but the 24 hours becomes where the logbook scan may stop.
 */
#include "currencyperiods.h"

#include "datacore/options.h"
#include "datacore/timecalc.h"

#include <algorithm>

namespace wg {

namespace {
// One second before midnight. This is the e that the other ranges are clipped to.
TDateTime endOfDay(const QDate& day) { return TDateTime::fromParts(day, QTime(23, 59, 59)); }
TDateTime firstOfMonthsBefore(const QDate& day, int months)
{
    // Goes back the given months through AddValidity and keeps only that month, since the day is
    // replaced by the first.
    const QDate back = AddValidity(QStringLiteral("M"), months, -1, 1, TDateTime::fromDate(day)).date();
    return TDateTime::fromDate(QDate(back.year(), back.month(), 1));
}
} // namespace

CurrencyPeriods::CurrencyPeriods(TDateTime asOf, const TOptionsRec& options)
{
    const QDate d = asOf.date();
    const TDateTime e = endOfDay(d);
    m_dayEnd = e;
    const auto set = [this, e](CurrencyPeriod period, bool present, TDateTime start, TDateTime end) {
        // min(end, e) clips the ends of the month, quarter and year to the as-of day, so each
        // counts only up to it.
        m_ranges[std::size_t(period)] = present ? PeriodRange{start, std::min(end, e)} : PeriodRange{e, e};
    };
    // daysBack(6) is six days before d, which with d itself gives seven days.
    const auto daysBack = [&d](int days) { return TDateTime::fromDate(d.addDays(-days)); };

    // The 24 hours end at the moment itself, not at e, and do not depend on any option.
    m_ranges[std::size_t(CurrencyPeriod::Hours24)] = {asOf.addSeconds(-24 * 3600), asOf};
    set(CurrencyPeriod::Days7, options.Max7D > 0, daysBack(6), e);
    set(CurrencyPeriod::Days30, options.Max30D > 0, daysBack(29), e);
    set(CurrencyPeriod::Days90, options.Max90D > 0, daysBack(89), e);
    set(CurrencyPeriod::Days365, options.Max365D > 0, daysBack(364), e);
    const auto [monthStart, monthEnd] = MonthRange(asOf);
    set(CurrencyPeriod::Month, options.MaxM > 0, monthStart, monthEnd);
    const auto [quarterStart, quarterEnd] = QuarterRange(asOf, false);
    set(CurrencyPeriod::Quarter, options.MaxCQ > 0, quarterStart, quarterEnd);
    const auto [lastStart, lastEnd] = QuarterRange(asOf, true);
    // The last quarter ends before e: it is whole.
    m_ranges[std::size_t(CurrencyPeriod::LastQuarter)] = options.Max2Q > 0 ? PeriodRange{lastStart, lastEnd} : PeriodRange{e, e};
    const auto [yearStart, yearEnd] = YearRange(asOf);
    set(CurrencyPeriod::Year, options.MaxYR > 0, yearStart, yearEnd);
    // With TL_Cnt 0 or less this gives 1: in days that is daysBack(0), the day itself.
    const int landingCount = std::max(1, options.TL_Cnt); // no period shorter than the day itself
    // Any TL_DM other than "D" counts in months.
    const TDateTime landings = options.TL_DM == QLatin1String("D") ? daysBack(landingCount - 1)
                                                                   : firstOfMonthsBefore(d, landingCount);
    m_ranges[std::size_t(CurrencyPeriod::Landings)] = {landings, e};
    m_ranges[std::size_t(CurrencyPeriod::Approaches)] = {firstOfMonthsBefore(d, 6), e};

    // The landing period too: counted in many months or days it can reach further back.
    m_scanStart = e;
    // Relies on Days7 through Approaches being contiguous in the enum, with Hours24 before them
    // and left out.
    for (int p = int(CurrencyPeriod::Days7); p <= int(CurrencyPeriod::Approaches); ++p)
        m_scanStart = std::min(m_scanStart, m_ranges[std::size_t(p)].start);
}

} // namespace wg
