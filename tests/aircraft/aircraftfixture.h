/*
 * Shared gtest fixture for the aircraft tests. SetUp pins the local clock, installs the aircraft
 * rules on ops and opens the aircraft group. It then stores two aircraft and two inspection items
 * through the rules' insert handlers, so each record gets the rules' defaults and computed values.
 * The helpers then locate and read fields of the item table, count stored rows through a separate
 * Table, and find buttons by object name.
 */
#pragma once

#include "aircraft/acftinsprules.h"
#include "aircraft/aircraftrules.h"
#include "aircraft/aircraftsubsystem.h"
#include "platform/db/expression.h"
#include "support/opsmodule.h"

#include <QAbstractButton>

namespace wg::test {

// Aircraft N123 (A1, two engines, with totals) and N456 (A2); N123 is shown, with an
// inspection "Annual" and a component "Starter". The local clock reads 1 May 2024.
class AircraftGroup : public OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Each reading advances the clock by one millisecond, so two consecutive reads never
        // return the same time.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable {
            return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addMSecs(++tick);
        });
        // Kept in rules because addAircraft and addItem start their records through its insert
        // handlers.
        rules = InstallAircraftRules(*ops);
        ASSERT_TRUE(ops->OpenAircraftGroup(true));
        // A2 is stored first and A1 last, then A1 is located explicitly, so the items below belong
        // to A1.
        addAircraft("A2", "N456", {});
        addAircraft("A1", "N123",
                    {{"AF_Hrs", 1600.0}, {"AF_Ldgs", 850}, {"E2_Hrs", 1210.5}, {"E2_Cycles", 640}, {"No_Engines", 2}});
        ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));
        addItem("Annual", {{"Component", false}, {"Comp_Hrs", 1523.4}, {"Comp_Cyc", 812}, {"Freq_Hrs", 100.0},
                           {"Insp_Date", QDate(2023, 5, 1)}, {"Insp_Hrs", 1400.0}, {"Insp_Cyc", 700}});
        addItem("Starter", {{"Component", true}, {"Action", "REP"}, {"Comp_Hrs", 100.0}, {"Comp_Cyc", 40},
                            {"Freq_Hrs", 500.0}, {"Notes", "Installed at overhaul"}});
    }
    void TearDown() override
    {
        // The group is closed only when ops exists, since SetUp may have returned before opening
        // it.
        if (ops)
            ops->OpenAircraftGroup(false);
        OpsModule::TearDown();
    }

    Table& aircraft() { return ops->table(QStringLiteral("tblAircraft")); }
    Table& items() { return ops->table(QStringLiteral("tblAcftInsp")); }

    // The rules' insert handler starts the record so its defaults apply. Number and tail are set
    // next, then the extra fields in key order, since QVariantMap iterates sorted.
    void addAircraft(const char* number, const char* tail, const QVariantMap& values)
    {
        rules.aircraft->tblAircraftInsert();
        aircraft().field(QStringLiteral("Acft_No"))->setValue(QString::fromLatin1(number));
        aircraft().field(QStringLiteral("Acft_ID"))->setValue(QString::fromLatin1(tail));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            aircraft().field(it.key())->setValue(it.value());
        aircraft().post();
    }

    // An item of the shown aircraft, stored; its due values follow from the values given.
    void addItem(const char* name, const QVariantMap& values)
    {
        rules.inspections->tblAcftInspInsert();
        items().field(QStringLiteral("Comp_Name"))->setValue(QString::fromLatin1(name));
        // Every item made here is filed under system 0 unless values overrides System_No.
        items().field(QStringLiteral("System_No"))->setValue(0);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            items().field(it.key())->setValue(it.value());
        items().post();
    }

    void openOn(const char* name) { ASSERT_TRUE(items().locate(QStringLiteral("Comp_Name"), QString::fromLatin1(name))) << name; }
    QVariant value(const char* field) { return items().field(QString::fromLatin1(field))->value(); }
    QString notes() { return items().field(QStringLiteral("Notes"))->asString(); }

    // Opens its own Table on ACFTINSP, filtered by aircraft number, so the count reflects stored
    // rows rather than the item table's current view.
    int storedCount(const QString& acftNo)
    {
        Table t(&db(), QStringLiteral("ACFTINSP"));
        t.setFilter(db::filterEquals(QStringLiteral("Acft_No"), acftNo));
        t.setFiltered(true);
        t.open();
        return t.recordCount();
    }

    static QAbstractButton* button(QWidget& window, const char* name)
    {
        // Looks up the button by object name anywhere under the window; the result is null when
        // none exists.
        return window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    AircraftSubsystem rules;
};

} // namespace wg::test
