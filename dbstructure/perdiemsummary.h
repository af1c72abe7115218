#pragma once

#include "datacore/datetimevalue.h"
#include "datacore/perdiemrates.h"

#include <QDate>
#include <QString>

namespace wg::db {
class Table;
}

namespace wg {

// Hourly per diem rates written with every summary of the revision update.
constexpr double kDomesticHourRate = 1.41;
constexpr double kInternationalHourRate = 1.66;
// Overnight rates: high-cost (international or in season) and standard.
constexpr double kHighCostOvernightRate = 151.0;
constexpr double kStandardOvernightRate = 81.0;

// One flight's per diem, from its legs.
struct PerDiemSummary {
    QDate tripDate;
    QString route;
    double domesticHours = 0.0;
    double internationalHours = 0.0;
    double totalOvernight = 0.0;

    double pay() const { return domesticHours * kDomesticHourRate + internationalHours * kInternationalHourRate; }
};

// A leg's block times as zulu moments: the zone-adjusted on/off date and time, or the
// out/in stamp when the time is missing.
TDateTime LegStartTime(db::Table& legs);
TDateTime LegEndTime(db::Table& legs);

// Summarises the legs in the view, in its order: consecutive legs of the same
// domestic/international status form one segment, which runs from the end of the
// segment before (the first leg's start for the first) to its last leg's end.
// Without legs the trip date is the given day and everything else is empty.
PerDiemSummary SummarizeLegs(db::Table& legs, const QDate& today);

} // namespace wg
