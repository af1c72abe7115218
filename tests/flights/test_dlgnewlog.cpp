/*
 * Tests the flight launch wizard, the standard routes dialog and quote import by driving their
 * widgets and methods. Answers to message boxes and inputs are queued through dialogs before the
 * call that asks for them. A dialog that runs modally is driven from a QTimer::singleShot(0)
 * callback, which fires once the modal loop is running. LaunchWizard extends FlightGroup with
 * airports, a second aircraft, pilot names and limits, a rating and pilot log entries;
 * StandardRoutes reuses that data unchanged. WG_BOTH_BACKENDS instantiates each suite.
 */
#include "flightfixture.h"
#include "quotefiles.h"

#include "currency/dmcurrency.h"
#include "flights/dlggetquote.h"
#include "flights/dlgnewlog.h"
#include "flights/dlgroutes.h"
#include "flights/routerules.h"
#include "lists/dlgitems.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "flights/flightwindowrules.h"
#include "flights/frmflightlog.h"
#include "lists/airportrules.h"
#include "platform/ui/dbgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace wg;
using namespace wg::db;

namespace {

// The launch wizard over three airports, aircraft A1 (AIR SEL) and A2 (a C208B needing a
// type rating, its nearest inspection overdue), P1 rated on the C208B and P2 flown past the
// seven-day limit.
class LaunchWizard : public test::FlightGroup {
protected:
    void SetUp() override
    {
        FlightGroup::SetUp();
        // Nothing is added when the base fixture skipped or failed.
        if (IsSkipped() || HasFailure())
            return;
        // Each airport gets an ID, a latitude, a longitude and zone 7.
        const std::tuple<const char*, double, double> airports[] = {
            {"KDEN", 39.8617, 104.6731}, {"KASE", 39.2232, 106.8688}, {"KBJC", 39.9088, 105.1172}};
        for (const auto& [id, lat, lon] : airports)
            addRow("AIRPORTS", {{QStringLiteral("ID"), QString::fromLatin1(id)}, {QStringLiteral("Lat"), lat},
                                {QStringLiteral("Long"), lon}, {QStringLiteral("Zone"), 7}});
        // The A1 row added by FlightGroup is completed through a table of its own, outside the
        // group's cursors.
        Table aircraft(&db(), QStringLiteral("AIRCRAFT"));
        aircraft.open();
        ASSERT_TRUE(aircraft.locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));
        aircraft.edit();
        aircraft.field(QStringLiteral("Acft_ID"))->setValue(QStringLiteral("N1WL"));
        aircraft.field(QStringLiteral("Category"))->setValue(QStringLiteral("AIR"));
        aircraft.field(QStringLiteral("Class"))->setValue(QStringLiteral("SEL"));
        aircraft.field(QStringLiteral("Req_Crew"))->setValue(1);
        aircraft.field(QStringLiteral("Hobbs_Hrs"))->setValue(812.4);
        aircraft.post();
        addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A2")}, {QStringLiteral("Acft_ID"), QStringLiteral("N208WL")},
                            {QStringLiteral("Category"), QStringLiteral("AIR")}, {QStringLiteral("Class"), QStringLiteral("SEL")},
                            {QStringLiteral("Acft_Type"), QStringLiteral("C208B")}, {QStringLiteral("Rating_Req"), true},
                            {QStringLiteral("Req_Crew"), 2}, {QStringLiteral("VC_Date"), QDate(2024, 3, 20)}});
        // A2's inspection was due on 20 April, before the clock's 1 May, so it is overdue on the
        // aircraft page. Its VC_Date is 20 March.
        addRow("ACFTINSP", {{QStringLiteral("Inspection_ID"), QStringLiteral("I2")}, {QStringLiteral("Acft_No"), QStringLiteral("A2")},
                            {QStringLiteral("Insp_Due_Date"), QDate(2024, 4, 20)}});
        Table pilots(&db(), QStringLiteral("PILOTS"));
        pilots.open();
        // The wizard shows these pilots as "Last, F.", for example "Chen, L.".
        for (const auto& [number, last, first] : {std::tuple{"P1", "Avery", "Jo"}, {"P2", "Brooks", "Sam"}, {"P3", "Chen", "Lee"},
                                                  {"P4", "Diaz", "Ana"}}) {
            ASSERT_TRUE(pilots.locate(QStringLiteral("Pilot_No"), QString::fromLatin1(number)));
            pilots.edit();
            pilots.field(QStringLiteral("Last_Name"))->setValue(QString::fromLatin1(last));
            pilots.field(QStringLiteral("First_Name"))->setValue(QString::fromLatin1(first));
            pilots.field(QStringLiteral("Max24H"))->setValue(8);
            pilots.post();
        }
        addRow("RATINGS", {{QStringLiteral("Rating_No"), QStringLiteral("R1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                           {QStringLiteral("Category"), QStringLiteral("AIR")}, {QStringLiteral("Class"), QStringLiteral("SEL")},
                           {QStringLiteral("Type"), QStringLiteral("C208B")}});
        // 36 hours of block in the last week for P2, 28 (past 80 % of 34) for P3.
        addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("L2")}, {QStringLiteral("Pilot_No"), QStringLiteral("P3")},
                            {QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Dep_Date"), QDate(2024, 4, 28)},
                            {QStringLiteral("Out_TS"), QDateTime(QDate(2024, 4, 28), QTime(0, 0), Qt::UTC)},
                            {QStringLiteral("In_TS"), QDateTime(QDate(2024, 4, 29), QTime(4, 0), Qt::UTC)},
                            {QStringLiteral("Type_Of_Time"), QStringLiteral("135")}});
        // Both entries end on 29 April, inside the week before the clock's 1 May. P4 has no
        // entries at all.
        addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("L1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P2")},
                            {QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Dep_Date"), QDate(2024, 4, 28)},
                            {QStringLiteral("Out_TS"), QDateTime(QDate(2024, 4, 28), QTime(0, 0), Qt::UTC)},
                            {QStringLiteral("In_TS"), QDateTime(QDate(2024, 4, 29), QTime(12, 0), Qt::UTC)},
                            {QStringLiteral("Type_Of_Time"), QStringLiteral("135")}});
        airportRules = new AirportRules(*ops); // owned by the module
        currency = new TdmCurrency(*ops);
        // The window rules hold references to the flight rules, the airports and the currency, so
        // they are built only after both pointers are set.
        windowRules = std::make_unique<FlightWindowRules>(FlightWindowRules{rules, *airportRules, *currency});
    }

    // The caller owns the wizard, which closes when the pointer is destroyed or reset.
    std::unique_ptr<TdlgNewLog> openWizard()
    {
        auto wizard = std::make_unique<TdlgNewLog>(*ops, *windowRules);
        wizard->show();
        return wizard;
    }

    // Types into the airport search and presses Enter, as a dispatcher adds an airport.
    static void typeAirport(TdlgNewLog& wizard, const char* text)
    {
        // The search box is found by its object name.
        auto* search = wizard.findChild<QLineEdit*>(QStringLiteral("edtArptSearch"));
        QTest::keyClicks(search, QString::fromLatin1(text));
        QTest::keyClick(search, Qt::Key_Return);
    }

    // The text and background of a grid cell.
    static std::pair<QString, QColor> cell(ui::DBGrid* grid, int row, int column)
    {
        const QModelIndex index = grid->model()->index(row, column);
        // A cell with no background gives an invalid QColor, so comparing with QColor() checks for
        // no colour.
        return {index.data().toString(), index.data(Qt::BackgroundRole).value<QColor>()};
    }

    // Returns the first row whose first column matches exactly, or -1 when none does.
    static int rowOf(ui::DBGrid* grid, const QString& text)
    {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == text)
                return row;
        return -1;
    }

    QStringList launchLegs()
    {
        // The launch rows are read through the session's NEWLOG table in LEG index order. Each
        // becomes "From-To FO"; an empty FO leaves a trailing space, as in "KBJC-KDEN ".
        Table launch(&ops->adcSession(), QStringLiteral("NEWLOG"));
        launch.setIndexName(QStringLiteral("LEG"));
        launch.open();
        QStringList legs;
        for (launch.first(); !launch.eof(); launch.next())
            legs << QStringLiteral("%1-%2 %3").arg(launch.field(QStringLiteral("From"))->asString(),
                                                   launch.field(QStringLiteral("To"))->asString(),
                                                   launch.field(QStringLiteral("FO"))->asString());
        return legs;
    }

    AirportRules* airportRules = nullptr;
    TdmCurrency* currency = nullptr;
    std::unique_ptr<FlightWindowRules> windowRules;
};

