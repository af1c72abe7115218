#pragma once

#include <QObject>

namespace wg::db {
class Field;
class Table;
} // namespace wg::db

namespace wg {

class TdmOps;

// The MEL handlers shared by the aircraft squawks and the flight squawks: they act on the
// table that owns the changed field, by field name.
// "-" empties the interval; "B" sets 3 days, "C" 10 days; "A" leaves both to the user.
void MELCategoryChange(db::Field& category);
// The repair deadline: in days, the day after the interval (grounded from 00:00 of it); in
// hours, the airframe hours noted plus the interval; nothing without an interval.
void CalcMELDeadline(db::Field& changed);
// Binds both handlers to the MEL fields of a squawk table.
void BindMELHandlers(db::Table& squawks);

// The rules of the module's squawk table: inserts only through tblSquawkInsert, for the
// current aircraft, with its hours and today's date, not deferred.
class SquawkRules : public QObject {
    Q_OBJECT
public:
    explicit SquawkRules(TdmOps& ops);

    void tblSquawkInsert();

private:
    TdmOps& m_ops;
};

} // namespace wg
