// Renders the windows of the operations program offscreen to PNG files, so anyone can
// look at the program without a display.
//
//   wgscreenshots <output folder>

#include "platform/report/reportpreview.h"
#include "dbstructure/dlgrestoredata.h"
#include "dbstructure/frmdbutil.h"
#include "platform/ui/frmzipstatus.h"
#include "platform/ui/helpviewer.h"
#include "reports/customreportrunner.h"
#include "reports/customreportstore.h"
#include "reports/dlgautosearch.h"
#include "reports/dlgquerybuilder.h"
#include "reports/dlgstdreports.h"
#include "reports/frmreportdesigner.h"
#include "reports/frmreportexplorer.h"
#include "reports/templatexml.h"
#include "reports/flightdutyrecord.h"
#include "access/accessadmin.h"
#include "access/frmusers.h"
#include "access/logindialogs.h"
#include "datacore/dmops.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/folders.h"
#include "shell/aboutwindow.h"
#include "shell/dataconnection.h"
#include "shell/datafolderdialog.h"
#include "shell/mainwindow.h"
#include "shell/optionsdialog.h"
#include "lists/dlgitems.h"
#include "lists/frmairports.h"
#include "aircraft/aircraftrules.h"
#include "aircraft/acftinsprules.h"
#include "aircraft/acftlogsums.h"
#include "aircraft/dlgacftlog.h"
#include "aircraft/dlgactime.h"
#include "aircraft/dlgcopymaint.h"
#include "aircraft/dlginsp.h"
#include "aircraft/dlgsquawk.h"
#include "aircraft/frmaircraft.h"
#include "aircraft/squawkrules.h"
#include "flights/dlgflitleg.h"
#include "flights/dlglogform.h"
#include "flights/frmfuelupd.h"
#include "flights/frmwbclear.h"
#include "problemreport/dlgproblem.h"
#include "problemreport/dlgsmtp.h"
#include "platform/report/pagerenderer.h"
#include "pilots/chkriderules.h"
#include "pilots/dlgcopypilot.h"
#include "pilots/dlgpltleg.h"
#include "pilots/dlgshift.h"
#include "pilots/frmpilot.h"
#include "pilots/ratingrules.h"
#include "pilots/shiftrules.h"
#include "datacore/pilotlogrules.h"
#include "flights/dlgnewlog.h"
#include "flights/dlgroutes.h"
#include "flights/flightssubsystem.h"
#include "platform/ui/dbgrid.h"
#include "flights/flightwindowrules.h"
#include "flights/frmflightlog.h"
#include "flights/legrules.h"
#include "platform/db/table.h"
#include "platform/ui/workingwindow.h"
#include "programs/composition/subsystemcommands.h"
#include "programs/composition/subsystemrules.h"

#include <QApplication>
#include <QTextBrowser>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include "platform/ui/dbgrid.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>
#include <iostream>

namespace {
bool save(QWidget& window, const QString& folder, const QString& name)
{
    window.show();
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = window.grab().save(file);
    std::cout << (ok ? "wrote " : "failed ") << file.toStdString() << '\n';
    return ok;
}
} // namespace

