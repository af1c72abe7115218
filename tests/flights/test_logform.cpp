/*
 * Tests the flight log form: the rows LogFormRows reads for a flight, the shipped BASIC LOG SHEET
 * template printed through TdlgLogForm, and changing that template in the report designer. The
 * fixture copies the template into the program folder, fixes the clock at 1 May 2024, and seeds
 * aircraft A1, two pilots, flight F100 with two legs, two passengers and three squawks, of which
 * S3 is corrected. Each row read is one leg joined with its flight, aircraft, crew names,
 * passenger list and open squawk list. The dialog tests check what reaches the printed page and
 * what is saved to the template file.
 */
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "flights/dlglogform.h"
#include "flights/logformrows.h"
#include "platform/os/clock.h"
#include "platform/report/bandreport.h"
#include "platform/report/reportdocument.h"
#include "reports/frmreportdesigner.h"
#include "reports/templatexml.h"
#include "support/opsmodule.h"
#include "support/programfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace wg;

namespace {

// Flight F100 of aircraft A1 (VOR check 1 April 2024) with two legs flown by P1 and P2, two
// passengers, and an open squawk of its own and one from the shop.
class LogForm : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        os::Clock::setLocalNow([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC); });
        // The saved template is read back from the program folder, so the shipped file is copied
        // there before any dialog opens.
        ASSERT_TRUE(test::CopyProgramFiles({QStringLiteral("BASIC LOG SHEET.rtm")}));
        addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Acft_Type"), QStringLiteral("BE20")},
                            {QStringLiteral("VC_Date"), QDate(2024, 4, 1)}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("First_Name"), QStringLiteral("Ann")},
                          {QStringLiteral("Last_Name"), QStringLiteral("Baker")}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("First_Name"), QStringLiteral("Raj")},
                          {QStringLiteral("Last_Name"), QStringLiteral("Patel")}});
        addFlight("F100", 2);
        addRow("PASSENGER", {{QStringLiteral("Passenger_No"), QStringLiteral("X1")}, {QStringLiteral("Log_No"), QStringLiteral("F100")},
                             {QStringLiteral("Name"), QStringLiteral("Lee Lead")},
                             {QStringLiteral("Lead_Passenger"), true}});
        addRow("PASSENGER", {{QStringLiteral("Passenger_No"), QStringLiteral("X2")}, {QStringLiteral("Log_No"), QStringLiteral("F100")},
                             {QStringLiteral("Name"), QStringLiteral("Max Guest")}});
        addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("S1")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Log_No"), QStringLiteral("F099")},
                          {QStringLiteral("Seq_No"), 1}, {QStringLiteral("Description"), QStringLiteral("Nav light out")}});
        addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("S2")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Seq_No"), 2},
                          {QStringLiteral("Description"), QStringLiteral("Seat belt frayed")}});
        addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("S3")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Seq_No"), 3},
                          {QStringLiteral("Description"), QStringLiteral("Fixed already")}, {QStringLiteral("Date_Corrected"), QDate(2024, 4, 2)}});
    }
    void TearDown() override
    {
        os::Clock::reset();
        OpsModule::TearDown();
    }
    // Legs alternate direction, odd ones KDEN to KASE and even ones back, all dated 20 April with
    // P1 as captain and P2 as first officer.
    void addFlight(const char* number, int legs)
    {
        addRow("FLIGHT", {{QStringLiteral("Log_No"), QString::fromLatin1(number)}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}});
        for (int leg = 1; leg <= legs; ++leg)
            addRow("FLTLEG", {{QStringLiteral("Leg_No"), QStringLiteral("%1-%2").arg(QLatin1String(number)).arg(leg)},
                              {QStringLiteral("Log_No"), QString::fromLatin1(number)}, {QStringLiteral("Leg"), leg},
                              {QStringLiteral("Dep_Date"), QDate(2024, 4, 20)},
                              {QStringLiteral("From"), leg % 2 ? QStringLiteral("KDEN") : QStringLiteral("KASE")},
                              {QStringLiteral("To"), leg % 2 ? QStringLiteral("KASE") : QStringLiteral("KDEN")},
                              {QStringLiteral("Captain"), QStringLiteral("P1")}, {QStringLiteral("FirstOfficer"), QStringLiteral("P2")}});
    }
    // Joins the text of every item on every page with "|", so a single contains call can search
    // the whole document.
    static QString pageText(const report::Document& document)
    {
        QStringList texts;
        for (const report::Page& page : document.pages())
            for (const report::PageItem& item : page.items())
                texts << item.text;
        return texts.join(QLatin1Char('|'));
    }
};

