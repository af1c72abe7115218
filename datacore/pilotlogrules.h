#pragma once

#include "logentrycalc.h"

namespace wg {

class TdmOps;

// The rules of the pilot logbook (PILOTLOG), wired onto the module's table object:
// entries are added only through the module's insert operation, get their defaults,
// and keep their arithmetic consistent as they are edited.
class PilotLogRules {
public:
    explicit PilotLogRules(TdmOps& ops);

    // The only way to add an entry: for the current pilot, with the defaults.
    void tblPilotLogInsert();

    LogEntryCalculator& calculator() { return m_calculator; }

private:
    TdmOps& m_ops;
    db::Table& m_log;
    LogEntryCalculator m_calculator;
};

} // namespace wg
