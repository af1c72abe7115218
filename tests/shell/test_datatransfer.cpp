/*
 * Tests the CSV transfer of tables to and from a full data location, built with every subsystem's
 * rules installed on the module. ExportTable writes a header line and one line per record, in an
 * optional index order and with an optional SQL filter. ImportTable stores a file in one of two
 * modes. Plain stores the file's own values and adds only the keys, stamps and numbers the file
 * lacks. Rules enters each row through the module's table objects, so their defaults and computed
 * fields are filled in. A refused file throws ImportError carrying its line and reason, and stores
 * nothing from that file.
 */
#include "datacore/dmops.h"
#include "datacore/pilotlogrules.h"
#include "dbstructure/tableexport.h"
#include "dbstructure/tableimport.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "programs/composition/subsystemrules.h"
#include "shell/dataconnection.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>

using namespace wg;
using namespace wg::db;

namespace {

// A data location built whole as "wgcli init" builds it, with the module and every
// subsystem's rules on it.
class TableTransfer : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        usePrivateFolders(ShippedFiles::Yes);
        // The clock's sleeper becomes a no-op, so any wait made through os::Clock returns at once.
        // TearDown restores the clock after the module is gone.
        os::Clock::setSleeper([](int) {});
        ops = std::make_unique<TdmOps>();
        // Rules are installed before OpenData, so the location is created with them in place.
        InstallRules(*ops);
        // Create builds the whole location, including the standard lists from the shipped archive.
        ASSERT_TRUE(OpenData(*ops, location(), DataPreparation::Create)) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    }
    void TearDown() override
    {
        ops.reset();
        os::Clock::reset();
        BackendTest::TearDown();
    }

    Connection& data() { return *ops->adcOps(); }

    // Returns the table's CSV as text. order names an index, such as BYLAST_NAME, and filter is an
    // SQL condition; either may be empty.
    QString exported(const QString& table, const QString& order = {}, const QString& filter = {})
    {
        QString text;
        QTextStream out(&text);
        ExportTable(data(), table, out, order, filter);
        out.flush();
        return text;
    }

    // Takes the CSV by value because QTextStream reads through a non-const pointer. It returns the
    // number of records stored.
    int import(const QString& table, QString csv, ImportMode mode)
    {
        QTextStream in(&csv);
        return ImportTable(*ops, table, in, mode);
    }

    int count(const QString& table)
    {
        Table t(&data(), table);
        t.open();
        return t.recordCount();
    }

    // Sets each given field on a new record and posts it straight through a plain Table, without
    // the module's rules.
    void addRow(const QString& table, const QVariantMap& values)
    {
        Table t(&data(), table);
        t.open();
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.field(it.key())->setValue(it.value());
        t.post();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TdmOps> ops;
};

