#pragma once

#include <QObject>

namespace wg {

class TdmOps;

// The rules of the airport list, wired onto the module's airport table: airports are
// added only through tblAirportsInsert, a post needs the coordinates and the zone, and
// the decimal coordinates follow their degrees, minutes, seconds and hemisphere.
class AirportRules : public QObject {
    Q_OBJECT
public:
    explicit AirportRules(TdmOps& ops);

    // The only way to add an airport.
    void tblAirportsInsert();

private:
    TdmOps& m_ops;
};

} // namespace wg
