/*
 * Tests CopyPilotChecks, which copies check rides, ratings or both from a given pilot onto the
 * pilot shown in tblPilots. The fixture fixes the clock at 1 May 2024, seeds P1 with one check
 * ride of his own and P2 with three check rides and two ratings, and shows P1. The helpers read
 * stored rows straight from the database in a fixed order, so that copies and sources can be
 * compared field by field. The cases cover both kinds and each alone, a pilot copied onto himself,
 * a forced key clash partway through, and a user without the right to modify.
 */
#include "datacore/rights.h"
#include "pilots/pilotcheckcopy.h"
#include "pilots/pilotssubsystem.h"
#include "platform/db/expression.h"
#include "support/opsmodule.h"

#include <QBitArray>
#include <memory>

using namespace wg;
using namespace wg::db;

namespace {

// The clock's date; every copied check ride is dated with it.
const QDate kToday(2024, 5, 1);
const QString kChkRideFailed = QStringLiteral("Checkride copy failed. Try again later.");
const QString kRatingFailed = QStringLiteral("Rating copy failed. Try again later.");

// The check rides of pilot P2, and the due date each copy gets when done today.
struct SourceChkRide {
    const char* key;
    int seqNo;
    const char* description;
    QDate done;
    int count;
    const char* unit;
    QDate copyDue;
};
// Worked dues from 1 May 2024: 6 months to the end of that month gives 30 November 2024, 12 months
// gives 31 May 2025, and 15 days gives 16 May 2024.
const SourceChkRide kChkRides[] = {
    {"C1", 1, "Instrument Check (297)", QDate(2024, 2, 10), 6, "M", QDate(2024, 11, 30)},
    {"C2", 2, "Route Check (299)", QDate(2023, 8, 31), 12, "M", QDate(2025, 5, 31)},
    {"C3", 3, "Line Check", QDate(2024, 4, 20), 15, "D", QDate(2024, 5, 16)},
};
// The six check date fields of a rating; the sources have all of them set, and copies are expected
// to have none.
const char* const kCheckDates[] = {"Check_Date",   "Check_Date_1",   "Check_Date_B",
                                   "Check_Date_A1", "Check_Date_A23", "Check_Date_A48"};

// Pilot P1 shown, with a check ride of his own; pilot P2 with the three check rides above and
// two ratings whose 293 checks are all done. The local clock reads 1 May 2024 and moves a
// millisecond a reading.
class PilotCheckCopy : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Keys are drawn from the clock, so each reading advances a millisecond to keep them
        // apart.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable {
            return QDateTime(kToday, QTime(9, 0), Qt::UTC).addMSecs(++tick);
        });
        rules = InstallPilotRules(*ops);
        // Opened for the pilot tables' use; TearDown closes it again with false.
        ASSERT_TRUE(ops->OpenPilotGroup(true));
        // P1 first: moving back to him ends his "just added" leave from the rights.
        addPilot(QStringLiteral("P1"), QStringLiteral("Able"));
        addPilot(QStringLiteral("P2"), QStringLiteral("Baker"));
        // C0's SeqNo of 9 sorts it after the copies' 1 to 3, so in SeqNo order it comes last.
        addRow("CHKRIDES", {{"ChkRide_No", "C0"}, {"Pilot_No", "P1"}, {"SeqNo", 9}, {"Description", "Company Indoc"},
                            {"Check_Date", QDate(2024, 1, 5)}, {"Valid_Count", 12}, {"Valid_DM", "M"}});
        // The sources' Check_Due of 1 January 2030 differs from every expected copy due, so a due
        // carried over instead of worked out would fail.
        for (const SourceChkRide& c : kChkRides)
            addRow("CHKRIDES", {{"ChkRide_No", c.key}, {"Pilot_No", "P2"}, {"SeqNo", c.seqNo}, {"Description", c.description},
                                {"Check_Date", c.done}, {"Valid_Count", c.count}, {"Valid_DM", c.unit},
                                {"Check_Due", QDate(2030, 1, 1)}});
        // BE20 sorts before C208, which fixes the order ratingsOf returns them in.
        addRating("R1", "BE20", "MEL", 12);
        addRating("R2", "C208", "SEL", 24);
        show(QStringLiteral("P1"));
    }
    void TearDown() override
    {
        // ops may be unset if the module's setup never got that far.
        if (ops)
            ops->OpenPilotGroup(false);
        OpsModule::TearDown();
    }

    Table& pilots() { return ops->table(QStringLiteral("tblPilots")); }

    // Every rating belongs to P2, issued 1 June 2010, with all six checks done on 15 August 2023
    // and due 31 August 2024.
    void addRating(const char* key, const char* type, const char* ratingClass, int count)
    {
        QVariantMap values{{"Rating_No", key},     {"Pilot_No", "P2"},    {"Category", "AIR"},
                           {"Class", ratingClass}, {"Type", type},        {"Valid_Count", count},
                           {"Valid_DM", "M"},      {"Issue_Date", QDate(2010, 6, 1)}, {"Check_Due", QDate(2024, 8, 31)}};
        for (const char* date : kCheckDates)
            values.insert(QString::fromLatin1(date), QDate(2023, 8, 15));
        addRow("RATINGS", values);
    }

    void show(const QString& pilotNo)
    {
        // Refreshed so that rows added after the table opened can be located.
        pilots().refresh();
        ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), pilotNo)) << pilotNo.toStdString();
    }

    // A pilot of his own to copy onto, shown.
    void showNewPilot(const QString& pilotNo)
    {
        addPilot(pilotNo, QStringLiteral("Cole"));
        show(pilotNo);
    }

    // A pilot's stored records of a table in the order of the field.
    QList<QVariantMap> stored(const char* table, const QString& pilotNo, const char* order)
    {
        // A table of its own on the database, so reading does not move the window's tables.
        Table t(&db(), QString::fromLatin1(table));
        t.setIndexFieldNames(QString::fromLatin1(order));
        // Only the given pilot's rows are read.
        t.setFilter(filterEquals(QStringLiteral("Pilot_No"), pilotNo));
        t.setFiltered(true);
        t.open();
        QList<QVariantMap> rows;
        for (t.first(); !t.eof(); t.next()) {
            QVariantMap row;
            // Every field goes into the map, so two lists compare equal only if each row matches
            // in every field.
            for (const auto& f : t.fields())
                row.insert(f->name(), f->value());
            rows << row;
        }
        return rows;
    }
    QList<QVariantMap> chkRidesOf(const QString& pilotNo) { return stored("CHKRIDES", pilotNo, "SeqNo"); }
    QList<QVariantMap> ratingsOf(const QString& pilotNo) { return stored("RATINGS", pilotNo, "Type"); }

    void logIn(const QString& pilotNo, std::initializer_list<int> granted)
    {
        // Starts with no rights and sets only those listed, the opposite of the window tests'
        // logIn.
        QBitArray rights(Right::Highest + 1);
        for (int right : granted)
            rights.setBit(right);
        ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), pilotNo, rights));
    }

    PilotsSubsystem rules;
};

