/*
 * Tests record navigation on Table: bof and eof at the ends, master-detail ranges, locate, findKey
 * and bookmarks, expression and conditional tags, long walks, and reads that see another
 * connection's changes. SetUp gives every test the same rows. FLIGHT gets three log numbers, and
 * FLTLEG gets three legs under log "10", inserted out of order, plus one under "9". Under
 * BYLOGLEG, Log_No compares as text, so "10" sorts before "9": the first leg is 10/1 and the last
 * is 9/1.
 */
#include "platform/db/table.h"
#include "support/backends.h"
#include "support/sampletables.h"

using namespace wg;
using namespace wg::db;

namespace {

class Navigation : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Return before creating any table when the base setup skipped the test or already
        // recorded a failure.
        if (IsSkipped() || HasFailure())
            return;
        test::createFlightTables(db());
        for (const char* log : {"9", "10", "100"})
            test::insertRow(db(), QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QString::fromLatin1(log)}});
        // Legs inserted out of order: the index, not the insertion, orders them.
        for (int leg : {3, 1, 2})
            addLeg(QStringLiteral("10"), leg);
        // Log "100" gets no legs, which gives DetailFollowsItsMasterRange its empty detail range.
        addLeg(QStringLiteral("9"), 1);
    }

    // From defaults to "KDEN", so only a row that locate must find needs its own value.
    void addLeg(const QString& log, int leg, const QString& from = QStringLiteral("KDEN"))
    {
        test::insertRow(db(), QStringLiteral("FLTLEG"),
                        {{QStringLiteral("Log_No"), log}, {QStringLiteral("Leg"), leg}, {QStringLiteral("From"), from}});
    }

    // Collects one field as text for each record from first() until eof; an integer Leg of 1 comes
    // out as "1". The table is left on its last record with eof set.
    static QStringList walk(Table& t, const char* field = "Leg")
    {
        QStringList seen;
        for (t.first(); !t.eof(); t.next())
            seen << t.field(QString::fromLatin1(field))->asString();
        return seen;
    }
};

// bof is set on open and by a prior() that fails; eof is set by last() and by a next() that fails.
// A move that fails leaves the current record as it was.
TEST_P(Navigation, BofEofFollowTheMovesOfTheOriginal)
{
    Table legs(&db(), QStringLiteral("FltLeg"));
    legs.setIndexName(QStringLiteral("BYLOGLEG"));
    legs.open();
    EXPECT_TRUE(legs.bof());
    EXPECT_FALSE(legs.eof());
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 1);
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("10"));

    legs.prior();
    EXPECT_TRUE(legs.bof());
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 1) << "prior at the first record stays";

    legs.last();
    // last() sets eof at once, even though the record is still current and readable.
    EXPECT_TRUE(legs.eof());
    EXPECT_FALSE(legs.bof());
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("9"));
    legs.next();
    EXPECT_TRUE(legs.eof());
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("9"));

    QStringList backwards;
    // bof only turns true on the prior() that fails at 10/1, so 10/1 is still collected, giving
    // four entries rather than three.
    for (legs.last(); !legs.bof(); legs.prior())
        backwards << legs.field(QStringLiteral("Log_No"))->asString() + QLatin1Char('/') + legs.field(QStringLiteral("Leg"))->asString();
    EXPECT_EQ(backwards, (QStringList{QStringLiteral("9/1"), QStringLiteral("10/3"), QStringLiteral("10/2"), QStringLiteral("10/1")}));
    EXPECT_EQ(legs.recordCount(), 4);

    // Legs only run from 1 to 3, so this filter leaves a view with no records.
    Table empty(&db(), QStringLiteral("FLTLEG"));
    empty.setFilter(QStringLiteral("Leg > 99"));
    empty.setFiltered(true);
    empty.open();
    EXPECT_TRUE(empty.bof() && empty.eof() && empty.isEmpty());
    // With no current record, a field reads as null instead of throwing.
    EXPECT_TRUE(empty.field(QStringLiteral("Leg"))->isNull());
    empty.next();
    EXPECT_TRUE(empty.eof());
}

