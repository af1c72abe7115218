/*
 * Parameterized tests, run once per database backend (SQLite and PostgreSQL), for the airport
 * rules and the item-list dialogs. The fixture installs the airport rules and opens the airport
 * table through the module in SetUp, and closes it again in TearDown. Each test drives either a
 * table directly or a dialog through simulated keys and scripted answers. It then checks table
 * state, record counts, stored values, and the texts and beeps the scripted dialogs recorded.
 */
#include "platform/dialogs/guarded.h"
#include "platform/dialogs/scripteddialogs.h"
#include "lists/airportrules.h"
#include "lists/dlgarpt.h"
#include "lists/dlgitems.h"
#include "lists/frmairports.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "support/gridtyping.h"
#include "support/opsmodule.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

using namespace wg;
using namespace wg::db;

namespace {

class Lists : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        // Stop here when the base setup skipped this backend or already failed, so nothing below
        // runs against a module that was not set up.
        if (IsSkipped() || HasFailure())
            return;
        rules = new AirportRules(*ops);
        ASSERT_TRUE(ops->OpenAirports(true));
        airports = &ops->table(QStringLiteral("tblAirports"));
    }
    void TearDown() override
    {
        // The check on ops keeps TearDown from dereferencing a null module when setup stopped
        // early.
        if (ops)
            ops->OpenAirports(false);
        OpsModule::TearDown();
    }

    AirportRules* rules = nullptr;
    Table* airports = nullptr;
};

// Worked example: 33°56'33"S gives 33 + 56/60 + 33/3600 = 33.9425, negated for south. 151°10'38"E
// gives 151.1772, and the expectation is negative, so east longitudes are stored as negative here.
// The tolerance of 5e-5 covers rounding of the seconds.
TEST_P(Lists, AirportCoordinatesFollowTheirPartsAndAZoneIsRequired)
{
    rules->tblAirportsInsert();
    airports->field(QStringLiteral("ID"))->setValue(QStringLiteral("YSSY"));
    const std::pair<const char*, QVariant> parts[] = {{"Lat_D", 33}, {"Lat_M", 56}, {"Lat_S", 33}, {"Lat_NS", QStringLiteral("S")},
                                                     {"Long_D", 151}, {"Long_M", 10}, {"Long_S", 38}, {"Long_EW", QStringLiteral("E")}};
    for (const auto& [field, value] : parts)
        airports->field(QString::fromLatin1(field))->setValue(value);
    EXPECT_NEAR(airports->field(QStringLiteral("Lat"))->asFloat(), -33.9425, 5e-5);
    EXPECT_NEAR(airports->field(QStringLiteral("Long"))->asFloat(), -151.1772, 5e-5);
    // A local ScriptedDialogs records only the message boxes raised while it is in scope, so its
    // texts hold just the refusal below.
    ScriptedDialogs boxes;
    // guarded returns false here because the post is refused; the table must stay in Insert so the
    // zone can still be supplied.
    EXPECT_FALSE(guarded([&] { airports->post(); })) << "posted without a zone";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Latitude, Longitude and Time Zone information must be entered.")})
        << "the rule's message reads as written, without an engine number";
    EXPECT_EQ(airports->state(), Table::State::Insert) << "the record stays in edit";
    airports->field(QStringLiteral("Zone"))->setValue(-10);
    airports->post();
    EXPECT_EQ(airports->recordCount(), 1);
    // Appending directly on the module's table aborts silently, so the rules' insert path is the
    // only way to create an airport.
    EXPECT_THROW(airports->append(), SilentAbort) << "airports are added only through the module";
}

// The typed "kden" reaches the ID field through its edit and is stored upper-cased.
TEST_P(Lists, TheAirportDialogStoresIdsInUpperCase)
{
    rules->tblAirportsInsert();
    TdlgArpt dialog(*ops, *rules);
    dialog.show();
    ui::DBEdit* id = dialog.edit("ID");
    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("kden"));
    // Zone, Lat_D and Long_D each get "7" so the required latitude, longitude and zone check
    // passes on accept. Lat is then 7.0, since the minutes, seconds and hemisphere stay empty.
    for (const char* field : {"Zone", "Lat_D", "Long_D"}) {
        ui::DBEdit* edit = dialog.edit(field);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("7"));
    }
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(airports->field(QStringLiteral("ID"))->asString(), QStringLiteral("KDEN"));
    EXPECT_DOUBLE_EQ(airports->field(QStringLiteral("Lat"))->asFloat(), 7.0);
}

// The first flag true and the second false opens the list for picking, the same combination the
// navigator test below shows has no navigator.
TEST_P(Lists, PickingKeepsOrderAndRepeats)
{
    for (const char* id : {"AAAA", "BBBB"})
        addRow("AIRPORTS", {{QStringLiteral("ID"), QString::fromLatin1(id)}, {QStringLiteral("Lat"), 1.0},
                            {QStringLiteral("Long"), 1.0}, {QStringLiteral("Zone"), 0}});
    TdlgItems dialog(*ops, ItemKind::Airports, true, false, QString());
    dialog.table().first();
    dialog.selectCurrent();
    dialog.table().next();
    dialog.selectCurrent();
    // repeatSelected(0) appends the first selected entry again, so the item string keeps the order
    // of picking plus the repeat.
    dialog.repeatSelected(0);
    EXPECT_EQ(dialog.itemString(), QStringLiteral("AAAA,BBBB,AAAA"));
    // Passing an item string to a new dialog restores the selection, repeats included.
    TdlgItems again(*ops, ItemKind::Airports, true, false, dialog.itemString());
    EXPECT_EQ(again.itemString(), QStringLiteral("AAAA,BBBB,AAAA")) << "the selection comes back in";
}

