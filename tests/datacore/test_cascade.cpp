/*
 * Tests how deleting a master record takes its detail rows along, and how a key is rewritten
 * across a table. Each test starts from two FLIGHT rows with three FLTLEG legs each, and legs is
 * linked to flights as its detail on Log_No. The one PILOTLOG row points at flight "2", and
 * keepers names that field as a reference that blocks deleting a flight. The tests cover a full
 * delete, a refused delete, a delete that fails halfway and is rolled back, and ReplaceKeyInTable
 * emptying its own filter. Each runs on both backends.
 */
#include "datacore/cascade.h"
#include "platform/db/table.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/clock.h"
#include "support/backends.h"
#include "support/sampletables.h"

using namespace wg;
using namespace wg::db;

namespace {

class Cascade : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        test::createFlightTables(db());
        // PILOTLOG gets just the two fields the reference check needs, and its one row references
        // flight "2".
        schema::createTable(db(), QStringLiteral("PILOTLOG"),
                            parseFieldList(QStringLiteral("Entry_No,CHARACTER,15,0;FltLog_No,CHARACTER,15,0;")));
        for (const char* log : {"1", "2"}) {
            test::insertRow(db(), QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QString::fromLatin1(log)}});
            for (int leg = 1; leg <= 3; ++leg)
                test::insertRow(db(), QStringLiteral("FLTLEG"),
                                {{QStringLiteral("Log_No"), QString::fromLatin1(log)}, {QStringLiteral("Leg"), leg}});
        }
        test::insertRow(db(), QStringLiteral("PILOTLOG"),
                        {{QStringLiteral("Entry_No"), QStringLiteral("e1")}, {QStringLiteral("FltLog_No"), QStringLiteral("2")}});
        flights.setConnection(&db());
        flights.setTableName(QStringLiteral("FLIGHT"));
        flights.setIndexName(QStringLiteral("PRIMARY"));
        legs.setConnection(&db());
        legs.setTableName(QStringLiteral("FLTLEG"));
        legs.setIndexName(QStringLiteral("BYLOGLEG"));
        // Linked this way, legs holds only the three legs of the current flight, following flights
        // as it moves.
        legs.setMaster(&flights, QStringLiteral("Log_No"));
        flights.open();
        legs.open();
    }
    void TearDown() override
    {
        // The detail is closed before its master.
        legs.close();
        flights.close();
        os::Clock::reset();
        BackendTest::TearDown();
    }

    int countLegs(const QString& log)
    {
        // A separate filtered table counts legs per flight, independent of where the linked legs
        // table is positioned.
        Table t(&db(), QStringLiteral("FLTLEG"));
        t.setFilter(filterEquals(QStringLiteral("Log_No"), log));
        t.setFiltered(true);
        t.open();
        return t.recordCount();
    }

    // Each entry pairs a table file name with the field to search for the master's key before a
    // delete is allowed.
    const QList<KeyReference> keepers{{QStringLiteral("PilotLog.ADT"), QStringLiteral("FltLog_No")}};
    ScriptedDialogs dialogs;
    Table flights;
    Table legs;
};

TEST_P(Cascade, DeletesTheMasterWithItsDetailsInOneGo)
{
    ASSERT_TRUE(flights.findKey({QStringLiteral("1")}));
    EXPECT_TRUE(CascadeDelete(flights, QStringLiteral("Log_No"), {&legs}, keepers));
    EXPECT_EQ(countLegs(QStringLiteral("1")), 0);
    EXPECT_EQ(countLegs(QStringLiteral("2")), 3);
    EXPECT_EQ(flights.recordCount(), 1);
    EXPECT_EQ(flights.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("2"));
    // After the delete the master sits on flight "2", and the linked detail shows that flight's
    // three legs.
    EXPECT_EQ(legs.recordCount(), 3) << "the detail follows the next master";
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The detail's controls are enabled again once the cascade finishes.
    EXPECT_FALSE(legs.controlsDisabled());
}

TEST_P(Cascade, AReferencedKeyIsRefusedAndNothingChanges)
{
    ASSERT_TRUE(flights.findKey({QStringLiteral("2")}));
    EXPECT_FALSE(CascadeDelete(flights, QStringLiteral("Log_No"), {&legs}, keepers));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Item is referenced elsewhere in the database. Unable to erase")});
    EXPECT_EQ(flights.recordCount(), 2);
    EXPECT_EQ(countLegs(QStringLiteral("2")), 3);
    // Surrounding spaces are ignored, so " 2 " matches "2", and an all-blank key is reported as
    // not referenced.
    EXPECT_TRUE(IsReferenced(db(), QStringLiteral(" 2 "), QStringLiteral("PILOTLOG"), QStringLiteral("FltLog_No")));
    EXPECT_FALSE(IsReferenced(db(), QStringLiteral("   "), QStringLiteral("PILOTLOG"), QStringLiteral("FltLog_No")));
}

TEST_P(Cascade, AFailureHalfwayRollsEverythingBack)
{
    // Another workstation edits the last leg: the deletion cannot finish.
    const auto other = connectAgain();
    Table busyLeg(other.get(), QStringLiteral("FLTLEG"));
    busyLeg.open();
    ASSERT_TRUE(busyLeg.locate({QStringLiteral("Log_No"), QStringLiteral("Leg")}, {QStringLiteral("1"), 3}));
    busyLeg.edit();

    ASSERT_TRUE(flights.findKey({QStringLiteral("1")}));
    EXPECT_FALSE(CascadeDelete(flights, QStringLiteral("Log_No"), {&legs}, keepers));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record deletion failed. Try again later.")});
    EXPECT_EQ(countLegs(QStringLiteral("1")), 3);
    EXPECT_EQ(flights.recordCount(), 2);
    EXPECT_EQ(legs.recordCount(), 3);
    EXPECT_FALSE(db().inTransaction());
    // Ends the second connection's edit.
    busyLeg.cancel();
}

TEST_P(Cascade, KeyReplacementRewritesEveryFilteredRecord)
{
    Table cascade;
    OpenCascadeTable(cascade, db(), QStringLiteral("FltLeg.ADT"), filterEquals(QStringLiteral("Log_No"), QStringLiteral("1")), true);
    EXPECT_EQ(cascade.recordCount(), 3);
    {
        Transaction transaction(db());
        // Each rewritten record no longer passes the Log_No = 1 filter, which is why the table
        // empties. The caller supplies and commits the transaction.
        ReplaceKeyInTable(cascade, QStringLiteral("Log_No"), QStringLiteral("1A"));
        transaction.commit();
    }
    EXPECT_TRUE(cascade.isEmpty());
    EXPECT_EQ(countLegs(QStringLiteral("1A")), 3);
    EXPECT_EQ(countLegs(QStringLiteral("1")), 0);

    // A filter the new value still passes would never empty: refused, not looped.
    OpenCascadeTable(cascade, db(), QStringLiteral("FLTLEG"), QStringLiteral("Leg = 1"), true);
    EXPECT_THROW(ReplaceKeyInTable(cascade, QStringLiteral("Log_No"), QStringLiteral("X")), DbError);
}

WG_BOTH_BACKENDS(Cascade);

} // namespace