// Every table is exported, emptied, re-imported in Plain mode and exported again. Each second
// export must equal the first character for character.
TEST_P(TableTransfer, EveryTableComesBackFromItsCsvAsItWas)
{
    // Values that test the conventions: a memo with line breaks, quotes and commas, a time
    // stamp with milliseconds, logicals, a fraction, a negative whole number.
    addRow(QStringLiteral("PILOTLOG"),
           {{QStringLiteral("Entry_No"), QStringLiteral("100000000000001")},
            {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
            {QStringLiteral("Dep_Date"), QDate(2024, 2, 29)},
            {QStringLiteral("Time_Out"), QTime(23, 5)},
            {QStringLiteral("Zone"), -5},
            {QStringLiteral("Block_Time"), 1.7},
            {QStringLiteral("Training_Flight"), true},
            {QStringLiteral("CFT"), false},
            {QStringLiteral("Notes"), QStringLiteral("First line, \"quoted\"\nsecond line\r\nthird")},
            {QStringLiteral("Out_TS"), QDateTime(QDate(2024, 2, 29), QTime(23, 5, 7, 250), Qt::UTC)}});

    const QStringList tables = schema::tableNames(data());
    ASSERT_GE(tables.size(), 30);
    QHash<QString, QString> before;
    for (const QString& table : tables)
        before.insert(table, exported(table));
    // The AIRPORTS export has more than 3000 lines.
    EXPECT_GT(before.value(QStringLiteral("AIRPORTS")).count(QLatin1Char('\n')), 3000) << "the standard lists are in";

    for (const QString& table : tables)
        schema::zapTable(data(), table);
    for (const QString& table : tables) {
        QString csv = before.value(table);
        QTextStream in(&csv);
        ImportTable(*ops, table, in, ImportMode::Plain);
    }
    for (const QString& table : tables)
        EXPECT_EQ(exported(table), before.value(table)) << table.toStdString();
}

// Typed-looking logbook entries over two airports of the standard list.
const QString kTypedEntries = QStringLiteral(
    "Entry_No,Pilot_No,Dep_Date,From,To,Zone,Time_Out,Time_Off,Time_On,Time_In,Day_Ldg,Apch_ILS\n"
    "E1,P1,2024-06-21,KJFK,KBOS,5,08:00,08:12,09:05,09:15,1,1\n"
    "E2,P1,2024-12-21,KBOS,KJFK,5,16:10,16:20,17:40,17:52,0,2\n");

TEST_P(TableTransfer, RulesImportComputesWhatTheTableObjectsCompute)
{
    addRow(QStringLiteral("PILOTS"), {{QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                                      {QStringLiteral("Last_Name"), QStringLiteral("Baker")}});
    // The lower-case table name is accepted. Both typed entries are stored through the rules.
    EXPECT_EQ(import(QStringLiteral("pilotlog"), kTypedEntries, ImportMode::Rules), 2);

    // The same entries typed through the module's table objects, field by field.
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    Table& log = ops->table(QStringLiteral("tblPilotLog"));
    ASSERT_TRUE(ops->table(QStringLiteral("tblPilots")).locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    QString csv = kTypedEntries;
    QTextStream lines(&csv);
    const QStringList header = lines.readLine().split(QLatin1Char(','));
    while (!lines.atEnd()) {
        const QStringList cells = lines.readLine().split(QLatin1Char(','));
        // Each CSV row is typed as an insert on tblPilotLog. Entry_No gets a "T" prefix so these
        // rows do not clash with E1 and E2.
        ops->pilotLog().tblPilotLogInsert();
        for (qsizetype i = 0; i < header.size(); ++i) {
            const QString value = header[i] == QLatin1String("Entry_No") ? QStringLiteral("T") + cells[i] : cells[i];
            log.field(header[i])->setValue(value);
        }
        log.post();
    }
    ops->OpenPilotGroup(false);

    Table imported(&data(), QStringLiteral("PILOTLOG"));
    imported.open();
    ASSERT_EQ(imported.recordCount(), 4);
    for (const char* entry : {"E1", "E2"}) {
        ASSERT_TRUE(imported.locate(QStringLiteral("Entry_No"), QString::fromLatin1(entry)));
        QVariantMap fromFile;
        for (const auto& f : imported.fields())
            fromFile.insert(f->name(), f->value());
        ASSERT_TRUE(imported.locate(QStringLiteral("Entry_No"), QStringLiteral("T") + QString::fromLatin1(entry)));
        for (const auto& f : imported.fields()) {
            // Entry_No differs by design and Modified by time, so every other field must match
            // between the imported row and the typed row.
            if (f->name() == QLatin1String("Entry_No") || f->name() == QLatin1String("Modified"))
                continue;
            EXPECT_EQ(f->value(), fromFile.value(f->name())) << entry << " " << f->name().toStdString();
        }
        EXPECT_GT(imported.field(QStringLiteral("Block_Time"))->asFloat(), 0.0) << "the times were computed";
        EXPECT_GT(imported.field(QStringLiteral("Distance"))->asFloat(), 100.0) << "the distance was computed";
        EXPECT_FALSE(imported.field(QStringLiteral("Out_TS"))->isNull());
        EXPECT_EQ(imported.field(QStringLiteral("Seat"))->asString(), QStringLiteral("PIC")) << "the insert's defaults";
    }
    ASSERT_TRUE(imported.locate(QStringLiteral("Entry_No"), QStringLiteral("E2")));
    // E2 is an evening in December, and its computed night hours are above zero.
    EXPECT_GT(imported.field(QStringLiteral("Nit_Hrs"))->asFloat(), 0.0) << "a December evening is flown at night";

    // The same file stored as given: nothing but its own values.
    schema::zapTable(data(), QStringLiteral("PILOTLOG"));
    // After emptying PILOTLOG, a Plain import of the same file stores only the given values. The
    // computed fields stay null, and only Modified is stamped.
    EXPECT_EQ(import(QStringLiteral("PILOTLOG"), kTypedEntries, ImportMode::Plain), 2);
    imported.refresh();
    ASSERT_TRUE(imported.locate(QStringLiteral("Entry_No"), QStringLiteral("E1")));
    EXPECT_EQ(imported.field(QStringLiteral("Time_In"))->asTime(), QTime(9, 15));
    for (const char* computed : {"Block_Time", "Flit_Time", "Day_Hrs", "Distance", "Out_TS", "Seat", "Type_Of_Time"})
        EXPECT_TRUE(imported.field(QString::fromLatin1(computed))->isNull()) << computed;
    EXPECT_FALSE(imported.field(QStringLiteral("Modified"))->isNull()) << "stamped where the file has no stamp";
}

TEST_P(TableTransfer, PlainImportMakesKeysStampsAndNumbersTheFileLacks)
{
    const int airports = count(QStringLiteral("AIRPORTS"));
    // The name with the .ADT extension still finds AIRPORTS. The file has no Arpt_No, so
    // consecutive numbers are given from at least the existing record count upward.
    EXPECT_EQ(import(QStringLiteral("Airports.ADT"), QStringLiteral("ID,Name\nZZZ1,First\nZZZ2,Second\n"), ImportMode::Plain), 2);
    Table t(&data(), QStringLiteral("AIRPORTS"));
    t.setIndexName(QStringLiteral("ByID"));
    t.open();
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), QStringLiteral("ZZZ1")));
    const int first = t.field(QStringLiteral("Arpt_No"))->asInteger();
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), QStringLiteral("ZZZ2")));
    EXPECT_EQ(t.field(QStringLiteral("Arpt_No"))->asInteger(), first + 1);
    EXPECT_GE(first, airports) << "numbers follow those of the list";

    EXPECT_EQ(import(QStringLiteral("PILOTS"), QStringLiteral("Last_Name\nAdams\n"), ImportMode::Plain), 1);
    Table pilots(&data(), QStringLiteral("PILOTS"));
    pilots.open();
    pilots.first();
    // A pilot with no Pilot_No gets a 15-character key, and ModifiedBy reads "(unknown)" when no
    // user is known.
    EXPECT_EQ(pilots.field(QStringLiteral("Pilot_No"))->asString().size(), 15) << "a record key";
    EXPECT_EQ(pilots.field(QStringLiteral("ModifiedBy"))->asString(), QStringLiteral("(unknown)"));
}