TEST_P(LaunchWizard, AThreeLegFlightLaunchedFromTheFlightLog)
{
    // NewFltLog opens the wizard modally from this window.
    TfrmFlightLog window(*ops, *windowRules);
    window.show();
    bool driven = false;
    // NewFltLog does not return until the wizard closes, so the wizard is driven from this
    // callback. driven becomes true only after every check has passed, so a failed ASSERT here,
    // which only leaves the lambda, still shows up afterwards.
    QTimer::singleShot(0, [this, &driven] {
        auto* wizard = qobject_cast<TdlgNewLog*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        // On an early return the guard rejects the wizard, so NewFltLog returns and the test does
        // not hang.
        const auto done = qScopeGuard([wizard] {
            if (wizard->isVisible())
                wizard->reject();
        });
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Flight Launch Wizard"));
        EXPECT_FALSE(wizard->prevButton()->isEnabled());
        wizard->setDate(QDate(2024, 5, 3));
        // Ctrl+PgDn in the calendar turns the page, not the month.
        auto* days = wizard->findChild<QCalendarWidget*>()->findChild<QAbstractItemView*>();
        QTest::keyClick(days, Qt::Key_PageDown, Qt::ControlModifier);
        // The date chosen before the keystroke survives it.
        EXPECT_EQ(wizard->date(), QDate(2024, 5, 3));
        ASSERT_EQ(wizard->page(), TdlgNewLog::AircraftPage);
        // The lowercase "n1" finds N1WL, so A1 is the aircraft taken.
        QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("edtAcftSearch")), QStringLiteral("n1"));
        QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);

        ASSERT_EQ(wizard->page(), TdlgNewLog::RoutePage);
        typeAirport(*wizard, "kden");
        EXPECT_FALSE(wizard->nextButton()->isEnabled()) << "one airport is no route";
        typeAirport(*wizard, "kase");
        typeAirport(*wizard, "kbjc");
        // A double click on the route's first airport flies back to it.
        QListWidget* route = wizard->routeList();
        // The click and the double click land on the centre of the first item.
        const QPoint first = route->visualItemRect(route->item(0)).center();
        QTest::mouseClick(route->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(route->viewport(), Qt::LeftButton, {}, first);
        // Re-adding KDEN closes the loop, and its four airports give three legs.
        EXPECT_EQ(wizard->route(), (QStringList{"KDEN", "KASE", "KBJC", "KDEN"}));
        QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);

        ASSERT_EQ(wizard->page(), TdlgNewLog::CrewPage);
        // A1 needs no type rating, so the pilot list is filtered by category and class.
        EXPECT_EQ(wizard->pilotListLabel()->text(), QStringLiteral("Pilot List (Rating= AIR-SEL)"));
        EXPECT_EQ(wizard->legsGrid()->model()->rowCount(), 3);
        ui::DBGrid* pilots = wizard->pilotGrid();
        // Ctrl+1 seats the selected pilot, Chen (P3). The launch legs checked later show this
        // fills only the first leg.
        pilots->setCurrentIndex(pilots->model()->index(rowOf(pilots, QStringLiteral("Chen, L.")), 0));
        QTest::keyClick(pilots, Qt::Key_1, Qt::ControlModifier);
        // P4 dragged over the second leg: refused on its airports, dropped on its captain's seat.
        QMimeData data;
        // The drag carries the pilot number under the wizard's pilot MIME type.
        data.setData(QStringLiteral("application/x-wingledger-pilot"), "P4");
        ui::DBGrid* legs = wizard->legsGrid();
        // The points are 5 pixels inside the second row. Column 1 holds an airport and column 3 a
        // seat.
        const int y = legs->rowViewportPosition(1) + 5;
        QDragEnterEvent overAirport(QPoint(legs->columnViewportPosition(1) + 5, y), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(legs->viewport(), &overAirport);
        EXPECT_FALSE(overAirport.isAccepted());
        const QPoint seat(legs->columnViewportPosition(3) + 5, y);
        QDragEnterEvent enter(seat, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(legs->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(seat, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(legs->viewport(), &drop);
        // The drop seats P4 on the second leg only, and the third leg stays empty.
        EXPECT_EQ(launchLegs(), (QStringList{"KDEN-KASE P3", "KASE-KBJC P4", "KBJC-KDEN "}));
        legs->setCurrentIndex(legs->model()->index(0, 0));
        // The confirmation blocks, so its answer has to be queued before the button is clicked.
        dialogs.answerYesNo(true);
        QTest::mouseClick(wizard->findChild<QPushButton*>(QStringLiteral("btnDuplicateLeg")), Qt::LeftButton);
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("The crew from leg #1 will be assigned to ALL legs?"));
        // With leg 1 current, duplicating copies its crew to every leg, replacing P4.
        EXPECT_EQ(launchLegs(), (QStringList{"KDEN-KASE P3", "KASE-KBJC P3", "KBJC-KDEN P3"}));
        QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);

        ASSERT_EQ(wizard->page(), TdlgNewLog::NumberPage);
        // On the last page Next is hidden, and OK stays disabled until a number is entered.
        EXPECT_FALSE(wizard->nextButton()->isVisible());
        EXPECT_FALSE(wizard->okButton()->isEnabled());
        // With no flights yet, "+" is replaced by the next number, 1.
        QTest::keyClicks(wizard->numberEdit(), QStringLiteral("+"));
        EXPECT_EQ(wizard->numberEdit()->text(), QStringLiteral("1")) << "the first flight";
        // driven is set before OK because accepting closes the wizard and ends the callback's
        // work.
        driven = true;
        QTest::mouseClick(wizard->okButton(), Qt::LeftButton);
    });
    // By the time this returns, the callback has run and the wizard has closed.
    window.NewFltLog();
    ASSERT_TRUE(driven);
    // The flight created by the launch is now the current flight record.
    EXPECT_EQ(flight().field(QStringLiteral("Log_No"))->asString(), QStringLiteral("1"));
    EXPECT_EQ(flight().field(QStringLiteral("Acft_No"))->asString(), QStringLiteral("A1"));
    ASSERT_EQ(legs().recordCount(), 3);
    for (legs().first(); !legs().eof(); legs().next()) {
        EXPECT_EQ(legs().field(QStringLiteral("Dep_Date"))->asDate(), QDate(2024, 5, 3));
        EXPECT_EQ(legs().field(QStringLiteral("Captain"))->asString(), QStringLiteral("P3"));
    }
    legs().first();
    // The first leg's Hobbs_Out comes from A1's Hobbs_Hrs of 812.4.
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("Hobbs_Out"))->asFloat(), 812.4);
    window.done(QDialog::Accepted);
}

