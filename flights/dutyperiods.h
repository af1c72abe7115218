#pragma once

#include "platform/db/dberror.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace wg {

// Duty times that cannot be posted: told to the user as they are.
class DutyRefusal : public db::RuleError {
public:
    using db::RuleError::RuleError;
};

// One crew member's duty period of a flight being closed, paired from the duty times of the
// legs: the start in the zone of the leg where duty began, the end in that same zone.
struct DutyPeriod {
    enum class State { Seen, OnDuty, Complete };

    QString pilotNo;
    QDate onDate;
    QTime onTime;
    QDate offDate;
    QTime offTime;
    int zone = 0;
    bool training = false;
    State state = State::Seen;
};

// One crew seat's duty fields on one leg.
struct SeatDuty {
    QString pilotNo;
    QDate onDate;
    QTime onTime; // invalid: no on-duty time on this leg
    QDate offDate;
    QTime offTime; // invalid: no off-duty time on this leg
    bool training = false;
    int legZone = 0;
};

// The duty periods of a flight, built seat by seat, leg by leg: an on-duty time opens a
// crew member's period, an off-duty time closes it. Refuses (DutyRefusal) unpaired times
// and more than 40 periods.
class DutyPeriodTable {
public:
    static constexpr int kMaxPeriods = 40;

    void apply(const SeatDuty& seat);
    // Refuses a period that was opened and never closed.
    void verifyPaired() const;
    const QList<DutyPeriod>& periods() const { return m_periods; }

private:
    QList<DutyPeriod> m_periods;
};

} // namespace wg
