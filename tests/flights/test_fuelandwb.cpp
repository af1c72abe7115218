/*
 * Tests the fuel update window and the weight and balance erasure against three legs, with the
 * clock held at 1 May 2024, 09:00 UTC. SetUp seeds two flights and three legs, each with CG, gross
 * weight and landing weight. stored() reads a leg back through its own filtered table, so each
 * check sees what reached the database rather than the window's buffer. The fuel tests drive
 * TfrmFuelUpd through its grid and table. The erasure tests drive TfrmWBClear by its button and
 * call WBArchive::erase directly, with the questions answered in advance through dialogs.
 */
#include "datacore/dmops.h"
#include "datacore/rights.h"
#include "datacore/usersession.h"
#include "flights/frmfuelupd.h"
#include "flights/frmwbclear.h"
#include "flights/wbarchive.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/dbgrid.h"
#include "support/gridtyping.h"
#include "support/opsmodule.h"

#include <QBitArray>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace wg;

namespace {

// Three legs of two flights: one old with its weight and balance, two recent.
class FuelAndWB : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        // A skipped or failed base setup leaves no database to seed, so the fixture stops here.
        if (IsSkipped() || HasFailure())
            return;
        // A fixed now makes the erasure window's day count and dates the same on every run;
        // TearDown puts the real clock back.
        os::Clock::setLocalNow([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC); });
        addRow("FLIGHT", {{QStringLiteral("Log_No"), QStringLiteral("F100")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}});
        addRow("FLIGHT", {{QStringLiteral("Log_No"), QStringLiteral("F200")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}});
        // F100's leg falls before 1 February 2024 and F200's legs fall between 1 February and 25
        // April, so the erasure cut-offs pick either one leg or all three.
        addLeg("F100", 1, QDate(2024, 1, 10));
        addLeg("F200", 1, QDate(2024, 4, 20));
        addLeg("F200", 2, QDate(2024, 4, 21));
    }
    void TearDown() override
    {
        os::Clock::reset();
        OpsModule::TearDown();
    }
    // Leg_No joins flight and leg, so F200 and 2 give "F200-2"; every leg starts with CG 101.5,
    // which the erasure checks look for.
    void addLeg(const char* flight, int leg, const QDate& date)
    {
        addRow("FLTLEG", {{QStringLiteral("Leg_No"), QStringLiteral("%1-%2").arg(QLatin1String(flight)).arg(leg)},
                          {QStringLiteral("Log_No"), QString::fromLatin1(flight)},
                          {QStringLiteral("Leg"), leg},
                          {QStringLiteral("Dep_Date"), date},
                          {QStringLiteral("CG"), 101.5},
                          {QStringLiteral("TotGW"), 9800.0},
                          {QStringLiteral("LdgGW"), 9100.0}});
    }
    // Returns one field of the leg matched by flight and leg number, or the text "no leg" when
    // none matches, so a missing row never passes an isNull check.
    QVariant stored(const char* flight, int leg, const char* field)
    {
        db::Table legs(&db(), QStringLiteral("FLTLEG"));
        legs.setFilter(QStringLiteral("Log_No = '%1' and Leg = %2").arg(QLatin1String(flight)).arg(leg));
        legs.setFiltered(true);
        legs.open();
        return legs.isEmpty() ? QVariant(QStringLiteral("no leg")) : legs.field(QString::fromLatin1(field))->value();
    }
};

// Grid columns 5 and 6 take the quantity and the cost; at post the price is cost over quantity,
// 455.55 / 100 = 4.5555, stored as 4.56.
TEST_P(FuelAndWB, TypedFuelGivesThePriceFromTheCostAndLeavesTheMissingList)
{
    TfrmFuelUpd window(*ops);
    window.show();
    // With chkFiltered on, only legs still missing fuel figures are listed, and here that is all
    // three.
    window.findChild<QCheckBox*>(QStringLiteral("chkFiltered"))->setChecked(true);
    ASSERT_EQ(window.legs().recordCount(), 3);
    ASSERT_TRUE(window.legs().locate({QStringLiteral("Log_No"), QStringLiteral("Leg")}, {QStringLiteral("F200"), 2}));
    ui::DBGrid& grid = *window.grid();
    grid.setFocus();
    ASSERT_TRUE(test::typeIntoGrid(grid, 5, QStringLiteral("100")));
    ASSERT_TRUE(test::typeIntoGrid(grid, 6, QStringLiteral("455.55")));
    window.legs().post();

    EXPECT_DOUBLE_EQ(stored("F200", 2, "Fuel_Price").toDouble(), 4.56) << "455.55 / 100, to the cent";
    EXPECT_EQ(window.legs().recordCount(), 2) << "a leg with both figures is no longer missing";
    // Turning the filter off lists every leg again, including the one just completed.
    window.findChild<QCheckBox*>(QStringLiteral("chkFiltered"))->setChecked(false);
    EXPECT_EQ(window.legs().recordCount(), 3);

    // A quantity of nothing empties the price; the cost stays as typed.
    ASSERT_TRUE(window.legs().locate({QStringLiteral("Log_No"), QStringLiteral("Leg")}, {QStringLiteral("F200"), 2}));
    // The price rule also runs at post when the field is set on the table instead of typed into
    // the grid.
    window.legs().edit();
    window.legs().field(QStringLiteral("Fuel_Purchased"))->setValue(0.0);
    window.legs().post();
    EXPECT_TRUE(stored("F200", 2, "Fuel_Price").isNull());
    EXPECT_DOUBLE_EQ(stored("F200", 2, "Fuel_Cost").toDouble(), 455.55);
    window.done(QDialog::Accepted);
}

