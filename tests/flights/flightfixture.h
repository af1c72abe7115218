/*
 * Sets up a flight group for tests. After the base setup, a clock that moves forward on every read
 * is installed, and the aircraft, pilot and flight rules are put on the module. One aircraft with
 * one item is posted through the aircraft group, which is then closed. Four pilots are added, and
 * the flight group opens last; TearDown closes it. The helpers append flights and legs through the
 * group's open tables, and storedValue reads a posted value back through a table of its own.
 */
#pragma once

#include "aircraft/aircraftrules.h"
#include "aircraft/aircraftsubsystem.h"
#include "aircraft/acftinsprules.h"
#include "flights/flightclose.h"
#include "flights/flightrules.h"
#include "flights/flightssubsystem.h"
#include "flights/legrules.h"
#include "pilots/pilotssubsystem.h"
#include "support/opsmodule.h"

namespace wg::test {

// Aircraft A1 (100 airframe hours, one airframe item), pilots P1 to P4 and the flight group
// open with every subsystem's rules; the local clock reads 1 May 2024 and moves on.
class FlightGroup : public OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        // A skipped or failed base setup leaves the module unusable, so the rest of the setup is
        // not run.
        if (IsSkipped() || HasFailure())
            return;
        // Each read returns one millisecond later than the last: 09:00:00.001 UTC, then .002, and
        // so on. Timestamps taken in sequence therefore never tie.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable {
            return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addMSecs(++tick);
        });
        aircraftRules = InstallAircraftRules(*ops);
        pilotRules = InstallPilotRules(*ops);
        // The flight rules are built from the two subsystems made just before, so they must be
        // installed after them.
        rules = InstallFlightRules(*ops, aircraftRules, pilotRules);
        ASSERT_TRUE(ops->OpenAircraftGroup(true));
        db::Table& aircraft = ops->table(QStringLiteral("tblAircraft"));
        aircraftRules.aircraft->tblAircraftInsert();
        aircraft.field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("A1"));
        aircraft.field(QStringLiteral("AF_Hrs"))->setValue(100.0);
        aircraft.field(QStringLiteral("No_Engines"))->setValue(1);
        aircraft.post();
        db::Table& items = ops->table(QStringLiteral("tblAcftInsp"));
        aircraftRules.inspections->tblAcftInspInsert();
        items.field(QStringLiteral("System_No"))->setValue(0);
        items.field(QStringLiteral("Comp_Hrs"))->setValue(50.0);
        items.post();
        // The aircraft group is closed before the pilots are added and the flight group is opened.
        ops->OpenAircraftGroup(false);
        for (const char* pilot : {"P1", "P2", "P3", "P4"})
            addRow("PILOTS", {{QStringLiteral("Pilot_No"), QString::fromLatin1(pilot)}});
        ASSERT_TRUE(ops->OpenFlightGroup(true));
    }
    void TearDown() override
    {
        // The guard skips closing when the base setup left no module.
        if (ops)
            ops->OpenFlightGroup(false);
        OpsModule::TearDown();
    }

    db::Table& flight() { return ops->table(QStringLiteral("tblFltLog")); }
    db::Table& legs() { return ops->table(QStringLiteral("tblFltLeg")); }

    void addFlight(const QString& number, const QVariantMap& values = {})
    {
        flight().append();
        flight().field(QStringLiteral("Log_No"))->setValue(number);
        flight().field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("A1"));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            flight().field(it.key())->setValue(it.value());
        flight().post();
    }

    using Values = std::initializer_list<std::pair<const char*, QVariant>>;

    // A leg appended to the current flight, dated 1 April 2024, with the values in the order
    // given (a later value may overwrite what an earlier one computed), posted.
    void addLeg(Values values)
    {
        rules.legs->tblFltLegInsert(0, QDate(2024, 4, 1));
        // The values are applied in list order, after the insert has filled its defaults.
        for (const auto& [name, value] : values)
            legs().field(QString::fromLatin1(name))->setValue(value);
        legs().post();
    }

    double storedValue(const char* table, const char* keyField, const QString& key, const char* field)
    {
        // A table opened on the database reads what was posted, apart from the cursors the group
        // holds open.
        db::Table t(&db(), QString::fromLatin1(table));
        t.open();
        // Gives -1 when no row has the key, so a stored -1 cannot be told apart from a missing
        // row.
        return t.locate(QString::fromLatin1(keyField), key) ? t.field(QString::fromLatin1(field))->asFloat() : -1;
    }

    AircraftSubsystem aircraftRules;
    PilotsSubsystem pilotRules;
    FlightsSubsystem rules;
};

} // namespace wg::test
