#pragma once

#include <QCoreApplication>

namespace wg {

class ShiftRules;
class TdmOps;

// Clocking a pilot (the current one of the module) in and out of a duty shift. Each tells
// why it refuses and returns false; the clock-in leaves the new shift in insert and the
// clock-out leaves the last shift in edit with its off-duty time, for the shift dialog.
class ShiftClock {
    Q_DECLARE_TR_FUNCTIONS(ShiftClock)
public:
    ShiftClock(TdmOps& ops, ShiftRules& rules);

    bool clockIn();
    bool clockOut();

private:
    // The pilot's last shift, when he may be clocked at all.
    bool onLastShift();

    TdmOps& m_ops;
    ShiftRules& m_rules;
};

} // namespace wg
