/*
 * Chooses the overnight per diem rate: the high rate abroad or when the month lies in either of
 * two high-cost seasons.
 */
#include "perdiemrates.h"

namespace wg {

bool InHighCostSeason(int month, int start, int end)
{
    if (start == 0 || end == 0)
        return false;
    if (start == end)
        return month == start;
    if (start < end)
        return start <= month && month <= end;
    // Wrapping season: 11 to 2 covers 11, 12, 1 and 2.
    return month >= start || month <= end;
}

double OvernightRate(bool international, const HighCostSeasons& seasons, int month, double highRate, double standardRate)
{
    if (international || InHighCostSeason(month, seasons.start1, seasons.end1)
        || InHighCostSeason(month, seasons.start2, seasons.end2))
        return highRate;
    return standardRate;
}

} // namespace wg
