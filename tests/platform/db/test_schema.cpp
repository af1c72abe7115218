/*
 * Tests schema definitions, table files and table sharing against a database connection. Fields
 * are written as text: name, type, size and decimals separated by commas, with each field ending
 * in ';'. Indexes are written as name, key, condition and a bracketed option list. Most tests
 * write through db() and read back through a second connection from connectAgain(), so what they
 * check comes from stored state. The tests outside the fixture check presence files and journaling
 * on a local folder.
 */
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/db/tablefile.h"
#include "support/backends.h"
#include "support/sampletables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace wg;
using namespace wg::db;

namespace {

class Schema : public test::BackendTest {};

// Holds every column type; describeFieldList must give back exactly this text, including the
// trailing ';'.
const QString kPilotFields = QStringLiteral(
    "Pilot_No,CHARACTER,15,0;Last_Name,CHARACTER,25,0;Hired,DATE,4,0;Hours,DOUBLE,8,1;Medical_Class,SHORTINT,2,0;"
    "Inactive,LOGICAL,1,0;Notes,MEMO,9,0;Modified,TIMESTAMP,8,0;Duty_Start,TIME,4,0;Rate,CURDOUBLE,8,2;Photo,BINARY,9,0;");

TEST_P(Schema, DescribedFieldsAndIndexesEqualTheirDefinitions)
{
    // The table is created as "Pilots.ADT" but indexed as "PILOTS", because table names ignore
    // case and the ".ADT" suffix.
    schema::createTable(db(), QStringLiteral("Pilots.ADT"), parseFieldList(kPilotFields));
    const QStringList indexTexts{QStringLiteral("PRIMARY,PILOT_NO,,[UNIQUE]"), QStringLiteral("BYLAST_NAME,UPPER(LAST_NAME),,[]"),
                                 QStringLiteral("ACTIVE,LAST_NAME;PILOT_NO,Inactive = FALSE,[COMPOUND,DESCENDING]")};
    for (const QString& text : indexTexts)
        schema::createIndex(db(), QStringLiteral("PILOTS"), parseIndexDef(text));

    const auto other = connectAgain();
    // Reading through another connection means the definitions come from the stored schema;
    // "pilots" in lower case still finds the table.
    EXPECT_EQ(describeFieldList(schema::tableFields(*other, QStringLiteral("pilots"))), kPilotFields);
    QStringList described;
    for (const IndexDef& def : schema::tableIndexes(*other, QStringLiteral("Pilots.adt")))
        described << def.description();
    // Tags come back in creation order with their text unchanged.
    EXPECT_EQ(described, indexTexts);
    EXPECT_TRUE(schema::tableExists(*other, QStringLiteral("PILOTS.ADT")));
    // tableNames gives the stored name in upper case, without the suffix.
    EXPECT_EQ(schema::tableNames(*other), QStringList{QStringLiteral("PILOTS")});

    // A tag of the same name is replaced, whatever its letter case.
    schema::createIndex(db(), QStringLiteral("PILOTS"), parseIndexDef(QStringLiteral("bylast_name,LAST_NAME,,[]")));
    // The count stays at 3, and the replacement reads back last with its own spelling and key.
    const auto indexes = schema::tableIndexes(db(), QStringLiteral("PILOTS"));
    ASSERT_EQ(indexes.size(), 3);
    EXPECT_EQ(indexes.back().description(), QStringLiteral("bylast_name,LAST_NAME,,[]"));

    // Creating an existing table, reading a missing one and indexing a field that does not exist
    // each throw DbError.
    EXPECT_THROW(schema::createTable(db(), QStringLiteral("PILOTS"), parseFieldList(kPilotFields)), DbError);
    EXPECT_THROW(schema::tableFields(db(), QStringLiteral("NOSUCH")), DbError);
    EXPECT_THROW(schema::createIndex(db(), QStringLiteral("PILOTS"), parseIndexDef(QStringLiteral("BAD,NO_FIELD,,[]"))), DbError);
}

TEST_P(Schema, UniqueTagRefusesADuplicateWith7057)
{
    test::createFlightTables(db());
    // The second row with Log_No "1" must be refused with DuplicateKey; reaching FAIL means it was
    // stored.
    test::insertRow(db(), QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QStringLiteral("1")}});
    try {
        test::insertRow(db(), QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QStringLiteral("1")}});
        FAIL() << "duplicate accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), ErrorCode::DuplicateKey);
    }
}

