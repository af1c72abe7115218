/*
 * Drives Table through its edit cycle of open, append or edit, setValue and post on each backend
 * the Editing fixture is built for, and also tests TableEvent, local-folder transactions and
 * MemTable on their own. Each Editing test starts from the sample flight tables and one FLIGHT
 * record with Log_No "100". Many tests read results back through connectAgain(), a second
 * connection, so only what reached the database counts. The checks look at state(), field values,
 * emitted signals and whether DbError or SilentAbort was thrown.
 */
#include "platform/db/fielddef.h"
#include "platform/db/memtable.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "support/backends.h"
#include "support/sampletables.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace wg;
using namespace wg::db;

namespace {

// WG_BOTH_BACKENDS at the end of the namespace instantiates this fixture for each backend, and
// GetParam() tells a test which one it is running on.
class Editing : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // After a skipped or failed base set-up, the sample tables are not created.
        if (IsSkipped() || HasFailure())
            return;
        test::createFlightTables(db());
        // Locking, duplicate-key and navigation tests edit or collide with this one FLIGHT record.
        test::insertRow(db(), QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QStringLiteral("100")}});
    }

    // Opens FLIGHT on the given connection in PRIMARY index order. The unique_ptr lets a test hold
    // two tables on one connection or one on each connection.
    std::unique_ptr<Table> openFlights(Connection& c)
    {
        auto t = std::make_unique<Table>(&c, QStringLiteral("FLIGHT"));
        t->setIndexName(QStringLiteral("PRIMARY"));
        t->open();
        return t;
    }
};

TEST_P(Editing, EventsRunInTheOriginalOrder)
{
    Table legs(&db(), QStringLiteral("FLTLEG"));
    QStringList log;
    // note builds a handler that appends its own name to log, so the joined log gives the order in
    // which the events fired.
    auto note = [&log](const char* name) { return [&log, name](Table&) { log << QString::fromLatin1(name); }; };
    legs.events.beforeOpen.add(EventPhase::Window, note("beforeOpen"));
    legs.events.afterOpen.add(EventPhase::Window, note("afterOpen"));
    legs.events.beforeInsert.add(EventPhase::Window, note("beforeInsert"));
    legs.events.onNewRecord.add(EventPhase::Window, note("newRecord"));
    legs.events.afterInsert.add(EventPhase::Window, note("afterInsert"));
    legs.events.beforeEdit.add(EventPhase::Window, note("beforeEdit"));
    legs.events.afterEdit.add(EventPhase::Window, note("afterEdit"));
    legs.events.beforePost.add(EventPhase::Window, note("beforePost"));
    legs.events.afterPost.add(EventPhase::Window, note("afterPost"));
    legs.events.beforeCancel.add(EventPhase::Window, note("beforeCancel"));
    legs.events.afterCancel.add(EventPhase::Window, note("afterCancel"));
    legs.events.beforeDelete.add(EventPhase::Window, note("beforeDelete"));
    legs.events.afterDelete.add(EventPhase::Window, note("afterDelete"));
    legs.events.beforeScroll.add(EventPhase::Window, note("beforeScroll"));
    legs.events.afterScroll.add(EventPhase::Window, note("afterScroll"));
    legs.events.beforeClose.add(EventPhase::Window, note("beforeClose"));
    legs.events.afterClose.add(EventPhase::Window, note("afterClose"));
    // onChange is a single callback on the field, not a phased event list. It fires when the value
    // is set, which places "change Leg" between afterInsert and beforePost.
    legs.field(QStringLiteral("Leg"))->onChange = [&log](Field& f) { log << QStringLiteral("change ") + f.name(); };

    legs.open();
    legs.insert();
    // The lower-case "leg" reaches the same field that the log reports as Leg.
    legs.field(QStringLiteral("leg"))->setValue(1);
    legs.post();
    legs.edit();
    legs.cancel();
    legs.deleteRecord();
    legs.close();
    // Opening scrolls to the first record with afterScroll alone. A delete puts beforeScroll
    // before afterDelete and afterScroll after it, because the cursor moves to another record as
    // part of the delete.
    EXPECT_EQ(log.join(QLatin1Char(',')),
              QStringLiteral("beforeOpen,afterOpen,afterScroll,beforeInsert,newRecord,afterInsert,change Leg,"
                             "beforePost,afterPost,beforeEdit,afterEdit,beforeCancel,afterCancel,"
                             "beforeDelete,beforeScroll,afterDelete,afterScroll,beforeClose,afterClose"));
}

