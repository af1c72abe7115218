/*
 * Checks the import of old Paradox .DB tables into the current database, on both test backends. A
 * helper writes a Paradox file with the given columns and rows into a scratch folder. importTable
 * turns that file into an upper-case table of the same name, with converted fields, its rows, a
 * PRIMARY tag and an auto-increment that carries on. importFolder does the same for each .DB file
 * in a folder and reports its progress. Damaged, cut-short, protected or unreadable files are
 * refused with a logged reason, and the last two tests call the field and index translations
 * directly, with no backend.
 */
#include "dbstructure/legacyimport.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/os/folders.h"
#include "support/backends.h"
#include "support/paradoxfiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <limits>

using namespace wg;
using paradox::FieldKind;

namespace {

// One column of each kind that the table tests convert; the sizes are the widths recorded in the
// Paradox file.
const QList<test::ParadoxColumn> kPilotColumns = {
    {"Pilot_No", FieldKind::AutoInc, 4},   {"Last_Name", FieldKind::String, 20}, {"Hours", FieldKind::Float, 8},
    {"Med_Date", FieldKind::Date, 4},      {"Active", FieldKind::Boolean, 1},    {"Seats", FieldKind::SmallInt, 2},
    {"Report", FieldKind::Time, 4},        {"Logged", FieldKind::Timestamp, 8},
};

// Row i has key 10 + 5i, so three rows hold 10, 15 and 20; the other fields vary with i so that
// rows can be told apart, except the timestamp, which is the same in every row.
QList<QVariantList> pilotRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantList{10 + i * 5,
                             QStringLiteral("O'Brien %1").arg(i),
                             1234.5 + i,
                             QDate(1999, 12, 31).addDays(i),
                             i % 2 == 0,
                             i + 1,
                             QTime(6, 30).addSecs(60 * i),
                             QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))};
    return rows;
}

class LegacyImportTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped or failed backend setup leaves no database to import into, so the source
        // folder is not made.
        if (IsSkipped() || HasFailure())
            return;
        source = QDir(scratchFolder()).filePath(QStringLiteral("old"));
        QDir().mkpath(source);
    }
    QString sourceFile(const char* name) const { return QDir(source).filePath(QString::fromLatin1(name)); }
    LogLine log()
    {
        // Each logged line is appended to lines, which the tests read after the import.
        return [this](const QString& line) { lines << line; };
    }

    QString source;
    QStringList lines;
};

TEST_P(LegacyImportTest, ATableArrivesWithItsFieldsRowsPrimaryTagAndAutoIncrementThatContinues)
{
    test::WriteParadoxTable(sourceFile("Pilots.DB"), kPilotColumns, pilotRows(3), 1);

    ASSERT_TRUE(LegacyImport::importTable(db(), source, QStringLiteral("Pilots"), log())) << lines.join('\n').toStdString();

    const QList<db::FieldDef> fields = db::schema::tableFields(db(), QStringLiteral("PILOTS"));
    QStringList described;
    for (const db::FieldDef& f : fields)
        described << f.description();
    // Each description is name, type, size and decimals: String becomes CHARACTER, Float becomes
    // DOUBLE, Boolean becomes LOGICAL and SmallInt becomes SHORTINT, all keeping their widths.
    EXPECT_EQ(described.join(QString()),
              QStringLiteral("Pilot_No,AUTOINC,4,0;Last_Name,CHARACTER,20,0;Hours,DOUBLE,8,0;Med_Date,DATE,4,0;"
                             "Active,LOGICAL,1,0;Seats,SHORTINT,2,0;Report,TIME,4,0;Logged,TIMESTAMP,8,0;"));

    db::Table pilots(&db(), QStringLiteral("PILOTS"));
    // Opening on PRIMARY orders the rows by Pilot_No, so last() is the highest key.
    pilots.setIndexName(QStringLiteral("PRIMARY"));
    pilots.open();
    ASSERT_EQ(pilots.recordCount(), 3);
    // The last row is i = 2: key 20, O'Brien 2, hours 1234.5 + 2 = 1236.5, 31 December 1999 plus
    // two days = 2 January 2000, active because 2 is even, 3 seats and a report time of 06:30 plus
    // two minutes.
    pilots.last();
    EXPECT_EQ(pilots.field(QStringLiteral("Pilot_No"))->asInteger(), 20);
    EXPECT_EQ(pilots.field(QStringLiteral("Last_Name"))->asString(), QStringLiteral("O'Brien 2"));
    EXPECT_DOUBLE_EQ(pilots.field(QStringLiteral("Hours"))->asFloat(), 1236.5);
    EXPECT_EQ(pilots.field(QStringLiteral("Med_Date"))->asDate(), QDate(2000, 1, 2));
    EXPECT_TRUE(pilots.field(QStringLiteral("Active"))->asBoolean());
    EXPECT_EQ(pilots.field(QStringLiteral("Seats"))->asInteger(), 3);
    EXPECT_EQ(pilots.field(QStringLiteral("Report"))->value().toTime(), QTime(6, 32));
    EXPECT_EQ(pilots.field(QStringLiteral("Logged"))->value().toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));

    const std::optional<db::IndexDef> primary = db::schema::findIndex(db(), QStringLiteral("PILOTS"), QStringLiteral("PRIMARY"));
    ASSERT_TRUE(primary.has_value());
    EXPECT_TRUE(primary->isUnique());
    EXPECT_EQ(primary->expression.toUpper(), QStringLiteral("PILOT_NO"));

    pilots.append();
    pilots.field(QStringLiteral("Last_Name"))->setValue(QStringLiteral("New"));
    pilots.post();
    // The new row gets 21, one past the highest imported key rather than the row count plus one.
    EXPECT_EQ(pilots.field(QStringLiteral("Pilot_No"))->asInteger(), 21);
}

