/*
 * Drives the date-range panel and the standard reports dialog the way a user would, with key
 * presses, clicks and the menu command, over a test database seeded with two active pilots and one
 * inactive one. Reports are checked through the text items of the preview document. Choices are
 * checked through the dialog's ini settings. Missing rights and empty selections are checked
 * through the recorded message texts. Several tests rely on zero-delay timers firing inside an
 * event loop that the dialog or the report run enters, so that the checks can run while that loop
 * is still open.
 */
#include "currency/dmcurrency.h"
#include "datacore/options.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/dbgrid.h"
#include "reports/daterangepanel.h"
#include "reports/dlgstdreports.h"
#include "reports/stdreportcommands.h"
#include "support/opsmodule.h"
#include "support/programfiles.h"
#include "support/recordedcommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace wg;

namespace {

class StdReportsDialogTest : public test::OpsModule {
protected:
    // Returns early when the base setup skipped or failed, so nothing is seeded into an unusable
    // database.
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InitOptions();
        ASSERT_TRUE(test::CopyProgramFiles({QStringLiteral("REPORTS.wgt")}));
        currency = std::make_unique<TdmCurrency>(*ops);
        addPilotRow("P1", "Hale", "Dana", false);
        addPilotRow("P2", "Ortiz", "Rita", false);
        // P3 is inactive and sorts first by last name. The grids must leave it out.
        addPilotRow("P3", "Abbot", "Old", true);
    }
    void TearDown() override
    {
        // Released before the base tear-down, since the currency module was built on *ops.
        currency.reset();
        OpsModule::TearDown();
    }