TEST_P(PilotCheckCopy, BothAddNewCheckRidesDoneTodayAndRatingsWithoutChecks)
{
    // Snapshots taken before the copy, to show afterwards that P2's records are unchanged.
    const QList<QVariantMap> sourceChkRides = chkRidesOf(QStringLiteral("P2"));
    const QList<QVariantMap> sourceRatings = ratingsOf(QStringLiteral("P2"));

    ASSERT_TRUE(CopyPilotChecks(*ops, rules, QStringLiteral("P2"), PilotCopyKind::Both));

    const QList<QVariantMap> chkRides = chkRidesOf(QStringLiteral("P1"));
    // C0 plus the three copies.
    ASSERT_EQ(chkRides.size(), 4);
    EXPECT_EQ(chkRides.last().value(QStringLiteral("ChkRide_No")).toString(), QStringLiteral("C0")) << "his own stays";
    // Seeded with the source keys and C0, so each copy's key must differ from all of them and from
    // the copies before it.
    QStringList keys{QStringLiteral("C0"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")};
    // In SeqNo order the first three rows are the copies, matching kChkRides entry by entry.
    for (int i = 0; i < 3; ++i) {
        const SourceChkRide& source = kChkRides[i];
        const QVariantMap& copy = chkRides.at(i);
        SCOPED_TRACE(source.description);
        EXPECT_EQ(copy.value(QStringLiteral("SeqNo")).toInt(), source.seqNo);
        EXPECT_EQ(copy.value(QStringLiteral("Description")).toString(), QString::fromLatin1(source.description));
        EXPECT_EQ(copy.value(QStringLiteral("Valid_Count")).toInt(), source.count);
        EXPECT_EQ(copy.value(QStringLiteral("Valid_DM")).toString(), QString::fromLatin1(source.unit));
        EXPECT_EQ(copy.value(QStringLiteral("Check_Date")).toDate(), kToday);
        EXPECT_EQ(copy.value(QStringLiteral("Check_Due")).toDate(), source.copyDue) << "due from today";
        const QString key = copy.value(QStringLiteral("ChkRide_No")).toString();
        EXPECT_FALSE(key.isEmpty() || keys.contains(key)) << "a new key";
        keys << key;
    }

    const QList<QVariantMap> ratings = ratingsOf(QStringLiteral("P1"));
    ASSERT_EQ(ratings.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QVariantMap& source = sourceRatings.at(i);
        const QVariantMap& copy = ratings.at(i);
        SCOPED_TRACE(source.value(QStringLiteral("Type")).toString().toStdString());
        // These fields are carried over unchanged; the check dates and due are not.
        for (const char* kept : {"Category", "Class", "Type", "Valid_Count", "Valid_DM"})
            EXPECT_EQ(copy.value(QString::fromLatin1(kept)), source.value(QString::fromLatin1(kept))) << kept;
        for (const char* date : kCheckDates)
            EXPECT_TRUE(copy.value(QString::fromLatin1(date)).isNull()) << date;
        EXPECT_TRUE(copy.value(QStringLiteral("Check_Due")).isNull()) << "no checks, no due";
        EXPECT_NE(copy.value(QStringLiteral("Rating_No")), source.value(QStringLiteral("Rating_No")));
    }

    EXPECT_EQ(chkRidesOf(QStringLiteral("P2")), sourceChkRides) << "the \"From\" pilot is not touched";
    EXPECT_EQ(ratingsOf(QStringLiteral("P2")), sourceRatings);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The working message was shown during the copy and is closed again afterwards.
    EXPECT_TRUE(dialogs.workingLog().contains(QStringLiteral("Copying pilot check records...")));
    EXPECT_FALSE(dialogs.workingShown());
    EXPECT_FALSE(dialogs.busy());
    // The window's own tables were refreshed to show the copies.
    EXPECT_EQ(ops->table(QStringLiteral("tblChkRides")).recordCount(), 4) << "the window's tables show the copies";
    EXPECT_EQ(ops->table(QStringLiteral("tblRatings")).recordCount(), 2);
}

TEST_P(PilotCheckCopy, EachKindAloneCopiesOnlyThatKind)
{
    struct Case {
        const char* to;
        PilotCopyKind kind;
        int chkRides, ratings;
    };
    // Each case copies onto a fresh pilot, so counts do not mix between cases.
    const Case cases[] = {
        {"P3", PilotCopyKind::Checkrides, 3, 0},
        {"P4", PilotCopyKind::Ratings, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const QString to = QString::fromLatin1(c.to);
        showNewPilot(to);
        ASSERT_TRUE(CopyPilotChecks(*ops, rules, QStringLiteral("P2"), c.kind));
        EXPECT_EQ(chkRidesOf(to).size(), c.chkRides);
        EXPECT_EQ(ratingsOf(to).size(), c.ratings);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(PilotCheckCopy, APilotCopiedOntoHimselfGetsNothing)
{
    show(QStringLiteral("P2"));
    // The trailing space in "P2 " is still taken as the shown pilot himself: nothing is copied,
    // the call returns true and no working message appears.
    EXPECT_TRUE(CopyPilotChecks(*ops, rules, QStringLiteral("P2 "), PilotCopyKind::Both));
    EXPECT_EQ(chkRidesOf(QStringLiteral("P2")).size(), 3);
    EXPECT_EQ(ratingsOf(QStringLiteral("P2")).size(), 2);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.workingLog().isEmpty());
}

// The failing copy draws the key the copy before it took, as a workstation whose clock ran
// behind would: the engine refuses it after the first copy was written.
TEST_P(PilotCheckCopy, AFailurePartWayLeavesNothingOfThatKindAndTheOtherKindCopied)
{
    struct Case {
        const char* to;
        const char* failingTable;
        const char* keyField;
        QString message;
        int chkRides, ratings;
    };
    const Case cases[] = {
        {"P3", "tblChkRides", "ChkRide_No", kChkRideFailed, 0, 2},
        {"P4", "tblRatings", "Rating_No", kRatingFailed, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingTable);
        const QString to = QString::fromLatin1(c.to);
        showNewPilot(to);
        dialogs.clear();
        Table& failing = ops->table(QString::fromLatin1(c.failingTable));
        // The hook below is tied to this object; the retry is made after it is reset.
        auto injector = std::make_unique<QObject>();
        int posts = 0;
        const QString keyField = QString::fromLatin1(c.keyField);
        // Shared because the lambda is copied into the table's event list and must still write the
        // same string.
        auto firstKey = std::make_shared<QString>();
        // The first post records its key and the second is given that same key, so the engine
        // refuses the second copy.
        failing.events.beforePost.add(EventPhase::Window, [&posts, firstKey, keyField](Table& t) {
            if (++posts == 1)
                *firstKey = t.field(keyField)->asString();
            else if (posts == 2)
                t.field(keyField)->setValue(*firstKey);
        }, injector.get());

        EXPECT_FALSE(CopyPilotChecks(*ops, rules, QStringLiteral("P2"), PilotCopyKind::Both));
        EXPECT_EQ(posts, 2) << "the failure came with the second copy";
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        // The failed copy leaves no transaction open.
        EXPECT_FALSE(ops->adcOps()->inTransaction());
        EXPECT_FALSE(dialogs.busy());
        // The failed kind left nothing behind while the other kind was copied in full.
        EXPECT_EQ(chkRidesOf(to).size(), c.chkRides);
        EXPECT_EQ(ratingsOf(to).size(), c.ratings);
        EXPECT_EQ(failing.state(), Table::State::Browse);
        EXPECT_EQ(failing.recordCount(), 0) << "the window's table shows no copy that went";

        injector.reset();
        // Only the kind that failed is copied again: no check rides stored means the check rides
        // failed.
        const PilotCopyKind retry = c.chkRides == 0 ? PilotCopyKind::Checkrides : PilotCopyKind::Ratings;
        EXPECT_TRUE(CopyPilotChecks(*ops, rules, QStringLiteral("P2"), retry)) << "tried again";
        EXPECT_EQ(chkRidesOf(to).size(), 3);
        EXPECT_EQ(ratingsOf(to).size(), 2);
    }
    EXPECT_EQ(chkRidesOf(QStringLiteral("P2")).size(), 3);
    EXPECT_EQ(ratingsOf(QStringLiteral("P2")).size(), 2);
}

TEST_P(PilotCheckCopy, AUserWhoMayNotModifyTheShownPilotIsToldOnceAndGetsNothing)
{
    // Logged in as P2 with only PLModS, while the shown pilot is P1.
    logIn(QStringLiteral("P2"), {Right::PLModS});
    EXPECT_FALSE(CopyPilotChecks(*ops, rules, QStringLiteral("P2"), PilotCopyKind::Both));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("[2002] You have not been granted permission to perform the requested "
                                         "function. See your system administrator.")});
    // P1 still has only his own check ride and no ratings.
    EXPECT_EQ(chkRidesOf(QStringLiteral("P1")).size(), 1);
    EXPECT_TRUE(ratingsOf(QStringLiteral("P1")).isEmpty());
    EXPECT_FALSE(ops->adcOps()->inTransaction());
}

// Instantiates the fixture so the TEST_P cases above run.
WG_BOTH_BACKENDS(PilotCheckCopy);

} // namespace