TEST_P(LegacyImportTest, ADamagedTimestampArrivesAsNoValue)
{
    QList<QVariantList> rows = pilotRows(4);
    // Three rows get timestamps that are no date at all (huge, negative, not a number), while the
    // fourth keeps the valid one for comparison.
    rows[0].last() = 1e300;
    rows[1].last() = -5.0;
    rows[2].last() = std::numeric_limits<double>::quiet_NaN();
    test::WriteParadoxTable(sourceFile("Pilots.DB"), kPilotColumns, rows, 1);

    ASSERT_TRUE(LegacyImport::importTable(db(), source, QStringLiteral("Pilots"), log())) << lines.join('\n').toStdString();
    db::Table pilots(&db(), QStringLiteral("PILOTS"));
    pilots.open();
    ASSERT_EQ(pilots.recordCount(), 4);
    // The next() in the loop step leaves the table on the fourth row for the check after the loop.
    for (int i = 0; i < 3; ++i, pilots.next()) {
        EXPECT_TRUE(pilots.field(QStringLiteral("Logged"))->isNull()) << i;
        EXPECT_EQ(pilots.field(QStringLiteral("Last_Name"))->asString(), QStringLiteral("O'Brien %1").arg(i));
    }
    EXPECT_EQ(pilots.field(QStringLiteral("Logged"))->value().toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
}

TEST_P(LegacyImportTest, AFolderGoesOnPastAnUnreadableTableAndReplacesOlderTablesOfTheName)
{
    test::WriteParadoxTable(sourceFile("Pilots.DB"), kPilotColumns, pilotRows(2), 1);
    QFile junk(sourceFile("Aircraft.DB"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table at all");
    junk.close();
    // An older PILOTS table with a single different field, which the import must replace with the
    // Paradox layout.
    db::schema::createTable(db(), QStringLiteral("PILOTS"), {{QStringLiteral("Other"), db::FieldType::Integer, 4, 0}});

    std::vector<int> positions;
    // importFolder opens its own connection at the location and returns how many tables it
    // imported, here Pilots only; the callback receives positions 0 and 1 of the two files.
    EXPECT_EQ(LegacyImport::importFolder(location(), source, log(), [&](int position, int count) {
                  EXPECT_EQ(count, 2);
                  positions.push_back(position);
              }),
              1);
    EXPECT_EQ(positions, (std::vector<int>{0, 1}));
    const qsizetype opening = lines.indexOf(QStringLiteral("Importing Aircraft ..."));
    ASSERT_GE(opening, 0);
    EXPECT_EQ(lines.value(opening + 1), QStringLiteral("...Error opening source table"));
    // A fresh connection reads what importFolder stored through its own connection.
    const auto data = connectAgain();
    EXPECT_EQ(data->scalar(QStringLiteral("SELECT COUNT(*) FROM \"PILOTS\"")).toInt(), 2);
    EXPECT_EQ(db::schema::tableFields(*data, QStringLiteral("PILOTS")).size(), kPilotColumns.size());
    // The unreadable file leaves no AIRCRAFT table behind.
    EXPECT_FALSE(db::schema::tableExists(*data, QStringLiteral("AIRCRAFT")));
}

TEST_P(LegacyImportTest, DuplicateKeysKeepTheirRowsAndTheFailedTagIsLogged)
{
    QList<QVariantList> rows = pilotRows(2);
    // Both rows share key 10, so the unique PRIMARY tag cannot be built.
    rows[1][0] = rows[0][0];
    test::WriteParadoxTable(sourceFile("Pilots.DB"), kPilotColumns, rows, 1);

    // The import still reports success: the rows are stored, and the failed tag only adds a log
    // line.
    EXPECT_TRUE(LegacyImport::importTable(db(), source, QStringLiteral("Pilots"), log()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Table: Pilots Error creating index.  Expression: Pilot_No")))
        << lines.join('\n').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"PILOTS\"")).toInt(), 2);
}

TEST_P(LegacyImportTest, ATableThatCannotBeReadToTheEndLeavesTheOldTableAsItWas)
{
    test::WriteParadoxTable(sourceFile("Pilots.DB"), kPilotColumns, pilotRows(400), 1);
    QFile file(sourceFile("Pilots.DB"));
    // Cutting the file to a third drops the data blocks that hold most of the 400 rows.
    ASSERT_TRUE(file.resize(file.size() / 3)); // the later blocks are gone
    db::schema::createTable(db(), QStringLiteral("PILOTS"), {{QStringLiteral("Kept"), db::FieldType::Integer, 4, 0}});
    // A one-row table under the target name shows that a refused import neither drops the table
    // nor empties it.
    db().run(QStringLiteral("INSERT INTO \"PILOTS\" (\"KEPT\") VALUES (7)"));

    EXPECT_FALSE(LegacyImport::importTable(db(), source, QStringLiteral("Pilots"), log()));
    // Refused before a row is read: the header declares blocks the file no longer holds.
    EXPECT_TRUE(lines.contains(QStringLiteral("...Error opening source table"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Pilots.DB: the table is damaged or cut short"))) << lines.join('\n').toStdString();
    const QList<db::FieldDef> fields = db::schema::tableFields(db(), QStringLiteral("PILOTS"));
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].name, QStringLiteral("Kept"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT \"KEPT\" FROM \"PILOTS\"")).toInt(), 7);
}

TEST_P(LegacyImportTest, AnEmptyTableArrivesEmpty)
{
    // A table with no rows is valid input: the table is created and stays empty.
    test::WriteParadoxTable(sourceFile("Pilots.DB"), kPilotColumns, {}, 1);
    EXPECT_TRUE(LegacyImport::importTable(db(), source, QStringLiteral("Pilots"), log())) << lines.join('\n').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"PILOTS\"")).toInt(), 0);
}

