#include "subsystemrules.h"

#include "lists/airportrules.h"

namespace wg {

SubsystemRules InstallRules(TdmOps& ops)
{
    SubsystemRules rules;
    rules.airports = new AirportRules(ops);
    return rules;
}

} // namespace wg