TEST(TableEvents, HandlersRunByPhaseThenInstallationAndGoWithTheirContext)
{
    TableEvent<void(QStringList&)> event;
    // An event with no handlers converts to false.
    EXPECT_FALSE(event);
    auto window = std::make_unique<QObject>();
    event.add(EventPhase::Window, [](QStringList& log) { log << QStringLiteral("window"); }, window.get());
    event.add(EventPhase::Rules, [](QStringList& log) { log << QStringLiteral("rules 1"); });
    const auto second = event.add(EventPhase::Rules, [](QStringList& log) { log << QStringLiteral("rules 2"); });
    event.add(EventPhase::Platform, [](QStringList& log) { log << QStringLiteral("platform"); });
    event.add(EventPhase::DataCore, [](QStringList& log) { log << QStringLiteral("core"); });
    QStringList log;
    event(log);
    // Handlers run by phase in the order Platform, DataCore, Rules, Window, whatever order they
    // were added in. Within one phase they run in the order added, so rules 1 runs before rules 2.
    EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("platform,core,rules 1,rules 2,window"));

    // Destroying the context object given to add() drops its handler. remove() takes the Id that
    // add() returned.
    window.reset();
    event.remove(second);
    log.clear();
    event(log);
    EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("platform,core,rules 1")) << "a closed window's handler is gone";

    // A handler that removes a later one, or ends the window it belongs to, stops it in the same run.
    auto dialog = std::make_unique<QObject>();
    TableEvent<void(QStringList&)> closing;
    // later holds 0 only until the next add() returns, so by the time closing runs the lambda
    // removes the real Id.
    TableEvent<void(QStringList&)>::Id later = 0;
    closing.add(EventPhase::Rules, [&](QStringList& log) {
        log << QStringLiteral("first");
        closing.remove(later);
        dialog.reset();
    });
    later = closing.add(EventPhase::Rules, [](QStringList& log) { log << QStringLiteral("removed"); });
    closing.add(EventPhase::Window, [](QStringList& log) { log << QStringLiteral("gone"); }, dialog.get());
    log.clear();
    closing(log);
    // Only "first" is logged. Removing a later handler and destroying the dialog both take effect
    // within the run already under way.
    EXPECT_EQ(log, QStringList{QStringLiteral("first")});

    TableEvent<PostErrorAction(int)> answer;
    answer.add(EventPhase::Rules, [](int) { return PostErrorAction::Fail; });
    answer.add(EventPhase::Window, [](int n) { return n > 0 ? PostErrorAction::Retry : PostErrorAction::Fail; });
    // With 1, the Rules handler answers Fail, the same as the first argument, so the search goes
    // on to Window, which answers Retry. With 0, both answer Fail and Fail is returned.
    EXPECT_EQ(answer.first(PostErrorAction::Fail, 1), PostErrorAction::Retry) << "the first answer that decides wins";
    EXPECT_EQ(answer.first(PostErrorAction::Fail, 0), PostErrorAction::Fail);
}

TEST_P(Editing, SilentAbortInABeforeEventChangesNothing)
{
    Table legs(&db(), QStringLiteral("FLTLEG"));
    bool allowInsert = false;
    // Throwing SilentAbort from a before-event refuses the operation. The exception reaches the
    // caller and the table keeps its state.
    legs.events.beforeInsert.add(EventPhase::Window, [&allowInsert](Table&) {
        if (!allowInsert)
            throw SilentAbort();
    });
    legs.open();
    EXPECT_THROW(legs.append(), SilentAbort);
    EXPECT_EQ(legs.state(), Table::State::Browse);
    allowInsert = true;
    legs.append();
    legs.field(QStringLiteral("Leg"))->setValue(7);
    legs.events.beforePost.add(EventPhase::Window, [](Table&) { throw SilentAbort(); });
    EXPECT_THROW(legs.post(), SilentAbort);
    EXPECT_EQ(legs.state(), Table::State::Insert) << "a refused post keeps the edit";
    legs.cancel();
    // Cancel discards the inserted leg, so FLTLEG stays empty.
    EXPECT_EQ(legs.recordCount(), 0);
}