TEST_P(Navigation, DetailFollowsItsMasterRange)
{
    // Mixed case and the ".ADT" suffix still open FLIGHT and FLTLEG.
    Table flights(&db(), QStringLiteral("Flight.ADT"));
    flights.setIndexName(QStringLiteral("BYVALLOGNO"));
    Table legs(&db(), QStringLiteral("FltLeg.ADT"));
    legs.setIndexName(QStringLiteral("BYLOGLEG"));
    // The detail shows only legs whose Log_No equals the master's current Log_No; the link is set
    // before either table opens.
    legs.setMaster(&flights, QStringLiteral("Log_No"));
    flights.open();
    legs.open();

    EXPECT_EQ(walk(flights, "Log_No"), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}))
        << "BYVALLOGNO orders by the number's value";
    // walk() left flights on "100", so go back to "9" and its single leg.
    flights.first();
    EXPECT_EQ(walk(legs), QStringList{QStringLiteral("1")});
    flights.next();
    // Log "10" gives its legs as 1, 2, 3 in index order.
    EXPECT_EQ(walk(legs), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(legs.recordCount(), 3);
    flights.next();
    EXPECT_TRUE(legs.isEmpty());
    EXPECT_EQ(legs.recordCount(), 0);

    // A master being inserted has no details.
    flights.first();
    // A master in append state has no key yet, so its detail range is empty; cancel returns to "9"
    // and its one leg.
    flights.append();
    EXPECT_TRUE(legs.isEmpty());
    flights.cancel();
    EXPECT_EQ(legs.recordCount(), 1);
    // Log "100" has no legs, so the new leg will be the only one in its range.
    flights.last();

    // A new detail record takes the master's key.
    legs.append();
    legs.field(QStringLiteral("Leg"))->setValue(1);
    legs.post();
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("100"));
    // A count of 1 shows that the posted leg landed in the "100" range.
    EXPECT_EQ(legs.recordCount(), 1);

    flights.close();
    EXPECT_TRUE(legs.isEmpty()) << "a closed master leaves the detail empty";
}

TEST_P(Navigation, LocateFindKeyAndBookmarks)
{
    // From "kasp1" differs from "KASP" in both case and length, which is what the locate options
    // must bridge. The BYLOGLEG order becomes 10/1, 10/2, 10/3, 20/1, 9/1.
    addLeg(QStringLiteral("20"), 1, QStringLiteral("kasp1"));
    Table legs(&db(), QStringLiteral("FLTLEG"));
    legs.setIndexName(QStringLiteral("BYLOGLEG"));
    legs.open();

    // Field names match regardless of letter case, and each value pairs with the name at the same
    // position.
    EXPECT_TRUE(legs.locate({QStringLiteral("log_no"), QStringLiteral("LEG")}, {QStringLiteral("10"), 2}));
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 2);
    const Bookmark mark = legs.bookmark();
    // With default options, "KASP" does not match "kasp1".
    EXPECT_FALSE(legs.locate(QStringLiteral("From"), QStringLiteral("KASP")));
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 2) << "a failed locate does not move";
    // With both LocateOptions flags set, "KASP" matches "kasp1".
    EXPECT_TRUE(legs.locate(QStringLiteral("From"), QStringLiteral("KASP"), LocateOptions{true, true}));
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("20"));

    EXPECT_TRUE(legs.bookmarkValid(mark));
    legs.gotoBookmark(mark);
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 2);
    legs.next();
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 3) << "moves go on from a bookmark";

    // findKey searches the active BYLOGLEG tag. It accepts a full key {"10", 3} or a leading part
    // {"9"}, which lands on 9/1.
    EXPECT_TRUE(legs.findKey({QStringLiteral("10"), 3}));
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 3);
    EXPECT_TRUE(legs.findKey({QStringLiteral("9")}));
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("9"));
    EXPECT_FALSE(legs.findKey({QStringLiteral("11")}));
    // As text, "11" falls between "10" and "20", so findNearest stops on 20/1. "99" sorts after
    // every Log_No.
    legs.findNearest({QStringLiteral("11")});
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("20"));
    legs.findNearest({QStringLiteral("99")});
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("9")) << "past the end: the last record";

    // Changing the order keeps the current record.
    legs.findKey({QStringLiteral("10"), 2});
    legs.setIndexFieldNames(QStringLiteral("From;Leg"));
    EXPECT_EQ(legs.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("10"));
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 2);
    // lookup matches the record whose Log_No is "20" and returns its From value.
    EXPECT_EQ(legs.lookup({QStringLiteral("Log_No")}, {QStringLiteral("20")}, QStringLiteral("From")), QVariant(QStringLiteral("kasp1")));
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 2) << "lookup does not move";
}

