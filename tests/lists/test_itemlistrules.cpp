/*
 * Tests ItemListRules, which opens one code list table for an ItemKind and holds the rules a list
 * window applies: caption, index, key field and columns, a picked item string, locks, rights, and
 * how new entries are inserted. Each test builds the rules directly on the ops module and checks
 * the table state and the messages recorded by dialogs, on SQLite and PostgreSQL.
 */
#include "datacore/commonroutines.h"
#include "datacore/usersession.h"
#include "lists/itemlistrules.h"
#include "support/opsmodule.h"

using namespace wg;
using namespace wg::db;

namespace {

// The rules of the small code lists, without any window.
class ItemLists : public test::OpsModule {};

// Every kind opens its table at construction under the named index, and each listed column names a
// field the table has. Customers and Payment Types have no key field, and they and GAMA Index are
// edited record after record.
TEST_P(ItemLists, EveryKindOpensItsTableInItsOrderWithItsColumns)
{
    struct Case {
        ItemKind kind;
        const char* caption;
        const char* index;
        const char* key;
        bool recordAfterRecord;
    };
    const Case cases[] = {
        {ItemKind::Categories, "Categories", "PRIMARY", "Category", false},
        {ItemKind::Classes, "Classes", "PRIMARY", "Class", false},
        {ItemKind::Types, "Types", "BYACFT_TYPE", "Acft_Type", false},
        {ItemKind::Airports, "Airports", "ByID", "ID", false},
        {ItemKind::Actions, "Maintenance Actions", "PRIMARY", "Action", false},
        {ItemKind::Gama, "GAMA Index", "INDEX", "Index", true},
        {ItemKind::Delays, "Delay Codes", "PRIMARY", "Delay", false},
        {ItemKind::Customers, "Customers", "CUSTOMER_NO", "", true},
        {ItemKind::PayTypes, "Payment Types", "PRIMARY", "", true},
    };
    for (const Case& c : cases) {
        ItemListRules rules(*ops, c.kind);
        EXPECT_TRUE(rules.table().isActive()) << c.caption;
        EXPECT_EQ(rules.caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(rules.table().indexName(), QString::fromLatin1(c.index));
        EXPECT_EQ(rules.keyField(), QString::fromLatin1(c.key));
        EXPECT_EQ(rules.editsRecordAfterRecord(), c.recordAfterRecord) << c.caption;
        for (const ItemColumn& column : rules.columns())
            EXPECT_NE(rules.table().findField(column.field), nullptr) << c.caption << " " << column.field.toStdString();
    }
}

// The item string is a comma list: picking the current row appends its key, while repeatSelected
// appends a copy of the entry at a position and does nothing out of range (7). So KDEN,AAAA,BBBB
// repeated at 1 gives KDEN,AAAA,BBBB,AAAA.
TEST_P(ItemLists, PickingKeepsOrderAndRepeatsAndReselectsNearTheFirstRemoved)
{
    for (const char* id : {"AAAA", "BBBB", "CCCC"})
        addRow("AIRPORTS", {{QStringLiteral("ID"), QString::fromLatin1(id)}, {QStringLiteral("Lat"), 1.0},
                            {QStringLiteral("Long"), 1.0}, {QStringLiteral("Zone"), 0}});
    ItemListRules rules(*ops, ItemKind::Airports);
    // KDEN is not in the table, yet a preset string keeps it.
    rules.setItemString(QStringLiteral("KDEN"));
    rules.table().first();
    EXPECT_TRUE(rules.selectCurrent());
    rules.table().next();
    rules.selectCurrent();
    rules.repeatSelected(1);
    rules.repeatSelected(7);
    EXPECT_EQ(rules.itemString(), QStringLiteral("KDEN,AAAA,BBBB,AAAA"));
    // Removing positions 2 and 1 leaves entries 0 and 3, and selects position 1, now the second
    // AAAA; removing the last row selects the row before it, and emptying the list gives -1.
    EXPECT_EQ(rules.removeSelected({2, 1}), 1) << "near the first removed";
    EXPECT_EQ(rules.itemString(), QStringLiteral("KDEN,AAAA"));
    EXPECT_EQ(rules.removeSelected({1}), 0) << "the last row went: the one before it";
    EXPECT_EQ(rules.removeSelected({0}), -1);
    rules.setItemString(QString());
    EXPECT_TRUE(rules.selection().isEmpty()) << "an empty item string is no item";

    ItemListRules customers(*ops, ItemKind::Customers);
    addRow("CUSTOMERS", {{QStringLiteral("Customer_No"), QStringLiteral("ACME")}});
    customers.table().refresh();
    // Unlike airports, picking a customer row does not add to the selection.
    EXPECT_FALSE(customers.selectCurrent()) << "customers add nothing to a selection";
}

TEST_P(ItemLists, LockedEntriesRefuseEditAndEraseUnlockedOnesAreErasedAfterTheQuestions)
{
    // WX is locked, so it refuses edit and erase with a message and a beep each, and the table
    // itself throws SilentAbort on edit from any caller.
    addRow("DELAY", {{QStringLiteral("Delay"), QStringLiteral("WX")}, {QStringLiteral("Locked"), true}});
    addRow("DELAY", {{QStringLiteral("Delay"), QStringLiteral("ZZ")}});
    ItemListRules rules(*ops, ItemKind::Delays);
    rules.table().first();
    EXPECT_FALSE(rules.editItem());
    EXPECT_EQ(rules.table().state(), Table::State::Browse);
    EXPECT_FALSE(rules.deleteItem());
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Item cannot be edited."), QStringLiteral("Item cannot be erased.")}));
    EXPECT_EQ(dialogs.beeps(), 2);
    EXPECT_THROW(rules.table().edit(), SilentAbort) << "whoever asks";

    rules.table().next();
    // With deletes verified, the erase first shows the warning checked below; here the lower-case
    // "yes" answer is accepted.
    SetVerifyDeletes(true);
    dialogs.clear();
    dialogs.answerYesNo(true);
    dialogs.answerInput(QStringLiteral("yes"));
    EXPECT_TRUE(rules.deleteItem());
    EXPECT_EQ(dialogs.shown().first().text,
              QStringLiteral("You have chosen to erase the selected list item. There will be no way to restore this record! "
                             "Are you sure you want to erase it?"));
    EXPECT_EQ(rules.table().recordCount(), 1);
}

TEST_P(ItemLists, EveryChangeNeedsTheListsRightAndInsertsGoThroughTheRules)
{
    addRow("CATEGORY", {{QStringLiteral("Category"), QStringLiteral("A")}});
    ItemListRules rules(*ops, ItemKind::Categories);
    // Appending on the table itself is refused; entries must come through insertItem.
    EXPECT_THROW(rules.table().append(), SilentAbort) << "no insert but the list's own";
    // Without rights, insert, edit and delete each show the [2002] message and leave the table
    // browsing; with full rights, insertItem puts the table into insert and finish posts it and
    // fills Modified.
    ops->setSession(UserSession::withoutRights());
    rules.table().first();
    EXPECT_FALSE(rules.insertItem());
    EXPECT_FALSE(rules.editItem());
    EXPECT_FALSE(rules.deleteItem());
    const QString refused = QStringLiteral("[2002] You have not been granted permission to perform the requested function. "
                                           "See your system administrator.");
    EXPECT_EQ(dialogs.texts(), QStringList(3, refused));
    EXPECT_EQ(rules.table().state(), Table::State::Browse);

    ops->setSession(UserSession::unrestricted());
    EXPECT_TRUE(rules.insertItem());
    EXPECT_EQ(rules.table().state(), Table::State::Insert);
    rules.table().field(QStringLiteral("Category"))->setValue(QStringLiteral("R"));
    EXPECT_TRUE(rules.finish()) << "closing posts the entry";
    EXPECT_EQ(rules.table().recordCount(), 2);
    EXPECT_FALSE(rules.table().field(QStringLiteral("Modified"))->isNull()) << "stamped";
}

// The customer ID is asked for in an input box, then trimmed and upper-cased; a blank or cancelled
// answer inserts nothing. The new row is left in Edit rather than Insert, and setting Customer_No
// there throws DbError. A duplicate ID throws SilentAbort, shows its message second, after the
// question, and cancels back to browse.
TEST_P(ItemLists, ACustomerIdIsAskedForTrimmedUpperCasedUniqueAndGivenOnce)
{
    ItemListRules rules(*ops, ItemKind::Customers);
    dialogs.answerInput(QStringLiteral("   "));
    EXPECT_FALSE(rules.insertItem());
    dialogs.answerInput(std::nullopt);
    EXPECT_FALSE(rules.insertItem());
    EXPECT_EQ(rules.table().recordCount(), 0) << "a blank or cancelled ID creates nothing";

    dialogs.answerInput(QStringLiteral(" acme "));
    EXPECT_TRUE(rules.insertItem());
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("New Customer"));
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("Enter unique Customer ID"));
    EXPECT_EQ(rules.table().field(QStringLiteral("Customer_No"))->asString(), QStringLiteral("ACME"));
    EXPECT_EQ(rules.table().state(), Table::State::Edit) << "the new customer opens for editing";
    EXPECT_THROW(rules.table().field(QStringLiteral("Customer_No"))->setValue(QStringLiteral("OTHER")), DbError)
        << "the ID is given once";
    rules.table().field(QStringLiteral("Customer_Name"))->setValue(QStringLiteral("Acme Mining"));
    rules.postItem();

    dialogs.clear();
    dialogs.answerInput(QStringLiteral("ACME"));
    EXPECT_THROW(rules.insertItem(), SilentAbort);
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Customer ID already in use."));
    EXPECT_EQ(rules.table().state(), Table::State::Browse) << "the duplicate is cancelled";
    EXPECT_EQ(rules.table().recordCount(), 1);
    EXPECT_EQ(rules.table().lookup({QStringLiteral("Customer_No")}, {QStringLiteral("ACME")}, QStringLiteral("Customer_Name")),
              QVariant(QStringLiteral("Acme Mining")));
}

// Runs the suite on both backends, with backendName naming each instance.
INSTANTIATE_TEST_SUITE_P(Backends, ItemLists, ::testing::Values(test::TestBackend::SQLite, test::TestBackend::PostgreSQL),
                         test::backendName);

} // namespace