TEST_P(FuelAndWB, FuelFiguresNeedTheRightToModifyFlights)
{
    // Right::Highest + 1 bits, all set, so the cleared FLMod bit is the only right missing; a key
    // typed into the fuel column must not start an edit and must show exactly one message.
    QBitArray rights(Right::Highest + 1, true);
    rights.clearBit(Right::FLMod);
    ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), QString(), rights));
    TfrmFuelUpd window(*ops);
    window.show();
    window.legs().first();
    window.grid()->setFocus();
    window.grid()->setCurrentIndex(window.grid()->model()->index(0, 5));
    QTest::keyClick(window.grid(), '5');
    EXPECT_FALSE(window.legs().isEditing());
    EXPECT_EQ(dialogs.texts().size(), 1);
    window.done(QDialog::Accepted);
}

TEST_P(FuelAndWB, TheErasureClearsOnlyOlderLegsAfterBothConfirmations)
{
    TfrmWBClear window(*ops);
    window.show();
    // Spinner and date follow each other from the fixed 1 May: 45 days back is 17 March (30 days
    // to 1 April, then 15 more), and 1 February is 29 + 31 + 30 = 90 days back.
    window.dayCount()->setValue(45);
    EXPECT_EQ(window.priorTo()->date(), QDate(2024, 3, 17));
    window.priorTo()->setDate(QDate(2024, 4, 21));
    EXPECT_EQ(window.dayCount()->value(), 30) << "the date cannot be later than 30 days back";
    window.priorTo()->setDate(QDate(2024, 2, 1));
    EXPECT_EQ(window.dayCount()->value(), 90);

    // Both confirmations are answered in advance, a yes to the question and then the typed text;
    // with the wrong text the old leg keeps its CG.
    dialogs.answerYesNo(true);
    dialogs.answerInput(QStringLiteral("yes please")); // not "Yes": nothing happens
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnStart")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(stored("F100", 1, "CG").toDouble(), 101.5);

    // The second run types YES: the question names the chosen date, and only F100's leg, before 1
    // February, loses its three figures.
    dialogs.clear();
    dialogs.answerYesNo(true);
    dialogs.answerInput(QStringLiteral("YES"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnStart")), Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("prior to 02/01/2024?")));
    for (const char* field : {"CG", "TotGW", "LdgGW"}) {
        EXPECT_TRUE(stored("F100", 1, field).isNull()) << field;
        EXPECT_FALSE(stored("F200", 1, field).isNull()) << field;
    }
    // A completed erasure closes the window.
    EXPECT_FALSE(window.isVisible());
}

TEST_P(FuelAndWB, AFailedErasureErasesNothingAndACancelKeepsWhatIsDone)
{
    // Another workstation holds the second leg: the erasure fails there and takes nothing.
    auto workstation = connectAgain();
    // connectAgain gives a second connection; holding F200 leg 1 in edit there makes the erase
    // throw, and all three legs still read 101.5 afterwards.
    db::Table held(workstation.get(), QStringLiteral("FLTLEG"));
    held.setFilter(QStringLiteral("Log_No = 'F200' and Leg = 1"));
    held.setFiltered(true);
    held.open();
    held.edit();
    EXPECT_ANY_THROW(WBArchive::erase(db(), QDate(2024, 4, 25)));
    // Releasing the held row lets the next erase go through.
    held.cancel();
    for (const auto& [flight, leg] : {std::pair{"F100", 1}, std::pair{"F200", 1}, std::pair{"F200", 2}})
        EXPECT_DOUBLE_EQ(stored(flight, leg, "CG").toDouble(), 101.5) << flight << leg;

    // The progress callback returns false from 50 percent on; the outcome reports the cancel with
    // two legs erased, and the count below shows those two stay erased.
    const WBArchive::Outcome outcome = WBArchive::erase(db(), QDate(2024, 4, 25), [](int percent) { return percent < 50; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.erased, 2);
    int erased = 0;
    for (const auto& [flight, leg] : {std::pair{"F100", 1}, std::pair{"F200", 1}, std::pair{"F200", 2}})
        erased += stored(flight, leg, "CG").isNull() ? 1 : 0;
    EXPECT_EQ(erased, 2);
}

// Instantiates the suite once for each database backend.
WG_BOTH_BACKENDS(FuelAndWB);

} // namespace
