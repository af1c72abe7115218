/*
 * Tests the currency computations at two levels. The first level is the separate pieces: period
 * windows built from an as-of time and the options, warning levels for totals and due dates, block
 * minutes per period and keyed landing counts in PilotCurrency, rests counted from shifts, and the
 * LimitWalk block-time limit moments. The second level is the whole TdmCurrency compile. It reads
 * the pilot, aircraft, rating, checkride, logbook and shift rows seeded in an ops module and
 * writes CURRENCY rows per pilot and class or rated type. An unchanged repeat of CompileCurrency
 * returns false, so each test that compiles twice first changes the mode, resets the cache or
 * posts a newer CURSYNC stamp.
 */
#include "currency/currencyperiods.h"
#include "currency/dmcurrency.h"
#include "currency/pilotcurrency.h"
#include "currency/warninglevels.h"
#include "datacore/options.h"
#include "support/opsmodule.h"

using namespace wg;
using namespace wg::db;

namespace {

// Seconds are always zero here, so period ends at the last second of a day are written out with
// fromParts instead.
TDateTime at(int y, int m, int d, int h = 0, int min = 0) { return TDateTime::fromParts(QDate(y, m, d), QTime(h, min)); }

TEST(CurrencyPeriods, QuartersMonthsAndAbsentPeriods)
{
    // The global options are reset before a copy is taken. Setting Max7D on the copy then changes
    // only the second CurrencyPeriods.
    InitOptions();
    TOptionsRec options = Options();
    const CurrencyPeriods feb15(at(2024, 2, 15, 10), options);
    // An as-of time in mid-February falls in the first calendar quarter. So the current quarter
    // runs from the first of January to the last second of the as-of day, and the last quarter is
    // all of October to December.
    EXPECT_EQ(feb15[CurrencyPeriod::LastQuarter].start, at(2023, 10, 1));
    EXPECT_EQ(feb15[CurrencyPeriod::LastQuarter].end, TDateTime::fromParts(QDate(2023, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(feb15[CurrencyPeriod::Quarter].start, at(2024, 1, 1));
    EXPECT_EQ(feb15[CurrencyPeriod::Quarter].end, TDateTime::fromParts(QDate(2024, 2, 15), QTime(23, 59, 59)));
    // Hours24 reaches back exactly 24 hours from the as-of moment, 10:00 to 10:00. Days7 starts at
    // midnight six days earlier (15 − 6 = 9), so the as-of day is one of the seven.
    EXPECT_EQ(feb15[CurrencyPeriod::Hours24].start, at(2024, 2, 14, 10));
    EXPECT_EQ(feb15[CurrencyPeriod::Days7].start, at(2024, 2, 9));
    EXPECT_EQ(feb15[CurrencyPeriod::Approaches].start, at(2023, 8, 1)) << "six calendar months, from the first";
    // scanStart is the earliest start over every period. The 365-day window also counts the as-of
    // day, so it starts the day after the same date a year before, which is earlier than the
    // six-month approaches start.
    EXPECT_EQ(feb15.scanStart(), at(2023, 2, 16)) << "the 365 days reach furthest";
    // A zero Max7D does not drop the 7-day period; it leaves an empty range whose start equals its
    // end.
    options.Max7D = 0;
    const CurrencyPeriods without7(at(2024, 2, 15, 10), options);
    EXPECT_EQ(without7[CurrencyPeriod::Days7].start, without7[CurrencyPeriod::Days7].end);
}

TEST(WarningLevels, TotalsAgainstLimitsAndDueDatesAgainstToday)
{
    // Each tuple is total, limit, warning percent and expected level. 80% of 34 is 27.2, so 26.9
    // gives None, 27.2 gives Near (the threshold itself counts) and 34 reaches the limit and gives
    // Over. A zero total stays None even against a larger limit.
    const std::tuple<double, double, int, Warning> totals[] = {
        {26.9, 34, 80, Warning::None}, {27.2, 34, 80, Warning::Near}, {34, 34, 80, Warning::Over}, {0, 120, 80, Warning::None}};
    for (const auto& [total, limit, percent, warning] : totals)
        EXPECT_EQ(TotalWarning(total, limit, percent), warning) << total << " of " << limit;
    const QDate today(2024, 5, 1);
    // A null date is Empty and a date equal to today is Current. One to thirty days past is Grace,
    // and the 31st day past turns Overdue.
    const std::pair<QDate, DueState> dues[] = {{QDate(), DueState::Empty},
                                               {today, DueState::Current},
                                               {today.addDays(-1), DueState::Grace},
                                               {today.addDays(-30), DueState::Grace},
                                               {today.addDays(-31), DueState::Overdue}};
    for (const auto& [due, state] : dues)
        EXPECT_EQ(DueDateState(due, today), state) << due.toString(Qt::ISODate).toStdString();
}

TEST(PilotCurrency, CountsBlockLandingsAndRests)
{
    InitOptions();
    // The periods end at noon on the first of March, so the Month window begins at its midnight.
    // The leap day is the last day of February.
    const CurrencyPeriods periods(at(2024, 3, 1, 12), Options());
    PilotCurrency pilot(periods);
    // 23:00 on the last of February to 01:00 on the first of March.
    const CurrencyAircraft bonanza{QStringLiteral("AIR"), QStringLiteral("SEL"), QStringLiteral("BE36"), false};
    // The fourth brace group holds the four landing-style counts and the fifth the two approach
    // counts. The third field marks the flight as commercial.
    pilot.addLogEntry({at(2024, 2, 29, 23), at(2024, 3, 1, 1), true, {1, 1, 0, 0}, {2, 1}, bonanza});
    // Block time is cut at each period start. Only the hour after midnight falls in the Month
    // window, while the 24-hour window (noon to noon) and the 7-day window hold both hours.
    EXPECT_EQ(pilot.blockMinutes[std::size_t(CurrencyPeriod::Month)], 60);
    EXPECT_EQ(pilot.blockMinutes[std::size_t(CurrencyPeriod::Days7)], 120);
    EXPECT_EQ(pilot.blockMinutes[std::size_t(CurrencyPeriod::Hours24)], 120);
    // A non-commercial flight: no block time, its landings count; no type line without Rating_Req.
    pilot.addLogEntry({at(2024, 2, 20, 9), at(2024, 2, 20, 10), false, {1, 2, 0, 0}, {0, 0}, bonanza});
    // Still 120, because the non-commercial hour adds no block minutes to Days30.
    EXPECT_EQ(pilot.blockMinutes[std::size_t(CurrencyPeriod::Days30)], 120);
    // Landings at index 1 from both entries are summed under the non-specific key: 1 + 2 = 3.
    EXPECT_EQ(pilot.landings.counts(QStringLiteral("AIR"), QStringLiteral("SEL"), PilotCurrency::kNonSpecific)[1], 3);
    EXPECT_EQ(pilot.landings.counts(QStringLiteral("AIR"), QStringLiteral("SEL"), QStringLiteral("BE36"))[1], 0);
    // Approaches at index 0 come only from the first entry (2); the second entry logs none.
    EXPECT_EQ(pilot.approaches.counts(QStringLiteral("AIR"), QStringLiteral("SEL"), PilotCurrency::kNonSpecific)[0], 2);

    // Across the start of the 90-day landing period (3 December): the night counts, the day not.
    PilotCurrency edge(periods);
    edge.addLogEntry({at(2023, 12, 2, 23), at(2023, 12, 3, 1), true, {1, 1, 1, 1}, {0, 0}, bonanza});
    // Only indexes 2 and 3 of the entry that straddles the period start survive, so the expected
    // counts are {0, 0, 1, 1}.
    EXPECT_EQ(edge.landings.counts(QStringLiteral("AIR"), QStringLiteral("SEL"), PilotCurrency::kNonSpecific),
              (KeyedCounts<4>::Counts{0, 0, 1, 1}));

    // Sixteen distinct type keys are added under the same category and class. The fifteenth (T14)
    // is still counted, but the sixteenth (T15) reads zero, so no new key was taken at that point.
    KeyedCounts<4> sixteen;
    for (int key = 0; key < 16; ++key)
        sixteen.add(QStringLiteral("AIR"), QStringLiteral("SEL"), QStringLiteral("T%1").arg(key), {1, 1, 0, 0});
    EXPECT_EQ(sixteen.counts(QStringLiteral("AIR"), QStringLiteral("SEL"), QStringLiteral("T14"))[0], 1);
    EXPECT_EQ(sixteen.counts(QStringLiteral("AIR"), QStringLiteral("SEL"), QStringLiteral("T15"))[0], 0) << "the 16th key";

    // Rests in April: 50 hours off between two shifts gives two, 47.9 hours one.
    const CurrencyPeriods april(at(2024, 4, 30, 12), Options());
    struct Case {
        const char* name;
        double hoursOff;
        int rests;
    };
    // The expected rests fit one rest per whole 24 hours off: 50 / 24 gives 2 and 47.9 / 24 gives
    // 1.
    for (const Case& c : {Case{"Fifty", 50.0, 2}, Case{"FortySevenNine", 47.9, 1}}) {
        SCOPED_TRACE(c.name);
        PilotCurrency p(april);
        const TDateTime firstOff = at(2024, 4, 10, 18);
        // 47.9 × 3600 is exactly 172440 seconds, so the qint64 cast loses nothing in either case.
        const TDateTime nextOn = firstOff.addSeconds(qint64(c.hoursOff * 3600));
        // On duty from the start of the month to the first shift's end, and again to the end.
        p.addShift({at(2024, 4, 1), firstOff});
        p.addShift({nextOn, at(2024, 4, 30, 23, 59)});
        // finishRests is called only after every shift has been added, and before restMonth is
        // read.
        p.finishRests();
        EXPECT_EQ(p.restMonth, c.rests);
    }
}

TEST(LimitMoments, TheWorkedExample)
{
    const CurrencyAircraft any;
    const TDateTime dayEnd = TDateTime::fromParts(QDate(2024, 3, 5), QTime(23, 59, 59));
    // Entries are added newest first, and the limit is in minutes. The results fit limitedAfter =
    // out of the oldest counted entry + 24 h − (limit − minutes counted), and unrestrictedAfter =
    // limitedAfter + (24 h − limit). Here 300 + 240 = 540 minutes are counted from 08:00, so 08:00
    // the next day − 60 min = 07:00, then + 840 min = 21:00.
    LimitWalk walk(600);
    walk.add({at(2024, 3, 5, 13), at(2024, 3, 5, 18), true, {}, {}, any});
    walk.add({at(2024, 3, 5, 8), at(2024, 3, 5, 12), true, {}, {}, any});
    walk.add({at(2024, 3, 4, 7), at(2024, 3, 4, 9), true, {}, {}, any}); // before the window
    const LimitMoments m = walk.moments(dayEnd);
    EXPECT_EQ(m.limitedAfter, at(2024, 3, 6, 7));
    EXPECT_EQ(m.unrestrictedAfter, at(2024, 3, 6, 21));
    // A walk with no entries reports a limited moment exactly 24 hours before dayEnd.
    EXPECT_EQ(LimitWalk(600).moments(dayEnd).limitedAfter, TDateTime::fromParts(QDate(2024, 3, 4), QTime(23, 59, 59)));

    struct Case {
        const char* name;
        int limit;
        QList<CurrencyLogEntry> newestFirst;
        TDateTime limited, unrestricted;
    };
    // The non-commercial middle entry adds nothing, so the first case matches the worked example.
    // The window begins 24 hours before the newest in (18:00 on the 4th), so the 16:00–20:00 entry
    // counts 120 minutes: 300 + 120 = 420, 18:00 + 24 h − 180 min = 15:00, + 14 h = 05:00. With a
    // 240 limit the 300-minute newest entry already exceeds it, so the result is its out + 24 h =
    // 13:00, then + 20 h.
    const Case cases[] = {
        {"NctInTheWindowSkipped", 600,
         {{at(2024, 3, 5, 13), at(2024, 3, 5, 18), true, {}, {}, any}, {at(2024, 3, 5, 12), at(2024, 3, 5, 12, 30), false, {}, {}, any},
          {at(2024, 3, 5, 8), at(2024, 3, 5, 12), true, {}, {}, any}},
         at(2024, 3, 6, 7), at(2024, 3, 6, 21)},
        {"OutRaisedToTheWindowStart", 600,
         {{at(2024, 3, 5, 13), at(2024, 3, 5, 18), true, {}, {}, any}, {at(2024, 3, 4, 16), at(2024, 3, 4, 20), true, {}, {}, any}},
         at(2024, 3, 5, 15), at(2024, 3, 6, 5)},
        {"StopsAtTheLimit", 240,
         {{at(2024, 3, 5, 13), at(2024, 3, 5, 18), true, {}, {}, any}, {at(2024, 3, 5, 8), at(2024, 3, 5, 12), true, {}, {}, any}},
         at(2024, 3, 6, 13), at(2024, 3, 7, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LimitWalk w(c.limit);
        for (const CurrencyLogEntry& entry : c.newestFirst)
            w.add(entry);
        // moments is called twice on the same walk, and both calls must agree.
        EXPECT_EQ(w.moments(dayEnd).limitedAfter, c.limited);
        EXPECT_EQ(w.moments(dayEnd).unrestrictedAfter, c.unrestricted);
    }
}

// Pilots P1 (limit 8 hours) and P2 (no valid limit), aircraft C1 (a Caravan that needs a type
// rating) and B1 (a Bonanza that does not), the engine on the module.
class CurrencyCompile : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        // When the base setup skipped or failed, nothing is seeded and engine stays null.
        if (IsSkipped() || HasFailure())
            return;
        engine = new TdmCurrency(*ops);
        // P1 has an 8-hour limit and a medical due date. P2 has no Max24H, which the compile
        // reports as invalid. P3 is Inactive and gets no CURRENCY rows.
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("Last_Name"), QStringLiteral("Able")},
                          {QStringLiteral("Max24H"), 8.0}, {QStringLiteral("Med_Due_A"), QDate(2024, 9, 30)}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("Last_Name"), QStringLiteral("Baker")}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P3")}, {QStringLiteral("Inactive"), true}});
        addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("C1")}, {QStringLiteral("Category"), QStringLiteral("AIR")},
                            {QStringLiteral("Class"), QStringLiteral("SEL")}, {QStringLiteral("Acft_Type"), QStringLiteral("C208")},
                            {QStringLiteral("Rating_Req"), true}});
        addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("B1")}, {QStringLiteral("Category"), QStringLiteral("AIR")},
                            {QStringLiteral("Class"), QStringLiteral("SEL")}, {QStringLiteral("Acft_Type"), QStringLiteral("BE36")}});
        // R1 is a type rating with a check due, which feeds the C208 row. R2 has only a category
        // and class and yields a HEL row.
        addRow("RATINGS", {{QStringLiteral("Rating_No"), QStringLiteral("R1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                           {QStringLiteral("Category"), QStringLiteral("AIR")}, {QStringLiteral("Class"), QStringLiteral("SEL")},
                           {QStringLiteral("Type"), QStringLiteral("C208")}, {QStringLiteral("Check_Due"), QDate(2024, 7, 31)}});
        addRow("RATINGS", {{QStringLiteral("Rating_No"), QStringLiteral("R2")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                           {QStringLiteral("Category"), QStringLiteral("RTC")}, {QStringLiteral("Class"), QStringLiteral("HEL")}});
        // K2 has no Check_Due, and the tests expect it neither to hide K1's date nor to appear
        // among the checks due.
        addRow("CHKRIDES", {{QStringLiteral("ChkRide_No"), QStringLiteral("K1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                            {QStringLiteral("Description"), QStringLiteral("Line check")}, {QStringLiteral("Check_Due"), QDate(2024, 6, 30)}});
        addRow("CHKRIDES", {{QStringLiteral("ChkRide_No"), QStringLiteral("K2")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                            {QStringLiteral("Description"), QStringLiteral("No expiry")}});
    }

    // A logbook entry of P1 in zone 0: out and in are zulu and local alike.
    void fly(const QString& entry, const char* aircraft, TDateTime out, TDateTime in, const char* type = "135",
             int dayLandings = 1)
    {
        // Takeoffs and landings both take dayLandings, Dep_Date comes from out, and every entry
        // logs one approach.
        addRow("PILOTLOG", {{QStringLiteral("Entry_No"), entry}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                            {QStringLiteral("Acft_No"), QString::fromLatin1(aircraft)}, {QStringLiteral("Dep_Date"), out.date()},
                            {QStringLiteral("Out_TS"), out.toQt()}, {QStringLiteral("In_TS"), in.toQt()},
                            {QStringLiteral("Type_Of_Time"), QString::fromLatin1(type)}, {QStringLiteral("Day_TO"), dayLandings},
                            {QStringLiteral("Day_Ldg"), dayLandings}, {QStringLiteral("Apch"), 1}});
    }

    // The CURRENCY row of a pilot and type (an "(all)" row of AIR/SEL unless the class is given).
    QVariantMap row(const char* pilot, const char* type, const char* cls = "SEL")
    {
        Table t(&ops->adcSession(), QStringLiteral("CURRENCY"));
        t.open();
        QVariantMap values;
        // Every CURRENCY row is scanned, and a later match overwrites the fields of an earlier
        // one. With no match the map stays empty, so its values convert to zero, null or empty.
        for (t.first(); !t.eof(); t.next())
            if (t.field(QStringLiteral("Pilot_No"))->asString() == QLatin1String(pilot)
                && t.field(QStringLiteral("Type"))->asString() == QLatin1String(type)
                && t.field(QStringLiteral("Class"))->asString() == QLatin1String(cls))
                for (const FieldDef& def : t.fieldDefs())
                    values.insert(def.name, t.field(def.name)->value());
        return values;
    }

    int rows()
    {
        Table t(&ops->adcSession(), QStringLiteral("CURRENCY"));
        t.open();
        // Counts every CURRENCY row, for all pilots.
        return t.recordCount();
    }

    TdmCurrency* engine = nullptr;
};

TEST_P(CurrencyCompile, FiguresOfEveryActivePilot)
{
    fly(QStringLiteral("E1"), "C1", at(2024, 3, 4, 10), at(2024, 3, 4, 12));
    fly(QStringLiteral("E2"), "B1", at(2024, 3, 1, 8), at(2024, 3, 1, 9), "NCT", 2);
    // E3 lies more than a year before the as-of time, beyond even the 365-day window.
    fly(QStringLiteral("E3"), "C1", at(2023, 1, 5, 8), at(2023, 1, 5, 9)); // before every period
    ASSERT_TRUE(engine->CompileCurrency(0, TdmCurrency::Mode::Full, false, QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC)));
    EXPECT_EQ(dialogs.texts().size(), 1) << "P2's limit is warned about once";
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("Block Time Limit field (see Pilot Log) for [Baker] contains an invalid value. Currency calculations may be affected."));
    EXPECT_EQ(rows(), 6) << "P1: AIR/SEL, AIR/MEL, C208, RTC/HEL; P2: two; P3 inactive";

    const QVariantMap all = row("P1", "(all)");
    // Twenty-four hours back from 08:00 on the 5th is 08:00 on the 4th, so E1's 10:00–12:00 lies
    // fully inside. E2 is NCT and adds no block time to any period.
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("B24H")).toDouble(), 2.0);
    for (const char* period : {"B7D", "B30D", "B90D", "B365D", "BM", "BCQ", "BYR", "B2Q"})
        EXPECT_DOUBLE_EQ(all.value(QString::fromLatin1(period)).toDouble(), 2.0) << period;
    // 1 landing from E1 plus 2 from E2. The two approaches are one from each of these flights.
    EXPECT_EQ(all.value(QStringLiteral("Day_Ldg")).toInt(), 3) << "the NCT landings count too";
    EXPECT_EQ(all.value(QStringLiteral("Apch")).toInt(), 2);
    // ChkDue takes the checkride's date, while the rating's check date shows on the typed row
    // instead.
    EXPECT_EQ(all.value(QStringLiteral("ChkDue")).toDate(), QDate(2024, 6, 30)) << "a check without a due date hides none";
    EXPECT_EQ(all.value(QStringLiteral("Max24H")).toInt(), 8);
    EXPECT_EQ(all.value(QStringLiteral("Med_Due_A")).toDate(), QDate(2024, 9, 30));
    const QVariantMap typed = row("P1", "C208");
    // Only the aircraft with Rating_Req feeds the C208 row, so E2's landings on B1 are absent.
    EXPECT_EQ(typed.value(QStringLiteral("Day_Ldg")).toInt(), 1) << "only the type-rated aircraft";
    EXPECT_EQ(typed.value(QStringLiteral("Check_Due")).toDate(), QDate(2024, 7, 31));
    EXPECT_EQ(row("P1", "(all)", "HEL").value(QStringLiteral("Category")).toString(), QStringLiteral("RTC"));
    // 8-hour limit, 2 hours flown 10:00-12:00 on the 4th (the NCT flight does not count): limited
    // from 10:00 on the 5th less the 6 hours not flown, unrestricted 16 hours later.
    EXPECT_EQ(all.value(QStringLiteral("LimitedAfter")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(4, 0), Qt::UTC));
    EXPECT_EQ(all.value(QStringLiteral("UnrestrictedAfter")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(20, 0), Qt::UTC));

    // The same offset, mode, flag and as-of time with no new logbook stamp repeat a finished
    // compile.
    EXPECT_FALSE(engine->CompileCurrency(0, TdmCurrency::Mode::Full, false, QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC)))
        << "nothing changed: no rebuild";
    EXPECT_TRUE(engine->CompileCurrency(0, TdmCurrency::Mode::Abbreviated, false, QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC)))
        << "another mode is another compile";
    // The Abbreviated compile leaves LimitedAfter null.
    EXPECT_TRUE(row("P1", "(all)").value(QStringLiteral("LimitedAfter")).isNull());
    // After ResetCurrencyCache the same Abbreviated call that was just made runs again.
    engine->ResetCurrencyCache();
    EXPECT_TRUE(engine->CompileCurrency(0, TdmCurrency::Mode::Abbreviated, false, QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC)));
}