// A file refused anywhere stores nothing, and says where and why.
struct Refusal {
    const char* name;
    const char* table;
    const char* csv;
    ImportMode mode;
    int line;
    // The expected start of the reason; the test only checks that the reason starts with this
    // text.
    const char* why;
};

const Refusal kRefusals[] = {
    {"UnknownField", "PILOTS", "Pilot_No,Nickname\nN1,Ace\n", ImportMode::Plain, 1, "Nickname: no such field in PILOTS"},
    {"BadDate", "PILOTS", "Pilot_No,Med_Date\nN1,2024-01-31\nN2,2023-02-29\n", ImportMode::Plain, 3,
     "Med_Date: '2023-02-29' is not a date (YYYY-MM-DD)"},
    {"DuplicateInFile", "PILOTS", "Pilot_No,Last_Name\nN1,Able\nN2,Baker\nN1,Charlie\n", ImportMode::Plain, 4,
     "Pilot_No: Another record already has this value"},
    {"DuplicateOfStored", "PILOTS", "Pilot_No,Last_Name\nN1,Able\nP0,Baker\n", ImportMode::Rules, 3,
     "Pilot No already in use."},
    {"TooLong", "PILOTS", "Pilot_No,Med_Class\nN1,1\nN2,12\n", ImportMode::Plain, 3,
     "Med_Class: the value is 2 characters long, the field holds 1"},
    {"TooLongWithRules", "PILOTLOG", "Entry_No,Pilot_No,Seat\nE1,P0,PIC\nE2,P0,LEFT\n", ImportMode::Rules, 3,
     "Seat: the value is 4 characters long, the field holds 3"},
    {"NotAWholeNumber", "PILOTLOG", "Entry_No,Zone\nE1,5.5\n", ImportMode::Plain, 2, "Zone: '5.5' is not a whole number"},
    {"MissingPilot", "PILOTLOG", "Entry_No,Pilot_No,Dep_Date\nE1,P0,2024-01-01\nE2,P9,2024-01-02\n", ImportMode::Rules,
     3, "Pilot_No: there is no pilot P9."},
    {"RuleRefusesThePost", "AIRPORTS", "ID,Name\nZZZ1,Nowhere\n", ImportMode::Rules, 2,
     "Latitude, Longitude and Time Zone information must be entered."},
    {"ShortRow", "PILOTS", "Pilot_No,Last_Name\nN1\n", ImportMode::Plain, 2, "1 values for 2 fields"},
    {"OpenQuote", "PILOTS", "Pilot_No,Last_Name\nN1,\"Able\n", ImportMode::Plain, 2, "a quoted field is not closed"},
    {"UnknownTable", "NOSUCH", "A\n1\n", ImportMode::Plain, 0, "NOSUCH: no such table"},
};