TEST_P(Editing, FieldsKeepTheirTypeWidthAndRules)
{
    Table legs(&db(), QStringLiteral("FLTLEG"));
    legs.open();
    // Outside the insert and edit states, setValue throws DbError.
    EXPECT_THROW(legs.field(QStringLiteral("Leg"))->setValue(1), DbError) << "browse state refuses changes";
    legs.append();
    // 21 characters go into a 15-character field. The read-back keeps the first 15, and the
    // trailing spaces go as well.
    legs.field(QStringLiteral("Log_No"))->setValue(QStringLiteral("1234567890123456789  "));
    // A value of blanks only is read back as null.
    legs.field(QStringLiteral("From"))->setValue(QStringLiteral("   "));
    // Text that reads as a number is converted for the integer field, while "two" below is
    // refused.
    legs.field(QStringLiteral("Leg"))->setValue(QStringLiteral("2"));
    legs.field(QStringLiteral("Hobbs"))->setValue(1.25);
    legs.field(QStringLiteral("Dep_Date"))->setValue(QDate(2026, 12, 31));
    legs.field(QStringLiteral("Out_TS"))->setValue(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 125), Qt::UTC));
    legs.field(QStringLiteral("Out_Time"))->setValue(QTime(0, 0));
    // All 3000 characters go into the memo field, as the read-back size shows.
    legs.field(QStringLiteral("Remarks"))->setValue(QString(3000, QLatin1Char('r')));
    EXPECT_THROW(legs.field(QStringLiteral("Leg"))->setValue(QStringLiteral("two")), DbError);
    // A field marked read-only refuses setValue even while the table is in insert state.
    legs.field(QStringLiteral("To"))->setReadOnly(true);
    EXPECT_THROW(legs.field(QStringLiteral("To"))->setValue(QStringLiteral("KASE")), DbError);
    legs.post();

    // Read back through a second connection: nothing was cached on the way.
    const auto other = connectAgain();
    // The lower-case name opens the same FLTLEG table.
    Table again(other.get(), QStringLiteral("fltleg"));
    again.open();
    EXPECT_EQ(again.field(QStringLiteral("Log_No"))->asString(), QStringLiteral("123456789012345"));
    EXPECT_TRUE(again.field(QStringLiteral("From"))->isNull());
    EXPECT_EQ(again.field(QStringLiteral("Leg"))->value(), QVariant(2));
    EXPECT_DOUBLE_EQ(again.field(QStringLiteral("Hobbs"))->asFloat(), 1.25);
    EXPECT_EQ(again.field(QStringLiteral("Dep_Date"))->asDate(), QDate(2026, 12, 31));
    EXPECT_EQ(again.field(QStringLiteral("Out_TS"))->asDateTime(),
              QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 125), Qt::UTC));
    EXPECT_EQ(again.field(QStringLiteral("Out_Time"))->asTime(), QTime(0, 0));
    EXPECT_FALSE(again.field(QStringLiteral("Out_Time"))->isNull()) << "midnight is a time, not an empty field";
    EXPECT_EQ(again.field(QStringLiteral("Remarks"))->asString().size(), 3000);
    again.field(QStringLiteral("Hobbs"))->setDisplayFormat(QStringLiteral("###0.0"));
    // "###0.0" rounds 1.25 to one decimal, shown as "1.3".
    EXPECT_EQ(again.field(QStringLiteral("Hobbs"))->displayText(), QStringLiteral("1.3"));
    again.field(QStringLiteral("Out_TS"))->setDisplayFormat(QStringLiteral("mm/dd/yyyy hh:mm"));
    // The first "mm" gives the month 12 and the one after "hh:" gives the minutes 59. The seconds,
    // 58.125, are dropped rather than rounded up to the next minute.
    EXPECT_EQ(again.field(QStringLiteral("Out_TS"))->displayText(), QStringLiteral("12/31/2026 23:59"));
    // An unknown field name throws instead of returning a null pointer.
    EXPECT_THROW(again.field(QStringLiteral("NoSuchField")), DbError);
}

