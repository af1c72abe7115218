/*
 * Pairs each crew member's on-duty and off-duty times across a flight's legs into duty periods.
 * apply is called seat by seat in leg order and moves a period from Seen to OnDuty to Complete.
 * verifyPaired runs after the last leg. Both throw DutyRefusal with text for the user.
 */
#include "dutyperiods.h"

#include "platform/db/dberror.h"

#include <QCoreApplication>
#include <QDateTime>

namespace wg {

namespace {
[[noreturn]] void unpaired()
{
    throw DutyRefusal(QCoreApplication::translate("FlightClose", "On/Off Duty times must be entered in pairs."));
}
} // namespace

void DutyPeriodTable::apply(const SeatDuty& seat)
{
    DutyPeriod* period = nullptr;
    // Only the pilot's newest period can be continued. When it is complete, a new one starts, so a
    // pilot may have several periods per flight.
    for (auto it = m_periods.rbegin(); it != m_periods.rend(); ++it)
        if (it->pilotNo == seat.pilotNo) {
            if (it->state != DutyPeriod::State::Complete)
                period = &*it;
            break;
        }
    if (!period) {
        // A seat with neither time still appends a Seen period, which counts toward kMaxPeriods.
        if (m_periods.size() >= kMaxPeriods)
            throw DutyRefusal(QCoreApplication::translate("FlightClose", "Too many legs."));
        m_periods.append(DutyPeriod{seat.pilotNo});
        period = &m_periods.last();
    }
    if (seat.onTime.isValid()) {
        if (period->state != DutyPeriod::State::Seen)
            unpaired();
        period->onDate = seat.onDate;
        period->onTime = seat.onTime;
        period->zone = seat.legZone;
        period->training = seat.training;
        period->state = DutyPeriod::State::OnDuty;
    }
    if (!seat.offTime.isValid())
        return;
    if (period->state != DutyPeriod::State::OnDuty)
        unpaired();
    // Example: on duty in zone 6, off at 18:00 on a zone 5 leg: 18:00 + 3600 × (5 − 6) s gives
    // 17:00.
    QDateTime off(seat.offDate, seat.offTime, Qt::UTC);
    // The end in the zone where duty began: zulu is local plus the zone's hours.
    off = off.addSecs(3600 * qint64(seat.legZone - period->zone));
    period->offDate = off.date();
    period->offTime = off.time();
    period->training = period->training || seat.training;
    period->state = DutyPeriod::State::Complete;
}

void DutyPeriodTable::verifyPaired() const
{
    for (const DutyPeriod& period : m_periods)
        if (period.state == DutyPeriod::State::OnDuty)
            unpaired();
}

} // namespace wg
