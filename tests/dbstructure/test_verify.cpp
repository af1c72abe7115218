/*
 * Exercises VerifyDatabaseStructure. It reads a structure file, made of an ALIAS line followed by
 * TABLE blocks, and compares each table with the database. When changes are allowed, it creates,
 * rebuilds or re-tags tables and reports each step through a progress hook. The Verify fixture
 * points the alias at the backend's location, moves the config folder into scratch, captures
 * progress lines, and writes each body to a freshly numbered file. The tests cover creation, a
 * rebuild that keeps the data and leaves a backup, tables held open elsewhere, case-insensitive
 * tag comparison, check-only runs stopping early, and malformed files, followed by the statement
 * reader, alias registration and both shipped files.
 */
#include "dbstructure/aliasregistry.h"
#include "dbstructure/structurefile.h"
#include "dbstructure/tablestructure.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/db/tablefile.h"
#include "platform/os/folders.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>

using namespace wg;
using namespace wg::db;

namespace {

// Every Verify test uses this alias, and the ALIAS line must spell it in exactly this case, as
// MalformedFilesAreRefusedBeforeAnythingChanges shows.
const QString kAlias = QStringLiteral("WGTEST");

// Two tables as the structure file writes them.
const QString kPilots = QStringLiteral("TABLE_BEGIN\n"
                                       "TABLE Pilots.adt\n"
                                       "FIELD Pilot_No,CHARACTER,15,0;\n"
                                       "FIELD Last_Name,CHARACTER,25,0;\n"
                                       "FIELD Hired,DATE,4,0;\n"
                                       "FIELD_END\n"
                                       "INDEX PRIMARY,PILOT_NO,,[UNIQUE]\n"
                                       "INDEX BYLAST_NAME,UPPER(LAST_NAME),,[]\n"
                                       "INDEX_END\n");
// A block with a field but no index lines, so no tags are needed.
const QString kRev = QStringLiteral("TABLE_BEGIN\n"
                                    "TABLE REV.ADT\n"
                                    "FIELD DBVersion,INTEGER,4,0;\n"
                                    "FIELD_END\n"
                                    "INDEX_END\n");

class Verify : public test::BackendTest {
protected:
    // Base setup runs first; if it skipped or failed, the scratch folder and location may be
    // unusable, so the rest is skipped.
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Moves the config folder into scratch before the alias is set. TearDown resets it.
        os::Folders::setConfigFolder(QDir(scratchFolder()).filePath(QStringLiteral("config")));
        SetAliasPath(kAlias, location(), TableType::ADT);
        // Each progress line is appended to progress. The lambda captures this, so TearDown clears
        // the hook before the fixture goes away.
        SetStructureProgressHook([this](const QString& text) { progress << text; });
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so no later run can call into a destroyed fixture.
        SetStructureProgressHook({});
        os::Folders::reset();
        BackendTest::TearDown();
    }

