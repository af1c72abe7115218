/*
 * Tests the shared helper routines. The erase confirmation and folder questions are driven through
 * ScriptedDialogs, which supplies answers and records what was shown and beeped. The remaining
 * tests cover the version text, path helpers, date-format conversion, time-of-day stepping and the
 * last-modified message of a record.
 */
#include "datacore/commonroutines.h"
#include "platform/db/memtable.h"
#include "platform/dialogs/scripteddialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wg;

namespace {

TEST(ConfirmErase, TheTypedYesAndTheCascadeQuestion)
{
    // yesNo lists the scripted answers to yes/no questions in order, and typed is the reply to the
    // text prompt, where nullopt stands for no reply. questions is the expected number of dialogs,
    // each with one beep.
    struct Case {
        bool verifyDeletes;
        bool cascade;
        std::vector<bool> yesNo;
        std::optional<QString> typed;
        bool expected;
        int questions;
    };
    // Without verification one question decides, even for a cascade. With verification the typed
    // word must be "yes" in any letter case: "Y" or no reply refuses, and a No to the first
    // question stops there. A cascade adds a third question, and a No to it refuses.
    const Case cases[] = {
        {false, false, {true}, std::nullopt, true, 1},
        {false, true, {true}, std::nullopt, true, 1},
        {true, false, {true}, QStringLiteral("yes"), true, 2},
        {true, false, {true}, QStringLiteral("Y"), false, 2},
        {true, false, {true}, std::nullopt, false, 2},
        {true, false, {false}, std::nullopt, false, 1},
        {true, true, {true, true}, QStringLiteral("YES"), true, 3},
        {true, true, {true, false}, QStringLiteral("Yes"), false, 3},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        SetVerifyDeletes(c.verifyDeletes);
        for (bool answer : c.yesNo)
            dialogs.answerYesNo(answer);
        dialogs.answerInput(c.typed);
        EXPECT_EQ(ConfirmErase(QStringLiteral("this flight"), c.cascade), c.expected);
        EXPECT_EQ(dialogs.shown().size(), c.questions);
        EXPECT_EQ(dialogs.beeps(), c.questions);
        EXPECT_EQ(dialogs.texts().front(), QStringLiteral("You have chosen to erase this flight. There will be no way to "
                                                          "restore this record! Are you sure you want to erase it?"));
        if (c.questions > 1) {
            EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("Erase this flight."));
            EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("Please confirm by typing \"Yes\", then click OK"));
        }
        if (c.questions > 2) {
            EXPECT_EQ(dialogs.texts()[2],
                      QStringLiteral("ALL information associated with this this flight will also be erased! Proceed?"));
        }
    }
    // SetVerifyDeletes is not scoped to a case, so it is set back to true after the loop.
    SetVerifyDeletes(true);
}

TEST(CommonRoutines, PathsVersionsAndFormats)
{
    // The default second argument adds the "L" after major.minor, and an empty one leaves it off.
    // The third and fourth parts become Release and Build, and an empty version gives the fallback
    // text.
    EXPECT_EQ(VersionText(QStringLiteral("3.5.9.1")), QStringLiteral("3.5L  Release 9  Build 1"));
    EXPECT_EQ(VersionText(QStringLiteral("3.5.9.1"), QString()), QStringLiteral("3.5  Release 9  Build 1"));
    EXPECT_EQ(VersionText(QString()), QStringLiteral("Version Information Not Found"));
    // Adds the separator only when missing. A bare drive such as "C:" and URL-style locations stay
    // as given, and an empty path becomes "/".
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("/data")), QStringLiteral("/data/"));
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("/data/")), QStringLiteral("/data/"));
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("C:")), QStringLiteral("C:"));
    EXPECT_EQ(AddPathDelimiter(QString()), QStringLiteral("/"));
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("postgresql://db/ops")), QStringLiteral("postgresql://db/ops"));
    EXPECT_FALSE(IsLocalPath(QStringLiteral("postgresql://db:5432/ops")));
    EXPECT_TRUE(IsLocalPath(QStringLiteral("/srv/wingledger/")));
    // A path without a separator is returned unchanged, while StripFileExt drops both the folder
    // and the extension.
    EXPECT_EQ(FolderOfPath(QStringLiteral("/a/b/c.adt")), QStringLiteral("/a/b"));
    EXPECT_EQ(FolderOfPath(QStringLiteral("c.adt")), QStringLiteral("c.adt"));
    EXPECT_EQ(StripFileExt(QStringLiteral("/a/b/Flight.ADT")), QStringLiteral("Flight"));
    EXPECT_EQ(AdsDateFormat(QStringLiteral("mm/dd/yyyy")), QStringLiteral("mm/dd/ccyy"));
    // Steps in minutes and wraps around midnight both ways: 10:50 + 15 = 11:05, 00:00:30 − 1 =
    // 23:59:30.
    EXPECT_EQ(StepTimeOfDay(-1, QTime(0, 0, 30)), QTime(23, 59, 30));
    EXPECT_EQ(StepTimeOfDay(1, QTime(23, 59)), QTime(0, 0));
    EXPECT_EQ(StepTimeOfDay(15, QTime(10, 50)), QTime(11, 5));
}

TEST(CommonRoutines, EnsureDataFolderAsksBeforeCreating)
{
    QTemporaryDir root;
    // Three folder levels are missing, and the No and then Yes answers are given in order.
    const QString folder = QDir(root.path()).filePath(QStringLiteral("a/b/Data/"));
    ScriptedDialogs dialogs;
    dialogs.answerYesNo(false);
    EXPECT_FALSE(EnsureDataFolder(folder));
    EXPECT_FALSE(QDir(folder).exists());
    dialogs.answerYesNo(true);
    EXPECT_TRUE(EnsureDataFolder(folder));
    EXPECT_TRUE(QDir(folder).exists());
    // Only the two calls on the missing folder ask the question, so texts holds exactly two
    // messages.
    EXPECT_TRUE(EnsureDataFolder(folder)) << "an existing folder asks nothing";
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Data folder [%1] does not exist. Create it?").arg(folder),
                                            QStringLiteral("Data folder [%1] does not exist. Create it?").arg(folder)}));
}

TEST(CommonRoutines, WhoLastModifiedARecord)
{
    ScriptedDialogs dialogs;
    // The expected message trims the leading spaces of ModifiedBy and shows the UTC time to the
    // minute marked GMT. The table without these fields adds no message.
    db::MemTable stamped(db::parseFieldList(QStringLiteral("Modified,TIMESTAMP,8,0;ModifiedBy,CHARACTER,25,0;")));
    stamped.open();
    stamped.append();
    stamped.field(QStringLiteral("Modified"))->setValue(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 59), Qt::UTC));
    stamped.field(QStringLiteral("ModifiedBy"))->setValue(QStringLiteral("  JSMITH"));
    stamped.post();
    ShowModifiedBy(&stamped);
    db::MemTable plain(db::parseFieldList(QStringLiteral("Name,CHARACTER,10,0;")));
    plain.open();
    ShowModifiedBy(&plain);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record last modified by JSMITH on 2026-12-13 14:05 GMT.")});
}

} // namespace