    void addPilotRow(const char* number, const char* last, const char* first, bool inactive)
    {
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QString::fromLatin1(number)},
                          {QStringLiteral("Last_Name"), QString::fromLatin1(last)},
                          {QStringLiteral("First_Name"), QString::fromLatin1(first)},
                          {QStringLiteral("Inactive"), inactive}});
    }
    // Every trip pays 40.0. The tests filter on the date and the pilot, and look for the route in
    // the report output.
    void addTrip(const char* entry, const char* pilot, const QDate& date, const char* route)
    {
        addRow("PDLOG", {{QStringLiteral("Entry_No"), QString::fromLatin1(entry)},
                         {QStringLiteral("Pilot_No"), QString::fromLatin1(pilot)},
                         {QStringLiteral("Trip_Date"), date},
                         {QStringLiteral("Route"), QString::fromLatin1(route)},
                         {QStringLiteral("PD_Tot_Pay"), 40.0}});
    }

    std::unique_ptr<TdlgStdReports> openDialog()
    {
        // Shown, so that visibility checks, focus and simulated clicks on its widgets work.
        auto dialog = std::make_unique<TdlgStdReports>(*ops, *currency);
        dialog->show();
        return dialog;
    }
    static void chooseReport(TdlgStdReports& dialog, const char* name)
    {
        // A missing name records a failure, and then setCurrentIndex(-1) clears the combo instead
        // of stopping the test.
        const int index = dialog.reports()->findText(QString::fromLatin1(name));
        EXPECT_GE(index, 0) << name;
        dialog.reports()->setCurrentIndex(index);
    }
    static void clickRow(ui::DBGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
    {
        // Clicks the centre of the row's first cell in viewport coordinates. Passing Ctrl adds to
        // the selection, while a plain click replaces it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(grid->model()->index(row, 0)).center());
    }
    template <typename T>
    static T* child(QWidget& dialog, const char* name)
    {
        // Found by object name. On a miss the failure names the widget and null is returned.
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QStringList pageTexts(const report::Document& document)
    {
        // Collects every item text from every page, in page order.
        QStringList texts;
        for (const report::Page& page : document.pages())
            for (const report::PageItem& item : page.items())
                texts << item.text;
        return texts;
    }
    // After the month section is selected, the typed digits fill month, day and year in turn, so
    // "02012026" becomes 02/01/2026.
    static void typeDate(QDateEdit* edit, const QString& typed)
    {
        edit->setFocus();
        // The month section selected, as a user does it from the keyboard.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(edit, typed);
        // Tab moves focus away so that the edit commits the typed date.
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QString setting(const char* key)
    {
        // Reads from the dlgStdReports group of the ini file in the settings folder. A key that is
        // absent reads as an empty string.
        QSettings ini(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")), QSettings::IniFormat);
        return ini.value(QStringLiteral("dlgStdReports/") + QLatin1String(key)).toString();
    }

    std::unique_ptr<TdmCurrency> currency;
};

} // namespace

TEST(DateRangePanel, EachChoiceOpensItsFieldsAndPlusAndMinusStepTheCount)
{
    InitOptions();
    // The clock is fixed at Feb 14 2026 so that every derived date is known, and it is reset at
    // the end of the test.
    os::Clock::setLocalNow([] { return QDateTime(QDate(2026, 2, 14), QTime(9, 0)); });
    TDateFilter filter;
    // With the default All Dates choice, both the count and the date edits are disabled.
    filter.count = 0;
    DateRangePanel panel(filter, false);
    panel.show();
    EXPECT_EQ(panel.choiceBox()->count(), 32);
    EXPECT_FALSE(panel.countEdit()->isEnabled());
    EXPECT_FALSE(panel.fromEdit()->isEnabled()) << "all dates";

    // Last Quarter from Feb 2026 shows Oct 1 to Dec 31 2025 in read-only edits, and the count
    // shows the quarter's year.
    panel.choiceBox()->setCurrentIndex(TDateFilter::LastQuarter);
    EXPECT_TRUE(panel.fromEdit()->isReadOnly());
    EXPECT_EQ(panel.fromEdit()->date(), QDate(2025, 10, 1));
    EXPECT_EQ(panel.toEdit()->date(), QDate(2025, 12, 31));
    EXPECT_EQ(panel.countEdit()->text(), QStringLiteral("2025")) << "the year the quarter stood for";

    panel.choiceBox()->setCurrentIndex(TDateFilter::PastDays);
    ASSERT_TRUE(panel.countEdit()->isEnabled());
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("lblDateCt"))->text(), QStringLiteral("Days"));
    panel.countEdit()->selectAll();
    QTest::keyClicks(panel.countEdit(), QStringLiteral("1"));
    // Typing "1" then Plus gives 2 days: yesterday and today, so from is Feb 13.
    QTest::keyClick(panel.countEdit(), Qt::Key_Plus);
    EXPECT_EQ(panel.countEdit()->text(), QStringLiteral("2")) << "the key steps, it is not typed";
    EXPECT_EQ(panel.fromEdit()->date(), QDate(2026, 2, 13));
    // Four Minus presses starting from 2 would reach -2, but the count stops at 0.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(panel.countEdit(), Qt::Key_Minus);
    EXPECT_EQ(panel.countEdit()->text(), QStringLiteral("0")) << "never below 0";

    // The panel writes through to the filter it was given. Switching to a month-of choice makes
    // the count the clock's year, 2026, even though it was left at 0.
    panel.choiceBox()->setCurrentIndex(TDateFilter::JanuaryOf + 2);
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("lblDateCt"))->text(), QStringLiteral("Year"));
    EXPECT_EQ(filter.from, QDate(2026, 3, 1));
    EXPECT_EQ(filter.to, QDate(2026, 3, 31));
    os::Clock::reset();
}