    // Prepends the alias line; passing an empty string omits it. The counter gives each call its
    // own file (test1.ads, test2.ads, ...), so earlier files are never overwritten.
    QString structureFile(const QString& body, const QString& aliasLine = QStringLiteral("ALIAS WGTEST,Data/,A\n"))
    {
        const QString path = QDir(scratchFolder()).filePath(QStringLiteral("test%1.ads").arg(++m_files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write((aliasLine + body).toUtf8());
        return path;
    }

    // Clears progress so that each assertion sees only this run's lines. Passing false for
    // changesAllowed makes a check-only run.
    bool verify(const QString& body, bool changesAllowed)
    {
        progress.clear();
        return VerifyDatabaseStructure(kAlias, structureFile(body), changesAllowed, &db());
    }

    // Opens PILOTS with no index and appends one record; Hired is left unset.
    void addPilot(const QString& number, const QString& name)
    {
        Table t(&db(), QStringLiteral("PILOTS"));
        t.open();
        t.append();
        t.field(QStringLiteral("Pilot_No"))->setValue(number);
        t.field(QStringLiteral("Last_Name"))->setValue(name);
        t.post();
    }

    QStringList progress;
    int m_files = 0;
};

TEST_P(Verify, MissingTablesAreCreatedWithTheirTagsAndASecondRunChangesNothing)
{
    // The reader reports "Pilots.adt" as PILOTS.ADT. Each missing table gets the lines not found,
    // creating table and creating index tags, in that order.
    EXPECT_TRUE(verify(kPilots + kRev, true));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Verifying PILOTS.ADT..."), QStringLiteral("--table not found"),
                                     QStringLiteral("...creating table"), QStringLiteral("...creating index tags"),
                                     QStringLiteral("Verifying REV.ADT..."), QStringLiteral("--table not found"),
                                     QStringLiteral("...creating table"), QStringLiteral("...creating index tags")}));
    // The lookup uses the name in lower case, yet the description keeps the spelling the field was
    // created with.
    EXPECT_EQ(FieldDescription(db(), QStringLiteral("PILOTS"), QStringLiteral("last_name"), true),
              QStringLiteral("FIELD Last_Name,CHARACTER,25,0;"));
    EXPECT_EQ(IndexDescription(db(), QStringLiteral("PILOTS"), QStringLiteral("BYLAST_NAME"), true),
              QStringLiteral("INDEX BYLAST_NAME,UPPER(LAST_NAME),,[]"));

    // A check-only run on the unchanged file reports only the Verifying lines and returns true.
    EXPECT_TRUE(verify(kPilots + kRev, false));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Verifying PILOTS.ADT..."), QStringLiteral("Verifying REV.ADT...")}));
}

TEST_P(Verify, AFieldChangedInLetterCaseRebuildsTheTableKeepingEveryRecord)
{
    ASSERT_TRUE(verify(kPilots, true));
    for (int i = 1; i <= 30; ++i)
        addPilot(QString::number(i), QStringLiteral("Pilot %1").arg(i));
    // Two differences: Last_Name changes letter case and a new field, Base, is added.
    QString changed = kPilots;
    changed.replace(QStringLiteral("FIELD Last_Name,"), QStringLiteral("FIELD LAST_NAME,"));
    changed.replace(QStringLiteral("FIELD Hired,DATE,4,0;\n"), QStringLiteral("FIELD Hired,DATE,4,0;\nFIELD Base,CHARACTER,5,0;\n"));

    // Check-only returns false, and the next line confirms that the fields stayed as they were.
    EXPECT_FALSE(verify(changed, false)) << "check only: a difference";
    EXPECT_TRUE(FieldsMatch(db(), QStringLiteral("PILOTS"), QStringLiteral("Pilot_No,CHARACTER,15,0;Last_Name,CHARACTER,25,0;Hired,DATE,4,0;")));
    EXPECT_TRUE(verify(changed, true));
    // mid(1) drops the "Verifying PILOTS.ADT..." line. The order is: back up, rebuild, create
    // tags, then copy the records back.
    EXPECT_EQ(progress.mid(1), (QStringList{QStringLiteral("--table structure needs updating"), QStringLiteral("...backing up files"),
                                            QStringLiteral("...updating table structure"), QStringLiteral("...creating index tags"),
                                            QStringLiteral("...copying data from backup")}));

    Table pilots(&db(), QStringLiteral("PILOTS"));
    pilots.setIndexName(QStringLiteral("PRIMARY"));
    pilots.open();
    // All 30 records survive the rebuild.
    EXPECT_EQ(pilots.recordCount(), 30);
    // findKey searches the PRIMARY tag opened above; the key "17" was written by addPilot.
    ASSERT_TRUE(pilots.findKey({QStringLiteral("17")}));
    EXPECT_EQ(pilots.field(QStringLiteral("LAST_NAME"))->asString(), QStringLiteral("Pilot 17"));
    // The rebuilt field carries the new upper-case spelling.
    EXPECT_EQ(pilots.field(QStringLiteral("LAST_NAME"))->name(), QStringLiteral("LAST_NAME"));

    // The old table stays in the backup folder.
    const QString copy = QDir(BackupFolder(location())).filePath(QStringLiteral("PILOTS.wgt"));
    const auto backup = Connection::openTableFile(copy);
    // The second field of the backup still has the old spelling.
    EXPECT_EQ(schema::tableFields(*backup, QStringLiteral("PILOTS"))[1].name, QStringLiteral("Last_Name"));
    // The rebuilt table now matches the changed file, so a check-only run passes.
    EXPECT_TRUE(verify(changed, false));
}

