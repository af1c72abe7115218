#pragma once

#include <QObject>

namespace wg {

class TdmOps;

// The per diem entries of the module: added only through tblPDLogInsert (the flight close
// writes them), keyed and given the current pilot.
class PerDiemLogRules : public QObject {
    Q_OBJECT
public:
    explicit PerDiemLogRules(TdmOps& ops);

    void tblPDLogInsert();

private:
    TdmOps& m_ops;
};

} // namespace wg
