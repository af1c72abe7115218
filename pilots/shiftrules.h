#pragma once

#include <QObject>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The zulu moments of a duty shift from its local dates, times and zone. An off-duty moment
// earlier than the on-duty one ends after midnight: Off_Date moves on a day. A moment whose
// date or time is missing is emptied.
void CalcOnOffLcl(db::Table& shifts);

// The rules of the module's duty shifts: new shifts only through tblShiftLogInsert, for the
// current pilot, on duty now in the home zone; the zulu moments follow their inputs.
class ShiftRules : public QObject {
    Q_OBJECT
public:
    explicit ShiftRules(TdmOps& ops);

    void tblShiftLogInsert();

private:
    TdmOps& m_ops;
};

} // namespace wg