TEST_P(StdReportsDialogTest, TypedTripDatesAndAPickedPilotNarrowThePreviewedReport)
{
    // D2 falls after the typed range, and D4 belongs to P4, who will not be picked.
    addTrip("D1", "P1", QDate(2026, 2, 3), "KBOS-KALB");
    addTrip("D2", "P1", QDate(2026, 3, 5), "KALB-KJFK");
    addTrip("D3", "P2", QDate(2026, 2, 10), "KPWM-KBOS");
    addPilotRow("P4", "Young", "Ann", false);
    addTrip("D4", "P4", QDate(2026, 2, 11), "KBED-KACK");
    auto dialog = openDialog();
    chooseReport(*dialog, "Per Diem Summary");
    ui::DBGrid* pilots = dialog->pilotGrid();
    ASSERT_TRUE(pilots->isVisible());
    // Rows sort by last name: Hale, Ortiz, Young. Abbot is inactive and left out.
    ASSERT_EQ(pilots->model()->rowCount(), 3) << "inactive pilots are not offered";
    EXPECT_EQ(pilots->model()->data(pilots->model()->index(0, 0)).toString(), QStringLiteral("Hale, D."));

    // The row 2 click is replaced by the plain click on row 0, and Ctrl then adds row 1, leaving
    // Hale and Ortiz selected.
    clickRow(pilots, 2);
    clickRow(pilots, 0);
    clickRow(pilots, 1, Qt::ControlModifier);
    ASSERT_EQ(pilots->selectionModel()->selectedRows().size(), 2) << "Hale and Ortiz";
    DateRangePanel* dates = dialog->tripDates();
    dates->choiceBox()->setCurrentIndex(TDateFilter::FixedRange);
    EXPECT_FALSE(dates->fromEdit()->isReadOnly());
    typeDate(dates->fromEdit(), QStringLiteral("02012026"));
    typeDate(dates->toEdit(), QStringLiteral("02282026"));
    QTest::mouseClick(child<QPushButton>(*dialog, "btnRun"), Qt::LeftButton);

    // When no preview opened, the recorded message texts are shown to explain why.
    ASSERT_NE(dialog->preview(), nullptr) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialog->preview()->isVisible());
    const QStringList texts = pageTexts(dialog->preview()->document());
    EXPECT_TRUE(texts.contains(QStringLiteral("KBOS-KALB")));
    EXPECT_FALSE(texts.contains(QStringLiteral("KALB-KJFK"))) << "after the last trip date";
    EXPECT_TRUE(texts.contains(QStringLiteral("KPWM-KBOS")));
    EXPECT_FALSE(texts.contains(QStringLiteral("KBED-KACK"))) << "a pilot not picked";
    EXPECT_TRUE(texts.contains(QStringLiteral("Dates between 02/01/2026 and 02/28/2026")));

    dialog->preview()->close();
    // Closing the dialog stores the chosen report. Reopening restores it, but the date choice goes
    // back to All Dates.
    QTest::mouseClick(child<QPushButton>(*dialog, "btnClose"), Qt::LeftButton);
    EXPECT_EQ(setting("Report"), QStringLiteral("Per Diem Summary"));
    auto again = openDialog();
    EXPECT_EQ(again->reports()->currentText(), QStringLiteral("Per Diem Summary")) << "the last report is chosen again";
    EXPECT_EQ(again->tripDates()->choiceBox()->currentIndex(), TDateFilter::AllDates) << "the range is not remembered";
}

TEST_P(StdReportsDialogTest, NoSelectionAMissingRightAndAnEmptyRangeRunNothing)
{
    auto dialog = openDialog();
    chooseReport(*dialog, "Per Diem Summary");
    // An empty pilot selection, and then an empty aircraft selection, each give exactly one
    // message and nothing else.
    dialog->clearSelection();
    dialog->run();
    chooseReport(*dialog, "Aircraft Maintenance");
    ASSERT_TRUE(dialog->aircraftGrid()->isVisible());
    dialog->run();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Please select one or more pilots from the list."),
                                            QStringLiteral("Please select one or more aircraft from the list.")}));

    // A year of 0 makes no dates.
    dialogs.clear();
    chooseReport(*dialog, "Per Diem Summary");
    dialog->selectAll();
    DateRangePanel* dates = dialog->tripDates();
    dates->choiceBox()->setCurrentIndex(TDateFilter::CalendarYear);
    // Choosing Calendar Year fills in the current year, and a typed 0 then leaves no range to run.
    EXPECT_EQ(dates->countEdit()->text(), QString::number(os::Clock::nowLocal().date().year()));
    dates->countEdit()->selectAll();
    QTest::keyClicks(dates->countEdit(), QStringLiteral("0"));
    dialog->run();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("The trip dates do not make a range"))) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dialog->preview(), nullptr);

    dialogs.clear();
    // Every right except AROpn. The aircraft report then stops with a message that starts with
    // this code, and no preview opens.
    QBitArray rights(Right::Highest + 1, true);
    rights.clearBit(Right::AROpn);
    ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), {}, rights));
    chooseReport(*dialog, "Aircraft Maintenance");
    dialog->selectAll();
    dialog->run();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("[2002]")));
    EXPECT_EQ(dialog->preview(), nullptr);
}

