#pragma once

#include <QString>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The fuel purchases of all legs, entered after the fact (when the invoices come) on a leg
// table of their own: none of the flight rules run there.
class FuelPurchases {
public:
    // The legs still missing a quantity or a cost.
    static QString missingFilter() { return QStringLiteral("(Fuel_Purchased=NULL) or (Fuel_Cost=NULL)"); }

    // Installs the rules on the open table: editing needs the right to modify flights, and a
    // changed quantity or cost gives the unit price from the cost (never the cost from a price).
    static void install(TdmOps& ops, db::Table& legs);
};

} // namespace wg