// Row 1 is leg 2, so it departs KASE. Pilot names are first and last name joined by a blank, and
// an unassigned seat such as ACM1 reads as null. The lead passenger is marked "* ". Open squawks
// are listed as flight and sequence ("F099-1"), or "Shop" when they have no flight, and the
// corrected S3 is left out.
TEST_P(LogForm, EachLegCarriesItsFlightAircraftCrewPassengersAndOpenSquawks)
{
    const auto rows = LogFormRows::read(db(), QStringLiteral("F100"));
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->value(1, QStringLiteral("Legs_From")).toString(), QStringLiteral("KASE"));
    EXPECT_EQ(rows->value(0, QStringLiteral("Flights_Log_No")).toString(), QStringLiteral("F100"));
    EXPECT_EQ(rows->value(0, QStringLiteral("Aircraft_Acft_Type")).toString(), QStringLiteral("BE20"));
    EXPECT_EQ(rows->value(0, QStringLiteral("Aircraft_VC_Due")).toDate(), QDate(2024, 5, 1)) << "30 days after the check";
    EXPECT_EQ(rows->value(0, QStringLiteral("Captain_Pilot_Name")).toString(), QStringLiteral("Ann Baker"));
    EXPECT_EQ(rows->value(0, QStringLiteral("FirstOfficer_Pilot_Name")).toString(), QStringLiteral("Raj Patel"));
    EXPECT_TRUE(rows->value(0, QStringLiteral("ACM1_Pilot_Name")).isNull());
    EXPECT_EQ(rows->value(0, QStringLiteral("Passengers_List")).toString(), QStringLiteral("* Lee Lead\nMax Guest"));
    EXPECT_EQ(rows->value(0, QStringLiteral("Squawks_List")).toString(),
              QStringLiteral("F099-1  Nav light out\nShop  Seat belt frayed"));
}

// Rows stop at kMaximumLegs, so index 8 is leg 9. An empty flight number reads all flights, each
// still capped: F100's 2 legs plus F200's first 9.
TEST_P(LogForm, AFlightOfTwelveLegsPrintsItsFirstNine)
{
    addFlight("F200", 12);
    const auto rows = LogFormRows::read(db(), QStringLiteral("F200"));
    ASSERT_EQ(rows->size(), LogFormRows::kMaximumLegs);
    EXPECT_EQ(rows->value(8, QStringLiteral("Legs_Leg")).toInt(), 9);
    EXPECT_EQ(LogFormRows::read(db(), QString())->size(), 2 + 9) << "every flight without a number";
}

// With the shipped template chosen, Preview is enabled and F100 prints on one page with flight,
// aircraft type, airports, crew, lead passenger and shop squawk, and no message is shown.
TEST_P(LogForm, TheShippedTemplatePrintsTheFlight)
{
    Options().LogFormTemplate = QStringLiteral("BASIC LOG SHEET");
    TdlgLogForm dialog(*ops);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnPreview"))->isEnabled());
    const auto document = dialog.document(QStringLiteral("F100"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageCount(), 1);
    const QString text = pageText(*document);
    for (const char* expected : {"FLIGHT LOG", "F100", "BE20", "KDEN", "KASE", "Ann Baker", "Raj Patel", "* Lee Lead",
                                 "Shop  Seat belt frayed"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(LogForm, AMissingTemplateLeavesModifyAndPreviewShut)
{
    Options().LogFormTemplate = QStringLiteral("NO SUCH FORM");
    TdlgLogForm dialog(*ops);
    // A template name with no file gives this one message when the dialog opens, and templateNames
    // lists only the file copied in SetUp.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Unable to loadlog form template file (NO SUCH FORM).")});
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnPreview"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnModify"))->isEnabled());
    EXPECT_EQ(TdlgLogForm::templateNames(), QStringList{QStringLiteral("BASIC LOG SHEET")});
    Options().LogFormTemplate = QStringLiteral("BASIC LOG SHEET");
}

// modifyTemplate opens the designer modally and does not return until it closes, so the checks run
// from a zero-delay timer inside the designer's event loop. There the test looks for
// Captain_Pilot_Name among the offered columns, adds a label to band 0, saves and closes. The
// saved file then has one item more in band 0 than the shipped copy.
TEST_P(LogForm, ModifyDesignsTheTemplateFileWithTheFlightColumns)
{
    Options().LogFormTemplate = QStringLiteral("BASIC LOG SHEET");
    TdlgLogForm dialog(*ops);
    bool columnsOffered = false;
    QTimer::singleShot(0, [&columnsOffered] {
        auto* designer = qobject_cast<TfrmReportDesigner*>(QApplication::activeModalWidget());
        // Inside the lambda, a failed ASSERT_NE returns from the lambda only, not from the test.
        ASSERT_NE(designer, nullptr);
        for (int i = 0; i < designer->columnList()->count(); ++i)
            columnsOffered = columnsOffered
                || designer->columnList()->item(i)->data(Qt::UserRole).toString() == QLatin1String("Captain_Pilot_Name");
        designer->addItem(TemplateItem::Kind::Label, 0, QPointF(10, 100));
        designer->save();
        designer->reject();
    });
    dialog.modifyTemplate();
    EXPECT_TRUE(columnsOffered);
    // The designer saves over the copy in the program folder; the file in the source tree stays as
    // the baseline for the item count.
    QFile saved(QDir(os::Folders::programFolder()).filePath(QStringLiteral("BASIC LOG SHEET.rtm")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const CustomTemplate stored = TemplateXml::Read(saved.readAll());
    QFile shipped(QStringLiteral(WG_SOURCE_DIR "/resources/logforms/BASIC LOG SHEET.rtm"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.bands[0].items.size(), TemplateXml::Read(shipped.readAll()).bands[0].items.size() + 1)
        << "the label added in the designer is in the file";
}

WG_BOTH_BACKENDS(LogForm);

} // namespace
