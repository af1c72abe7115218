#pragma once

#include <QLatin1StringView>

namespace wg::db {
class Field;
}

namespace wg {

class TdmOps;

// The three fields of a fuel purchase: quantity, amount paid and unit price.
struct FuelFields {
    QLatin1StringView quantity;
    QLatin1StringView cost;
    QLatin1StringView price;
};

// Keeps a fuel purchase consistent after one of its fields changed: a changed cost gives the
// unit price, a changed quantity or price gives the cost, each to the cent (halves to even);
// without a positive quantity and a positive other figure the derived one is emptied. Quiet
// while code rewrites records (CodeUpdate), and sets it while it writes so as not to run again.
void CalcFuelPrice(TdmOps& ops, db::Field& changed, const FuelFields& fuel);

} // namespace wg
