/*
 * Tests the dialog that copies one pilot's check records onto the pilot currently shown, on both
 * backends. The fixture fixes the clock, installs the pilot rules and opens the pilot group. It
 * seeds two pilots, with P2 owning two check rides and one rating, and positions the pilot table
 * on P1 so P1 is the "to" pilot. The test chooses P2 and "Both", presses OK, and then counts
 * stored rows per pilot through a separate filtered table.
 */
#include "pilots/dlgcopypilot.h"
#include "pilots/pilotssubsystem.h"
#include "platform/db/expression.h"
#include "support/opsmodule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

using namespace wg;
using namespace wg::db;

namespace {

// Ann Able (P1) shown; Al Baker (P2) with two check rides and a rating.
class CopyPilotDialog : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Each call to the clock returns 09:00 UTC on 1 May 2024 plus one more millisecond, so
        // successive time stamps are distinct and increasing.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable {
            return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addMSecs(++tick);
        });
        rules = InstallPilotRules(*ops);
        ASSERT_TRUE(ops->OpenPilotGroup(true));
        // P2 is added first, so the list's order by last name is not simply insertion order. The
        // padded first name shows trimmed as "Al Baker".
        addRow("PILOTS", {{"Pilot_No", "P2"}, {"First_Name", "  Al "}, {"Last_Name", "Baker"}});
        addRow("PILOTS", {{"Pilot_No", "P1"}, {"First_Name", "Ann"}, {"Last_Name", "Able"}});
        addRow("CHKRIDES", {{"ChkRide_No", "C1"}, {"Pilot_No", "P2"}, {"SeqNo", 1}, {"Description", "Route Check (299)"},
                            {"Valid_Count", 12}, {"Valid_DM", "M"}});
        addRow("CHKRIDES", {{"ChkRide_No", "C2"}, {"Pilot_No", "P2"}, {"SeqNo", 2}, {"Description", "Line Check"},
                            {"Valid_Count", 6}, {"Valid_DM", "M"}});
        addRow("RATINGS", {{"Rating_No", "R1"}, {"Pilot_No", "P2"}, {"Category", "AIR"}, {"Class", "MEL"},
                           {"Type", "BE20"}, {"Valid_Count", 12}, {"Valid_DM", "M"}});
        // The module's table is refreshed so the rows added directly are visible before P1 is
        // located.
        pilots().refresh();
        ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    }
    void TearDown() override
    {
        if (ops)
            ops->OpenPilotGroup(false);
        OpsModule::TearDown();
    }

    Table& pilots() { return ops->table(QStringLiteral("tblPilots")); }

    // Counts the rows stored for a pilot through a new table filtered on Pilot_No, independent of
    // the module's open tables.
    int storedCount(const char* table, const char* pilotNo)
    {
        Table t(&db(), QString::fromLatin1(table));
        t.setFilter(filterEquals(QStringLiteral("Pilot_No"), QString::fromLatin1(pilotNo)));
        t.setFiltered(true);
        t.open();
        return t.recordCount();
    }

    PilotsSubsystem rules;
};

TEST_P(CopyPilotDialog, ChoosingAPilotAndBothCopiesHisChecksToTheShownPilot)
{
    TdlgCopyPilot dialog(*ops, rules);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Copy Pilot Checks"));
    EXPECT_EQ(dialog.kindList()->currentText(), QStringLiteral("Checkrides"));
    EXPECT_EQ(dialog.toLabel()->text(), QStringLiteral("Ann Able"));
    // No "From" pilot is chosen when the dialog opens.
    EXPECT_EQ(dialog.fromList()->currentIndex(), -1);
    ASSERT_EQ(dialog.fromList()->count(), 2);
    EXPECT_EQ(dialog.fromList()->itemText(0), QStringLiteral("Ann Able")) << "by last name";
    EXPECT_EQ(dialog.fromList()->itemText(1), QStringLiteral("Al Baker"));
    const QString note = QStringLiteral("Note: Pilot Checks for the \"From\" pilot will NOT be modified or deleted.");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblNote"))->text(), note);

    dialog.fromList()->setCurrentIndex(dialog.fromList()->findData(QStringLiteral("P2")));
    dialog.kindList()->setCurrentIndex(dialog.kindList()->findText(QStringLiteral("Both")));
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // P1 receives both check rides and the rating, while P2's own check rides stay on file.
    EXPECT_EQ(storedCount("CHKRIDES", "P1"), 2);
    EXPECT_EQ(storedCount("RATINGS", "P1"), 1);
    EXPECT_EQ(storedCount("CHKRIDES", "P2"), 2) << "the \"From\" pilot keeps his";
    // The module's open tables also show the copied rows, not only the stored ones.
    EXPECT_EQ(ops->table(QStringLiteral("tblChkRides")).recordCount(), 2);
    EXPECT_EQ(ops->table(QStringLiteral("tblRatings")).recordCount(), 1);
    EXPECT_TRUE(dialogs.workingLog().contains(QStringLiteral("Copying pilot check records...")));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

WG_BOTH_BACKENDS(CopyPilotDialog);

} // namespace