TEST_P(Navigation, ExpressionOrdersAndConditionalTags)
{
    // PILOTS gets three tags: one on the expression UPPER(LAST_NAME), one descending on PILOT_NO,
    // and one limited by the condition Inactive = FALSE.
    schema::createTable(db(), QStringLiteral("PILOTS"),
                        parseFieldList(QStringLiteral("Pilot_No,CHARACTER,15,0;Last_Name,CHARACTER,25,0;Inactive,LOGICAL,1,0;")));
    schema::createIndex(db(), QStringLiteral("PILOTS"), parseIndexDef(QStringLiteral("BYLAST_NAME,UPPER(LAST_NAME),,[]")));
    schema::createIndex(db(), QStringLiteral("PILOTS"), parseIndexDef(QStringLiteral("NEWEST,PILOT_NO,,[DESCENDING]")));
    schema::createIndex(db(), QStringLiteral("PILOTS"), parseIndexDef(QStringLiteral("ACTIVE,LAST_NAME,Inactive = FALSE,[]")));
    // Pilot 4 has no name, because nullptr leaves Last_Name unset, and pilot 2 is the only
    // inactive one. The lower-case "baker" exercises the UPPER expression.
    const char* rows[][3] = {{"1", "baker", "0"}, {"2", "Adams", "1"}, {"3", "Carter", "0"}, {"4", nullptr, "0"}};
    for (const auto& r : rows) {
        QVariantMap row{{QStringLiteral("Pilot_No"), QString::fromLatin1(r[0])}, {QStringLiteral("Inactive"), r[2][0] == '1'}};
        if (r[1])
            row.insert(QStringLiteral("Last_Name"), QString::fromLatin1(r[1]));
        test::insertRow(db(), QStringLiteral("PILOTS"), row);
    }
    Table pilots(&db(), QStringLiteral("Pilots"));
    // Tag names match regardless of letter case.
    pilots.setIndexName(QStringLiteral("bylast_name"));
    pilots.open();
    // The keys read null, ADAMS, BAKER, CARTER, so the walk gives pilots 4, 2, 1, 3.
    EXPECT_EQ(walk(pilots, "Pilot_No"), (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}))
        << "no name first, then by name without regard to case";
    // The search key is compared with the expression's upper-case value.
    EXPECT_TRUE(pilots.findKey({QStringLiteral("CARTER")}));
    pilots.setIndexName(QStringLiteral("NEWEST"));
    EXPECT_EQ(walk(pilots, "Pilot_No"), (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    pilots.setIndexName(QStringLiteral("ACTIVE"));
    // The condition drops pilot 2 and keeps pilots 1, 3 and 4.
    EXPECT_EQ(pilots.recordCount(), 3) << "a conditional tag shows only its records";
    EXPECT_THROW(pilots.setIndexName(QStringLiteral("NOSUCH")), DbError);
    EXPECT_EQ(pilots.indexName(), QStringLiteral("ACTIVE")) << "a refused order leaves the view as it was";
    EXPECT_EQ(pilots.recordCount(), 3);
}

TEST_P(Navigation, LongWalksSeeEveryRecordOnceAcrossPages)
{
    // 1500 legs are added in one transaction and then walked through a filter in both directions.
    // ASSERT_EQ stops at the first leg that is missing, repeated or out of order.
    Transaction t(db());
    for (int leg = 1; leg <= 1500; ++leg)
        addLeg(QStringLiteral("77"), leg);
    t.commit();
    Table legs(&db(), QStringLiteral("FLTLEG"));
    legs.setIndexName(QStringLiteral("BYLOGLEG"));
    legs.setFilter(QStringLiteral("Log_No = '77'"));
    legs.setFiltered(true);
    legs.open();
    int expected = 1;
    for (; !legs.eof(); legs.next())
        ASSERT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), expected++);
    EXPECT_EQ(expected, 1501);
    int back = 1500;
    for (legs.last(); !legs.bof(); legs.prior())
        ASSERT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), back--);
    EXPECT_EQ(back, 0);
}

TEST_P(Navigation, ReadsSeeOtherWorkstationsChanges)
{
    // A second connection to the same location makes the changes that the first one must see.
    const auto other = connectAgain();
    Table legs(&db(), QStringLiteral("FLTLEG"));
    legs.setIndexName(QStringLiteral("BYLOGLEG"));
    // With the read-ahead at 0 ms, set before open, each move in this half returns current rows.
    db().setReadAheadMs(0);
    legs.open();
    legs.next(); // 10/2

    test::insertRow(*other, QStringLiteral("FLTLEG"), {{QStringLiteral("Log_No"), QStringLiteral("10")}, {QStringLiteral("Leg"), 4}});
    // Only 10/3 has Leg 3, so this changes a single row.
    other->run(QStringLiteral("UPDATE \"FLTLEG\" SET \"FROM\" = 'KXYZ' WHERE \"LEG\" = 3"));
    legs.next();
    EXPECT_EQ(legs.field(QStringLiteral("From"))->asString(), QStringLiteral("KXYZ"));
    legs.next();
    EXPECT_EQ(legs.field(QStringLiteral("Leg"))->asInteger(), 4) << "a row added elsewhere shows up";

    // Even inside the read-ahead window an edit starts from the engine's copy.
    db().setReadAheadMs(60000);
    // Back to 10/2. The next move reaches 10/3 after the other connection has changed it again,
    // inside a 60-second read-ahead.
    legs.first();
    legs.next();
    other->run(QStringLiteral("UPDATE \"FLTLEG\" SET \"FROM\" = 'KNEW' WHERE \"LEG\" = 3"));
    legs.next();
    legs.edit();
    EXPECT_EQ(legs.field(QStringLiteral("From"))->asString(), QStringLiteral("KNEW"));
    legs.cancel();
}

WG_BOTH_BACKENDS(Navigation);

} // namespace