TEST_P(TableTransfer, RefusedFilesStoreNothingAndSayWhereAndWhy)
{
    addRow(QStringLiteral("PILOTS"), {{QStringLiteral("Pilot_No"), QStringLiteral("P0")},
                                      {QStringLiteral("Last_Name"), QStringLiteral("Zulu")}});
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table);
        // A table that does not exist has nothing to count, so it counts as 0.
        const int before = schema::tableExists(data(), table) ? count(table) : 0;
        try {
            import(table, QString::fromLatin1(c.csv), c.mode);
            ADD_FAILURE() << "accepted";
        } catch (const ImportError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_TRUE(e.why().startsWith(QString::fromLatin1(c.why))) << e.why().toStdString();
            // Every reason is a single line.
            EXPECT_FALSE(e.why().contains(QLatin1Char('\n')));
        }
        if (schema::tableExists(data(), table)) {
            EXPECT_EQ(count(table), before) << "nothing stored";
        }
    }
    // A Rules import still succeeds after the refusals, so a refused file leaves the table objects
    // usable.
    EXPECT_EQ(import(QStringLiteral("PILOTS"), QStringLiteral("Pilot_No,Last_Name\nN1,Able\n"), ImportMode::Rules), 1)
        << "the table objects work on after a refusal";
}

