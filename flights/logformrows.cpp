/*
 * Builds the rows a printed flight log form reads. The column list comes from the schema's field
 * names of the flight, leg, aircraft and pilot tables, and read appends values in that same order.
 * For each flight it gathers the flight's values, the aircraft's values with a due date, and the
 * passenger and open squawk lines; it then emits one row per leg, up to kMaximumLegs, with the
 * four seats' pilot values. Each Lookup reuses one table that is reopened per filter, so every
 * where() call replaces that lookup's previous result.
 */
#include "logformrows.h"

#include "datacore/commonroutines.h"
#include "datacore/options.h"
#include "datacore/timecalc.h"
#include "platform/db/connection.h"
#include "platform/db/expression.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/report/bandreport.h"
#include "schema/tables.h"

namespace wg {

namespace {

// The crew fields of a leg, each the name of its pilot pipeline.
const QString kCrew[] = {QStringLiteral("Captain"), QStringLiteral("FirstOfficer"), QStringLiteral("ACM1"),
                         QStringLiteral("ACM2")};

// The schema's field order fixes both the column order and the order read appends values, so the
// two stay aligned.
QStringList fieldNames(db::Connection& connection, QLatin1StringView table)
{
    QStringList names;
    for (const db::FieldDef& f : db::schema::tableFields(connection, table))
        names << f.name;
    return names;
}

// The fields of the tables the form reads, and the columns they make.
struct Fields {
    QStringList flight, leg, aircraft, pilot;

    static Fields of(db::Connection& connection)
    {
        using namespace tbl;
        return {fieldNames(connection, FLIGHT::TableName), fieldNames(connection, FLTLEG::TableName),
                fieldNames(connection, AIRCRAFT::TableName), fieldNames(connection, PILOTS::TableName)};
    }