TEST_P(CurrencyCompile, ZoneShiftsTheLogbookAndShiftsCountRests)
{
    // 20:00-22:00 zulu on the 4th is 01:00-03:00 on the 5th in zone -5 (local = zulu + 5).
    fly(QStringLiteral("E1"), "C1", at(2024, 3, 4, 20), at(2024, 3, 4, 22));
    // The shift runs 06:00–18:00 zulu on the 2nd, which is 11:00–23:00 local.
    addRow("SHIFTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("S1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                        {QStringLiteral("On_Date"), QDate(2024, 3, 2)}, {QStringLiteral("On_Duty"), at(2024, 3, 2, 6).toQt()},
                        {QStringLiteral("Off_Duty"), at(2024, 3, 2, 18).toQt()}});
    ASSERT_TRUE(engine->CompileCurrency(-5, TdmCurrency::Mode::Full, false, QDateTime(QDate(2024, 3, 5), QTime(2, 0), Qt::UTC)));
    const QVariantMap all = row("P1", "(all)");
    // Both hours of E1 fall on the 5th locally and so inside March.
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("BM")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("B24H")).toDouble(), 1.0) << "01:00-02:00 local of the 5th";
    // March to the 5th 23:59:59 local: 1st 00:00 to the 2nd 11:00 local is 35 hours (one rest),
    // then the 2nd 23:00 to the 5th 23:59:59 is 72.9 hours (three).
    EXPECT_EQ(all.value(QStringLiteral("RM")).toInt(), 4);

    // The third argument set to true skips the logbook, so block figures fall to zero while shifts
    // are still read.
    ASSERT_TRUE(engine->CompileCurrency(-5, TdmCurrency::Mode::Full, true, QDateTime(QDate(2024, 3, 5), QTime(2, 0), Qt::UTC)));
    EXPECT_DOUBLE_EQ(row("P1", "(all)").value(QStringLiteral("BM")).toDouble(), 0.0) << "the logbook skipped";
}

