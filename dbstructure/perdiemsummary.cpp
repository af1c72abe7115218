/*
 * Computes per diem figures from a flight's legs: each leg's start and end moments, and a summary
 * of route, domestic and international tenths, and overnight cost. SummarizeLegs moves the view's
 * cursor from the first leg to the end, so it leaves the view positioned past its last leg.
 */
#include "perdiemsummary.h"

#include "datacore/timecalc.h"
#include "platform/db/table.h"
#include "schema/tables.h"

namespace wg {

// Every field named in this file is a leg's.
using namespace tbl::FLTLEG;

namespace {

TDateTime zuluMoment(db::Table& legs, QLatin1StringView dateField, QLatin1StringView timeField,
                     QLatin1StringView stampField)
{
    // With no time on the leg, the stamp field is taken as it stands. Otherwise the date and time
    // are joined and adjusted by the leg's Zone hours.
    db::Field* time = legs.field(timeField);
    if (time->isNull())
        return TDateTime::fromQt(legs.field(stampField)->asDateTime());
    const TDateTime local = TDateTime::fromParts(legs.field(dateField)->asDate(), time->asTime());
    return AddZoneHours(legs.field(Zone)->asInteger(), local);
}

double overnightCost(db::Table& legs)
{
    // Number of overnights times the overnight rate, e.g. 2 overnights at 81.0 give 162.0.
    return legs.field(PD_Overnights)->asInteger() * legs.field(PD_Ov_Rate)->asFloat();
}

} // namespace

TDateTime LegStartTime(db::Table& legs)
{
    return zuluMoment(legs, On_Date, On_Time, Out_TS);
}

TDateTime LegEndTime(db::Table& legs)
{
    return zuluMoment(legs, Off_Date, Off_Time, In_TS);
}

PerDiemSummary SummarizeLegs(db::Table& legs, const QDate& today)
{
    PerDiemSummary summary;
    summary.tripDate = today;
    legs.first();
    if (legs.eof())
        return summary;

    summary.tripDate = legs.field(Dep_Date)->asDate();
    // The route starts with the first leg's From and To; later legs add only their To, so legs A-B
    // and B-C give "A-B-C".
    summary.route = legs.field(From)->asString() + QLatin1Char('-') + legs.field(To)->asString();
    bool international = legs.field(PD_Intl_Leg)->asBoolean();
    TDateTime segmentStart = LegStartTime(legs);
    TDateTime segmentEnd = LegEndTime(legs);
    summary.totalOvernight += overnightCost(legs);

    auto closeSegment = [&] {
        (international ? summary.internationalHours : summary.domesticHours) += TenthsBetween(segmentEnd, segmentStart);
    };
    for (legs.next(); !legs.eof(); legs.next()) {
        summary.route += QLatin1Char('-') + legs.field(To)->asString();
        summary.totalOvernight += overnightCost(legs);
        const bool legInternational = legs.field(PD_Intl_Leg)->asBoolean();
        if (legInternational != international) {
            closeSegment();
            international = legInternational;
            // The ground time between the segments belongs to the new one.
            segmentStart = segmentEnd;
        }
        segmentEnd = LegEndTime(legs);
    }
    closeSegment();
    return summary;
}

} // namespace wg
