/*
 * Tests the rules on a flight's legs, passengers, squawks and per-diem summary. Each test starts
 * from one open flight, F1, with no legs. Legs are created through the rules' insert operation,
 * which numbers, dates and fills in defaults. The tests then set fields one at a time, and each
 * assignment runs the rules that keep related fields in step. Option flags such as required-field
 * checks or airport adjustment are switched on for one test and set back inside it. Going by the
 * expectations, the fixture's today is 1 May 2024.
 */
#include "flightfixture.h"

#include "datacore/options.h"
#include "flights/flightsquawkrules.h"
#include "flights/perdiemsummary.h"

using namespace wg;
using namespace wg::db;

namespace {

// Flight F1 of A1, open, without legs.
class FlightRecords : public test::FlightGroup {
protected:
    // The base setup may skip or fail the test. Adding a flight to a group that is not ready would
    // then run on a broken fixture, so setup returns first.
    void SetUp() override
    {
        FlightGroup::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        addFlight(QStringLiteral("F1"));
    }

    // Walks the legs table from its first record to eof and collects each Leg number in table
    // order. The cursor is left at eof, so callers reposition it before reading a leg.
    QList<int> legNumbers()
    {
        QList<int> numbers;
        for (legs().first(); !legs().eof(); legs().next())
            numbers << legs().field(QStringLiteral("Leg"))->asInteger();
        return numbers;
    }
};

TEST_P(FlightRecords, NewLegsAreNumberedDatedAndDefaulted)
{
    // The first leg of a flight has no earlier leg to copy. It is dated today, takes the flight's
    // log number and gets the defaults checked below.
    rules.legs->tblFltLegInsert(0, QDate());
    EXPECT_EQ(legs().field(QStringLiteral("Leg"))->asInteger(), 1);
    EXPECT_EQ(legs().field(QStringLiteral("Dep_Date"))->asDate(), QDate(2024, 5, 1)) << "the first leg today";
    EXPECT_EQ(legs().field(QStringLiteral("Type_Of_Time"))->asString(), QStringLiteral("135"));
    EXPECT_EQ(legs().field(QStringLiteral("Ops_Code"))->asString(), QStringLiteral("R"));
    EXPECT_EQ(legs().field(QStringLiteral("Log_No"))->asString(), QStringLiteral("F1"));
    EXPECT_FALSE(legs().field(QStringLiteral("C_NotFlying"))->asBoolean());
    // Posting a later date on leg 1 makes the next insert copy 3 June rather than today. This
    // shows the date comes from the last leg.
    legs().field(QStringLiteral("Dep_Date"))->setValue(QDate(2024, 6, 3));
    legs().post();
    rules.legs->tblFltLegInsert(0, QDate());
    EXPECT_EQ(legs().field(QStringLiteral("Leg"))->asInteger(), 2);
    EXPECT_EQ(legs().field(QStringLiteral("Dep_Date"))->asDate(), QDate(2024, 6, 3)) << "dated like the last leg";
    legs().post();
    // A plain append is refused with a silent abort, so every leg is numbered by the insert
    // operation.
    EXPECT_THROW(legs().append(), SilentAbort) << "only through the insert operation";
}

TEST_P(FlightRecords, DeletingALegRenumbersTheOthersInTheirOrder)
{
    // Builds legs 1 to 4. Deleting the second one, to KBBB, must close the gap so the rest read 1,
    // 2, 3 and keep the order KAAA, KCCC, KDDD.
    for (const char* to : {"KAAA", "KBBB", "KCCC", "KDDD"})
        addLeg({{"To", QString::fromLatin1(to)}});
    legs().first();
    legs().next();
    legs().deleteRecord();
    EXPECT_EQ(legNumbers(), (QList<int>{1, 2, 3}));
    QStringList order;
    for (legs().first(); !legs().eof(); legs().next())
        order << legs().field(QStringLiteral("To"))->asString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("KAAA"), QStringLiteral("KCCC"), QStringLiteral("KDDD")}));
}