TEST_P(Schema, RebuildWithARenamedFieldKeepsEveryRecordByName)
{
    test::createFlightTables(db());
    // Every value derives from i, so each record can be checked after the rebuild. For i = 25,
    // Out_TS has the time 1:30, because 25 % 24 = 1.
    for (int i = 1; i <= 25; ++i)
        test::insertRow(db(), QStringLiteral("FLTLEG"),
                        {{QStringLiteral("Log_No"), QString::number(i)},
                         {QStringLiteral("Leg"), i},
                         {QStringLiteral("Dep_Date"), QDate(2026, 1, 1).addDays(i)},
                         {QStringLiteral("Out_TS"), QDateTime(QDate(2026, 1, 1), QTime(i % 24, 30), Qt::UTC)},
                         {QStringLiteral("Remarks"), QStringLiteral("leg %1").arg(i)}});

    // The table goes aside into a table file, is created anew from the changed field
    // list ("LOG_NO" instead of "Log_No", a field gone, a field added) and filled back.
    const QString aside = QDir(scratchFolder()).filePath(tablefile::fileName(QStringLiteral("FLTLEG")));
    tablefile::exportTable(db(), QStringLiteral("FLTLEG"), aside);
    schema::dropTable(db(), QStringLiteral("FLTLEG"));
    // The new list differs only in the case of Log_No and in Fuel taking the place of Hobbs.
    QString changed = describeFieldList(test::legFields());
    changed.replace(QStringLiteral("Log_No,"), QStringLiteral("LOG_NO,"));
    changed.replace(QStringLiteral("Hobbs,DOUBLE,8,1;"), QStringLiteral("Fuel,DOUBLE,8,1;"));
    schema::createTable(db(), QStringLiteral("FLTLEG"), parseFieldList(changed));
    // The exported file opens as a connection of its own, and copyRecords returns the number of
    // rows it moved.
    const auto backup = Connection::openTableFile(aside);
    EXPECT_EQ(schema::copyRecords(*backup, QStringLiteral("FLTLEG"), db(), QStringLiteral("FLTLEG")), 25);

    EXPECT_EQ(describeFieldList(schema::tableFields(db(), QStringLiteral("FLTLEG"))), changed);
    Table legs(&db(), QStringLiteral("FLTLEG"));
    legs.setIndexFieldNames(QStringLiteral("Leg"));
    legs.open();
    EXPECT_EQ(legs.recordCount(), 25);
    int leg = 0;
    for (; !legs.eof(); legs.next()) {
        ++leg;
        // Values reach LOG_NO, so fields pair by name without regard to case. Hobbs has no target
        // column, and Fuel has no source, so Fuel stays null.
        ASSERT_EQ(legs.field(QStringLiteral("LOG_NO"))->asString(), QString::number(leg));
        EXPECT_EQ(legs.field(QStringLiteral("Dep_Date"))->asDate(), QDate(2026, 1, 1).addDays(leg));
        EXPECT_EQ(legs.field(QStringLiteral("Out_TS"))->asDateTime().time(), QTime(leg % 24, 30));
        EXPECT_EQ(legs.field(QStringLiteral("Remarks"))->asString(), QStringLiteral("leg %1").arg(leg));
        EXPECT_TRUE(legs.field(QStringLiteral("Fuel"))->isNull());
    }
    EXPECT_EQ(leg, 25);
}

TEST_P(Schema, FailedTransactionOverThreeTablesLeavesNoneOfItsRows)
{
    test::createFlightTables(db());
    schema::createTable(db(), QStringLiteral("PASSENGER"), parseFieldList(QStringLiteral("Log_No,CHARACTER,15,0;Name,CHARACTER,30,0;")));
    Table flights(&db(), QStringLiteral("FLIGHT"));
    Table legs(&db(), QStringLiteral("FLTLEG"));
    Table passengers(&db(), QStringLiteral("PASSENGER"));
    flights.open();
    legs.open();
    passengers.open();
    // Three posts succeed, then a second FLIGHT row "500" fails on post. The exception leaves
    // before commit, and the test expects the Transaction's scope exit to undo all three rows.
    try {
        Transaction transaction(db());
        for (Table* t : {&flights, &legs, &passengers}) {
            t->append();
            t->field(QStringLiteral("Log_No"))->setValue(QStringLiteral("500"));
            t->post();
        }
        flights.append();
        flights.field(QStringLiteral("Log_No"))->setValue(QStringLiteral("500"));
        flights.post(); // duplicate: the whole change fails
        transaction.commit();
        FAIL() << "the duplicate was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), ErrorCode::DuplicateKey);
    }
    // cancel discards the FLIGHT record whose post failed.
    flights.cancel();
    EXPECT_FALSE(db().inTransaction());
    for (Table* t : {&flights, &legs, &passengers}) {
        // refresh rereads each table, so the counts come from the engine and not from what the
        // view held.
        t->refresh();
        EXPECT_EQ(t->recordCount(), 0) << t->tableName().toStdString();
    }
    // A separate connection confirms that nothing reached the stored table.
    const auto other = connectAgain();
    Table seen(other.get(), QStringLiteral("FLIGHT"));
    seen.open();
    EXPECT_TRUE(seen.isEmpty());
}