TEST_P(LegacyImportTest, DamagedOrProtectedHeadersAreRefusedBeforeTheTableIsRead)
{
    struct Case {
        const char* name;
        qint64 at; // a byte of the file, set to the value
        QByteArray bytes;
        const char* reason;
    };
    // Each case overwrites a few bytes of a valid three-row file at the given offset; the bytes
    // are test inputs, and only the logged reason is checked.
    const Case cases[] = {
        {"BlockChainInACircle", 2048, QByteArray("\x01\x00", 2), "the table is damaged or cut short"},
        {"BlocksBeyondTheFile", 0x0C, QByteArray("\x09\x00", 2), "the table is damaged or cut short"},
        {"FortyThousandFields", 0x21, QByteArray("\x08\x9e", 2), "the table is damaged or cut short"},
        {"PasswordProtected", 0x25, QByteArray("\x78\x56\x34\x12", 4), "the table is password-protected"},
        // pxlib reads no second header for these and would take its password field unread.
        {"AVersionPxlibReadsOnlyInPart", 0x39, QByteArray("\x0d", 1), "not a Paradox table of version 3 to 7"},
        {"APrimaryIndexFile", 0x04, QByteArray("\x01", 1), "not a Paradox table of version 3 to 7"},
        {"SecondPasswordFieldInAnEarlyVersion", 0x39, QByteArray("\x04", 1), "the table is damaged or cut short"},
        // pxlib would read each record's later fields past the record it holds.
        {"FieldsWiderThanTheRecord", 0x00, QByteArray("\x04\x00", 2), "the table's fields do not fit its records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        // The file is rewritten whole for every case, so each case damages one otherwise valid
        // file.
        test::WriteParadoxTable(sourceFile("Pilots.DB"), kPilotColumns, pilotRows(3), 1);
        QFile file(sourceFile("Pilots.DB"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(c.at));
        file.write(c.bytes);
        file.close();
        EXPECT_FALSE(LegacyImport::importTable(db(), source, QStringLiteral("Pilots"), log()));
        // The reason appears in the last logged line.
        EXPECT_TRUE(lines.last().contains(QLatin1String(c.reason))) << lines.join('\n').toStdString();
    }
}

// Runs every LegacyImportTest case once for each test backend.
WG_BOTH_BACKENDS(LegacyImportTest);

TEST(LegacyImport, FieldKindsMapToTheirTypesAndAnUnknownOneStopsTheTable)
{
    // Bcd and Currency become DOUBLE of width 8, with Bcd keeping its 4 decimals; Memo and Graphic
    // of width 10 become MEMO and BINARY of width 9; Bytes and Integer keep their widths.
    const QList<db::FieldDef> fields = LegacyImport::fieldDefinitions({
        {QStringLiteral("Rate"), FieldKind::Bcd, 17, 4},
        {QStringLiteral("Price"), FieldKind::Currency, 8, 0},
        {QStringLiteral("Notes"), FieldKind::Memo, 10, 0},
        {QStringLiteral("Photo"), FieldKind::Graphic, 10, 0},
        {QStringLiteral("Raw"), FieldKind::Bytes, 16, 0},
        {QStringLiteral("Count"), FieldKind::Integer, 4, 0},
    });
    QStringList described;
    for (const db::FieldDef& f : fields)
        described << f.description();
    EXPECT_EQ(described.join(QString()), QStringLiteral("Rate,DOUBLE,8,4;Price,DOUBLE,8,0;Notes,MEMO,9,0;"
                                                        "Photo,BINARY,9,0;Raw,RAW,16,0;Count,INTEGER,4,0;"));
    // An unknown kind throws RuleError with a fixed message instead of yielding a field.
    try {
        LegacyImport::fieldDefinitions({{QStringLiteral("Odd"), FieldKind::Unknown, 1, 0}});
        FAIL() << "an unknown kind was accepted";
    } catch (const db::RuleError& e) {
        EXPECT_STREQ(e.what(), "Unknown Data Type Encountered");
    }
}

TEST(LegacyImport, OldIndexesBecomeTagsWithUpperForCaseInsensitiveCharacterFields)
{
    // One character field and one date field, so the cases can show which fields get UPPER.
    const QList<db::FieldDef> fields = {{QStringLiteral("Last_Name"), db::FieldType::Character, 20, 0},
                                        {QStringLiteral("Hired"), db::FieldType::Date, 4, 0}};
    // An index without a name becomes a unique PRIMARY tag; a case-insensitive index wraps only
    // its character field in UPPER and joins its fields with a semicolon; an expression index
    // keeps its expression as the key; every case is described as COMPOUND.
    const struct {
        paradox::Index index;
        const char* description;
    } cases[] = {
        {{QString(), {QStringLiteral("Last_Name")}, true, false, false, {}}, "PRIMARY,Last_Name,,[COMPOUND,UNIQUE]"},
        {{QStringLiteral("ByName"), {QStringLiteral("Last_Name"), QStringLiteral("Hired")}, false, true, true, {}},
         "ByName,UPPER(Last_Name);Hired,,[COMPOUND,DESCENDING]"},
        {{QStringLiteral("ByExpr"), {}, false, false, true, QStringLiteral("Hired")}, "ByExpr,Hired,,[COMPOUND]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LegacyImport::indexDefinition(c.index, fields).description(), QString::fromLatin1(c.description));
}

} // namespace
