#include "flightnumbers.h"

#include "revisionupdate.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "schema/tables.h"

#include <memory>
#include <vector>

namespace wg {

namespace {

// Tries the number and its "-1", "-1-2", ... variants. The new number, or the old one
// when no variant fits the field.
QString claimNumber(db::Table& flights, const QString& wanted, const QString& old)
{
    db::Field* logNo = flights.field(tbl::FLIGHT::Log_No);
    QString candidate = wanted;
    for (int attempt = 1;; ++attempt) {
        // A longer variant would be cut back to one already refused: give up on it.
        if (logNo->normalized(candidate) != QVariant(candidate))
            return old;
        // Already its own number, so nothing is taken from anyone.
        if (candidate == old)
            return old;
        flights.edit();
        logNo->setValue(candidate);
        try {
            flights.post();
            return candidate;
        } catch (const db::SilentAbort&) {
        } catch (const db::DbError& e) {
            if (e.code() != db::ErrorCode::DuplicateKey)
                throw;
            flights.cancel();
        }
        candidate += QLatin1Char('-') + QString::number(attempt);
    }
}

// True when the flight took a new number.
bool renumberFlight(db::Table& flights)
{
    const QString wanted = flights.field(tbl::FLIGHT::Flight_No)->asString().trimmed();
    const QString old = flights.field(tbl::FLIGHT::Log_No)->asString();
    if (wanted.isEmpty() || wanted == old)
        return false;
    const QString number = claimNumber(flights, wanted, old);
    if (number == old)
        return false;
    RenameFlightLogNumber(*flights.connection(), old, number, flights.field(tbl::FLIGHT::Closed)->asBoolean());
    return true;
}

// Moves every record of the filtered view to the new number; each one leaves the view
// as it is written. Bounded by the count at the start, so a number that still matches
// the filter cannot loop.
void moveRecords(db::Table& table, QLatin1StringView numberField, const QString& newNumber)
{
    const int count = table.recordCount();
    for (int i = 0; i < count && !table.isEmpty(); ++i) {
        table.first();
        table.edit();
        table.field(numberField)->setValue(newNumber);
        table.post();
    }
}

} // namespace

void RenumberFlights(db::Table& flights, const std::function<void()>& afterRecord)
{
    flights.setIndexName(tbl::FLIGHT::Tag_PRIMARY);
    // A changed number moves the flight within the order, so a pass can skip or revisit
    // flights, even while meeting as many as the table holds. Only a pass that changes
    // nothing has surely seen every flight.
    bool changed = true;
    while (changed) {
        changed = false;
        for (flights.first(); !flights.eof(); flights.next()) {
            changed = renumberFlight(flights) || changed;
            if (afterRecord)
                afterRecord();
        }
    }
}

void RenameFlightLogNumber(db::Connection& connection, const QString& oldNumber, const QString& newNumber, bool closed)
{
    struct Holder {
        QLatin1StringView table;
        QLatin1StringView numberField;
        bool onlyWhenClosed;
    };
    using namespace tbl;
    static const Holder holders[] = {
        {FLTLEG::TableName, FLTLEG::Log_No, false},        {FLTSQK::TableName, FLTSQK::Log_No, false},
        {SHIFTLOG::TableName, SHIFTLOG::FltLog_No, true},  {PILOTLOG::TableName, PILOTLOG::FltLog_No, true},
        {ACFTLOG::TableName, ACFTLOG::FltLog_No, true},    {SQUAWK::TableName, SQUAWK::Log_No, true},
    };
    try {
        std::vector<std::pair<std::unique_ptr<db::Table>, QLatin1StringView>> tables;
        for (const Holder& h : holders) {
            if (h.onlyWhenClosed && !closed)
                continue;
            auto table = std::make_unique<db::Table>(&connection, h.table);
            table->setFilter(db::filterEquals(h.numberField, oldNumber));
            table->setFiltered(true);
            table->open();
            tables.emplace_back(std::move(table), h.numberField);
        }
        db::Transaction transaction(connection);
        for (auto& [table, field] : tables)
            moveRecords(*table, field, newNumber);
        transaction.commit();
    } catch (const std::exception&) {
        // The flight keeps its new number; its records stay together under the old one.
    }
}

} // namespace wg