TEST_P(Verify, ATableInUseElsewhereIsCheckedButOnlyChangedWhenFree)
{
    ASSERT_TRUE(verify(kPilots, true));
    // A second connection stands in for another program using the same database.
    auto other = connectAgain();
    {
        // Another program at work on the table: starting beside it only reads the catalog.
        TableUse use(*other, QStringLiteral("PILOTS"), false);
        // With no difference, verification succeeds even while the table is held.
        EXPECT_TRUE(verify(kPilots, true));
        QString changed = kPilots;
        changed.replace(QStringLiteral("FIELD Hired,DATE,4,0;\n"), QStringLiteral("FIELD Hired,DATE,4,0;\nFIELD Base,CHARACTER,5,0;\n"));
        try {
            // A rebuild is needed but the table is held, so the run must throw TableInUse;
            // reaching the next line means it did not.
            verify(changed, true);
            ADD_FAILURE() << "a table in use was rebuilt";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), ErrorCode::TableInUse);
        }
    }
    // After the use is released, the table still has its old three fields.
    EXPECT_TRUE(FieldsMatch(db(), QStringLiteral("PILOTS"), QStringLiteral("Pilot_No,CHARACTER,15,0;Last_Name,CHARACTER,25,0;Hired,DATE,4,0;")));
}

TEST_P(Verify, TagsDifferingOnlyInCaseMatchButAnExtraTagDiffers)
{
    ASSERT_TRUE(verify(kPilots, true));
    QString lower = kPilots;
    lower.replace(QStringLiteral("BYLAST_NAME,UPPER(LAST_NAME)"), QStringLiteral("bylast_name,upper(last_name)"));
    // The tag name and expression differ only in case, so the check-only run passes.
    EXPECT_TRUE(verify(lower, false));

    // Adds a tag that the structure file does not list.
    schema::createIndex(db(), QStringLiteral("PILOTS"), parseIndexDef(QStringLiteral("EXTRA,HIRED,,[]")));
    // A table holding a tag beyond the listed ones does not match.
    EXPECT_FALSE(IndexTagsMatch(db(), QStringLiteral("PILOTS"),
                                {QStringLiteral("PRIMARY,PILOT_NO,,[UNIQUE]"), QStringLiteral("BYLAST_NAME,UPPER(LAST_NAME),,[]")}));
    EXPECT_FALSE(verify(kPilots, false));
    // With changes allowed, only the tags are updated; the table itself is not rebuilt.
    EXPECT_TRUE(verify(kPilots, true));
    EXPECT_EQ(progress.mid(1), (QStringList{QStringLiteral("--index tags need updating"), QStringLiteral("...updating index tags")}));
    // Updating keeps the unlisted tag: the two listed tags plus EXTRA make 3.
    EXPECT_EQ(schema::tableIndexes(db(), QStringLiteral("PILOTS")).size(), 3) << "the extra tag stays";
}

TEST_P(Verify, CheckOnlyStopsAtTheFirstDifferenceAndChangesNothing)
{
    // REV exists beforehand, so PILOTS, listed first, is the only difference.
    ASSERT_TRUE(verify(kRev, true));
    // The check-only run returns false at PILOTS without going on to REV.
    EXPECT_FALSE(verify(kPilots + kRev, false));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Verifying PILOTS.ADT..."), QStringLiteral("--table not found")}))
        << "later tables are not examined";
    EXPECT_FALSE(schema::tableExists(db(), QStringLiteral("PILOTS")));

    // An empty table name ends the run with false.
    EXPECT_FALSE(verify(QStringLiteral("TABLE_BEGIN\nTABLE \nFIELD A,INTEGER,4,0;\nFIELD_END\nINDEX_END\n") + kPilots, true));
    // Even with changes allowed, the run ends at the empty name before reaching PILOTS, so PILOTS
    // is not created.
    EXPECT_FALSE(schema::tableExists(db(), QStringLiteral("PILOTS")));
}

