/*
 * Registers an entry factory with the data module's table entries for each of the four flight
 * tables. Each factory builds a GroupEntry that opens the flight group through OpenFlightGroup and
 * inserts a row in its table's own way: a plain append for flights and passengers, and the leg and
 * squawk rules' insert for legs and squawks. The three detail entries are given the flight master,
 * so the flight a row names is made current before the insert.
 */
#include "flightentries.h"

#include "flightssubsystem.h"
#include "flightsquawkrules.h"
#include "legrules.h"
#include "datacore/dmops.h"
#include "schema/tables.h"

#include <QDate>
#include <QtGlobal>

namespace wg {

void AddFlightEntries(TdmOps& ops, const FlightsSubsystem& rules)
{
    // The master names the flight table, its Log_No key and the translatable word used for the
    // flight in messages.
    const GroupEntry::Master flight{"tblFltLog", tbl::FLIGHT::Log_No, QT_TRANSLATE_NOOP("TableEntries", "flight")};
    // The lambda captures ops by reference, so the data module must outlive every entry built
    // here.
    const auto group = [&ops](bool open) { return ops.OpenFlightGroup(open); };
    TableEntries& entries = ops.entries();
    entries.add(tbl::FLIGHT::TableName, [&ops, group] {
        return std::make_unique<GroupEntry>(ops, group, "tblFltLog", [&ops] { ops.table(QStringLiteral("tblFltLog")).append(); });
    });
    // The rule pointers are copied into the factory, because rules is only borrowed for this call
    // while the factory lives on.
    entries.add(tbl::FLTLEG::TableName, [&ops, group, flight, legs = rules.legs] {
        return std::make_unique<GroupEntry>(ops, group, "tblFltLeg", [legs] { legs->tblFltLegInsert(0, QDate()); }, flight);
    });
    entries.add(tbl::FLTSQK::TableName, [&ops, group, flight, squawks = rules.squawks] {
        return std::make_unique<GroupEntry>(ops, group, "tblFltSqk", [squawks] { squawks->tblFltSqkInsert(); }, flight);
    });
    entries.add(tbl::PASSENGER::TableName, [&ops, group, flight] {
        return std::make_unique<GroupEntry>(ops, group, "tblPassenger",
                                            [&ops] { ops.table(QStringLiteral("tblPassenger")).append(); }, flight);
    });
}

} // namespace wg