TEST_P(FlightRecords, FuelCostPriceAndQuantityKeepEachOther)
{
    // Each case sets its fields in the listed order on a fresh leg, then names the cost and price
    // the rules must leave. Later fields can override what earlier ones derived.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, QVariant>> typed;
        QVariant cost, price; // null: empty
    };
    // Worked numbers: 100 units at 2.345 cost 234.5. A cost of 250 over 80 units is 3.125, which
    // rounds half to even to 3.12. A cost with no quantity leaves no price to derive, so the price
    // typed first is cleared.
    const Case cases[] = {
        {"QuantityAndPriceGiveTheCost", {{"Fuel_Purchased", 100.0}, {"Fuel_Price", 2.345}}, 234.5, 2.345},
        {"CostGivesThePriceHalfToEven", {{"Fuel_Purchased", 80.0}, {"Fuel_Cost", 250.0}}, 250.0, 3.12},
        {"CostWithoutQuantityClearsThePrice", {{"Fuel_Price", 2.0}, {"Fuel_Cost", 50.0}}, 50.0, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules.legs->tblFltLegInsert(0, QDate());
        for (const auto& [name, value] : c.typed)
            legs().field(QString::fromLatin1(name))->setValue(value);
        EXPECT_EQ(legs().field(QStringLiteral("Fuel_Cost"))->value(), c.cost);
        EXPECT_EQ(legs().field(QStringLiteral("Fuel_Price"))->value(), c.price);
        // Cancelling drops the unposted leg, so each case starts from a clean insert and no case
        // sees another's values.
        legs().cancel();
    }
    // The base fuel fields follow the same product rule: 50 units at 1.5 cost 75.
    rules.legs->tblFltLegInsert(0, QDate());
    legs().field(QStringLiteral("Base_Fuel"))->setValue(50.0);
    legs().field(QStringLiteral("Base_Price"))->setValue(1.5);
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("Base_Cost"))->asFloat(), 75.0);
    legs().cancel();
}

TEST_P(FlightRecords, DutyTimesGoToEverySeatAndTheVorFieldsFollowTheirFlag)
{
    rules.legs->tblFltLegInsert(0, QDate());
    // Times set on the leg's duty fields are copied to the same fields of each seat. All four seat
    // prefixes are checked.
    legs().field(QStringLiteral("On_Time"))->setValue(QTime(6, 30));
    legs().field(QStringLiteral("Off_Date"))->setValue(QDate(2024, 5, 2));
    for (const char* seat : {"C_", "F_", "A1_", "A2_"}) {
        EXPECT_EQ(legs().field(QString::fromLatin1(seat) + QStringLiteral("On_Time"))->asTime(), QTime(6, 30)) << seat;
        EXPECT_EQ(legs().field(QString::fromLatin1(seat) + QStringLiteral("Off_Date"))->asDate(), QDate(2024, 5, 2)) << seat;
    }
    legs().post();

    flight().edit();
    flight().field(QStringLiteral("VC_Date"))->setValue(QDate(2024, 4, 20));
    flight().field(QStringLiteral("VC_Flag"))->setValue(true);
    EXPECT_EQ(flight().field(QStringLiteral("VC_Date"))->asDate(), QDate(2024, 4, 20)) << "an existing date stays";
    flight().field(QStringLiteral("VC_Facility"))->setValue(QStringLiteral("DEN"));
    flight().field(QStringLiteral("VC_Nav1"))->setValue(90);
    // Lowering the flag empties all six VOR check fields, including the date set before the flag
    // was first raised. The final raise therefore finds an empty date and fills in today.
    flight().field(QStringLiteral("VC_Flag"))->setValue(false);
    for (const char* name : {"VC_Date", "VC_Facility", "VC_Frequency", "VC_Nav1", "VC_Nav2", "VC_Brng_Err"})
        EXPECT_TRUE(flight().field(QString::fromLatin1(name))->isNull()) << name;
    flight().field(QStringLiteral("VC_Flag"))->setValue(true);
    EXPECT_EQ(flight().field(QStringLiteral("VC_Date"))->asDate(), QDate(2024, 5, 1)) << "today when empty";
    flight().post();
}