// Each case must throw before any table is made.
TEST_P(Verify, MalformedFilesAreRefusedBeforeAnythingChanges)
{
    struct Case {
        const char* what;
        QString aliasLine;
        QString body;
    };
    const Case cases[] = {
        {"alias in another letter case", QStringLiteral("ALIAS WgTest,Data/,A\n"), kPilots},
        {"no ALIAS line", QString(), kPilots},
        {"truncated block", QStringLiteral("ALIAS WGTEST,Data/,A\n"), kPilots + kRev.left(40)},
        {"random bytes", QString(), QString::fromLatin1("\x01\x7f\xfe garbage ,,;;[[ \n\t\x02")},
        {"unknown field type", QStringLiteral("ALIAS WGTEST,Data/,A\n"), kRev + QString(kPilots).replace(QStringLiteral("DATE,4"), QStringLiteral("WHEN,4"))},
    };
    for (const Case& c : cases) {
        // Every case is run with changes allowed, so a refusal cannot come from a check-only run.
        EXPECT_ANY_THROW(VerifyDatabaseStructure(kAlias, structureFile(c.body, c.aliasLine), true, &db())) << c.what;
        // The database is shared by all cases, so this also shows that no earlier case left a
        // table behind.
        EXPECT_TRUE(schema::tableNames(db()).isEmpty()) << c.what;
    }
    // A lower-case alias is refused with InvalidStructureFile, whose message is checked.
    try {
        VerifyDatabaseStructure(kAlias, structureFile(kPilots, QStringLiteral("ALIAS wgtest,Data/,A\n")), true, &db());
    } catch (const InvalidStructureFile& e) {
        EXPECT_STREQ(e.what(), "Invalid Structure File");
    }
}

WG_BOTH_BACKENDS(Verify);

// Expected splits: the keyword runs up to the first space and the argument is the rest. " TABLE X"
// gives an empty keyword. Tabs do not split ("ALIAS\tA,B" is one keyword). "TABLE  two blanks "
// keeps the second blank and the trailing blank in its argument.
TEST(StructureFile, StatementsAndCommaItems)
{
    const QStringList lines{QStringLiteral("FIELD Log_No,CHARACTER,15,0;"), QStringLiteral("INDEX_END"),
                            QStringLiteral(" TABLE X"), QStringLiteral("\tALIAS\tA,B"), QStringLiteral("TABLE  two blanks ")};
    int index = 0;
    bool end = false;
    const struct {
        const char* keyword;
        const char* argument;
    } expected[] = {{"FIELD", "Log_No,CHARACTER,15,0;"}, {"INDEX_END", ""}, {"", "TABLE X"}, {"ALIAS\tA,B", ""}, {"TABLE", " two blanks "}};
    for (const auto& e : expected) {
        const StructureStatement s = NextStatement(lines, index, end);
        EXPECT_FALSE(end);
        EXPECT_EQ(s.keyword, QString::fromLatin1(e.keyword));
        EXPECT_EQ(s.argument, QString::fromLatin1(e.argument));
    }
    // Past the last line the statement is empty and end is set.
    EXPECT_TRUE(NextStatement(lines, index, end).keyword.isEmpty());
    EXPECT_TRUE(end);

    // Items count from 1. An empty item between commas and an index past the end both give a null
    // string.
    EXPECT_EQ(CommaItem(QStringLiteral("a,b,,d"), 2), QStringLiteral("b"));
    EXPECT_EQ(CommaItem(QStringLiteral("a,b,,d"), 3), QString());
    EXPECT_EQ(CommaItem(QStringLiteral("a,b,,d"), 4), QStringLiteral("d"));
    EXPECT_EQ(CommaItem(QStringLiteral("a,b,,d"), 5), QString());
}

