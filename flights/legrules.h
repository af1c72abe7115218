#pragma once

#include "datacore/logentrycalc.h"

#include <QDate>
#include <QObject>

namespace wg {

class TdmOps;

// The rules of the flight legs: legs added only through tblFltLegInsert, numbered 1..n
// without gaps, with their defaults; the leg's time, sun, distance, crew and counter
// arithmetic; the fuel and base-fuel price triangles; the leg's duty times copied to the four
// seats; the fields required before a post and a flight time within the block time; and,
// when asked for, the following legs' dates and airports adjusted to the leg just posted.
class LegRules : public QObject, private LegAircraft {
    Q_OBJECT
public:
    explicit LegRules(TdmOps& ops);

    // Appends a leg to the current flight: leg 0 means after the last leg, dated like it
    // (today for the first); a valid date replaces that date.
    void tblFltLegInsert(int leg, const QDate& date);

    // The leg number and Hobbs reading of the leg last scrolled away from.
    int PrevLegNo() const { return m_prevLegNo; }
    double PrevHobbs() const { return m_prevHobbs; }

    LogEntryCalculator& calculator() { return m_calculator; }

    // The engines of the flight's aircraft; one while none is set.
    int engineCount() const override;

private:
    int requiredCrew() const override;
    void checkRequiredFields(db::Table& legs) const;
    // A flight time longer than the block time is kept only when the user says so.
    void confirmFlightWithinBlock(db::Table& legs) const;
    // A leg numbered after the last one shown takes the number after the last one stored.
    void numberAfterStoredLegs(db::Table& legs);
    void adjustFollowingLegs(db::Table& legs);
    void renumberLegs(db::Table& legs);

    TdmOps& m_ops;
    db::Table& m_legs;
    LogEntryCalculator m_calculator;
    int m_prevLegNo = 0;
    double m_prevHobbs = 0;
    bool m_adjusting = false;
    // The leg being inserted took the number after the last leg shown.
    bool m_numberedLast = false;
};

} // namespace wg
