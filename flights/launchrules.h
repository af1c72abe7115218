#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace wg::db {
class Connection;
}

namespace wg {

class TdmOps;

// The launch calendar's month spinner: a month on lands on its first day, a month back on
// its last.
QDate StepMonth(const QDate& date, int sign);
// The year spinner: a year on or back, a day the month lacks (29 February) becoming its last.
QDate StepYear(const QDate& date, int sign);

// The aircraft a flight is launched with, as the legs start it.
struct LaunchAircraft {
    QString acftNo;
    QVariant hobbs;
};

// The launch table (NewLog, open) emptied and filled with one leg per pair of airports of the
// route, in order, all dated with the departure date.
void PrepareLaunchLegs(TdmOps& ops, const QStringList& route, const LaunchAircraft& aircraft, const QDate& date);
// The prepared legs (launch table open) given another aircraft or date; their crew stays.
void UpdateLaunchLegs(TdmOps& ops, const LaunchAircraft& aircraft, const QDate& date);
// Every row of the launch table (open) deleted.
void ClearLaunchLegs(TdmOps& ops);

// The number after the flight numbered highest; "1" when that number is not a number.
QString NextFlightNumber(db::Connection& connection);
bool FlightNumberTaken(db::Connection& connection, const QString& number);

// Which rows of the currency table list the pilots for an aircraft: those rated on its type
// when it needs a type rating and only rated pilots are wanted, else those of its category
// and class.
QString LaunchPilotFilter(const QString& type, const QString& category, const QString& aircraftClass,
                          bool ratingRequired, bool ratedOnly);

} // namespace wg