TEST_P(Editing, CalculatedAndLookupFields)
{
    auto flights = openFlights(db());
    // Gives flight "100" an Acft_ID for the lookup below to find.
    flights->edit();
    flights->field(QStringLiteral("Acft_ID"))->setValue(QStringLiteral("N123AB"));
    flights->post();

    Table legs(&db(), QStringLiteral("FLTLEG"));
    Field* label = legs.addCalculatedField(QStringLiteral("Label"), FieldType::Character, 30);
    // Tail takes legs' Log_No, finds the flights record with that Log_No and shows its Acft_ID.
    Field* tail = legs.addLookupField(QStringLiteral("Tail"), FieldType::Character, 12, QStringLiteral("Log_No"),
                                      flights.get(), QStringLiteral("Log_No"), QStringLiteral("Acft_ID"));
    // The calc event runs again as fields change, not only at post, which is why Label reads
    // "KDEN-" before To is set.
    legs.events.onCalcFields.add(EventPhase::Window, [](Table& t) {
        t.field(QStringLiteral("Label"))->setValue(t.field(QStringLiteral("From"))->asString() + QStringLiteral("-")
                                                   + t.field(QStringLiteral("To"))->asString());
    });
    legs.open();
    legs.append();
    legs.field(QStringLiteral("Log_No"))->setValue(QStringLiteral("100"));
    legs.field(QStringLiteral("From"))->setValue(QStringLiteral("KDEN"));
    EXPECT_EQ(label->asString(), QStringLiteral("KDEN-")) << "recalculated as fields change";
    legs.field(QStringLiteral("To"))->setValue(QStringLiteral("KASE"));
    legs.post();
    EXPECT_EQ(label->asString(), QStringLiteral("KDEN-KASE"));
    EXPECT_EQ(tail->asString(), QStringLiteral("N123AB"));
    // A lookup field is read-only.
    EXPECT_TRUE(tail->isReadOnly());
    EXPECT_THROW(label->setValue(QStringLiteral("x")), DbError) << "only the calc event writes calculated fields";
}

TEST_P(Editing, LockedRecordIsRefusedToASecondWorkstationUntilPosted)
{
    // The two connections stand for two workstations working on the same record.
    auto mine = openFlights(db());
    const auto otherConnection = connectAgain();
    auto theirs = openFlights(*otherConnection);

    mine->edit();
    try {
        theirs->edit();
        FAIL() << "edit of a locked record was allowed";
    } catch (const DbError& e) {
        // The lock is reported with the RecordLocked code, and the text carries "Error 5035".
        EXPECT_EQ(e.code(), ErrorCode::RecordLocked);
        EXPECT_TRUE(e.text().contains(QLatin1String("Error 5035")));
    }
    // The refused edit leaves the second table in browse state, and delete is refused as well
    // while the lock is held.
    EXPECT_EQ(theirs->state(), Table::State::Browse);
    EXPECT_THROW(theirs->deleteRecord(), DbError);

    mine->field(QStringLiteral("Customer"))->setValue(QStringLiteral("ACME"));
    // Posting releases the lock, and the other side's edit then sees the posted value.
    mine->post();
    theirs->edit();
    EXPECT_EQ(theirs->field(QStringLiteral("Customer"))->asString(), QStringLiteral("ACME"));
    EXPECT_THROW(mine->edit(), DbError) << "now the other side holds it";
    theirs->cancel();
    // Once theirs cancels, the lock is free again for mine.
    mine->edit();
    mine->cancel();
}