TEST_P(CurrencyCompile, ChecksDueOfEveryActivePilot)
{
    // Only P1's dated items are expected: the medical, the C208 rating check and the line check.
    // Nothing comes from K2, R2, P2 or P3.
    engine->CompileChecksDue();
    Table t(&ops->adcSession(), QStringLiteral("CHECKSDUE"));
    t.open();
    QStringList due;
    for (t.first(); !t.eof(); t.next())
        due << t.field(QStringLiteral("Pilot_No"))->asString() + QLatin1Char(' ') + t.field(QStringLiteral("WhatsDue"))->asString()
                   + QLatin1Char(' ') + t.field(QStringLiteral("DueWhen"))->asDate().toString(Qt::ISODate);
    EXPECT_EQ(due, (QStringList{QStringLiteral("P1 ATP Medical 2024-09-30"), QStringLiteral("P1 C208 Checkride 2024-07-31"),
                                QStringLiteral("P1 Line check 2024-06-30")}));
}

TEST_P(CurrencyCompile, TwoQuartersFromUnroundedMinutesAndANewStamp)
{
    // Two 4-minute flights, one in the current quarter and one in the last.
    fly(QStringLiteral("E1"), "B1", at(2024, 1, 2, 8), at(2024, 1, 2, 8, 4));
    fly(QStringLiteral("E2"), "B1", at(2023, 12, 2, 8), at(2023, 12, 2, 8, 4));
    const QDateTime asOf(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC);
    ASSERT_TRUE(engine->CompileCurrency(0, TdmCurrency::Mode::Full, false, asOf));
    const QVariantMap all = row("P1", "(all)");
    // 4 minutes is 0.067 hours and shows as 0.1.
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("BCQ")).toDouble(), 0.1) << "4 minutes count a tenth";
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("BLQ")).toDouble(), 0.1);
    // The two quarters' 8 minutes (0.133 hours) are rounded once to 0.1. Adding the rounded
    // quarters would give 0.2.
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("B2Q")).toDouble(), 0.1) << "8 minutes, not two tenths";

    fly(QStringLiteral("E3"), "B1", at(2024, 3, 4, 8), at(2024, 3, 4, 9));
    // A row added after the compile is not seen while the CURSYNC stamp is unchanged.
    EXPECT_FALSE(engine->CompileCurrency(0, TdmCurrency::Mode::Full, false, asOf)) << "the stamp has not moved";
    // A Last_PilotLog_Update newer than the last compile triggers a rebuild without a cache reset.
    addRow("CURSYNC", {{QStringLiteral("Last_PilotLog_Update"), QDateTime(QDate(2024, 3, 5), QTime(7, 0), Qt::UTC)}});
    ASSERT_TRUE(engine->CompileCurrency(0, TdmCurrency::Mode::Full, false, asOf)) << "a posted change compiles again";
    // Only E3 lies in March, so BM is its single hour.
    EXPECT_DOUBLE_EQ(row("P1", "(all)").value(QStringLiteral("BM")).toDouble(), 1.0);
}

// Runs every CurrencyCompile test once per backend.
WG_BOTH_BACKENDS(CurrencyCompile);

} // namespace
