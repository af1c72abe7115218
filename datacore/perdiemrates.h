#pragma once

namespace wg {

// Whether the month (1..12) lies in the season from start to end month; a season
// whose end comes before its start runs over the new year. 0 in either bound: no season.
bool InHighCostSeason(int month, int start, int end);

// The high-cost months of an airport, as AIRPORTS keeps them.
struct HighCostSeasons {
    int start1 = 0;
    int end1 = 0;
    int start2 = 0;
    int end2 = 0;
};

// The overnight rate at a departure airport for a leg departing in the month: the
// high-cost rate abroad or in season, else the standard rate.
double OvernightRate(bool international, const HighCostSeasons& seasons, int month, double highRate, double standardRate);

} // namespace wg