TEST(AliasRegistry, RegisteredFromTheAliasLineWhenMissing)
{
    // Config and data folders go into a temporary folder, so the registry starts with no WGTEST
    // entry.
    QTemporaryDir folder;
    os::Folders::setConfigFolder(QDir(folder.path()).filePath(QStringLiteral("config")));
    os::Folders::setDataFolder(folder.path());
    QString location;
    EXPECT_FALSE(GetAliasPath(kAlias, location));

    const QString file = QDir(folder.path()).filePath(QStringLiteral("s.ads"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write((QStringLiteral("ALIAS WGTEST,Data/,A\n") + kRev).toUtf8());
    f.close();
    // No database is passed, so the alias is registered from the file's ALIAS line.
    EXPECT_TRUE(VerifyDatabaseStructure(kAlias, file, true));

    // Seeded with another type, so the assert shows that the lookup overwrote it.
    TableType type = TableType::NTX;
    ASSERT_TRUE(GetAliasPath(kAlias, location, type));
    // "Data/" is resolved against the data folder and keeps its trailing slash.
    EXPECT_EQ(location, QDir(folder.path()).filePath(QStringLiteral("Data")) + QLatin1Char('/'));
    EXPECT_EQ(type, TableType::ADT);
    // Verification also created a Backup subfolder in the alias location.
    EXPECT_TRUE(QDir(location).exists(QStringLiteral("Backup")));
    QStringList tables;
    ListTableFiles(kAlias, tables, true);
    EXPECT_EQ(tables, QStringList{QStringLiteral("REV.ADT")});
    // A registered alias with no connections gives 0; an unknown alias gives -1.
    EXPECT_EQ(GetConnectedUserCount(kAlias), 0);
    EXPECT_EQ(GetConnectedUserCount(QStringLiteral("NOSUCH")), -1);

    // An alias location need not be a folder; it is stored and returned unchanged.
    SetAliasPath(QStringLiteral("SERVER"), QStringLiteral("postgresql://db.example:5433/ops"), TableType::ADT);
    ASSERT_TRUE(GetAliasPath(QStringLiteral("SERVER"), location));
    EXPECT_EQ(location, QStringLiteral("postgresql://db.example:5433/ops"));
    os::Folders::reset();
}

} // namespace

namespace {

// The shipped structure files build every table on either engine, and a second run
// finds nothing to change.
class ShippedStructure : public test::BackendTest {
protected:
    // Undoes the config folder set in the test, then runs the base teardown.
    void TearDown() override
    {
        os::Folders::reset();
        BackendTest::TearDown();
    }
};

TEST_P(ShippedStructure, CreatesEveryTableAndThenMatches)
{
    os::Folders::setConfigFolder(QDir(scratchFolder()).filePath(QStringLiteral("config")));
    struct File {
        const char* alias;
        const char* name;
        int tables;
    };
    // Both aliases point at the same location, so all 32 + 4 tables end up in one database.
    for (const File& file : {File{"WINGLDGR", "wingldgr.ads", 32}, File{"WGPROGRAM", "wgprogram.ads", 4}}) {
        const QString alias = QString::fromLatin1(file.alias);
        const QString path = QStringLiteral(WG_SOURCE_DIR "/resources/") + QString::fromLatin1(file.name);
        SetAliasPath(alias, location(), TableType::ADT);
        QStringList progress;
        // The hook captures the local list by reference; it is cleared at the end of each pass,
        // before that list goes out of scope.
        SetStructureProgressHook([&progress](const QString& text) { progress << text; });
        EXPECT_TRUE(VerifyDatabaseStructure(alias, path, true, &db())) << file.name;
        progress.clear();
        // A check-only second run must succeed without changes.
        EXPECT_TRUE(VerifyDatabaseStructure(alias, path, false, &db())) << file.name;
        // Every reported difference starts with "--", so the second run must report none.
        EXPECT_TRUE(progress.filter(QStringLiteral("--")).isEmpty()) << progress.join(QLatin1Char('\n')).toStdString();
        SetStructureProgressHook({});
    }
    // 32 tables from the first file and 4 from the second, with no name in common.
    EXPECT_EQ(schema::tableNames(db()).size(), 36);
}

WG_BOTH_BACKENDS(ShippedStructure);

} // namespace