int main(int argc, char* argv[])
{
    // Uses offscreen rendering unless the caller chose a platform, so no display is needed; this
    // must be set before the QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any window exists, so windows that read the application version show this
    // build's.
    QApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    const QStringList args = app.arguments();
    // The exit code is 2 for a wrong argument count, 1 when any saved picture, the access attach
    // or the PNG pages failed, and 0 otherwise.
    if (args.size() != 2) {
        std::cerr << "usage: wgscreenshots <output folder>\n";
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);

    // A throwaway program folder beside the real one's shipped files, with its own data.
    QTemporaryDir program;
    // Copies the structure file, list archive, report list, data dictionary and a report template
    // from beside this program into the temporary folder; a file that cannot be copied is simply
    // absent there.
    for (const char* file : {"wingldgr.ads", "DataTemp.zip", "REPORTS.wgt", "TABLE.wgt", "FIELD.wgt", "JOIN.wgt",
                             "BASIC LOG SHEET.rtm"})
        QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(file)),
                    QDir(program.path()).filePath(QString::fromLatin1(file)));
    // All four folders point into the temporary folder, so the run never touches real program,
    // data or configuration folders; they stay set until the process ends.
    wg::os::Folders::setProgramFolder(program.path());
    wg::os::Folders::setConfigFolder(QDir(program.path()).filePath(QStringLiteral("config")));
    wg::os::Folders::setDataFolder(program.path());
    wg::os::Folders::setSessionFolder(QDir(program.path()).filePath(QStringLiteral("Session")));
    // Supplies scripted answers to the program's questions, so no modal prompt waits for a person.
    wg::ScriptedDialogs dialogs;
    dialogs.answerYesNo(true); // create the default data folder

    wg::TdmOps ops;
    // Rules are installed on the module first, because the commands and later windows are built
    // from them.
    const wg::SubsystemRules rules = wg::InstallRules(ops);
    wg::TfrmMain mainWindow(ops);
    wg::InstallCommands(ops, rules, mainWindow);
    mainWindow.resize(1024, mainWindow.height());
    // The data is connected after the main window exists, and the menu and status bar are then
    // refreshed from the connection state.
    wg::ConnectData(ops);
    mainWindow.EnableMenu(ops.isConnected());
    mainWindow.UpdateStatusBar();
    bool ok = save(mainWindow, out, QStringLiteral("main"));

    // showFor does not return the window it opens, so the window is found among the top-level
    // widgets by its object name.
    wg::AboutWindow::showFor(ops, &mainWindow);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmAbout"))
            ok = save(*w, out, QStringLiteral("about")) && ok;

    {
        wg::TfrmDBMaint dataFolder(ops, true);
        ok = save(dataFolder, out, QStringLiteral("datafolder")) && ok;
    }

    {
        wg::TfrmOptions options(ops);
        // Page names in tab order, one for each of the four indexes the loop visits.
        const char* pages[] = {"options-general", "options-far", "options-warnings", "options-other"};
        for (int page = 0; page < 4; ++page) {
            options.pages()->setCurrentIndex(page);
            ok = save(options, out, QString::fromLatin1(pages[page])) && ok;
        }
        options.CloseForIdle();
    }

    {
        // The access administrator's window over the same data, with a user selected.
        wg::AccessAdmin admin;
        // The administrator gets its own connection to the module's data path; a failed attach
        // sets ok to false and skips the users window, but the run goes on.
        ok = admin.Attach(wg::db::Connection::open(ops.DataPath)) && ok;
        if (admin.isConnected()) {
            for (const char* name : {"ADAMS", "BAKER", "CHIEF"}) {
                // Each NewUser asks for a user name, which the queued input answers.
                dialogs.answerInput(QString::fromLatin1(name));
                admin.NewUser();
            }
            wg::db::Table& users = admin.users();
            // The second user is edited, so the users window shows one with a pilot number set.
            users.locate(QStringLiteral("Username"), QStringLiteral("BAKER"));
            users.edit();
            wg::SetLockedField(*users.field(QStringLiteral("Pilot_No")), QStringLiteral("1042"));
            users.post();
            wg::QtLoginPrompts prompts;
            wg::TfrmUsers window(admin, prompts);
            window.resize(900, 560);
            ok = save(window, out, QStringLiteral("users")) && ok;
            admin.Disconnect();
        }
    }

    {
        wg::TfrmAirports airports(ops, *rules.airports);
        // Moves the airports table to the nearest match for a code before the grab, so that row is
        // current in the picture.
        ops.table(QStringLiteral("tblAirports")).findNearest({QStringLiteral("KDEN")});
        ok = save(airports, out, QStringLiteral("airports")) && ok;
        airports.done(QDialog::Accepted);
    }
    {
        wg::TdlgItems picking(ops, wg::ItemKind::Airports, true, false, QStringLiteral("KDEN,KASE"));
        // The picker's own table is moved to one of the codes in the comma-separated list passed
        // to the constructor.
        picking.table().findNearest({QStringLiteral("KASE")});
        ok = save(picking, out, QStringLiteral("items-selecting")) && ok;
        picking.done(QDialog::Rejected);
    }

    {
        // A new aircraft type being typed into the grid.
        wg::TdlgItems types(ops, wg::ItemKind::Types, false, true, QString());
        types.show();
        // insertItem starts a new row; the first cell's editor is then opened and given text, so
        // the picture shows typing in progress.
        types.insertItem();
        QAbstractItemView* grid = types.grid();
        const QModelIndex cell = grid->currentIndex().siblingAtColumn(0);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QApplication::processEvents();
        // The editor is taken to be the focused widget after events run; if that is not a line
        // edit, the picture shows the new row empty.
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            editor->setText(QStringLiteral("KA350"));
        ok = save(types, out, QStringLiteral("items-editing")) && ok;
        // Cancelling the row keeps the unsaved type out of the data before the dialog closes.
        types.table().cancel();
        types.done(QDialog::Rejected);
    }

    {
        // A two-leg charter from Denver to Aspen and back, launched and partly typed in.
        const auto add = [&ops](const char* table, const QVariantMap& values) {
            // Posts one record field by field through a plain table object on the module's
            // connection, for seed data that needs none of the windows' rules.
            wg::db::Table t(ops.adcOps(), QString::fromLatin1(table));
            t.open();
            t.append();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                t.field(it.key())->setValue(it.value());
            t.post();
        };
        add("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Acft_ID"), QStringLiteral("N208WL")},
                         {QStringLiteral("Category"), QStringLiteral("AIR")}, {QStringLiteral("Class"), QStringLiteral("SEL")},
                         {QStringLiteral("Acft_Type"), QStringLiteral("C208B")}, {QStringLiteral("No_Engines"), 1},
                         {QStringLiteral("AF_Hrs"), 4211.3}});
        add("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("Last_Name"), QStringLiteral("Hale")},
                       {QStringLiteral("First_Name"), QStringLiteral("Dana")}});
        add("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("Last_Name"), QStringLiteral("Ortiz")},
                       {QStringLiteral("First_Name"), QStringLiteral("Ray")}});
        // One launch row per leg, sharing flight number, aircraft, crew and starting Hobbs; the
        // flight log window turns them into a flight below.
        wg::db::Table& launch = ops.table(QStringLiteral("tblNewLog"));
        launch.open();
        const std::tuple<int, const char*, const char*> legs[] = {{1, "KDEN", "KASE"}, {2, "KASE", "KDEN"}};
        for (const auto& [leg, from, to] : legs) {
            launch.append();
            launch.field(QStringLiteral("Leg"))->setValue(leg);
            launch.field(QStringLiteral("Log_No"))->setValue(QStringLiteral("2412-0417"));
            launch.field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("A1"));
            launch.field(QStringLiteral("Dep_Date"))->setValue(QDate(2024, 12, 4));
            launch.field(QStringLiteral("From"))->setValue(QString::fromLatin1(from));
            launch.field(QStringLiteral("To"))->setValue(QString::fromLatin1(to));
            launch.field(QStringLiteral("FO"))->setValue(QStringLiteral("P1"));
            launch.field(QStringLiteral("SO"))->setValue(QStringLiteral("P2"));
            launch.field(QStringLiteral("Hobbs_Start"))->setValue(3120.4);
            launch.post();
        }
        launch.close();
        const wg::FlightWindowRules flightRules{rules.flights, *rules.airports, *rules.currency};
        wg::TfrmFlightLog flightLog(ops, flightRules);
        // Builds the new flight and its legs from the launch rows posted above.
        flightLog.NewFltLogFromLaunch();
        wg::db::Table& leg = ops.table(QStringLiteral("tblFltLeg"));
        const std::tuple<QTime, QTime, QTime, QTime> times[] = {
            {QTime(7, 40), QTime(7, 52), QTime(8, 31), QTime(8, 38)}, {QTime(15, 5), QTime(15, 14), QTime(15, 58), QTime(16, 6)}};
        int n = 0;
        // Fills at most two legs, one for each entry of times, even if the table holds more rows.
        for (leg.first(); !leg.eof() && n < 2; leg.next(), ++n) {
            leg.edit();
            // Inside this loop, out names the block-out time and hides the output folder, so no
            // picture is saved here.
            const auto& [out, off, on, in] = times[n];
            leg.field(QStringLiteral("Zone"))->setValue(7);
            leg.field(QStringLiteral("Time_Out"))->setValue(out);
            leg.field(QStringLiteral("Time_Off"))->setValue(off);
            leg.field(QStringLiteral("Time_On"))->setValue(on);
            leg.field(QStringLiteral("Time_In"))->setValue(in);
            // The first leg carries 4 passengers and the second 5.
            leg.field(QStringLiteral("Pax"))->setValue(4 + n);
            leg.field(QStringLiteral("Fuel_Burn"))->setValue(62.0);
            leg.post();
        }
        // The leg table goes back to its first row, and the flight header is posted after the legs
        // are filled.
        leg.first();
        ops.table(QStringLiteral("tblFltLog")).post();
        wg::db::Table& passengers = ops.table(QStringLiteral("tblPassenger"));
        // Three passengers, each marked as flying legs 1 and 2.
        const std::pair<const char*, int> manifest[] = {{"Maria Chen", 140}, {"Tom Reyes", 185}, {"Ada Brooks", 128}};
        for (const auto& [name, weight] : manifest) {
            passengers.append();
            passengers.field(QStringLiteral("Name"))->setValue(QString::fromLatin1(name));
            passengers.field(QStringLiteral("Weight"))->setValue(weight);
            passengers.field(QStringLiteral("Legs_Flown"))->setValue(QStringLiteral("1,2"));
            passengers.post();
        }
        // Tab 1 is grabbed before tab 0; the file names tie each index to its page.
        flightLog.tabs()->setCurrentIndex(1);
        flightLog.show();
        ok = save(flightLog, out, QStringLiteral("flightlog-legs")) && ok;
        flightLog.tabs()->setCurrentIndex(0);
        ok = save(flightLog, out, QStringLiteral("flightlog-manifest")) && ok;
        {
            // The leg editor opens on the current leg, so the cursor is moved to the first leg
            // before it is built.
            leg.first();
            wg::TdlgFlitLeg editor(ops, flightRules, &flightLog);
            editor.show();
            ok = save(editor, out, QStringLiteral("flightleg")) && ok;
            editor.done(QDialog::Rejected);
        }
        flightLog.done(QDialog::Rejected);

        // The flight's log form as printed, its dialog, and the other flight tools.
        {
            wg::TdlgLogForm logForm(ops);
            logForm.show();
            ok = save(logForm, out, QStringLiteral("logform-dialog")) && ok;
            // document gives nothing when the flight number is not found, and then neither the PDF
            // nor the PNG pages are written; an empty list from the PNG writer counts as a
            // failure.
            if (const auto form = logForm.document(QStringLiteral("2412-0417"))) {
                wg::report::writePdf(*form, QDir(out).filePath(QStringLiteral("logform.pdf")));
                ok = !wg::report::writePngs(*form, QDir(out).filePath(QStringLiteral("logform")), 80).isEmpty() && ok;
            }
            wg::TfrmFuelUpd fuel(ops);
            fuel.show();
            ok = save(fuel, out, QStringLiteral("fuelpurchases")) && ok;
            fuel.done(QDialog::Rejected);
            wg::TfrmWBClear erasure(ops);
            erasure.show();
            ok = save(erasure, out, QStringLiteral("wberasure")) && ok;
            wg::TdlgProblem problem(ops);
            problem.show();
            ok = save(problem, out, QStringLiteral("problemreport")) && ok;
            // The mail settings dialog takes the server, port and account as arguments rather than
            // from the data.
            wg::TdlgSMTP smtp(QStringLiteral("smtp.example.com"), 587, QStringLiteral("dispatch"));
            smtp.show();
            ok = save(smtp, out, QStringLiteral("problemreport-mailsettings")) && ok;
        }

        // The next launch: the same aircraft, a third pilot and a standard route.
        add("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A2")}, {QStringLiteral("Acft_ID"), QStringLiteral("N350KA")},
                         {QStringLiteral("Category"), QStringLiteral("AIR")}, {QStringLiteral("Class"), QStringLiteral("MEL")},
                         {QStringLiteral("Acft_Type"), QStringLiteral("BE350")}, {QStringLiteral("Rating_Req"), true},
                         {QStringLiteral("Req_Crew"), 2}, {QStringLiteral("VC_Date"), QDate::currentDate().addDays(-12)}});
        // The third pilot and a route on aircraft A1 with the first two pilots give each page of
        // the launch wizard something to show.
        add("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P3")}, {QStringLiteral("Last_Name"), QStringLiteral("Novak")},
                       {QStringLiteral("First_Name"), QStringLiteral("Ida")}});
        // Route holds the stops as comma-separated airport codes.
        add("ROUTES", {{QStringLiteral("Entry_No"), QStringLiteral("R1")}, {QStringLiteral("Route_No"), QStringLiteral("DEN-ASE")},
                       {QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Route"), QStringLiteral("KDEN,KASE,KDEN")},
                       {QStringLiteral("Captain"), QStringLiteral("P1")}, {QStringLiteral("FirstOfficer"), QStringLiteral("P2")}});
        {
            wg::TdlgNewLog wizard(ops, flightRules);
            wizard.show();
            const char* const pages[] = {"launch-date", "launch-aircraft", "launch-route", "launch-crew", "launch-number"};
            // Each page is prepared, saved, and left with next(); five passes cover the five named
            // pages.
            for (int page = 0; page < 5; ++page) {
                // Row 1 of the aircraft grid is the second aircraft in its order.
                if (page == wg::TdlgNewLog::AircraftPage)
                    wizard.aircraftGrid()->setCurrentIndex(wizard.aircraftGrid()->model()->index(1, 0));
                if (page == wg::TdlgNewLog::RoutePage)
                    for (const char* id : {"KDEN", "KASE", "KEGE", "KDEN"})
                        wizard.addAirport(QString::fromLatin1(id));
                if (page == wg::TdlgNewLog::CrewPage) {
                    // Clearing the rated-only box lists pilots who lack a rating the aircraft
                    // needs, so both seats can be filled from the first two rows.
                    wizard.ratedOnly()->setChecked(false);
                    for (int seat = 0; seat < 2; ++seat) {
                        wizard.pilotGrid()->setCurrentIndex(wizard.pilotGrid()->model()->index(seat, 0));
                        wizard.assignCurrentPilot(seat);
                    }
                }
                // The number page is given a proposed flight number before its picture is taken.
                if (page == wg::TdlgNewLog::NumberPage)
                    wizard.proposeNextNumber();
                ok = save(wizard, out, QString::fromLatin1(pages[page])) && ok;
                wizard.next();
            }
            // Rejecting the wizard leaves the launch set up on its pages unused.
            wizard.reject();
        }
        {
            wg::TdlgRoutes routes(ops, *rules.flights.routes);
            routes.show();
            ok = save(routes, out, QStringLiteral("routes")) && ok;
            routes.done(QDialog::Rejected);
        }

        // A King Air 200 with its log, a component, two inspections and an open squawk.
        add("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("BB-1432")}, {QStringLiteral("Acft_ID"), QStringLiteral("N721WL")},
                         {QStringLiteral("Category"), QStringLiteral("AIR")}, {QStringLiteral("Class"), QStringLiteral("MEL")},
                         {QStringLiteral("Acft_Type"), QStringLiteral("BE20")}, {QStringLiteral("No_Engines"), 2},
                         {QStringLiteral("Req_Crew"), 2}, {QStringLiteral("MATOGW"), 12500}, {QStringLiteral("Cruise_Speed"), 289},
                         {QStringLiteral("MaxPAX"), 9}, {QStringLiteral("Oper_Cost"), 1850.0}, {QStringLiteral("Rating_Req"), true}, {QStringLiteral("Status"), 0},
                         {QStringLiteral("Hobbs_Hrs"), 8398.1}, {QStringLiteral("AF_Hrs"), 8412.6}, {QStringLiteral("AF_Ldgs"), 6120},
                         {QStringLiteral("E1_Hrs"), 2310.4}, {QStringLiteral("E1_Cycles"), 1850}, {QStringLiteral("E2_Hrs"), 1988.2},
                         {QStringLiteral("E2_Cycles"), 1602}, {QStringLiteral("VC_Date"), QDate::currentDate().addDays(-12)},
                         {QStringLiteral("VC_Facility"), QStringLiteral("DEN VOT")}, {QStringLiteral("VC_Nav1"), 0.5},
                         {QStringLiteral("VC_Nav2"), -1.0}, {QStringLiteral("VC_Brng_Err"), 1.5}});
        // Each tuple gives the flight number, days before today, hours, cycles and remark. The
        // same hours and cycles go to the airframe and both engines, and fuel burn is hours × 95,
        // so 1.4 hours gives 133.
        const std::tuple<const char*, int, double, int, const char*> flown[] = {
            {"2412-0409", -9, 1.4, 1, "KDEN-KASE"}, {"2412-0409", -9, 1.3, 1, "KASE-KDEN"},
            {"", -6, 0.3, 1, "Maintenance run-up"}, {"2412-0412", -3, 2.1, 2, "KDEN-KSLC-KDEN"}};
        // The log numbers come out as S1 to S4 in table order.
        int entry = 0;
        for (const auto& [flight, days, hours, cycles, remark] : flown)
            add("ACFTLOG", {{QStringLiteral("ALog_No"), QStringLiteral("S%1").arg(++entry)}, {QStringLiteral("Acft_No"), QStringLiteral("BB-1432")},
                            {QStringLiteral("Date"), QDate::currentDate().addDays(days)}, {QStringLiteral("Flight_No"), QString::fromLatin1(flight)},
                            {QStringLiteral("AF_Hrs"), hours}, {QStringLiteral("AF_Ldgs"), cycles}, {QStringLiteral("E1_Hrs"), hours},
                            {QStringLiteral("E1_Cycles"), cycles}, {QStringLiteral("E2_Hrs"), hours}, {QStringLiteral("E2_Cycles"), cycles},
                            {QStringLiteral("Fuel_Burn"), hours * 95}, {QStringLiteral("Remarks"), QString::fromLatin1(remark)}});
        // The aircraft group is opened with true before the rule-based inserts and closed with
        // false after them.
        ops.OpenAircraftGroup(true);
        wg::db::Table& fleet = ops.table(QStringLiteral("tblAircraft"));
        // The fleet cursor is put on the new aircraft, so the inserts below are made while it is
        // current.
        fleet.locate(QStringLiteral("Acft_No"), QStringLiteral("BB-1432"));
        wg::db::Table& items = ops.table(QStringLiteral("tblAcftInsp"));
        // Each tuple gives the component flag, system number, name, action, current hours and
        // cycles, interval in months, interval in hours and interval in cycles.
        const std::tuple<bool, int, const char*, const char*, double, int, int, double, int> maintenance[] = {
            {false, 0, "Phase 1 inspection", "ISP", 8412.6, 6120, 0, 200.0, 0},
            {false, 0, "Annual inspection", "ISP", 8412.6, 6120, 12, 0.0, 0},
            {true, 1, "Propeller overhaul", "OVH", 2310.4, 1850, 72, 3000.0, 0},
            {true, 2, "Hot section inspection", "HSI", 1988.2, 1602, 0, 1800.0, 0}};
        for (const auto& [component, system, name, action, hours, cycles, months, everyHours, everyCycles] : maintenance) {
            rules.aircraft.inspections->tblAcftInspInsert();
            items.field(QStringLiteral("Component"))->setValue(component);
            items.field(QStringLiteral("System_No"))->setValue(system);
            items.field(QStringLiteral("Comp_Name"))->setValue(QString::fromLatin1(name));
            items.field(QStringLiteral("Action"))->setValue(QString::fromLatin1(action));
            items.field(QStringLiteral("Freq_DM"))->setValue(QStringLiteral("M"));
            items.field(QStringLiteral("Freq_Int"))->setValue(months);
            items.field(QStringLiteral("Freq_Hrs"))->setValue(everyHours);
            items.field(QStringLiteral("Freq_Cyc"))->setValue(everyCycles);
            items.field(QStringLiteral("Comp_Hrs"))->setValue(hours);
            items.field(QStringLiteral("Comp_Cyc"))->setValue(cycles);
            items.field(QStringLiteral("Insp_Date"))->setValue(QDate::currentDate().addMonths(-11));
            // Each item was last done 11 months ago, 1420 hours back for components and 168 for
            // the others, and 90 cycles back; for the propeller that is 2310.4 − 1420 = 890.4
            // hours and 1850 − 90 = 1760 cycles.
            items.field(QStringLiteral("Insp_Hrs"))->setValue(hours - (component ? 1420.0 : 168.0));
            items.field(QStringLiteral("Insp_Cyc"))->setValue(cycles - 90);
            items.post();
        }
        // The squawk rule starts the record, and only the description and category are set before
        // posting.
        rules.aircraft.squawks->tblSquawkInsert();
        wg::db::Table& squawks = ops.table(QStringLiteral("tblSquawk"));
        squawks.field(QStringLiteral("Description"))->setValue(QStringLiteral("Left landing light inoperative."));
        squawks.field(QStringLiteral("MEL_Category"))->setValue(QStringLiteral("C"));
        squawks.post();
        ops.OpenAircraftGroup(false);
        {
            wg::TfrmAircraft window(ops, rules.aircraft);
            // The aircraft is located again after the window is built, so its pages show that
            // aircraft.
            ops.table(QStringLiteral("tblAircraft")).locate(QStringLiteral("Acft_No"), QStringLiteral("BB-1432"));
            const char* const pages[] = {"aircraft-log", "aircraft-maintenance", "aircraft-squawks"};
            for (int page = 0; page < 3; ++page) {
                window.pages()->setCurrentIndex(page);
                // The maintenance page is pictured on its second tab; tab 0 is chosen later,
                // before the item editor.
                if (page == 1)
                    window.showMaintenanceTab(1);
                ok = save(window, out, QString::fromLatin1(pages[page])) && ok;
            }
            window.pages()->setCurrentIndex(0);
            // Each editor below opens on the current row of its table, so the table is moved
            // first.
            ops.table(QStringLiteral("tblAcftLog")).first();
            {
                wg::TdlgAcftLog entry(ops, *rules.aircraft.log, &window);
                ok = save(entry, out, QStringLiteral("aircraft-logentry")) && ok;
                entry.done(QDialog::Rejected);
            }
            window.showMaintenanceTab(0);
            ops.table(QStringLiteral("tblAcftInsp")).first();
            {
                wg::TdlgInsp item(ops, *rules.aircraft.inspections, &window);
                ok = save(item, out, QStringLiteral("aircraft-component")) && ok;
                item.done(QDialog::Rejected);
            }
            {
                wg::TdlgCopyMaint copy(ops, &window);
                ok = save(copy, out, QStringLiteral("aircraft-copymaint")) && ok;
                copy.reject();
            }
            {
                wg::TdlgSquawk squawk(ops, &window);
                // The squawk dialog is given the aircraft ID and a callback that does nothing.
                squawk.Initialize(ops.table(QStringLiteral("tblSquawk")), false, QStringLiteral("N721WL"), [] {});
                ok = save(squawk, out, QStringLiteral("aircraft-squawk")) && ok;
                squawk.done(QDialog::Rejected);
            }
            {
                // The title date and the date the log sums run through are the same, six days
                // before today.
                wg::TdlgACTime times(QStringLiteral("Airframe/Engine Times for N721WL thru ") +
                                         QLocale::c().toString(QDate::currentDate().addDays(-6), QStringLiteral("MM/dd/yyyy")),
                                     wg::SumAcftLog(*ops.adcOps(), QStringLiteral("BB-1432"), QDate::currentDate().addDays(-6)), &window);
                ok = save(times, out, QStringLiteral("aircraft-timetodate")) && ok;
            }
            window.done(QDialog::Accepted);
        }

        // Dana Hale's record: a type rating, her checks, a week of logbook and shifts.
        const wg::PilotWindowRules pilotRules{rules.pilots, *rules.airports, *rules.aircraft.aircraft};
        ops.OpenPilotGroup(true);
        wg::db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
        pilots.locate(QStringLiteral("Pilot_No"), QStringLiteral("P1"));
        // Certificate and medical details are added to the existing pilot record.
        pilots.edit();
        pilots.field(QStringLiteral("Cert_No"))->setValue(QStringLiteral("3318842"));
        pilots.field(QStringLiteral("Cert_Name"))->setValue(QStringLiteral("ATP"));
        pilots.field(QStringLiteral("Cert_Date"))->setValue(QDate(2015, 6, 2));
        pilots.field(QStringLiteral("Med_Class"))->setValue(1);
        pilots.field(QStringLiteral("Med_Date"))->setValue(QDate::currentDate().addMonths(-13));
        pilots.post();
        wg::db::Table& ratings = ops.table(QStringLiteral("tblRatings"));
        // Each tuple gives the category, class, type and months valid; only entries with months
        // above zero get an issue date, check dates and a validity period.
        const std::tuple<const char*, const char*, const char*, int> held[] = {
            {"AIR", "SEL", "", 0}, {"AIR", "MEL", "", 0}, {"AIR", "MEL", "BE20", 12}, {"AIR", "SEL", "C208", 12}};
        for (const auto& [category, cls, type, months] : held) {
            rules.pilots.ratings->tblRatingsInsert();
            ratings.field(QStringLiteral("Category"))->setValue(QString::fromLatin1(category));
            ratings.field(QStringLiteral("Class"))->setValue(QString::fromLatin1(cls));
            ratings.field(QStringLiteral("Type"))->setValue(QString::fromLatin1(type));
            if (months > 0) {
                ratings.field(QStringLiteral("Issue_Date"))->setValue(QDate(2019, 3, 12));
                for (const char* check : {"Check_Date", "Check_Date_A1", "Check_Date_A23", "Check_Date_A48"})
                    ratings.field(QString::fromLatin1(check))->setValue(QDate::currentDate().addMonths(-7));
                ratings.field(QStringLiteral("Valid_Count"))->setValue(months);
                ratings.field(QStringLiteral("Valid_DM"))->setValue(QStringLiteral("M"));
            }
            ratings.post();
        }
        wg::db::Table& rides = ops.table(QStringLiteral("tblChkRides"));
        const std::tuple<const char*, int, int> checks[] = {
            {"Instrument Check (297)", -5, 6}, {"Route Check (299)", -13, 12}, {"Hazmat training", -2, 24}};
        for (const auto& [description, monthsAgo, valid] : checks) {
            rules.pilots.chkRides->tblChkRidesInsert();
            rides.field(QStringLiteral("Description"))->setValue(QString::fromLatin1(description));
            rides.field(QStringLiteral("Check_Date"))->setValue(QDate::currentDate().addMonths(monthsAgo));
            rides.field(QStringLiteral("Valid_Count"))->setValue(valid);
            rides.field(QStringLiteral("Valid_DM"))->setValue(QStringLiteral("M"));
            rides.post();
        }
        wg::db::Table& log = ops.table(QStringLiteral("tblPilotLog"));
        // Each tuple gives days before today, the airports, and the out and in times. Off is ten
        // minutes after out and on is seven minutes before in, so 7:40 to 8:38 gives off at 7:50
        // and on at 8:31.
        const std::tuple<int, const char*, const char*, QTime, QTime> logged[] = {
            {-9, "KDEN", "KASE", QTime(7, 40), QTime(8, 38)}, {-9, "KASE", "KDEN", QTime(15, 5), QTime(16, 6)},
            {-3, "KDEN", "KSLC", QTime(6, 55), QTime(8, 31)}, {-3, "KSLC", "KDEN", QTime(13, 10), QTime(14, 41)}};
        for (const auto& [days, from, to, out, in] : logged) {
            ops.pilotLog().tblPilotLogInsert();
            log.field(QStringLiteral("Dep_Date"))->setValue(QDate::currentDate().addDays(days));
            log.field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("BB-1432"));
            log.field(QStringLiteral("From"))->setValue(QString::fromLatin1(from));
            log.field(QStringLiteral("To"))->setValue(QString::fromLatin1(to));
            log.field(QStringLiteral("Zone"))->setValue(7);
            log.field(QStringLiteral("Time_Out"))->setValue(out);
            log.field(QStringLiteral("Time_Off"))->setValue(out.addSecs(600));
            log.field(QStringLiteral("Time_On"))->setValue(in.addSecs(-420));
            log.field(QStringLiteral("Time_In"))->setValue(in);
            log.field(QStringLiteral("Seat"))->setValue(QStringLiteral("PIC"));
            log.field(QStringLiteral("Day_TO"))->setValue(1);
            log.field(QStringLiteral("Day_Ldg"))->setValue(1);
            log.post();
        }
        wg::db::Table& shifts = ops.table(QStringLiteral("tblShiftLog"));
        // Two shifts on the days of the logged flights, each from 06:15 to 16:30 on a single date.
        for (int days : {-9, -3}) {
            rules.pilots.shifts->tblShiftLogInsert();
            shifts.field(QStringLiteral("On_Date"))->setValue(QDate::currentDate().addDays(days));
            shifts.field(QStringLiteral("On_Time"))->setValue(QTime(6, 15));
            shifts.field(QStringLiteral("Off_Date"))->setValue(QDate::currentDate().addDays(days));
            shifts.field(QStringLiteral("Off_Time"))->setValue(QTime(16, 30));
            shifts.field(QStringLiteral("Zone"))->setValue(7);
            shifts.field(QStringLiteral("Type_Of_Duty"))->setValue(QStringLiteral("FL"));
            shifts.post();
        }
        ops.OpenPilotGroup(false);
        {
            wg::TfrmPilot window(ops, pilotRules);
            // The pilot is located again after the window is built, so its pages show that record.
            ops.table(QStringLiteral("tblPilots")).locate(QStringLiteral("Pilot_No"), QStringLiteral("P1"));
            const char* const pages[] = {"pilot-general", "pilot-logbook", "pilot-timesheet", "pilot-ratings"};
            for (int page = 0; page < 4; ++page) {
                window.pages()->setCurrentIndex(page);
                ok = save(window, out, QString::fromLatin1(pages[page])) && ok;
            }
            ops.table(QStringLiteral("tblPilotLog")).first();
            {
                wg::TdlgPltLeg entry(ops, *rules.airports, *rules.aircraft.aircraft, &window);
                ok = save(entry, out, QStringLiteral("pilot-logentry")) && ok;
                entry.done(QDialog::Rejected);
            }
            // The shift dialog opens on the last shift.
            ops.table(QStringLiteral("tblShiftLog")).last();
            {
                wg::Tdlgshift shift(ops, *rules.pilots.shifts, &window);
                shift.setWindowTitle(QStringLiteral("Duty Shift: Dana Hale"));
                ok = save(shift, out, QStringLiteral("pilot-shift")) && ok;
                shift.done(QDialog::Rejected);
            }
            {
                wg::TdlgCopyPilot copy(ops, rules.pilots, &window);
                ok = save(copy, out, QStringLiteral("pilot-copychecks")) && ok;
                copy.reject();
            }
            window.done(QDialog::Accepted);
        }
    }

    {
        // The standard reports dialog on each of its parameter pages.
        wg::TdlgStdReports reports(ops, *rules.currency);
        // Each pair gives the report's text in the list and the name of its picture.
        const std::pair<const char*, const char*> shown[] = {{"Pilot Currency", "stdreports-currency"},
                                                             {"Flight Duty Record", "stdreports-fltduty"},
                                                             {"Aircraft Maintenance", "stdreports-acftmaint"},
                                                             {"Per Diem Summary", "stdreports-perdiem"}};
        for (const auto& [report, name] : shown) {
            reports.reports()->setCurrentIndex(reports.reports()->findText(QString::fromLatin1(report)));
            // selectAll is called on each report page before its picture is taken.
            reports.selectAll();
            ok = save(reports, out, QString::fromLatin1(name)) && ok;
        }
        reports.reject();
    }

    {
        // The custom report explorer with a folder of reports, and one report's preview.
        wg::CustomReportStore store(*ops.adcOps());
        // createFolder returns the new folder's id; Monthly is nested in Crew, and Maintenance
        // sits at the top.
        const int crew = store.createFolder(wg::CustomReportStore::kTopFolder, QStringLiteral("Crew"));
        store.createFolder(crew, QStringLiteral("Monthly"));
        store.createFolder(wg::CustomReportStore::kTopFolder, QStringLiteral("Maintenance"));
        wg::CustomTemplate pilots = wg::CustomTemplate::Blank(QStringLiteral("Pilot Roster"));
        // The query reads PILOTS under the alias P, shows three columns and sorts by last name.
        pilots.query.tables = {{QStringLiteral("PILOTS"), QStringLiteral("P")}};
        pilots.query.columns = {{QStringLiteral("P"), QStringLiteral("Pilot_No"), QStringLiteral("Pilot_No")},
                                {QStringLiteral("P"), QStringLiteral("Last_Name"), QStringLiteral("Last_Name")},
                                {QStringLiteral("P"), QStringLiteral("First_Name"), QStringLiteral("First_Name")}};
        pilots.query.order = {{QStringLiteral("P"), QStringLiteral("Last_Name"), false}};
        // x steps by 150 for each column, so the 140-wide headings and fields sit at 0, 150 and
        // 300.
        qreal x = 0;
        for (const auto& [column, caption] : {std::pair{"Pilot_No", "Employee No."}, std::pair{"Last_Name", "Last Name"},
                                              std::pair{"First_Name", "First Name"}}) {
            wg::TemplateItem heading;
            heading.text = QString::fromLatin1(caption);
            heading.bold = true;
            heading.rect = QRectF(x, 28, 140, 12);
            pilots.band(wg::TemplateBand::Kind::PageHeader)->items << heading;
            wg::TemplateItem field;
            field.kind = wg::TemplateItem::Kind::Field;
            field.column = QString::fromLatin1(column);
            field.rect = QRectF(x, 1, 140, 12);
            pilots.band(wg::TemplateBand::Kind::Detail)->items << field;
            x += 150;
        }
        // The second heading's top moves to 12, and the header band is made 44 high to hold it and
        // the others at 28.
        pilots.band(wg::TemplateBand::Kind::PageHeader)->items[1].rect.setTop(12);
        pilots.band(wg::TemplateBand::Kind::PageHeader)->height = 44;
        // saveItem stores the template XML in Crew and returns its id, which the designer opens.
        const int roster = store.saveItem(crew, QStringLiteral("Pilot Roster"), wg::TemplateXml::Write(pilots));
        // The dictionary is read from the program folder, where the TABLE, FIELD and JOIN files
        // were copied.
        const wg::DataDictionary dictionary = wg::DataDictionary::Read(wg::os::Folders::programFolder());
        {
            wg::TfrmReportDesigner designer(ops, store, roster, dictionary);
            designer.scene()->select({{2, 1}});
            ok = save(designer, out, QStringLiteral("report-designer")) && ok;
            wg::TdlgQueryBuilder builder(pilots.query, dictionary);
            builder.pages()->setCurrentIndex(1);
            ok = save(builder, out, QStringLiteral("report-querybuilder")) && ok;
            builder.pages()->setCurrentIndex(0);
            ok = save(builder, out, QStringLiteral("report-querybuilder-tables")) && ok;
            // Two criteria are added before the search and SQL pages are shown; the resulting
            // design's criteria feed the search filter dialog.
            builder.addCriterion(QStringLiteral("P"), QStringLiteral("Med_Date"));
            builder.addCriterion(QStringLiteral("P"), QStringLiteral("Last_Name"));
            builder.pages()->setCurrentIndex(2);
            ok = save(builder, out, QStringLiteral("report-querybuilder-search")) && ok;
            builder.pages()->setCurrentIndex(4);
            ok = save(builder, out, QStringLiteral("report-querybuilder-sql")) && ok;
            wg::QueryDesign asked = builder.design();
            wg::TmyAutoSearchDialog search(asked.criteria);
            ok = save(search, out, QStringLiteral("report-searchfilter")) && ok;
        }
        store.saveItem(crew, QStringLiteral("Legs by Pilot"), wg::TemplateXml::Write(wg::CustomTemplate::Blank(QStringLiteral("Legs by Pilot"))));
        wg::TmyReportExplorerForm explorer(ops);
        explorer.selectFolder(crew);
        // The second top-level entry of the list is selected for the picture, after a second
        // report was saved into Crew.
        explorer.reportList()->topLevelItem(1)->setSelected(true);
        ok = save(explorer, out, QStringLiteral("report-explorer")) && ok;
        // A shipped template as it prints the sample logbook.
        QFile shipped(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Reports/Pilot Flight Time.rtm")));
        // A missing shipped template skips this picture without counting as a failure.
        if (shipped.open(QIODevice::ReadOnly)) {
            // Run gives nothing when no document results, and the preview is then skipped.
            if (const auto document = wg::CustomReportRunner::Run(*ops.adcOps(), wg::TemplateXml::Read(shipped.readAll()),
                                                                   QDate::currentDate())) {
                wg::report::ReportPreview preview(document);
                preview.resize(1000, 760);
                ok = save(preview, out, QStringLiteral("report-custom-preview")) && ok;
            }
        }
    }

    {
        // The preview of the pilots' duty records of this month.
        const wg::ReportSql pilots(QStringLiteral("SELECT Pilot_No, Last_Name AS Name FROM PILOTS\nWHERE\n(1 = 1)"));
        // Duty records for every pilot the query selects, for the current date; a null result
        // skips the preview.
        if (const auto duty = wg::FlightDutyRecord::Print(ops, {}, 0, pilots, {}, QDate::currentDate())) {
            wg::report::ReportPreview preview(duty);
            preview.resize(1000, 760);
            ok = save(preview, out, QStringLiteral("report-preview")) && ok;
        }
    }

    {
        // The data manager after a check of the same data.
        ops.DisconnectData();
        // The data manager is built after the module disconnects; its archive callback does
        // nothing and returns 0.
        wg::TfrmDBUtil manager([](wg::db::Connection&, const wg::archive::Progress&) { return 0; });
        // Queues a yes for the question checkTables asks.
        dialogs.answerYesNo(true);
        manager.checkTables();
        ok = save(manager, out, QStringLiteral("datamanager")) && ok;
        wg::TdlgRestoreData warning(&manager);
        ok = save(warning, out, QStringLiteral("datamanager-restore")) && ok;
    }

    {
        wg::ui::TfrmZipStatus zip(QStringLiteral("Creating Wingledger Data Backup..."));
        // One item reported with the value 40, so the progress display has content.
        zip.progress().onItem(QStringLiteral("PILOTLOG.wgt"), 40);
        ok = save(zip, out, QStringLiteral("zipstatus")) && ok;
    }

    // Two help pages, as F1 shows them, and a search.
    {
        // Help pages are copied from beside this program into a help folder under the temporary
        // program folder.
        const QString shipped = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
        QDir().mkpath(QDir(program.path()).filePath(QStringLiteral("help")));
        for (const QString& page : QDir(shipped).entryList(QDir::Files))
            QFile::copy(QDir(shipped).filePath(page), QDir(program.path()).filePath(QStringLiteral("help/") + page));
        // Each pair gives a help context number for the viewer and the name of its picture.
        const std::pair<int, const char*> pages[] = {{1025, "help-flightlog"}, {1044, "help-pilot"}};
        for (const auto& [context, name] : pages) {
            // show() returns nothing, so the help window is found afterwards among the top-level
            // widgets by its object name.
            wg::ui::HelpViewer::show(context);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmHelp"))
                    ok = save(*w, out, QString::fromLatin1(name)) && ok;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmHelp")) {
                // The search runs in the help window's browser, found by object name, and the
                // window is closed after its picture.
                auto* browser = w->findChild<QTextBrowser*>(QStringLiteral("brwHelp"));
                wg::ui::HelpViewer::showSearch(*browser, QStringLiteral("block time"));
                ok = save(*w, out, QStringLiteral("help-search")) && ok;
                w->close();
            }
    }

    // The working window is grabbed last, with its progress at 40.
    wg::ui::WorkingWindow working(QStringLiteral("Preparing database..."), QStringLiteral("Verifying AIRPORTS.ADT..."),
                                  true, false, true);
    working.setProgress(40);
    ok = save(working, out, QStringLiteral("working")) && ok;
    return ok ? 0 : 1;
}