TEST_P(FlightRecords, FollowingLegsTakeTheAirportAndDateOfTheLegBefore)
{
    addLeg({{"From", "KAAA"}, {"To", "KBBB"}});
    addLeg({{"From", "KBBB"}, {"To", "KCCC"}});
    addLeg({{"From", "KCCC"}, {"To", "KDDD"}});
    // With adjustment on, changing leg 1's arrival to KXXX also moves leg 2's departure to KXXX.
    // Leg 3 keeps KCCC to KDDD. The flag is switched off again right after the post.
    ops->AutoAdjustLegAirports = true;
    legs().first();
    legs().edit();
    legs().field(QStringLiteral("To"))->setValue(QStringLiteral("KXXX"));
    legs().post();
    ops->AutoAdjustLegAirports = false;
    QStringList route;
    for (legs().first(); !legs().eof(); legs().next())
        route << legs().field(QStringLiteral("From"))->asString() + QLatin1Char('>') + legs().field(QStringLiteral("To"))->asString();
    EXPECT_EQ(route.join(QLatin1Char(' ')), QStringLiteral("KAAA>KXXX KXXX>KCCC KCCC>KDDD"));
    EXPECT_EQ(legs().field(QStringLiteral("Leg"))->asInteger(), 3);
}

TEST_P(FlightRecords, RequiredLegFieldsWhenAsked)
{
    // With required-field checks on, posting the defaulted leg throws for one blank field at a
    // time: fuel purchased first, then scheduled time.
    ops->CheckRequiredFields = true;
    rules.legs->tblFltLegInsert(0, QDate());
    try {
        legs().post();
        ADD_FAILURE() << "posted";
    } catch (const RuleError& e) {
        EXPECT_STREQ(e.what(), "Fuel Purchased field cannot be left blank.");
    }
    // A value of 0.0 counts as filled, so the second post fails only on the scheduled time.
    legs().field(QStringLiteral("Fuel_Purchased"))->setValue(0.0);
    try {
        legs().post();
        ADD_FAILURE() << "posted";
    } catch (const RuleError& e) {
        EXPECT_STREQ(e.what(), "Scheduled Time fields cannot be left blank.");
    }
    legs().field(QStringLiteral("Sched_Time"))->setValue(1.5);
    legs().post();
    ops->CheckRequiredFields = false;
}

TEST_P(FlightRecords, PassengersWithoutANameAndSquawksAreKeptInOrder)
{
    Table& passengers = ops->table(QStringLiteral("tblPassenger"));
    // A passenger posted without a name is removed rather than stored. Of the two rows, only the
    // named one counts for F1.
    passengers.append();
    passengers.field(QStringLiteral("Name"))->setValue(QStringLiteral("Ann Lee"));
    passengers.post();
    passengers.append();
    passengers.post();
    EXPECT_EQ(countWhere("PASSENGER", "Log_No", QStringLiteral("F1")), 1) << "the nameless one is gone";

    Table& squawks = ops->table(QStringLiteral("tblFltSqk"));
    for (int i = 0; i < 3; ++i) {
        // Squawks are numbered from the flight's log number and a running count. After the first
        // of three is deleted, the remaining two read F1-1 and F1-2.
        rules.squawks->tblFltSqkInsert();
        squawks.post();
    }
    squawks.first();
    squawks.deleteRecord();
    QStringList numbers;
    for (squawks.first(); !squawks.eof(); squawks.next())
        numbers << squawks.field(QStringLiteral("Squawk_No"))->asString();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("F1-1"), QStringLiteral("F1-2")}));
}

