#pragma once

#include <QObject>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The rules of the squawks reported during a flight: added only through tblFltSqkInsert,
// numbered 1..n within the flight without gaps, shown as "flight-number", with the MEL
// deadlines of the aircraft squawks.
class FlightSquawkRules : public QObject {
    Q_OBJECT
public:
    explicit FlightSquawkRules(TdmOps& ops);

    // A new squawk of the current flight: the next number, leg 1, noted today, not deferred.
    void tblFltSqkInsert();

private:
    void renumber(db::Table& squawks);

    TdmOps& m_ops;
};

} // namespace wg
