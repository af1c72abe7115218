/*
 * Provides helpers for launching a flight: stepping the calendar, filling and clearing the launch
 * table (tblNewLog), finding the next free flight number, and building the pilot filter. The three
 * launch-table functions set CodeUpdate while they write and restore the caller's value
 * afterwards, so the table's rules keyed on that flag stay quiet during these writes.
 */
#include "launchrules.h"

#include "datacore/dmops.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "schema/tables.h"

#include <QScopeGuard>

#include <cmath>

namespace wg {

QDate StepMonth(const QDate& date, int sign)
{
    // Anchoring on the 15th keeps addMonths from clamping the day. For example, 31 January forward
    // gives 1 February, and 1 March back goes through 15 February to its last day.
    const QDate middle = QDate(date.year(), date.month(), 15).addMonths(sign);
    return sign > 0 ? QDate(middle.year(), middle.month(), 1) : QDate(middle.year(), middle.month(), middle.daysInMonth());
}

QDate StepYear(const QDate& date, int sign) { return date.addYears(sign); }

void ClearLaunchLegs(TdmOps& ops)
{
    db::Table& launch = ops.table(QStringLiteral("tblNewLog"));
    // std::exchange keeps the caller's value, so the restore is correct even when this runs inside
    // another code-driven write.
    const bool wasUpdating = std::exchange(ops.CodeUpdate, true);
    const auto restore = qScopeGuard([&ops, wasUpdating] { ops.CodeUpdate = wasUpdating; });
    launch.checkBrowseMode();
    // Always deletes the first row until none are left, so the loop doesn't depend on where the
    // cursor lands after each delete.
    for (launch.first(); !launch.isEmpty(); launch.first())
        launch.deleteRecord();
}

void PrepareLaunchLegs(TdmOps& ops, const QStringList& route, const LaunchAircraft& aircraft, const QDate& date)
{
    ClearLaunchLegs(ops);
    db::Table& launch = ops.table(QStringLiteral("tblNewLog"));
    const bool wasUpdating = std::exchange(ops.CodeUpdate, true);
    const auto restore = qScopeGuard([&ops, wasUpdating] { ops.CodeUpdate = wasUpdating; });
    // A route of n airports gives n-1 legs; A, B, C gives leg 1 A→B and leg 2 B→C. A route of
    // fewer than two airports leaves the table empty.
    for (qsizetype k = 1; k < route.size(); ++k) {
        launch.append();
        launch.field(QStringLiteral("Leg"))->setValue(int(k));
        launch.field(QStringLiteral("Acft_No"))->setValue(aircraft.acftNo);
        launch.field(QStringLiteral("Hobbs_Start"))->setValue(aircraft.hobbs);
        launch.field(QStringLiteral("Dep_Date"))->setValue(date);
        launch.field(QStringLiteral("From"))->setValue(route[k - 1]);
        launch.field(QStringLiteral("To"))->setValue(route[k]);
        launch.post();
    }
    launch.first();
}

void UpdateLaunchLegs(TdmOps& ops, const LaunchAircraft& aircraft, const QDate& date)
{
    db::Table& launch = ops.table(QStringLiteral("tblNewLog"));
    const bool wasUpdating = std::exchange(ops.CodeUpdate, true);
    const auto restore = qScopeGuard([&ops, wasUpdating] { ops.CodeUpdate = wasUpdating; });
    launch.checkBrowseMode();
    for (launch.first(); !launch.eof(); launch.next()) {
        launch.edit();
        launch.field(QStringLiteral("Acft_No"))->setValue(aircraft.acftNo);
        launch.field(QStringLiteral("Hobbs_Start"))->setValue(aircraft.hobbs);
        launch.field(QStringLiteral("Dep_Date"))->setValue(date);
        launch.post();
    }
    launch.first();
}

QString NextFlightNumber(db::Connection& connection)
{
    db::Table flights(&connection, tbl::FLIGHT::TableName);
    flights.setIndexName(tbl::FLIGHT::Tag_BYVALLOGNO);
    flights.open();
    flights.last();
    bool numeric = false;
    // Reads the last row in the BYVALLOGNO order and parses it as a number, then takes the floor
    // plus one. For example "104" gives "105" and "104.5" also gives "105". An empty table or a
    // non-numeric number gives "1".
    const double last = flights.isEmpty() ? 0.0 : flights.field(tbl::FLIGHT::Log_No)->asString().trimmed().toDouble(&numeric);
    return QString::number(static_cast<qint64>(std::floor((numeric ? last : 0.0) + 1)));
}

bool FlightNumberTaken(db::Connection& connection, const QString& number)
{
    db::Table flights(&connection, tbl::FLIGHT::TableName);
    flights.setIndexName(tbl::FLIGHT::Tag_PRIMARY);
    flights.open();
    // The number is trimmed before the primary-key lookup, so surrounding spaces don't hide a
    // duplicate.
    return flights.findKey({number.trimmed()});
}

QString LaunchPilotFilter(const QString& type, const QString& category, const QString& aircraftClass,
                          bool ratingRequired, bool ratedOnly)
{
    // Both flags together narrow the list to the type alone. Otherwise the filter matches category
    // and class, with Type "(all)".
    if (ratingRequired && ratedOnly)
        return db::filterEquals(QStringLiteral("Type"), type);
    return QStringLiteral("%1 and %2 and %3")
        .arg(db::filterEquals(QStringLiteral("Category"), category), db::filterEquals(QStringLiteral("Class"), aircraftClass),
             db::filterEquals(QStringLiteral("Type"), QStringLiteral("(all)")));
}

} // namespace wg
