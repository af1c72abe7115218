#include "flightnumbers.h"

#include "revisionupdate.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"

#include <memory>
#include <vector>

namespace wg {

namespace {

// Tries the number and its "-1", "-1-2", ... variants. The new number, or the old one
// when no variant fits the field.
QString claimNumber(db::Table& flights, const QString& wanted, const QString& old)
{
    db::Field* logNo = flights.field(QStringLiteral("Log_No"));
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
    const QString wanted = flights.field(QStringLiteral("Flight_No"))->asString().trimmed();
    const QString old = flights.field(QStringLiteral("Log_No"))->asString();
    if (wanted.isEmpty() || wanted == old)
        return false;
    const QString number = claimNumber(flights, wanted, old);
    if (number == old)
        return false;
    RenameFlightLogNumber(*flights.connection(), old, number, flights.field(QStringLiteral("Closed"))->asBoolean());
    return true;
}

// Moves every record of the filtered view to the new number; each one leaves the view
// as it is written. Bounded by the count at the start, so a number that still matches
// the filter cannot loop.
void moveRecords(db::Table& table, const QString& numberField, const QString& newNumber)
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
    flights.setIndexName(QStringLiteral("PRIMARY"));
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
        const char* table;
        const char* numberField;
        bool onlyWhenClosed;
    };
    static const Holder holders[] = {
        {"FltLeg.adt", "Log_No", false},      {"FltSqk.adt", "Log_No", false},
        {"ShiftLog.adt", "FltLog_No", true},  {"PilotLog.adt", "FltLog_No", true},
        {"AcftLog.adt", "FltLog_No", true},   {"Squawk.adt", "Log_No", true},
    };
    try {
        std::vector<std::pair<std::unique_ptr<db::Table>, QString>> tables;
        for (const Holder& h : holders) {
            if (h.onlyWhenClosed && !closed)
                continue;
            const QString field = QString::fromLatin1(h.numberField);
            auto table = std::make_unique<db::Table>(&connection, QString::fromLatin1(h.table));
            table->setFilter(db::filterEquals(field, oldNumber));
            table->setFiltered(true);
            table->open();
            tables.emplace_back(std::move(table), field);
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