TEST_P(Editing, DuplicateUniqueKeyIsError7057AndThePostErrorEventDecides)
{
    Table flights(&db(), QStringLiteral("FLIGHT"));
    flights.open();
    flights.append();
    // "100" already exists from set-up, so this post breaks the unique key.
    flights.field(QStringLiteral("Log_No"))->setValue(QStringLiteral("100"));
    try {
        flights.post();
        FAIL() << "duplicate key posted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), ErrorCode::DuplicateKey);
        EXPECT_TRUE(e.text().contains(QLatin1String("Error 7057"))) << e.what();
        EXPECT_FALSE(e.userMessage().contains(QLatin1String("7057"))) << "a box reads as a sentence";
        EXPECT_FALSE(e.userMessage().isEmpty());
    }
    // A failed post stays in insert state, so the entry can still be corrected or cancelled.
    EXPECT_EQ(flights.state(), Table::State::Insert);

    QString shown;
    // For any other error the handler answers Fail, which lets the DbError through. For the
    // duplicate it cancels the insert and answers Abort, and post then throws SilentAbort.
    flights.events.onPostError.add(EventPhase::Window, [&shown](Table& t, const DbError& e) {
        if (e.code() != ErrorCode::DuplicateKey)
            return PostErrorAction::Fail;
        shown = QStringLiteral("Log No already in use.");
        t.cancel();
        return PostErrorAction::Abort;
    });
    EXPECT_THROW(flights.post(), SilentAbort);
    EXPECT_EQ(shown, QStringLiteral("Log No already in use."));
    EXPECT_EQ(flights.state(), Table::State::Browse);
    // Only the set-up record remains.
    EXPECT_EQ(flights.recordCount(), 1);
}

TEST_P(Editing, MovingAwayPostsAChangedRecordAndCancelsAnUnchangedOne)
{
    test::insertRow(db(), QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QStringLiteral("200")}});
    auto flights = openFlights(db());
    // Moving away from an unchanged edit cancels it quietly, so the table is back in browse state.
    flights->edit();
    flights->next();
    EXPECT_EQ(flights->state(), Table::State::Browse);
    flights->edit();
    flights->field(QStringLiteral("Customer"))->setValue(QStringLiteral("Posted by moving"));
    // Moving prior posts the changed record. locate then finds it by the new Customer, which shows
    // the change went to record 200.
    flights->prior();
    EXPECT_TRUE(flights->locate(QStringLiteral("Customer"), QStringLiteral("Posted by moving")));
    EXPECT_EQ(flights->field(QStringLiteral("Log_No"))->asString(), QStringLiteral("200"));

    // A deleted record gives way to its successor, the last one to its predecessor.
    flights->first();
    // Deleting 100 moves to 200. Deleting 200, the last record, leaves the table empty.
    flights->deleteRecord();
    EXPECT_EQ(flights->field(QStringLiteral("Log_No"))->asString(), QStringLiteral("200"));
    flights->deleteRecord();
    EXPECT_TRUE(flights->isEmpty());
}

TEST_P(Editing, ControlsCanBeDisabledAroundBulkWork)
{
    auto flights = openFlights(db());
    QSignalSpy data(flights.get(), &Table::dataChanged);
    // While controls are disabled, dataChanged is held back. enableControls then emits it once for
    // the whole batch.
    flights->disableControls();
    flights->edit();
    flights->field(QStringLiteral("Customer"))->setValue(QStringLiteral("Bulk"));
    flights->post();
    EXPECT_EQ(data.count(), 0);
    flights->enableControls();
    EXPECT_EQ(data.count(), 1);
}

TEST_P(Editing, AutoIncrementFieldsNumberNewRecords)
{
    // AUTOINC values are given at post. In a new table they run 1, 2, 3.
    schema::createTable(db(), QStringLiteral("CURRENCY"), parseFieldList(QStringLiteral("Cur_No,AUTOINC,4,0;Pilot_No,CHARACTER,15,0;")));
    Table t(&db(), QStringLiteral("Currency"));
    t.open();
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.field(QStringLiteral("Pilot_No"))->setValue(QString::number(i));
        t.post();
        EXPECT_EQ(t.field(QStringLiteral("Cur_No"))->asInteger(), i + 1);
    }
}

