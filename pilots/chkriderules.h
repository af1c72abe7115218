#pragma once

#include <QObject>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The next due date of a check ride: the interval after its last check, none without one.
void CalcChkRideDue(db::Table& chkRides);

// The rules of the module's other check rides: new ones only through tblChkRidesInsert, for
// the current pilot, done today and valid 12 months; Check_Due follows its inputs.
class ChkRideRules : public QObject {
    Q_OBJECT
public:
    explicit ChkRideRules(TdmOps& ops);

    void tblChkRidesInsert();

private:
    TdmOps& m_ops;
};

} // namespace wg