TEST_P(Schema, TableFilesCarryATableToAFolderAndBack)
{
    test::createFlightTables(db());
    // For i = 17 this gives Log_No "L17", Hobbs 1.7 and Out_Time 17:17, which are checked after
    // the round trip.
    for (int i = 0; i < 40; ++i)
        test::insertRow(db(), QStringLiteral("FLTLEG"),
                        {{QStringLiteral("Log_No"), QStringLiteral("L%1").arg(i)}, {QStringLiteral("Leg"), i},
                         {QStringLiteral("Hobbs"), i / 10.0}, {QStringLiteral("Out_Time"), QTime(i % 24, i)}});
    const QString file = QDir(scratchFolder()).filePath(QStringLiteral("FLTLEG.wgt"));
    tablefile::exportTable(db(), QStringLiteral("FltLeg.ADT"), file);
    // The file records the table under its normalized name, not the "FltLeg.ADT" spelling used for
    // export.
    EXPECT_EQ(tablefile::tableIn(file), QStringLiteral("FLTLEG"));

    QDir(scratchFolder()).mkdir(QStringLiteral("restored"));
    // A fresh local folder inside the scratch folder serves as the second location.
    const auto folder = Connection::openLocalFolder(QDir(scratchFolder()).filePath(QStringLiteral("restored")));
    EXPECT_EQ(tablefile::importTable(file, *folder), QStringLiteral("FLTLEG"));
    EXPECT_THROW(tablefile::importTable(file, *folder), DbError) << "an existing table is never overwritten";
    EXPECT_EQ(schema::tableFields(*folder, QStringLiteral("FLTLEG")), schema::tableFields(db(), QStringLiteral("FLTLEG")));
    EXPECT_EQ(schema::tableIndexes(*folder, QStringLiteral("FLTLEG")), schema::tableIndexes(db(), QStringLiteral("FLTLEG")));

    // And back into the original location under another name.
    tablefile::exportTable(*folder, QStringLiteral("FLTLEG"), file);
    // The third argument imports under a new name, and the BYLOGLEG tag comes along with the data.
    tablefile::importTable(file, db(), QStringLiteral("LEGCOPY"));
    Table copy(&db(), QStringLiteral("LEGCOPY"));
    copy.setIndexName(QStringLiteral("BYLOGLEG"));
    copy.open();
    EXPECT_EQ(copy.recordCount(), 40);
    EXPECT_TRUE(copy.findKey({QStringLiteral("L17"), 17}));
    EXPECT_DOUBLE_EQ(copy.field(QStringLiteral("Hobbs"))->asFloat(), 1.7);
    EXPECT_EQ(copy.field(QStringLiteral("Out_Time"))->asTime(), QTime(17, 17));

    // The test expects zap, pack and reindex together to leave LEGCOPY with no records.
    schema::zapTable(db(), QStringLiteral("LEGCOPY"));
    schema::packTable(db(), QStringLiteral("LEGCOPY"));
    schema::reindexTable(db(), QStringLiteral("LEGCOPY"));
    copy.refresh();
    EXPECT_TRUE(copy.isEmpty());
}

TEST_P(Schema, ExclusiveUseAndConnectedUsers)
{
    test::createFlightTables(db());
    const auto other = connectAgain();
    Table shared(other.get(), QStringLiteral("FLIGHT"));
    // The other connection holds FLIGHT in shared use.
    shared.open();
    Table exclusive(&db(), QStringLiteral("FLIGHT"));
    exclusive.setExclusive(true);
    try {
        exclusive.open();
        FAIL() << "exclusive use granted while another user has the table open";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), ErrorCode::TableInUse);
    }
    shared.close();
    // Once the shared user has gone, exclusive use is granted, and it in turn refuses shared opens
    // until it closes.
    exclusive.open();
    EXPECT_THROW(shared.open(), DbError);
    exclusive.close();
    shared.open();

    // db() and other are both connected to location(), so the count is at least 2.
    EXPECT_GE(Connection::connectedUserCount(location()), 2);
}

WG_BOTH_BACKENDS(Schema);

// A program killed while it made its presence file leaves it empty: seconds later it is
// nobody's, while a program still making its own counts.
TEST(LocalFolder, AnEmptyPresenceFileLeftByAKilledProgramCountsNobody)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("wgusers")));
    const QString left = QDir(folder.path()).filePath(QStringLiteral("wgusers/left.lck"));
    const QString making = QDir(folder.path()).filePath(QStringLiteral("wgusers/making.lck"));
    // Both presence files are created empty; each temporary QFile closes when it is destroyed.
    for (const QString& path : {left, making})
        QFile(path).open(QIODevice::WriteOnly);
    QFile old(left);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // Back-dating one file by 60 seconds makes it look left behind, while the other looks just
    // made.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    old.close();
    // Counting removes the stale empty file and counts only the recent one.
    EXPECT_EQ(Connection::connectedUserCount(folder.path()), 1);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(making));
}

TEST(LocalFolder, CommitsAreDurable)
{
    // Write-ahead log with a full sync at every commit: a committed change survives a
    // crash or a power loss.
    QTemporaryDir folder;
    const auto local = Connection::openLocalFolder(folder.path());
    EXPECT_EQ(local->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // synchronous = 2 is SQLite's FULL setting.
    EXPECT_EQ(local->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    // A missing folder is not created: openLocalFolder throws DbError.
    EXPECT_THROW(Connection::openLocalFolder(QDir(folder.path()).filePath(QStringLiteral("missing"))), DbError);
}

} // namespace