TEST_P(LaunchWizard, WarningsColourButNeverRefuse)
{
    // The wizard opens on its date page, so one next() reaches the aircraft page.
    auto wizard = openWizard();
    wizard->next();
    ui::DBGrid* aircraft = wizard->aircraftGrid();
    const int a2 = rowOf(aircraft, QStringLiteral("N208WL"));
    ASSERT_GE(a2, 0);
    // Column 5 shows "0" in red for A2, whose inspection fell due on 20 April.
    EXPECT_EQ(cell(aircraft, a2, 5), (std::pair{QStringLiteral("0"), QColor(Qt::red)})) << "an overdue inspection";
    EXPECT_EQ(cell(aircraft, a2, 9).second, QColor(Qt::red)) << "the VOR check is due";
    EXPECT_NE(cell(aircraft, rowOf(aircraft, QStringLiteral("N1WL")), 5).second, QColor(Qt::red)) << "no inspection";
    // A2 is picked, and the two airports added directly make one leg.
    aircraft->setCurrentIndex(aircraft->model()->index(a2, 0));
    wizard->addAirport(QStringLiteral("KDEN"));
    wizard->addAirport(QStringLiteral("KASE"));
    // The first next() leaves the aircraft page; the second leaves the route page.
    wizard->next();
    wizard->next();
    ASSERT_EQ(wizard->page(), TdlgNewLog::CrewPage) << "an aircraft needing attention is still taken";
    EXPECT_EQ(wizard->pilotListLabel()->text(), QStringLiteral("Pilot List (Rating= C208B)"));
    ui::DBGrid* pilots = wizard->pilotGrid();
    // Only P1 holds a C208B rating, so with ratedOnly checked the list has one row.
    EXPECT_EQ(pilots->model()->rowCount(), 1) << "only the pilot rated on the type";
    // A2's Req_Crew of 2 shows the second seat column and hides the third.
    EXPECT_FALSE(wizard->legsGrid()->isColumnHidden(4)) << "a crew of two";
    EXPECT_TRUE(wizard->legsGrid()->isColumnHidden(5));

    // Without the rating filter, all four pilots are listed.
    wizard->ratedOnly()->setChecked(false);
    EXPECT_EQ(pilots->model()->rowCount(), 4) << "every pilot of the category and class";
    const int brooks = rowOf(pilots, QStringLiteral("Brooks, S."));
    ASSERT_GE(brooks, 0);
    EXPECT_EQ(cell(pilots, brooks, 1), (std::pair{QStringLiteral("36"), QColor(Qt::red)})) << "past the seven-day limit";
    EXPECT_EQ(cell(pilots, rowOf(pilots, QStringLiteral("Chen, L.")), 1), (std::pair{QStringLiteral("28"), QColor(Qt::yellow)}))
        << "near it";
    EXPECT_EQ(cell(pilots, rowOf(pilots, QStringLiteral("Diaz, A.")), 1).second, QColor()) << "far from it";
    // Brooks (P2) is coloured red but can still be selected.
    pilots->setCurrentIndex(pilots->model()->index(brooks, 0));
    // Ctrl+2 fills the second seat, SO, despite the warning.
    QTest::keyClick(pilots, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(ops->table(QStringLiteral("tblNewLog")).field(QStringLiteral("SO"))->asString(), QStringLiteral("P2"))
        << "warned, still seated";
    QTest::keyClick(pilots, Qt::Key_3, Qt::ControlModifier);
    // With a crew of two, Ctrl+3 writes nothing to the third seat.
    EXPECT_TRUE(ops->table(QStringLiteral("tblNewLog")).field(QStringLiteral("CM1"))->isNull()) << "no third seat";
    wizard->reject();
}

TEST_P(LaunchWizard, AStandardRouteFillsTheLaunchAndTheFlightKeepsItsId)
{
    // The route mixes a comma and a space, and the two-leg result shows both separate airports.
    // The route carries aircraft A2, captain P1, first officer P2 and customer C1.
    addRow("ROUTES", {{QStringLiteral("Entry_No"), QStringLiteral("E1")}, {QStringLiteral("Route_No"), QStringLiteral("DEN-ASE")},
                      {QStringLiteral("Acft_No"), QStringLiteral("A2")}, {QStringLiteral("Route"), QStringLiteral("KDEN,KASE KDEN")},
                      {QStringLiteral("Captain"), QStringLiteral("P1")}, {QStringLiteral("FirstOfficer"), QStringLiteral("P2")},
                      {QStringLiteral("Customer_No"), QStringLiteral("C1")}});
    // F100 is taken, so the wizard will refuse it.
    addFlight(QStringLiteral("F100"));
    auto wizard = openWizard();
    ASSERT_TRUE(wizard->loadRouteButton()->isEnabled());
    // The load prompt blocks, so Yes is queued first.
    dialogs.answerYesNo(true);
    wizard->loadRoute(QStringLiteral("DEN-ASE"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Ready to load Standard Route [DEN-ASE]. Proceed?"));
    // A standard route fills aircraft, airports and crew, so the wizard skips straight to the
    // number page.
    EXPECT_EQ(wizard->page(), TdlgNewLog::NumberPage);
    EXPECT_EQ(launchLegs(), (QStringList{"KDEN-KASE P1", "KASE-KDEN P1"}));

    QTest::keyClicks(wizard->numberEdit(), QStringLiteral("F100"));
    // A number already in use brings up the message and keeps the wizard open.
    wizard->accept();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("The flight number you entered has already been assigned. Please try again."));
    EXPECT_TRUE(wizard->isVisible()) << "the wizard stays open";
    wizard->numberEdit()->setText(QStringLiteral("F101"));
    wizard->accept();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // The wizard is destroyed before NewFltLogFromLaunch builds the flight from the launch it
    // accepted.
    wizard.reset();

    TfrmFlightLog window(*ops, *windowRules);
    ASSERT_TRUE(window.NewFltLogFromLaunch());
    EXPECT_EQ(flight().field(QStringLiteral("Log_No"))->asString(), QStringLiteral("F101"));
    EXPECT_EQ(flight().field(QStringLiteral("Route_No"))->asString(), QStringLiteral("DEN-ASE"));
    EXPECT_EQ(flight().field(QStringLiteral("Customer_No"))->asString(), QStringLiteral("C1"));
    EXPECT_EQ(flight().field(QStringLiteral("Acft_No"))->asString(), QStringLiteral("A2"));
    legs().first();
    // The first leg takes the route's first officer, P2.
    EXPECT_EQ(legs().field(QStringLiteral("FirstOfficer"))->asString(), QStringLiteral("P2"));
    window.done(QDialog::Accepted);
}

TEST_P(LaunchWizard, AQuoteWithAnAirportMissingFromTheList)
{
    // The quote file goes to the program folder under the default name. Its first record mixes
    // three-letter IDs, XQQ (which matches no airport) and KBJC.
    test::WriteFile(os::Folders::programFolder(),
                    test::QuoteRecord("Denver - Aspen", {"DEN", "ASE", "XQQ", "KBJC"}) + test::QuoteRecord("Other", {"KASE"}));
    auto wizard = openWizard();
    wizard->next();
    wizard->next();
    // The No answer drops XQQ from the route.
    dialogs.answerYesNo(false); // XQQ is an en-route fix
    // The quote dialog is modal, so it is checked and accepted from this callback.
    QTimer::singleShot(0, [] {
        auto* quote = qobject_cast<TdlgGetQuote*>(QApplication::activeModalWidget());
        ASSERT_NE(quote, nullptr);
        EXPECT_EQ(quote->quotes()->item(0)->text(), QStringLiteral("Denver - Aspen"));
        EXPECT_EQ(quote->airports()->count(), 4);
        quote->accept();
    });
    wizard->importQuoteRoute();
    EXPECT_EQ(dialogs.texts(), QStringList{"Identifier [XQQ] is not in the airports list. Do you wish to add it? (If ID is a "
                                           "enroute fix, click No)"})
        << "asked once, for the identifier that matches nothing";
    // DEN and ASE became KDEN and KASE without a question, and XQQ was dropped, leaving three
    // airports.
    EXPECT_EQ(wizard->route(), (QStringList{"KDEN", "KASE", "KBJC"}));
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    wizard->reject();
}

// Instantiates LaunchWizard through WG_BOTH_BACKENDS.
WG_BOTH_BACKENDS(LaunchWizard);

// Reuses the LaunchWizard data under a suite of its own.
class StandardRoutes : public LaunchWizard {};

TEST_P(StandardRoutes, ARouteIsCreatedByItsIdAndItsAirportsArePicked)
{
    TdlgRoutes dialog(*ops, *rules.routes);
    dialog.show();
    ui::DBNavigator* navigator = dialog.navigator();
    // With no route, Edit is disabled and editRoute leaves the table out of edit state.
    EXPECT_FALSE(navigator->button(ui::DBNavigator::Edit)->isEnabled()) << "no route yet";
    EXPECT_FALSE(dialog.searchButton()->isEnabled());
    dialog.editRoute();
    Table& routes = ops->table(QStringLiteral("tblRoutes"));
    EXPECT_FALSE(routes.isEditing());

    // A cancelled input (nullopt) and a blank ID are each tried, and neither starts an insert.
    dialogs.answerInput(std::nullopt);
    dialog.insertRoute();
    dialogs.answerInput(QStringLiteral("  "));
    dialog.insertRoute();
    EXPECT_FALSE(routes.isEditing()) << "a cancelled or blank ID creates nothing";
    EXPECT_FALSE(dialog.pickButton()->isEnabled());

    // The padded lowercase ID is trimmed and uppercased to DEN-ASE.
    dialogs.answerInput(QStringLiteral(" den-ase "));
    QTest::mouseClick(navigator->button(ui::DBNavigator::Insert), Qt::LeftButton);
    ASSERT_EQ(routes.state(), Table::State::Insert);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtRoute_No"))->text(), QStringLiteral("DEN-ASE"));
    ASSERT_TRUE(dialog.pickButton()->isEnabled());
    auto* aircraft = dialog.findChild<QComboBox*>(QStringLiteral("cbxAcft_No"));
    aircraft->setCurrentIndex(aircraft->findText(QStringLiteral("N208WL")));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // dialog's handler.
    Q_EMIT aircraft->activated(aircraft->currentIndex());
    auto* captain = dialog.findChild<QComboBox*>(QStringLiteral("cbxCaptain"));
    // The captain combo lists pilots by last name, so Avery picks P1.
    captain->setCurrentIndex(captain->findText(QStringLiteral("Avery")));
    Q_EMIT captain->activated(captain->currentIndex());
    // The airports picked in the list: KDEN, KASE and back to KDEN.
    QTimer::singleShot(0, [] {
        auto* items = qobject_cast<TdlgItems*>(QApplication::activeModalWidget());
        ASSERT_NE(items, nullptr);
        // locate moves the list's current row before each selection; KDEN is selected twice.
        for (const char* id : {"KDEN", "KASE", "KDEN"}) {
            ASSERT_TRUE(items->table().locate(QStringLiteral("ID"), QString::fromLatin1(id)));
            items->selectCurrent();
        }
        items->accept();
    });
    QTest::mouseClick(dialog.pickButton(), Qt::LeftButton);
    // The picked airports are stored joined by commas.
    EXPECT_EQ(routes.field(QStringLiteral("Route"))->asString(), QStringLiteral("KDEN,KASE,KDEN"));
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(countWhere("ROUTES", "Route_No", QStringLiteral("DEN-ASE")), 1) << "closing posts the route";
    EXPECT_EQ(countWhere("ROUTES", "Acft_No", QStringLiteral("A2")), 1);
    EXPECT_EQ(countWhere("ROUTES", "Captain", QStringLiteral("P1")), 1);
}

TEST_P(StandardRoutes, AnIdInUseIsRefusedAndErasingLeavesTheFlights)
{
    // The existing route is referenced by flight F100.
    addRow("ROUTES", {{QStringLiteral("Entry_No"), QStringLiteral("E1")}, {QStringLiteral("Route_No"), QStringLiteral("DEN-ASE")}});
    addFlight(QStringLiteral("F100"), {{QStringLiteral("Route_No"), QStringLiteral("DEN-ASE")}});
    TdlgRoutes dialog(*ops, *rules.routes);
    dialog.show();
    EXPECT_TRUE(dialog.navigator()->button(ui::DBNavigator::Edit)->isEnabled());
    // Lowercase input is uppercased, so it collides with DEN-ASE and nothing is inserted.
    dialogs.answerInput(QStringLiteral("den-ase"));
    dialog.insertRoute();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Route ID [DEN-ASE] is already defined."));
    EXPECT_EQ(countWhere("ROUTES", "Route_No", QStringLiteral("DEN-ASE")), 1);

    // Three answers are queued in the order deleteRoute asks: Yes, the typed "Yes", then Yes.
    dialogs.answerYesNo(true);
    dialogs.answerInput(QStringLiteral("Yes"));
    dialogs.answerYesNo(true);
    dialog.deleteRoute();
    EXPECT_EQ(countWhere("ROUTES", "Route_No", QStringLiteral("DEN-ASE")), 0);
    EXPECT_EQ(countWhere("FLIGHT", "Route_No", QStringLiteral("DEN-ASE")), 1) << "flights keep the route's ID";
    // With no route left, Edit is disabled again.
    EXPECT_FALSE(dialog.navigator()->button(ui::DBNavigator::Edit)->isEnabled());
    // The dialog is closed without accepting once the route is gone.
    dialog.done(QDialog::Rejected);
}

WG_BOTH_BACKENDS(StandardRoutes);

} // namespace
