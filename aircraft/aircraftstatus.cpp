/*
 * Builds each aircraft's status in two passes. First, every inspection item keeps the smallest
 * days, hours and cycles remaining for its aircraft. Then every uncorrected squawk marks its
 * aircraft.
 */
#include "aircraftstatus.h"

#include "platform/db/table.h"
#include "schema/tables.h"

#include <algorithm>

namespace wg {

namespace {
// Keeps the minimum seen so far; the first value fills an empty slot.
template <typename T>
void keepSmaller(std::optional<T>& kept, T value)
{
    kept = kept ? std::min(*kept, value) : value;
}
} // namespace

QHash<QString, AircraftStatus> ReadAircraftStatus(db::Connection& connection, const QDate& today)
{
    QHash<QString, AircraftStatus> status;
    {
        using namespace tbl::ACFTINSP;
        db::Table items(&connection, TableName);
        items.open();
        const db::Field* acft = items.field(Acft_No);
        const db::Field* due = items.field(Insp_Due_Date);
        const db::Field* hours = items.field(Hrs_Rem);
        const db::Field* cycles = items.field(Cyc_Rem);
        for (items.first(); !items.eof(); items.next()) {
            // Keys are trimmed so padded numbers group together; operator[] creates a default
            // status for an aircraft not yet seen.
            AircraftStatus& s = status[acft->asString().trimmed()];
            // Overdue clamps to 0: an item due 3 days before today gives daysTo -3, which is kept
            // as 0.
            if (!due->isNull())
                keepSmaller(s.daysRemaining, std::max<int>(0, static_cast<int>(today.daysTo(due->asDate()))));
            if (!hours->isNull())
                keepSmaller(s.hoursRemaining, hours->asFloat());
            if (!cycles->isNull())
                keepSmaller(s.cyclesRemaining, cycles->asInteger());
        }
    }
    using namespace tbl::SQUAWK;
    db::Table squawks(&connection, TableName);
    // Only squawks with no correction date count as open.
    squawks.setFilter(QStringLiteral("Date_Corrected = NULL"));
    squawks.setFiltered(true);
    squawks.open();
    const db::Field* acft = squawks.field(Acft_No);
    for (squawks.first(); !squawks.eof(); squawks.next())
        status[acft->asString().trimmed()].openSquawks = true;
    return status;
}

QDate VorCheckDue(const QDate& checked) { return checked.isValid() ? checked.addDays(30) : QDate(); }

} // namespace wg