TEST_P(StdReportsDialogTest, ChoicesSurviveInTheSettingsButLimitsStartFromTheWarnings)
{
    // The starting limit is 30, and 90 is typed below, yet after reopening only the Options value
    // counts.
    Options().IsDaysMin = 30;
    {
        auto dialog = openDialog();
        chooseReport(*dialog, "Flight Duty Record");
        child<QComboBox>(*dialog, "cbxFltDutyMonth")->setCurrentIndex(1);
        child<QComboBox>(*dialog, "cbxP135Color")->setCurrentIndex(12);
        QLineEdit* title = child<QLineEdit>(*dialog, "edtFDRTitle");
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Duty Sheet"));
        child<QCheckBox>(*dialog, "chkUseColor")->setChecked(false);
        child<QCheckBox>(*dialog, "chkDaysMin")->setChecked(true);
        child<QSpinBox>(*dialog, "edtDaysMin")->setValue(90);
        // Rejecting still saves the choices. The month is stored as index + 1, so index 1 is
        // stored as "2" (February), and colour 12 comes back as Blue.
        dialog->reject();
    }
    EXPECT_EQ(setting("Month"), QStringLiteral("2"));
    EXPECT_EQ(setting("P135Color"), QStringLiteral("12"));
    Options().IsDaysMin = 14;
    auto dialog = openDialog();
    EXPECT_EQ(child<QComboBox>(*dialog, "cbxFltDutyMonth")->currentText(), QStringLiteral("February"));
    EXPECT_EQ(child<QComboBox>(*dialog, "cbxP135Color")->currentText(), QStringLiteral("Blue"));
    EXPECT_EQ(child<QLineEdit>(*dialog, "edtFDRTitle")->text(), QStringLiteral("Duty Sheet"));
    EXPECT_FALSE(child<QCheckBox>(*dialog, "chkUseColor")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*dialog, "chkDaysMin")->isChecked());
    // The checkbox state is remembered, but the spin box starts from Options().IsDaysMin, which is
    // now 14.
    EXPECT_EQ(child<QSpinBox>(*dialog, "edtDaysMin")->value(), 14);
}

