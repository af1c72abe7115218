/*
 * Derives one fuel figure from the other two for any triple of quantity, cost and price fields.
 * CodeUpdate is set while it writes so that those writes don't run it again.
 */
#include "fuelprice.h"

#include "datacore/dmops.h"
#include "platform/db/table.h"

#include <QScopeGuard>

#include <cmath>

namespace wg {

namespace {
// To the cent, halves to the even cent, as money is rounded.
double toCents(double amount) { return std::nearbyint(amount * 100.0) / 100.0; }
} // namespace

void CalcFuelPrice(TdmOps& ops, db::Field& changed, const FuelFields& fuel)
{
    // A code-driven write is already in progress, possibly this function's own price or cost
    // write.
    if (ops.CodeUpdate)
        return;
    ops.CodeUpdate = true;
    const auto quiet = qScopeGuard([&ops] { ops.CodeUpdate = false; });
    db::Table& t = changed.table();
    const double quantity = t.field(fuel.quantity)->asFloat();
    // A changed cost gives price = cost / quantity; for example 100 / 40 gives 2.50. A changed
    // quantity or price gives cost = price × quantity, so 2.5 × 40 gives 100.00.
    if (changed.name().compare(fuel.cost, Qt::CaseInsensitive) == 0) {
        const double cost = t.field(fuel.cost)->asFloat();
        db::Field* price = t.field(fuel.price);
        quantity > 0 && cost > 0 ? price->setValue(toCents(cost / quantity)) : price->clear();
    } else {
        const double price = t.field(fuel.price)->asFloat();
        db::Field* cost = t.field(fuel.cost);
        quantity > 0 && price > 0 ? cost->setValue(toCents(price * quantity)) : cost->clear();
    }
}

} // namespace wg