TEST_P(TableTransfer, ExportFollowsTheOrderAndTheFilter)
{
    import(QStringLiteral("PILOTS"),
           QStringLiteral("Pilot_No,Last_Name\n3,O'Brien\n1,Carter\n2,\"Adams, Jr\"\n"), ImportMode::Plain);
    auto column = [](const QString& csv) {
        QStringList values;
        for (const QString& line : csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
            values << line.section(QLatin1Char(','), 0, 0);
        return values;
    };
    // With no order given, rows come in Pilot_No order, 1, 2, 3. BYLAST_NAME gives Adams (2),
    // Carter (1) and O'Brien (3).
    EXPECT_EQ(column(exported(QStringLiteral("PILOTS"))), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(column(exported(QStringLiteral("PILOTS"), QStringLiteral("BYLAST_NAME"))),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(column(exported(QStringLiteral("PILOTS"), {}, QStringLiteral("Last_Name = 'O''Brien'"))),
              QStringList{QStringLiteral("3")});
    // Doubled quotes keep the whole condition inside one string literal, so no row matches. An
    // unbalanced quote, an unknown index or an unknown table throws DbError.
    EXPECT_EQ(column(exported(QStringLiteral("PILOTS"), {}, QStringLiteral("Last_Name = 'x'' or ''1''=''1'"))),
              QStringList()) << "a quoted value stays a value";
    EXPECT_THROW(exported(QStringLiteral("PILOTS"), {}, QStringLiteral("Last_Name = 'O'Brien'")), DbError);
    EXPECT_THROW(exported(QStringLiteral("PILOTS"), QStringLiteral("NOSUCHTAG")), DbError);
    EXPECT_THROW(exported(QStringLiteral("NOSUCH")), DbError);
}

TEST_P(TableTransfer, AircraftLoadedThroughTheRulesKeepTheirTotals)
{
    // Worked totals: the airframe hours are 100 + 1.5 + 2.0 = 103.5. The component is 50 + 3.5 =
    // 53.5, the due hours are 0 + 100 = 100, and the hours remaining are 100 − 53.5 = 46.5.
    EXPECT_EQ(import(QStringLiteral("AIRCRAFT"), QStringLiteral("Acft_No,Acft_ID,AF_Hrs\nA1,N123,100\n"), ImportMode::Rules), 1);
    EXPECT_EQ(import(QStringLiteral("ACFTINSP"),
                     QStringLiteral("Acft_No,System_No,Comp_Hrs,Insp_Hrs,Freq_Hrs\nA1,0,50,0,100\n"), ImportMode::Rules),
              1);
    EXPECT_EQ(import(QStringLiteral("ACFTLOG"), QStringLiteral("Acft_No,AF_Hrs\nA1,1.5\nA1,2.0\n"), ImportMode::Rules), 2);
    const QStringList aircraft = exported(QStringLiteral("AIRCRAFT")).split(QLatin1Char('\n'));
    EXPECT_TRUE(aircraft.value(1).startsWith(QStringLiteral("A1,N123,AIR,SEL,"))) << "the insert's defaults";
    EXPECT_TRUE(aircraft.value(1).contains(QStringLiteral(",103.5,"))) << aircraft.value(1).toStdString();
    const QStringList items = exported(QStringLiteral("ACFTINSP")).split(QLatin1Char('\n'));
    const QStringList header = items.value(0).split(QLatin1Char(','));
    const QStringList item = items.value(1).split(QLatin1Char(','));
    EXPECT_EQ(item.value(header.indexOf(QStringLiteral("Comp_Hrs"))), QStringLiteral("53.5"));
    EXPECT_EQ(item.value(header.indexOf(QStringLiteral("Insp_Due_Hrs"))), QStringLiteral("100"));
    EXPECT_EQ(item.value(header.indexOf(QStringLiteral("Hrs_Rem"))), QStringLiteral("46.5"));
    try {
        import(QStringLiteral("ACFTLOG"), QStringLiteral("Acft_No,AF_Hrs\nA1,1.0\nZZ,1.0\n"), ImportMode::Rules);
        ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.line(), 3);
    }
    EXPECT_TRUE(exported(QStringLiteral("AIRCRAFT")).contains(QStringLiteral(",103.5,"))) << "the refused file moved nothing";
}

TEST_P(TableTransfer, PilotRecordsLoadedThroughTheRulesGetTheirDueDates)
{
    EXPECT_EQ(import(QStringLiteral("PILOTS"), QStringLiteral("Pilot_No,Last_Name,Med_Class,Med_Date\nP1,Able,1,2003-03-10\n"),
                     ImportMode::Rules),
              1);
    EXPECT_EQ(import(QStringLiteral("RATINGS"),
                     QStringLiteral("Pilot_No,Type,Check_Date_B,Check_Date_A1,Check_Date_A23,Check_Date_A48,Valid_Count\n"
                                    "P1,BE20,2004-01-15,2004-02-10,2004-02-10,2004-02-10,12\n"),
                     ImportMode::Rules),
              1);
    // The shift goes off at 02:30, before its 20:00 start, so Off_Date moves to 2024-05-05.
    // Off_Duty is 02:30 shifted by the zone's 5 hours, which gives 07:30 that day.
    EXPECT_EQ(import(QStringLiteral("SHIFTLOG"),
                     QStringLiteral("Pilot_No,On_Date,On_Time,Off_Date,Off_Time,Zone\nP1,2024-05-04,20:00,2024-05-04,02:30,5\n"),
                     ImportMode::Rules),
              1);
    // Returns the named field's cell from the first data row of a table's export, found by the
    // field's position in the header.
    const auto cell = [this](const char* table, const char* field) {
        const QStringList lines = exported(QString::fromLatin1(table)).split(QLatin1Char('\n'));
        return lines.value(1).split(QLatin1Char(',')).value(lines.value(0).split(QLatin1Char(',')).indexOf(QLatin1String(field)));
    };
    // A class 1 medical dated 2003-03-10 comes due on 2003-09-30, and a rating checked on
    // 2004-01-15 comes due on 2005-01-31.
    EXPECT_EQ(cell("PILOTS", "Med_Due_A"), QStringLiteral("2003-09-30"));
    EXPECT_EQ(cell("PILOTS", "Inactive"), QStringLiteral("F"));
    EXPECT_EQ(cell("RATINGS", "Check_Due"), QStringLiteral("2005-01-31"));
    EXPECT_EQ(cell("RATINGS", "Category"), QStringLiteral("AIR")) << "the insert's defaults";
    EXPECT_EQ(cell("SHIFTLOG", "Off_Date"), QStringLiteral("2024-05-05"));
    EXPECT_EQ(cell("SHIFTLOG", "Off_Duty"), QStringLiteral("2024-05-05 07:30:00"));
    EXPECT_EQ(cell("SHIFTLOG", "Type_Of_Duty"), QStringLiteral("NF"));
}

WG_BOTH_BACKENDS(TableTransfer);

} // namespace