    QStringList columns() const
    {
        QStringList columns;
        // Appends each name as pipeline_field, for example "Legs_Leg".
        const auto prefixed = [&columns](const QString& pipeline, const QStringList& names) {
            for (const QString& f : names)
                columns << pipeline + QLatin1Char('_') + f;
        };
        prefixed(QStringLiteral("Flights"), flight);
        prefixed(QStringLiteral("Legs"), leg);
        prefixed(QStringLiteral("Aircraft"), aircraft);
        columns << QStringLiteral("Aircraft_VC_Due");
        for (const QString& pipeline : kCrew) {
            prefixed(pipeline, pilot);
            columns << pipeline + QStringLiteral("_Pilot_Name");
        }
        columns << QStringLiteral("Passengers_List") << QStringLiteral("Squawks_List");
        return columns;
    }
};

// One table narrowed by a filter, read by field name.
class Lookup {
public:
    Lookup(db::Connection& connection, QLatin1StringView table, QLatin1StringView tag)
        : m_table(&connection, table)
    {
        m_table.setIndexName(tag);
    }
    // Closes and reopens with the new filter; the returned reference is the same table every time.
    // An empty filter leaves the table unfiltered, so every record shows.
    db::Table& where(const QString& filter)
    {
        if (m_table.isActive())
            m_table.close();
        m_table.setFilter(filter);
        m_table.setFiltered(!filter.isEmpty());
        m_table.open();
        return m_table;
    }

private:
    db::Table m_table;
};

} // namespace

QStringList LogFormRows::columns(db::Connection& connection) { return Fields::of(connection).columns(); }

std::shared_ptr<report::TableRows> LogFormRows::read(db::Connection& connection, const QString& logNo)
{
    using namespace tbl;
    const Fields fields = Fields::of(connection);
    auto rows = std::make_shared<report::TableRows>(fields.columns());

    Lookup flights(connection, FLIGHT::TableName, FLIGHT::Tag_BYVALLOGNO);
    Lookup legs(connection, FLTLEG::TableName, FLTLEG::Tag_BYLOGLEG);
    Lookup aircraft(connection, AIRCRAFT::TableName, AIRCRAFT::Tag_PRIMARY);
    Lookup pilots(connection, PILOTS::TableName, PILOTS::Tag_PRIMARY);
    Lookup passengers(connection, PASSENGER::TableName, PASSENGER::Tag_LOG_NO);
    Lookup squawks(connection, SQUAWK::TableName, SQUAWK::Tag_ByAcft_No);

    // An empty log number gives an empty filter, so every flight is read.
    db::Table& flight = flights.where(logNo.isEmpty() ? QString() : db::filterEquals(FLIGHT::Log_No, logNo));
    for (flight.first(); !flight.eof(); flight.next()) {
        const QString number = flight.field(FLIGHT::Log_No)->asString();
        QVariantList flightValues;
        for (const QString& f : fields.flight)
            flightValues << flight.field(f)->value();

        QVariantList aircraftValues;
        db::Table& plane = aircraft.where(db::filterEquals(AIRCRAFT::Acft_No, flight.field(FLIGHT::Acft_No)->asString()));
        for (const QString& f : fields.aircraft)
            aircraftValues << (plane.isEmpty() ? QVariant() : plane.field(f)->value());
        const QDate checked = plane.isEmpty() ? QDate() : plane.field(AIRCRAFT::VC_Date)->asDate();
        // The due date comes from the options' unit and count applied to the last check date; it
        // is null when there is no check date.
        aircraftValues << (checked.isValid() ? QVariant(ValidUntil(Options().VOT_DM, Options().VOT_Cnt, checked)) : QVariant());

        QStringList passengerLines;
        db::Table& people = passengers.where(db::filterEquals(PASSENGER::Log_No, number));
        for (people.first(); !people.eof(); people.next())
            passengerLines << (people.field(PASSENGER::Lead_Passenger)->asBoolean() ? QStringLiteral("* ") : QString())
                    + people.field(PASSENGER::Name)->asString().trimmed();
        QStringList squawkLines;
        // Only squawks without a correction date are listed, and they are chosen by the flight's
        // aircraft, not by the flight.
        db::Table& open = squawks.where(db::filterEquals(SQUAWK::Acft_No, flight.field(FLIGHT::Acft_No)->asString())
                                        + QStringLiteral(" and Date_Corrected = NULL"));
        for (open.first(); !open.eof(); open.next()) {
            squawkLines << SquawkNumber(open.field(SQUAWK::Log_No)->asString(), open.field(SQUAWK::Seq_No)->asString())
                               + QStringLiteral("  ") + open.field(SQUAWK::Description)->asString().trimmed();
        }

        // Legs numbered above kMaximumLegs are skipped; for example, leg 10 of a flight is not
        // printed.
        db::Table& leg = legs.where(db::filterEquals(FLTLEG::Log_No, number) + QStringLiteral(" and Leg <= %1").arg(kMaximumLegs));
        for (leg.first(); !leg.eof(); leg.next()) {
            // Each row starts from a copy of the flight values, so the flight, aircraft, passenger
            // and squawk values repeat on every leg row of that flight.
            QVariantList row = flightValues;
            for (const QString& f : fields.leg)
                row << leg.field(f)->value();
            row << aircraftValues;
            for (const QString& crew : kCrew) {
                const QString pilotNo = leg.field(crew)->asString();
                // A blank seat is filtered on a null Pilot_No rather than an empty string; when no
                // pilot record is found, each pilot column and the name are null.
                db::Table& pilot = pilots.where(pilotNo.isEmpty() ? QStringLiteral("Pilot_No = NULL")
                                                                  : db::filterEquals(PILOTS::Pilot_No, pilotNo));
                for (const QString& f : fields.pilot)
                    row << (pilot.isEmpty() ? QVariant() : pilot.field(f)->value());
                // The name is "First Last", with both parts trimmed.
                row << (pilot.isEmpty() ? QVariant()
                                        : QVariant(pilot.field(PILOTS::First_Name)->asString().trimmed() + QLatin1Char(' ')
                                                   + pilot.field(PILOTS::Last_Name)->asString().trimmed()));
            }
            row << passengerLines.join(QLatin1Char('\n')) << squawkLines.join(QLatin1Char('\n'));
            rows->addRow(row);
        }
    }
    return rows;
}

} // namespace wg