TEST_P(Editing, AutoIncrementNumbersAreNeverReused)
{
    // A table as earlier versions made it: a plain integer column numbered from its maximum.
    db().run(QStringLiteral("CREATE TABLE \"CURRENCY\" (%1, \"CUR_NO\" INTEGER, \"PILOT_NO\" %2)")
                 .arg(db().dialect().rowIdDefinition(), GetParam() == test::TestBackend::SQLite ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(15)")));
    int number = 0;
    // These WG_FIELDS rows declare Cur_No as AUTOINC even though its column is a plain integer.
    // number gives them FIELD_NO 1 and 2.
    for (const auto& [name, type, length] : {std::tuple{"Cur_No", "AUTOINC", 4}, std::tuple{"Pilot_No", "CHARACTER", 15}})
        db().run(QStringLiteral("INSERT INTO \"WG_FIELDS\" (\"TABLE_NAME\", \"FIELD_NO\", \"FIELD_NAME\", \"FIELD_TYPE\", "
                                "\"FIELD_LENGTH\", \"FIELD_DECIMALS\") VALUES ('CURRENCY', ?, ?, ?, ?, 0)"),
                 {++number, QString::fromLatin1(name), QString::fromLatin1(type), length});
    // Numbers 1 to 5 are already taken.
    for (int i = 1; i <= 5; ++i)
        test::insertRow(db(), QStringLiteral("CURRENCY"), {{QStringLiteral("Cur_No"), i}});

    Table t(&db(), QStringLiteral("CURRENCY"));
    // Ordering by Cur_No makes last() reach the highest number.
    t.setIndexFieldNames(QStringLiteral("Cur_No"));
    t.open();
    auto appendOne = [&t] {
        t.append();
        t.field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P"));
        t.post();
        return t.field(QStringLiteral("Cur_No"))->asInteger();
    };
    EXPECT_EQ(appendOne(), 6) << "numbering goes on past the records already there";
    t.last();
    t.deleteRecord();
    EXPECT_EQ(appendOne(), 7) << "the deleted top number is not given again";

    // Records copied in with their numbers (a rebuild, an import) move the numbering past them.
    schema::createTable(db(), QStringLiteral("CURCOPY"), schema::tableFields(db(), QStringLiteral("CURRENCY")));
    test::insertRow(db(), QStringLiteral("CURRENCY"), {{QStringLiteral("Cur_No"), 40}});
    // The 7 records copied are 1 to 5, 7 and 40, since 6 was deleted. The next number in the copy
    // is 41, one past the highest copied.
    EXPECT_EQ(schema::copyRecords(db(), QStringLiteral("CURRENCY"), db(), QStringLiteral("CURCOPY")), 7);
    Table copy(&db(), QStringLiteral("CURCOPY"));
    copy.open();
    copy.append();
    copy.post();
    EXPECT_EQ(copy.field(QStringLiteral("Cur_No"))->asInteger(), 41);
}

TEST_P(Editing, AutoIncrementNumbersOfTwoWorkstationsDiffer)
{
    // Both connections would need to write at once, which a local folder does not allow.
    if (GetParam() == test::TestBackend::SQLite)
        GTEST_SKIP() << "a local folder has one writer at a time";
    schema::createTable(db(), QStringLiteral("CURRENCY"), parseFieldList(QStringLiteral("Cur_No,AUTOINC,4,0;Pilot_No,CHARACTER,15,0;")));
    const auto other = connectAgain();
    Table mine(&db(), QStringLiteral("CURRENCY"));
    Table theirs(other.get(), QStringLiteral("CURRENCY"));
    mine.open();
    theirs.open();
    QList<int> numbers;
    {
        // Both insert inside open transactions, neither seeing the other's record.
        Transaction first(db());
        Transaction second(*other);
        for (int i = 0; i < 3; ++i) {
            for (Table* t : {&mine, &theirs}) {
                t->append();
                t->field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P"));
                t->post();
                numbers << t->field(QStringLiteral("Cur_No"))->asInteger();
            }
        }
        first.commit();
        second.commit();
    }
    // The set of the six numbers is as large as the list, so no number was given out twice.
    EXPECT_EQ(QSet<int>(numbers.cbegin(), numbers.cend()).size(), numbers.size()) << numbers.size();
    // refresh re-reads the table after both commits, so mine now counts theirs' three records too.
    mine.refresh();
    EXPECT_EQ(mine.recordCount(), 6);
}

TEST_P(Editing, TwoTableObjectsOnOneRecordKeepEachOthersChanges)
{
    auto first = openFlights(db());
    auto second = openFlights(db());
    first->edit();
    first->field(QStringLiteral("Customer"))->setValue(QStringLiteral("ACME"));
    second->edit(); // the same workstation: its lock is its own
    second->field(QStringLiteral("Acft_ID"))->setValue(QStringLiteral("N123"));
    // first's later post does not overwrite second's Acft_ID. Both values reach the database.
    second->post();
    first->post();
    const auto other = connectAgain();
    auto seen = openFlights(*other);
    EXPECT_EQ(seen->field(QStringLiteral("Customer"))->asString(), QStringLiteral("ACME"));
    EXPECT_EQ(seen->field(QStringLiteral("Acft_ID"))->asString(), QStringLiteral("N123"));
}

TEST_P(Editing, AFailedTransactionReleasesItsRecordLocks)
{
    auto flights = openFlights(db());
    // The duplicate post throws inside the block. The transaction leaves scope without commit, and
    // the checks below show it was rolled back.
    try {
        Transaction transaction(db());
        flights->edit();
        flights->field(QStringLiteral("Customer"))->setValue(QStringLiteral("X"));
        flights->post();
        flights->append();
        flights->field(QStringLiteral("Log_No"))->setValue(QStringLiteral("100"));
        flights->post(); // duplicate
        transaction.commit();
    } catch (const DbError&) {
    }
    // The refused append is still in insert state and must be cancelled.
    flights->cancel();
    EXPECT_FALSE(db().inTransaction());
    const auto other = connectAgain();
    auto theirs = openFlights(*other);
    EXPECT_NO_THROW(theirs->edit()) << "the lock of the rolled-back edit is gone";
    EXPECT_TRUE(theirs->field(QStringLiteral("Customer"))->isNull()) << "rolled back";
    theirs->cancel();
}

TEST_P(Editing, FiguresAreStoredAsTheDecimalsTheyStandFor)
{
    schema::createTable(db(), QStringLiteral("FIGURES"),
                        parseFieldList(QStringLiteral("Hours,DOUBLE,8,0;Pay,CURDOUBLE,8,2;Count,INTEGER,4,0;")));
    // Hours keeps six decimals even though it is declared with 0. Pay is rounded to the cent, with
    // halves going away from zero: 0.005 becomes 0.01 and -2.675 becomes -2.68.
    const struct {
        double hours;
        double pay;
        double storedHours;
        double storedPay;
    } cases[] = {
        {0.1 + 0.2 + 0.6, 0.1 * 189.5, 0.9, 18.95}, // the noise of arithmetic goes
        {1001.4 - 1000.0, 18.950000000000003, 1.4, 18.95},
        {9915.150000000001, 0.005, 9915.15, 0.01},
        {63.69999999999982, -2.675, 63.7, -2.68},
        {0.1234567, 1e12, 0.123457, 1e12}, // the millionth; a sum past what cents hold stays
        {2e9 + 0.25, 0, 2e9 + 0.25, 0},
    };
    Table t(&db(), QStringLiteral("FIGURES"));
    t.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedHours);
        t.append();
        t.field(QStringLiteral("Hours"))->setValue(c.hours);
        t.field(QStringLiteral("Pay"))->setValue(c.pay);
        t.post();
        // An exact comparison: the stored double must equal the literal, not just come close to
        // it.
        EXPECT_EQ(t.field(QStringLiteral("Hours"))->asFloat(), c.storedHours);
        EXPECT_EQ(t.field(QStringLiteral("Pay"))->asFloat(), c.storedPay);
    }
}