// A locked entry refuses both edit and erase with a message and a beep each. The record survives,
// and its grid row is painted in the read-only colour.
TEST_P(Lists, LockedEntriesRefuseEditAndErase)
{
    addRow("DELAY", {{QStringLiteral("Delay"), QStringLiteral("WX")}, {QStringLiteral("Description"), QStringLiteral("Weather")},
                     {QStringLiteral("Locked"), true}});
    TdlgItems dialog(*ops, ItemKind::Delays, false, true, QString());
    dialog.table().first();
    dialog.editItem();
    EXPECT_EQ(dialog.table().state(), Table::State::Browse);
    dialog.deleteItem();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Item cannot be edited."), QStringLiteral("Item cannot be erased.")}));
    EXPECT_EQ(dialogs.beeps(), 2);
    EXPECT_EQ(dialog.table().recordCount(), 1);
    EXPECT_EQ(dialog.grid()->datasetModel()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), ui::readOnlyColour());
}

// The customer ID comes from an input prompt: blank input creates nothing, and " acme " is trimmed
// and upper-cased. A new customer is posted at once, so it opens in Edit rather than Insert and
// already has its Modified stamp.
TEST_P(Lists, ABlankCustomerIdCreatesNothingAndADuplicateIsNamed)
{
    TdlgItems dialog(*ops, ItemKind::Customers, false, true, QString());
    dialogs.answerInput(QStringLiteral("   "));
    dialog.insertItem();
    EXPECT_EQ(dialog.table().recordCount(), 0);
    dialogs.answerInput(QStringLiteral(" acme "));
    dialog.insertItem();
    EXPECT_EQ(dialog.table().field(QStringLiteral("Customer_No"))->asString(), QStringLiteral("ACME"));
    EXPECT_EQ(dialog.table().state(), Table::State::Edit) << "the new customer opens for editing";
    EXPECT_FALSE(dialog.table().field(QStringLiteral("Modified"))->isNull()) << "a posted item carries its time stamp";
    dialog.table().cancel();
    dialogs.clear();
    dialogs.answerInput(QStringLiteral("ACME"));
    // After clear, the duplicate-ID message is the second text recorded. The insert aborts
    // silently and leaves only the first customer.
    EXPECT_THROW(dialog.insertItem(), SilentAbort);
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Customer ID already in use."));
    EXPECT_EQ(dialog.table().recordCount(), 1);
}

TEST_P(Lists, PaymentTypesKeepEditingFromRowToRowCategoriesDoNot)
{
    for (const char* pay : {"CASH", "CREDIT CARD"})
        addRow("PAYTYPE", {{QStringLiteral("PayType"), QString::fromLatin1(pay)}});
    for (const char* category : {"A", "R"})
        addRow("CATEGORY", {{QStringLiteral("Category"), QString::fromLatin1(category)}});
    struct Case {
        ItemKind kind;
        Table::State afterMoving;
    };
    // Pay types stay in Edit when the cursor moves to the next row, while categories fall back to
    // Browse. Each case cancels so the next dialog starts clean.
    for (const Case& c : {Case{ItemKind::PayTypes, Table::State::Edit}, Case{ItemKind::Categories, Table::State::Browse}}) {
        TdlgItems dialog(*ops, c.kind, false, true, QString());
        dialog.table().first();
        dialog.editItem();
        ASSERT_EQ(dialog.table().state(), Table::State::Edit);
        dialog.table().next();
        EXPECT_EQ(dialog.table().state(), c.afterMoving) << int(c.kind);
        dialog.table().cancel();
    }
}