TEST_P(FlightRecords, PerDiemSummaryOfAFlight)
{
    // With no legs the summary still succeeds. The trip date falls back to today, the route is
    // empty, the hours are zero, and the rates equal the defaults of a fresh Options.
    ASSERT_TRUE(CalcPerDiemSummary(*ops));
    EXPECT_EQ(flight().field(QStringLiteral("Trip_Date"))->asDate(), QDate(2024, 5, 1)) << "no legs: today";
    EXPECT_TRUE(flight().field(QStringLiteral("Route"))->asString().isEmpty());
    EXPECT_DOUBLE_EQ(flight().field(QStringLiteral("PD_Dom_Hrs"))->asFloat(), 0.0);
    EXPECT_DOUBLE_EQ(flight().field(QStringLiteral("PD_Dom_Rate"))->asFloat(), Options().PD_HRate_Dom);
    EXPECT_DOUBLE_EQ(flight().field(QStringLiteral("PD_Day_Pay"))->asFloat(), Options().PD_Day_Rate);

    // Leg 1 by its duty times, leg 2 (international) from leg 1's end to its block-in.
    const QDate day(2024, 4, 1);
    addLeg({{"From", "KDEN"}, {"To", "KASE"}, {"Zone", 7}, {"On_Date", day}, {"On_Time", QTime(6, 0)},
            {"Off_Date", day}, {"Off_Time", QTime(9, 0)}, {"Flit_Time", 1.0}});
    // Leg 1's duty runs from 6:00 to 9:00, which gives 3.0 domestic hours. Leg 2's block-in is
    // 19:30 UTC. Its expected 3.5 international hours equal 9:00 to 19:30 less the leg's zone of 7
    // hours. Its non-flying hours are those 3.5 less its 2.0 flight time, 1.5.
    addLeg({{"From", "KASE"}, {"To", "MMMX"}, {"Zone", 7}, {"In_TS", QDateTime(day, QTime(19, 30), Qt::UTC)},
            {"PD_Intl_Leg", true}, {"Flit_Time", 2.0}});
    ASSERT_TRUE(CalcPerDiemSummary(*ops));
    // The route joins the first departure and each leg's arrival with dashes.
    EXPECT_EQ(flight().field(QStringLiteral("Route"))->asString(), QStringLiteral("KDEN-KASE-MMMX"));
    EXPECT_DOUBLE_EQ(flight().field(QStringLiteral("PD_Dom_Hrs"))->asFloat(), 3.0);
    EXPECT_DOUBLE_EQ(flight().field(QStringLiteral("PD_Intl_Hrs"))->asFloat(), 3.5);
    // Total pay weighs each kind of hours by its own hourly rate.
    EXPECT_NEAR(flight().field(QStringLiteral("PD_Tot_Pay"))->asFloat(),
                3.0 * Options().PD_HRate_Dom + 3.5 * Options().PD_HRate_Intl, 1e-9);
    // The international leg holds non-flying hours but no domestic hours.
    legs().last();
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("PD_NonFlt_Hrs"))->asFloat(), 1.5);
    EXPECT_TRUE(legs().field(QStringLiteral("PD_Dom_Hrs"))->isNull());
}

TEST_P(FlightRecords, TheLaunchTableShowsTheCrewByName)
{
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P9")}, {QStringLiteral("Last_Name"), QStringLiteral("Baker ")},
                      {QStringLiteral("First_Name"), QStringLiteral("june")}});
    // The trailing space in the last name and the lower-case first name show how the lookup
    // formats a pilot: "Baker, j.".
    Table& launch = ops->table(QStringLiteral("tblNewLog"));
    launch.open();
    launch.append();
    launch.field(QStringLiteral("Leg"))->setValue(1);
    // The launch's FO column is what shows under Captain. An empty SO leaves FirstOfficer null.
    launch.field(QStringLiteral("FO"))->setValue(QStringLiteral("P9"));
    launch.post();
    EXPECT_EQ(launch.field(QStringLiteral("Captain"))->asString(), QStringLiteral("Baker, j."));
    EXPECT_TRUE(launch.field(QStringLiteral("FirstOfficer"))->isNull());
    // Closing the launch table also closes the pilot lookup opened with it.
    launch.close();
    EXPECT_FALSE(ops->table(QStringLiteral("tblPilotLookup")).isActive()) << "closes with the launch table";
}

WG_BOTH_BACKENDS(FlightRecords);

} // namespace