WG_BOTH_BACKENDS(Editing);

TEST(LocalFolder, ARefusedBeginLeavesNoTransactionBehind)
{
    // Two connections share one temporary folder, and theirs takes the write lock first.
    QTemporaryDir folder;
    const auto mine = Connection::openLocalFolder(folder.path());
    const auto theirs = Connection::openLocalFolder(folder.path());
    theirs->beginTransaction(); // holds the write lock past the busy timeout
    EXPECT_THROW(mine->beginTransaction(), DbError);
    // The failed begin leaves no open transaction, so a later begin succeeds once the lock is
    // free.
    EXPECT_FALSE(mine->inTransaction());
    theirs->rollback();
    mine->beginTransaction();
    EXPECT_TRUE(mine->inTransaction());
    mine->rollback();
}

TEST(MemTable, NamedFieldsOrdersAndFilters)
{
    // MemTable keeps its rows in memory but offers the same fields, indexes, filters and events as
    // Table.
    MemTable legs(parseFieldList(QStringLiteral("Leg,INTEGER,4,0;Pilot,CHARACTER,15,0;Minutes,INTEGER,4,0;")));
    legs.addIndex(parseIndexDef(QStringLiteral("BYPILOT,PILOT;LEG,,[]")));
    legs.open();
    const std::tuple<int, const char*, int> rows[] = {{2, "B", 30}, {1, "B", 45}, {1, "A", 60}};
    for (const auto& [leg, pilot, minutes] : rows) {
        legs.append();
        legs.field(QStringLiteral("Leg"))->setValue(leg);
        legs.field(QStringLiteral("Pilot"))->setValue(QString::fromLatin1(pilot));
        legs.field(QStringLiteral("Minutes"))->setValue(minutes);
        legs.post();
    }
    legs.setIndexName(QStringLiteral("BYPILOT"));
    QStringList order;
    for (legs.first(); !legs.eof(); legs.next())
        order << legs.field(QStringLiteral("Pilot"))->asString() + legs.field(QStringLiteral("Leg"))->asString();
    // Rows inserted as B2, B1, A1 come back as A1, B1, B2 in BYPILOT order.
    EXPECT_EQ(order, (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("B2")}));
    legs.setFilter(QStringLiteral("Pilot = 'B' and Minutes > 40"));
    legs.setFiltered(true);
    // Only B1 has Pilot B with more than 40 minutes.
    EXPECT_EQ(legs.recordCount(), 1);
    // The onFilterRecord handler applies along with the filter text. With the text TRUE, the
    // handler alone keeps the Leg 1 rows, A1 and B1.
    legs.events.onFilterRecord.add(EventPhase::Window, [](Table& t) { return t.field(QStringLiteral("Leg"))->asInteger() == 1; });
    legs.setFilter(QStringLiteral("TRUE"));
    EXPECT_EQ(legs.recordCount(), 2) << "a record filter on this side also applies";
}

