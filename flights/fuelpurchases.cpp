/*
 * Hooks the fuel rules onto a stand-alone leg table. An edit without the FLMod right is aborted
 * silently.
 */
#include "fuelpurchases.h"

#include "fuelprice.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/db/dberror.h"
#include "platform/db/table.h"
#include "schema/tables.h"

namespace wg {

void FuelPurchases::install(TdmOps& ops, db::Table& legs)
{
    using namespace tbl::FLTLEG;
    legs.events.beforeEdit.add(
        db::EventPhase::Rules,
        [&ops](db::Table&) {
            if (!CheckRight(ops, Right::FLMod))
                throw db::SilentAbort();
        },
        &legs);
    static const FuelFields kFuel{Fuel_Purchased, Fuel_Cost, Fuel_Price};
    // The cost field is always passed as the changed one, so CalcFuelPrice takes its price branch
    // whichever of the two fields changed.
    for (QLatin1StringView name : {Fuel_Purchased, Fuel_Cost})
        legs.field(name)->onChange = [&ops, &legs](db::Field&) { CalcFuelPrice(ops, *legs.field(Fuel_Cost), kFuel); };
}

} // namespace wg