TEST_P(Lists, CtrlKeysWorkTheNavigatorWhileItIsShown)
{
    for (const char* pay : {"CASH", "CHECK"})
        addRow("PAYTYPE", {{QStringLiteral("PayType"), QString::fromLatin1(pay)}});
    TdlgItems dialog(*ops, ItemKind::PayTypes, false, true, QString());
    dialog.show();
    dialog.activateWindow();
    // The dialog must be the active window, or the Ctrl key clicks never reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.grid()->setFocus();
    Table& t = dialog.table();
    t.first();
    QTest::keyClick(&dialog, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(t.field(QStringLiteral("PayType"))->asString(), QStringLiteral("CHECK"));
    QTest::keyClick(&dialog, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(t.field(QStringLiteral("PayType"))->asString(), QStringLiteral("CASH"));
    // Ctrl+Return toggles between editing and posting the current row, so the renamed pay type is
    // on file afterwards.
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(t.state(), Table::State::Edit) << "Ctrl+Enter edits";
    t.field(QStringLiteral("PayType"))->setValue(QStringLiteral("CASH ONLY"));
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(t.state(), Table::State::Browse) << "and posts";
    EXPECT_EQ(t.lookup({QStringLiteral("PayType")}, {QStringLiteral("CASH ONLY")}, QStringLiteral("PayType")).toString(),
              QStringLiteral("CASH ONLY"));

    // A picking dialog has no navigator, so Ctrl+PageDown leaves the cursor on the first row.
    // After the rename, that row is "CASH ONLY".
    TdlgItems picking(*ops, ItemKind::PayTypes, true, false, QString());
    picking.show();
    picking.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picking));
    picking.table().first();
    QTest::keyClick(&picking, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(picking.table().field(QStringLiteral("PayType"))->asString(), QStringLiteral("CASH ONLY"))
        << "without the navigator the keys do nothing";
}

using test::typeIntoGrid;

// typeIntoGrid types into the given column of the current grid row. Column 1 on the locked C172
// row is refused and the table stays in Browse.
TEST_P(Lists, NewEntriesAreTypedIntoTheGridLockedOnesRefuse)
{
    addRow("TYPES", {{QStringLiteral("Acft_Type"), QStringLiteral("C172")}, {QStringLiteral("Locked"), true}});
    TdlgItems dialog(*ops, ItemKind::Types, false, true, QString());
    dialog.show();
    ui::DBGrid& grid = *dialog.grid();
    grid.setFocus();

    typeIntoGrid(grid, 1, QStringLiteral("Cessna"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Item cannot be edited.")}) << "a locked entry refuses typing";
    EXPECT_EQ(dialog.table().state(), Table::State::Browse);

    dialog.insertItem();
    ASSERT_EQ(dialog.table().state(), Table::State::Insert);
    // Columns 0, 1 and 3 of the new row take type, maker and engine count. Moving down then posts
    // the row without raising any further message.
    typeIntoGrid(grid, 0, QStringLiteral("BE20"));
    typeIntoGrid(grid, 1, QStringLiteral("Beechcraft"));
    typeIntoGrid(grid, 3, QStringLiteral("2"));
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dialog.table().state(), Table::State::Browse) << "leaving the row posts it";
    EXPECT_EQ(dialog.table().lookup({QStringLiteral("Acft_Type")}, {QStringLiteral("BE20")}, QStringLiteral("Manufacturer")),
              QVariant(QStringLiteral("Beechcraft")));
    EXPECT_EQ(dialog.table().lookup({QStringLiteral("Acft_Type")}, {QStringLiteral("BE20")}, QStringLiteral("No_Engines")).toInt(), 2);
    EXPECT_EQ(dialog.table().recordCount(), 2);
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// A new customer's ID is fixed by the prompt, so typing into column 0 leaves it unchanged. The
// other columns are posted when the cursor moves to ZULU, which sorts after ACME.
TEST_P(Lists, ANewCustomerIsTypedIntoTheGridItsIdStaysAsGiven)
{
    addRow("CUSTOMERS", {{QStringLiteral("Customer_No"), QStringLiteral("ZULU")}});
    TdlgItems dialog(*ops, ItemKind::Customers, false, true, QString());
    dialog.show();
    ui::DBGrid& grid = *dialog.grid();
    grid.setFocus();
    dialogs.answerInput(QStringLiteral("acme"));
    dialog.insertItem();
    ASSERT_EQ(dialog.table().state(), Table::State::Edit);
    typeIntoGrid(grid, 0, QStringLiteral("X"));
    EXPECT_EQ(dialog.table().field(QStringLiteral("Customer_No"))->asString(), QStringLiteral("ACME")) << "read-only in the grid";
    typeIntoGrid(grid, 1, QStringLiteral("Acme Mining"));
    typeIntoGrid(grid, 2, QStringLiteral("R. Runner"));
    // Esc asks "Cancel changes?", and the record stays in Edit after the question, so the typed
    // name and contact survive.
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Cancel changes?")) << "Esc on the record asks first";
    EXPECT_EQ(dialog.table().state(), Table::State::Edit);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dialog.table().field(QStringLiteral("Customer_No"))->asString(), QStringLiteral("ZULU"));
    EXPECT_EQ(dialog.table().state(), Table::State::Edit) << "customers are edited record after record";
    dialog.postItem();
    // A fresh table on the database confirms that ACME's name and contact were stored, independent
    // of the dialog's own table.
    Table customers(&db(), QStringLiteral("CUSTOMERS"));
    customers.open();
    ASSERT_TRUE(customers.locate(QStringLiteral("Customer_No"), QStringLiteral("ACME")));
    EXPECT_EQ(customers.field(QStringLiteral("Customer_Name"))->asString(), QStringLiteral("Acme Mining"));
    EXPECT_EQ(customers.field(QStringLiteral("Contact"))->asString(), QStringLiteral("R. Runner"));
}

// Each backend becomes a named instance of the suite, so every test runs against SQLite and
// against PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, Lists, ::testing::Values(test::TestBackend::SQLite, test::TestBackend::PostgreSQL),
                         test::backendName);

} // namespace