TEST_P(StdReportsDialogTest, ThePreviewShowsTheFirstPageBeforeTheLastAndClosingItStopsTheRun)
{
    auto dialog = openDialog();
    chooseReport(*dialog, "Flight Duty Record");
    dialog->selectAll();

    // Runs inside the layout, at its first chance to process events: after the first page.
    bool checked = false;
    // Fires when the report run first processes events, after page one is laid out. There the
    // preview is already visible and the document is still incomplete. ASSERT in the lambda leaves
    // only the lambda, so checked shows that it ran.
    QTimer::singleShot(0, dialog.get(), [&] {
        checked = true;
        ASSERT_NE(dialog->preview(), nullptr);
        EXPECT_TRUE(dialog->preview()->isVisible());
        EXPECT_FALSE(dialog->preview()->document().complete());
        EXPECT_EQ(dialog->preview()->document().pageCount(), 1);
    });
    dialog->run();
    ASSERT_TRUE(checked);
    ASSERT_NE(dialog->preview(), nullptr);
    EXPECT_TRUE(dialog->preview()->document().complete());
    // Two pages, one per active pilot selected by selectAll.
    EXPECT_EQ(dialog->preview()->document().pageCount(), 2) << "one sheet per picked pilot";
    // The first idle close takes only the preview and leaves the dialog open.
    dialog->CloseForIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->preview(), nullptr) << "the idle close takes the preview first";
    EXPECT_TRUE(dialog->isVisible());

    // Closing the preview in the middle of the run ends the run, and no preview reappears
    // afterwards.
    QTimer::singleShot(0, dialog.get(), [&] { dialog->preview()->close(); });
    dialog->run();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->preview(), nullptr) << "no preview opens again after the user closed it";
    // With no preview left, the idle close hides the dialog.
    dialog->CloseForIdle();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_P(StdReportsDialogTest, TheMenuCommandOpensTheDialogAndItsPreviewModally)
{
    test::RecordedCommands registry;
    InstallStandardReportCommands(*ops, *currency, registry);
    ASSERT_TRUE(registry.has(QStringLiteral("rmStandardReports")));

    QString modalName, previewTitle;
    // Fires inside the modal loop that the command enters, so the whole check runs while the
    // dialog is open. Row 1 is Ortiz alone, which gives one page.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlgStdReports*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        modalName = dialog->objectName();
        chooseReport(*dialog, "Flight Duty Record");
        clickRow(dialog->pilotGrid(), 1);
        QTest::mouseClick(child<QPushButton>(*dialog, "btnRun"), Qt::LeftButton);
        ASSERT_NE(dialog->preview(), nullptr);
        previewTitle = dialog->preview()->windowTitle();
        EXPECT_EQ(QApplication::activeModalWidget(), dialog->preview()) << "the preview is modal over the dialog";
        EXPECT_EQ(dialog->preview()->document().pageCount(), 1) << "the one pilot picked";
        // The first call closes the preview and the second closes the dialog. That lets
        // registry.run return so the captured names can be checked.
        dialog->CloseForIdle();
        dialog->CloseForIdle();
    });
    registry.run(QStringLiteral("rmStandardReports"));
    EXPECT_EQ(modalName, QStringLiteral("dlgStdReports"));
    EXPECT_EQ(previewTitle, QStringLiteral("Print Preview - Flight Duty Record"));
}

TEST_P(StdReportsDialogTest, TheMenuCommandNeedsEitherReportRightToShowTheLists)
{
    test::RecordedCommands registry;
    InstallStandardReportCommands(*ops, *currency, registry);
    const struct {
        bool pilotReports, aircraftReports;
    } cases[] = {{true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        QBitArray rights(Right::Highest + 1, true);
        rights.setBit(Right::PROpn, c.pilotReports);
        rights.setBit(Right::AROpn, c.aircraftReports);
        ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), {}, rights));
        dialogs.clear();
        bool opened = false;
        // When a dialog opens, the lambda rejects it so that the command returns.
        QTimer::singleShot(0, [&opened] {
            if (auto* dialog = qobject_cast<TdlgStdReports*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
        registry.run(QStringLiteral("rmStandardReports"));
        // With no modal loop the timer has not fired yet. Processing events here runs it while
        // opened is still in scope, and before the next case.
        QCoreApplication::processEvents();
        // Either right opens the dialog silently. With neither right there is one message starting
        // with the same code, and no dialog.
        const bool allowed = c.pilotReports || c.aircraftReports;
        EXPECT_EQ(opened, allowed) << c.pilotReports << c.aircraftReports;
        if (allowed) {
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        } else {
            ASSERT_EQ(dialogs.texts().size(), 1);
            EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("[2002]"))) << dialogs.texts()[0].toStdString();
        }
    }
}

// The TEST_P cases above run only for the instantiations that this macro declares.
WG_BOTH_BACKENDS(StdReportsDialogTest);