TEST(FieldText, FiguresWithoutAFormatShowInFullAndKeepTheirDecimal)
{
    // Hours is declared with 1 decimal and Pay with 2.
    MemTable figures(parseFieldList(QStringLiteral("Hours,DOUBLE,8,1;Pay,CURDOUBLE,8,2;Count,INTEGER,4,0;")));
    figures.open();
    figures.append();
    const struct {
        const char* field;
        QVariant value;
        const char* shown;
    } cases[] = {
        {"Hours", 1200.0, "1200.0"},   {"Hours", 63.7, "63.7"}, {"Hours", 123456.7, "123456.7"},
        {"Hours", 0.0, "0.0"},         {"Hours", -2.5, "-2.5"}, {"Pay", 18.95, "18.95"},
        {"Pay", 100.0, "100.0"},       {"Count", 5, "5"},
    };
    // With no format, a floating field shows the digits its value needs and at least one decimal.
    // Pay 100.0 shows "100.0" even though 2 decimals are declared, and INTEGER shows none.
    for (const auto& c : cases) {
        Field* f = figures.field(QString::fromLatin1(c.field));
        f->setValue(c.value);
        EXPECT_EQ(f->displayText(), QString::fromLatin1(c.shown)) << c.field << " " << c.value.toString().toStdString();
    }
    Field* hours = figures.field(QStringLiteral("Hours"));
    hours->setDisplayFormat(QStringLiteral("###0.00"));
    // "###0.00" pads -2.5 to two decimals.
    EXPECT_EQ(hours->displayText(), QStringLiteral("-2.50")) << "a format of the field's own still rules";
}

} // namespace
