// Hostile values through every way a value reaches the engine: filters, searches by key,
// custom and standard report criteria, CSV import and export, the old tables' import and the
// backup. Each value is matched or stored as written, and nothing else in the data changes.

#include "datacore/options.h"
#include "dbstructure/backuparchive.h"
#include "dbstructure/legacyimport.h"
#include "dbstructure/revisionupdate.h"
#include "dbstructure/tableexport.h"
#include "dbstructure/tableimport.h"
#include "platform/csv/csvrecords.h"
#include "platform/db/dberror.h"
#include "platform/db/expression.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "reports/customquery.h"
#include "reports/reportrows.h"
#include "reports/searchcriteria.h"
#include "reports/standardreportchoices.h"
#include "support/opsmodule.h"
#include "support/paradoxfiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <iterator>

using namespace wg;
using db::Table;

namespace {

// One hostile input used twice: `key` becomes a pilot's `Pilot_No` and `name` its `Last_Name`. A
// test can then tell which record a search found by the key it gets back.
struct Hostile {
    const char* key;  // fits a 15-character key field
    const char* name; // fits a 25-character name field
};

// What a user may type or a file may carry: quotes of both kinds, statement ends, comments,
// backslashes, LIKE wildcards, parameter marks of both engines and of Qt, the word NULL and a
// line break. No two are alike in upper case, so a search on an UPPER() key tells them apart.
const Hostile kHostile[] = {
    {"O'Brien", "O'Brien"},
    {"x';DROP--", "x'; DROP TABLE PILOTS; --"},
    {"' OR '1'='1", "' OR '1'='1"},
    {"'); DELETE--", "'); DELETE FROM PILOTS;--"},
    {"a\"b\"\"c", "Say \"hi\"; DROP TABLE X"},
    {"/* c */", "Ann /* x */ -- y"},
    {"C:\\dir\\", "back\\slash\\' OR 1=1 --"},
    {"50%_off", "100% _sure_"},
    {"?:id$1", "what? :name $1 $$x$$"},
    {"NULL", "NULL"},
    {"''", "''"},
    {"-1 OR 1=1", "two\nlines; --"},
};
// Twelve entries. After SetUp, PILOTS holds kHostileCount + 1 = 13 rows, the extra one being the
// control pilot.
constexpr int kHostileCount = int(std::size(kHostile));

// The control pilot holds no special character. Checks that expect "all but one" or "only the
// rest" depend on it: NotInList over all hostile names must leave exactly P100.
const QString kControlKey = QStringLiteral("P100");
const QString kControlName = QStringLiteral("Smith");
// Passed to BuildSql in place of the clock, so the SQL built for the standard reports does not
// change from one run to the next.
const QDate kToday(2026, 3, 18);

// Keys and names are converted through UTF-8 the same way wherever they are stored or compared, so
// the strings always agree.
QString keyOf(const Hostile& h) { return QString::fromUtf8(h.key); }
QString nameOf(const Hostile& h) { return QString::fromUtf8(h.name); }

// A string literal of the expression language in double quotes.
QString doubleQuoted(QString value)
{
    // Each double quote inside the value is doubled before the value is wrapped in quotes. For
    // example, a"b becomes "a""b", which the expression language reads back as a"b.
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// Works for any map whose values a QVariant can hold. This covers both the QString names and the
// int row counts.
template <typename Map>
QString describe(const Map& map)
{
    // QMap iterates in key order, so two maps with the same contents give the same string, and a
    // failing EXPECT_EQ prints every differing entry side by side.
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + QVariant(it.value()).toString();
    return parts.join(QStringLiteral(" | "));
}

// The code of the DbError the call throws; 0 when it throws none.
int refusalCode(const std::function<void()>& call)
{
    // Only db::DbError is caught here. Any other exception propagates out of the call and fails
    // the test that made it.
    try {
        call();
    } catch (const db::DbError& e) {
        return e.code();
    }
    return 0;
}

// The text is taken by value because QTextStream needs a pointer to a modifiable QString.
QList<QStringList> csvRecords(QString text)
{
    QTextStream in(&text);
    csv::RecordReader reader(in);
    QList<QStringList> records;
    QStringList cells;
    // A record made of a single empty cell is dropped, so a blank line does not count as a record.
    // The export tests count exactly the header plus the matched rows.
    while (reader.next(cells))
        if (!(cells.size() == 1 && cells.front().isEmpty()))
            records << cells;
    return records;
}

// The table alias "P" must match the alias pilotsWhere gives PILOTS, or the criterion would name
// no table of the design. The alias equals the field name, and `active` is set so the criterion is
// applied at all.
SearchField criterion(const QString& field, SearchKind kind, SearchOperator op, const QString& expression)
{
    SearchField f;
    f.table = QStringLiteral("P");
    f.field = field;
    f.alias = field;
    f.kind = kind;
    f.op = op;
    f.expression = expression;
    f.active = true;
    return f;
}

// The column aliases matter downstream: reportKeys reads the "PilotNo" column of the result, not
// "Pilot_No". Exactly one criterion narrows the rows, so whatever a report returns comes from that
// criterion alone.
QueryDesign pilotsWhere(const SearchField& narrowedBy)
{
    QueryDesign design;
    design.tables = {{QStringLiteral("PILOTS"), QStringLiteral("P")}};
    design.columns = {{QStringLiteral("P"), QStringLiteral("Pilot_No"), QStringLiteral("PilotNo")},
                      {QStringLiteral("P"), QStringLiteral("Last_Name"), QStringLiteral("Name")}};
    design.criteria = {narrowedBy};
    design.order = {{QStringLiteral("P"), QStringLiteral("Pilot_No"), false}};
    return design;
}

// The layout of every old table the tests write. The widths 15 and 25 match the key and name
// widths noted on Hostile, so each hostile value fits without truncation.
const QList<test::ParadoxColumn> kCrewColumns = {{"Crew_No", paradox::FieldKind::String, 15},
                                                 {"Name", paradox::FieldKind::String, 25}};

// The operations data with a pilot for every hostile value (its number and last name) and
// one plain pilot, and the row count of every table as the engine counts it.
class Injection : public test::OpsModule {
protected:
    // Runs once before each test. It stores every hostile pilot and the control pilot, then takes
    // the baseline that expectIntact later compares against.
    void SetUp() override
    {
        OpsModule::SetUp();
        // An assertion that fails inside the base SetUp only returns from that function.
        // HasFailure stops this SetUp from inserting rows into a fixture that is already broken or
        // skipped.
        if (IsSkipped() || HasFailure())
            return;
        InitOptions();
        // Numbers the first names "Pilot 1" to "Pilot 12", so each row also carries one plain
        // field.
        int n = 0;
        for (const Hostile& h : kHostile) {
            addRow("PILOTS", {{QStringLiteral("Pilot_No"), keyOf(h)},
                              {QStringLiteral("Last_Name"), nameOf(h)},
                              {QStringLiteral("First_Name"), QStringLiteral("Pilot %1").arg(++n)}});
            m_pilots.insert(keyOf(h), nameOf(h));
        }
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), kControlKey}, {QStringLiteral("Last_Name"), kControlName}});
        m_pilots.insert(kControlKey, kControlName);
        // The baseline is taken only after all 13 rows exist. A test that adds rows on purpose
        // must add the same number to m_counts.
        m_counts = rowCounts();
        ASSERT_EQ(m_counts.value(QStringLiteral("PILOTS")), kHostileCount + 1);
        // The whole map is compared, not just the count. Any value truncated, altered or split on
        // insert fails here, before a test relies on it.
        ASSERT_EQ(describe(storedPilots()), describe(m_pilots)) << "every value went in as written";
    }

    // Every table the schema lists is opened and counted. A dropped table vanishes from the map
    // and a created one appears, so comparing the described maps catches both.
    QMap<QString, int> rowCounts()
    {
        QMap<QString, int> counts;
        for (const QString& name : db::schema::tableNames(db())) {
            Table t(&db(), name);
            t.open();
            counts.insert(name, t.recordCount());
        }
        return counts;
    }

    // A full scan keyed on Pilot_No. A duplicate key would collapse into one entry here, but the
    // row count in rowCounts still exposes it.
    QMap<QString, QString> storedPilots()
    {
        QMap<QString, QString> names;
        Table pilots(&db(), QStringLiteral("PILOTS"));
        pilots.open();
        for (pilots.first(); !pilots.eof(); pilots.next())
            names.insert(pilots.field(QStringLiteral("Pilot_No"))->asString(),
                         pilots.field(QStringLiteral("Last_Name"))->asString());
        return names;
    }

    // No table gone, no row added or lost anywhere, every pilot's name as it was written.
    void expectIntact()
    {
        // Compares every table's count first, so a statement smuggled into any table shows up even
        // if PILOTS looks right.
        EXPECT_EQ(describe(rowCounts()), describe(m_counts));
        EXPECT_EQ(describe(storedPilots()), describe(m_pilots));
    }

    // The pilot numbers a filter lets through.
    QStringList keysWhere(const QString& filter)
    {
        // A fresh Table on each call, so no filter from an earlier call carries over. The filter
        // is set and enabled before open, so the scan already sees only matching rows.
        Table pilots(&db(), QStringLiteral("PILOTS"));
        pilots.setIndexName(QStringLiteral("PRIMARY"));
        pilots.setFilter(filter);
        pilots.setFiltered(true);
        pilots.open();
        QStringList keys;
        for (pilots.first(); !pilots.eof(); pilots.next())
            keys << pilots.field(QStringLiteral("Pilot_No"))->asString();
        // Sorted so the comparisons do not depend on the order the engine returns rows in.
        keys.sort();
        return keys;
    }

    // The pilot numbers a custom report narrowed by one criterion reads.
    QStringList reportKeys(const SearchField& narrowedBy)
    {
        // Build turns the design into a query and ReadRows runs it through the operations module.
        // The result is read by the "PilotNo" alias that pilotsWhere defines.
        const auto rows = CustomQuery::ReadRows(*ops->adcOps(), CustomQuery::Build(pilotsWhere(narrowedBy)));
        QStringList keys;
        for (qsizetype i = 0; i < rows->size(); ++i)
            keys << rows->value(i, QStringLiteral("PilotNo")).toString();
        keys.sort();
        return keys;
    }

    // Empty order and filter are passed through as they are. Export tests use this for "no order"
    // and "no filter".
    QString exported(const QString& order = {}, const QString& filter = {})
    {
        QString text;
        QTextStream out(&text);
        ExportTable(db(), QStringLiteral("PILOTS"), out, order, filter);
        // QTextStream buffers its writes, so it is flushed before the string is returned. Without
        // this, part of the CSV could be missing.
        out.flush();
        return text;
    }

    // Returns the number of rows ImportTable stored. The tests compare it with the number of data
    // rows they wrote.
    int import(const QString& table, QString text, ImportMode mode)
    {
        QTextStream in(&text);
        return ImportTable(*ops, table, in, mode);
    }

    QString oldFolder()
    {
        // Every call returns the same "old" subfolder of the scratch folder. mkpath also succeeds
        // when the folder already exists.
        const QString folder = QDir(scratchFolder()).filePath(QStringLiteral("old"));
        QDir().mkpath(folder);
        return folder;
    }

    // The expected state of the data. Tests that store rows on purpose update these two maps
    // before calling expectIntact.
    QMap<QString, int> m_counts;
    QMap<QString, QString> m_pilots;
};

// For each hostile name, five ways of writing an equality filter must each yield only that pilot's
// key: the helper, a hand-built double-quoted literal, UPPER on both sides, the key itself, and
// key AND name.
TEST_P(Injection, QuotedValuesInFiltersMatchOnlyTheirOwnRecord)
{
    // All rows, 13: the twelve hostile pilots plus the control.
    const int all = kHostileCount + 1;
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const QString key = keyOf(h);
        const QString name = nameOf(h);
        // The single-quoted literal is built once and spliced into hand-written expressions, so
        // the quoting function is tested outside filterEquals as well.
        const QString quoted = db::quoteFilterString(name);
        const QStringList own{key};
        EXPECT_EQ(keysWhere(db::filterEquals(QStringLiteral("Last_Name"), name)), own);
        EXPECT_EQ(keysWhere(QStringLiteral("Last_Name = ") + doubleQuoted(name)), own);
        // UPPER on both sides still returns only one key because no two hostile names are equal in
        // upper case.
        EXPECT_EQ(keysWhere(QStringLiteral("UPPER(Last_Name) = UPPER(") + quoted + QLatin1Char(')')), own);
        EXPECT_EQ(keysWhere(db::filterEquals(QStringLiteral("Pilot_No"), key)), own);
        EXPECT_EQ(keysWhere(db::filterEquals(QStringLiteral("Pilot_No"), key) + QStringLiteral(" AND Last_Name = ") + quoted), own);
        // Not-equal must exclude only the one record, leaving 12: eleven hostile pilots and the
        // control.
        EXPECT_EQ(keysWhere(QStringLiteral("Last_Name <> ") + quoted).size(), all - 1) << "the others are untouched";
    }
    expectIntact();
}

// Filter texts typed whole (a filter box, "wgcli export --where") that are no expression.
const char* const kRefusedFilters[] = {
    "Last_Name = 'x'; DROP TABLE PILOTS; --",
    "Last_Name = 'x'\n; DELETE FROM PILOTS",
    "Last_Name = 'O'Brien'",
    "Last_Name = 'O''Brien",
    "Last_Name = 'x' --",
    "Last_Name = 'x' /* c */",
    "Last_Name = x' OR '1'='1",
    "Last_Name = 'x\\' OR 1=1 --'",
    "1=1) OR (1=1",
    "Last_Name = 'a' UNION SELECT Password FROM REGS",
    "(SELECT 1) = 1",
    "Last_Name = 'x' OR EXISTS(SELECT 1)",
    "DROP TABLE PILOTS",
    "Last_Name = CHAR(39)",
    "Last_Name LIKE '%'",
    "Last_Name = \"x\" || \"y\"",
    "Last_Name = 'x' .OR. .DROP. PILOTS",
    "Pilot_No = ?",
    "Pilot_No = :id",
    "Pilot_No = $1",
};

// The table is opened with a filter that matches the control pilot only. Each malformed text must
// then be refused with BadExpression, both by setFilter on the open table and by the export path.
TEST_P(Injection, TypedFilterTextIsReadAsAnExpressionOrRefused)
{
    const QString plain = QStringLiteral("Last_Name = 'Smith'");
    Table pilots(&db(), QStringLiteral("PILOTS"));
    pilots.setFilter(plain);
    pilots.setFiltered(true);
    pilots.open();
    for (const char* text : kRefusedFilters) {
        SCOPED_TRACE(text);
        const QString filter = QString::fromUtf8(text);
        // The refusal happens on an already-open table, so the checks that follow confirm the
        // earlier filter stays active.
        EXPECT_EQ(refusalCode([&] { pilots.setFilter(filter); }), db::ErrorCode::BadExpression);
        EXPECT_EQ(pilots.filter(), plain) << "a refused filter leaves the view as it was";
        EXPECT_EQ(pilots.recordCount(), 1);
        // Export parses its filter on its own, so the same text is checked there too.
        EXPECT_EQ(refusalCode([&] { exported(QString(), filter); }), db::ErrorCode::BadExpression);
    }

    // Well-formed texts whose strings carry an attack match those strings, nothing more.
    const auto keyFor = [](const char* name) {
        for (const Hostile& h : kHostile)
            if (qstrcmp(h.name, name) == 0)
                return keyOf(h);
        return QString();
    };
    // Texts that parse as expressions paired with the keys each must return. 'x'' OR ''1''=''1' is
    // one literal holding x' OR '1'='1, a name no pilot has, so it returns nothing. In 'C:\dir\'
    // the backslash is an ordinary character and the last quote closes the string, so it matches
    // the pilot keyed C:\dir\.
    const std::pair<const char*, QStringList> literal[] = {
        {"Last_Name = 'x'' OR ''1''=''1'", {}},
        {"Last_Name = 'x'' OR Pilot_No <> '''", {}},
        {"Last_Name = \"' OR '1'='1\"", {keyFor("' OR '1'='1")}},
        {"Last_Name = '''); DELETE FROM PILOTS;--'", {keyFor("'); DELETE FROM PILOTS;--")}},
        {"Last_Name = \"Say \"\"hi\"\"; DROP TABLE X\"", {keyFor("Say \"hi\"; DROP TABLE X")}},
        {"Pilot_No = 'C:\\dir\\'", {QStringLiteral("C:\\dir\\")}},
        {"Last_Name = 'NULL'", {QStringLiteral("NULL")}},
        {"Last_Name = NULL", {}},
    };
    for (const auto& [text, keys] : literal)
        EXPECT_EQ(keysWhere(QString::fromUtf8(text)), keys) << text;
    expectIntact();
}

// Searches through both indexes: byName uses BYLAST_NAME, the upper-cased name index; byKey uses
// PRIMARY. Each hostile value must land on exactly its own record.
TEST_P(Injection, SearchesByValueAndKeyFindExactlyTheirRecord)
{
    Table byName(&db(), QStringLiteral("PILOTS"));
    byName.setIndexName(QStringLiteral("BYLAST_NAME")); // UPPER(LAST_NAME): the pilots' search box
    byName.open();
    Table byKey(&db(), QStringLiteral("PILOTS"));
    byKey.setIndexName(QStringLiteral("PRIMARY"));
    byKey.open();
    const auto keyHere = [](Table& t) { return t.field(QStringLiteral("Pilot_No"))->asString(); };
    const QString lastName = QStringLiteral("Last_Name");

    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const QString key = keyOf(h);
        const QString name = nameOf(h);
        ASSERT_TRUE(byName.locate(lastName, name));
        EXPECT_EQ(keyHere(byName), key);
        // The lowered name must find the record only through the case-insensitive option.
        ASSERT_TRUE(byName.locate(lastName, name.toLower(), {.caseInsensitive = true}));
        EXPECT_EQ(keyHere(byName), key);
        ASSERT_TRUE(byName.locate(lastName, name, {.partialKey = true}));
        EXPECT_EQ(keyHere(byName), key);
        // findKey takes index key values. The index holds upper-cased names, so the name is
        // upper-cased to match it.
        ASSERT_TRUE(byName.findKey({name.toUpper()}));
        EXPECT_EQ(keyHere(byName), key);
        // Moving to the first record before findNearest stops a cursor already on the right record
        // from passing the check by chance.
        byName.first();
        byName.findNearest({name.toUpper()}); // what the incremental search does with each key typed
        EXPECT_EQ(keyHere(byName), key);

        ASSERT_TRUE(byKey.findKey({key}));
        EXPECT_EQ(byKey.field(lastName)->asString(), name);
        // A lookup by field values must return the stored name unchanged, whatever quotes or marks
        // it holds.
        EXPECT_EQ(byKey.lookup({QStringLiteral("Pilot_No")}, {key}, lastName).toString(), name);
    }

    // Attacks and wildcards that are no stored value find nothing.
    for (const char* text : {"x' OR 'a'='a", "') OR ('1'='1", "%", "_", "\\", "' OR 1=1 --"}) {
        SCOPED_TRACE(text);
        const QString miss = QString::fromUtf8(text);
        EXPECT_FALSE(byName.locate(lastName, miss));
        EXPECT_FALSE(byName.locate(lastName, miss, {.caseInsensitive = true}));
        EXPECT_FALSE(byName.locate(lastName, miss, {.partialKey = true}));
        EXPECT_FALSE(byName.findKey({miss.toUpper()}));
        EXPECT_FALSE(byKey.findKey({miss}));
        // On a miss, lookup returns a null QVariant rather than some row's value.
        EXPECT_TRUE(byKey.lookup({QStringLiteral("Pilot_No")}, {miss}, lastName).isNull());
    }
    expectIntact();
}

// Each report criterion must find as many rows as the typed value matches literally, treating
// quotes, percent signs and underscores as plain text.
TEST_P(Injection, CustomReportSearchValuesMatchAsTheyWereTyped)
{
    const QString lastName = QStringLiteral("Last_Name");
    QStringList names, keys;
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const QStringList own{keyOf(h)};
        names << nameOf(h);
        keys << keyOf(h);
        EXPECT_EQ(reportKeys(criterion(lastName, SearchKind::Text, SearchOperator::Equal, nameOf(h))), own);
        // Twelve rows: the eleven other hostile pilots and the control.
        EXPECT_EQ(reportKeys(criterion(lastName, SearchKind::Text, SearchOperator::NotEqual, nameOf(h))).size(),
                  kHostileCount);
        // The panel's "begins with" and "contains": the typed text is found as it stands.
        for (const SearchCriteria::TextChoice choice : {SearchCriteria::BeginsWith, SearchCriteria::Contains}) {
            SearchField like = criterion(lastName, SearchKind::Text, SearchOperator::Equal, QString());
            SearchCriteria::SetText(like, choice, nameOf(h));
            // On failure, the message names the text choice, taken from the panel's own choice
            // texts.
            EXPECT_EQ(reportKeys(like), own) << SearchCriteria::TextChoiceTexts().value(choice).toStdString();
        }
    }
    // Sorted because reportKeys returns sorted keys.
    keys.sort();
    SearchField list = criterion(lastName, SearchKind::Text, SearchOperator::Equal, QString());
    // None of the hostile names contains a comma. Joined by commas, the list must return the
    // twelve hostile keys and not the control.
    SearchCriteria::SetText(list, SearchCriteria::InList, names.join(QLatin1Char(',')));
    EXPECT_EQ(reportKeys(list), keys);
    SearchCriteria::SetText(list, SearchCriteria::NotInList, names.join(QLatin1Char(',')));
    EXPECT_EQ(reportKeys(list), QStringList{kControlKey});
    expectIntact();
}

// The standard reports put the picked keys and the chosen action into the query as parameters, not
// as text. Each pick must return only its own rows.
TEST_P(Injection, StandardReportPicksAndActionsAreBoundValues)
{
    StandardReportRow pilotReport;
    pilotReport.reportId = QStringLiteral("ridCurrency");
    pilotReport.listPage = QStringLiteral("lpPilots");
    pilotReport.sql = QStringLiteral("SELECT Pilot_No, Last_Name AS Name\nFROM PILOTS\nWHERE\n(1 = 1)\nORDER BY Pilot_No");
    // Builds the report's SQL for the given picks and runs the text with its separate parameter
    // list. It returns "key=name" pairs, sorted so the result does not depend on row order.
    const auto picked = [&](const QStringList& keys) {
        StandardReportChoices choices;
        choices.selected = keys;
        const ReportSql sql = StandardReportRequest::BuildSql(pilotReport, choices, kToday);
        const auto rows = QueryRows(*ops->adcOps(), sql.text(), sql.parameters());
        QStringList found;
        for (qsizetype i = 0; i < rows->size(); ++i)
            found << rows->value(i, QStringLiteral("Pilot_No")).toString() + QLatin1Char('=')
                    + rows->value(i, QStringLiteral("Name")).toString();
        found.sort();
        return found;
    };
    QStringList allKeys, allRows;
    for (const Hostile& h : kHostile) {
        const QString row = keyOf(h) + QLatin1Char('=') + nameOf(h);
        EXPECT_EQ(picked({keyOf(h)}), QStringList{row}) << h.key;
        allKeys << keyOf(h);
        allRows << row;
    }
    allRows.sort();
    // Picking every hostile key returns all twelve rows and leaves out the control, which was not
    // picked.
    EXPECT_EQ(picked(allKeys), allRows);
    // Picks shaped to break out of a key list match no pilot, so the result must be empty.
    EXPECT_TRUE(picked({QStringLiteral("x') OR ('1'='1"), QStringLiteral("P1) OR 1=1 --")}).isEmpty());

    // The maintenance report: picked aircraft and the chosen action.
    const char* const actions[] = {"'--", "\\';", "%_\""};
    // Each hostile key gets one aircraft (Acft_ID N0 to N11) and one inspection (I0 to I11). For
    // example, i = 4 stores I4 with actions[1].
    for (int i = 0; i < kHostileCount; ++i) {
        addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), keyOf(kHostile[i])}, {QStringLiteral("Acft_ID"), QStringLiteral("N%1").arg(i)}});
        addRow("ACFTINSP", {{QStringLiteral("Inspection_ID"), QStringLiteral("I%1").arg(i)},
                            {QStringLiteral("Acft_No"), keyOf(kHostile[i])},
                            {QStringLiteral("Action"), QString::fromUtf8(actions[i % 3])}});
    }
    // These rows are added on purpose, so the baseline grows with them and expectIntact stays
    // true.
    m_counts[QStringLiteral("AIRCRAFT")] += kHostileCount;
    m_counts[QStringLiteral("ACFTINSP")] += kHostileCount;
    StandardReportRow maintenance;
    maintenance.reportId = QStringLiteral("ridAcftMaint");
    maintenance.listPage = QStringLiteral("lpAircraft");
    maintenance.sql = QStringLiteral("SELECT Insp.Inspection_ID\nFROM AIRCRAFT Acft JOIN ACFTINSP Insp ON Insp.Acft_No = Acft.Acft_No\n"
                                     "WHERE\n(1 = 1)\nORDER BY Insp.Inspection_ID");
    // Picks a single aircraft and switches the action condition on with the given action text. It
    // returns the inspection IDs the report reads, in the report's order.
    const auto inspections = [&](const QString& acftNo, const char* action) {
        StandardReportChoices choices;
        choices.selected = {acftNo};
        choices.actionOn = true;
        choices.action = QString::fromUtf8(action);
        const ReportSql sql = StandardReportRequest::BuildSql(maintenance, choices, kToday);
        const auto rows = QueryRows(*ops->adcOps(), sql.text(), sql.parameters());
        QStringList ids;
        for (qsizetype i = 0; i < rows->size(); ++i)
            ids << rows->value(i, QStringLiteral("Inspection_ID")).toString();
        return ids;
    };
    for (int i = 0; i < kHostileCount; ++i) {
        SCOPED_TRACE(kHostile[i].key);
        // The matching action returns exactly I<i>. The next action in the cycle, (i + 1) % 3,
        // always differs from the stored one, so it must return nothing. For example, i = 2 stores
        // actions[2] and is queried with actions[0].
        EXPECT_EQ(inspections(keyOf(kHostile[i]), actions[i % 3]), QStringList{QStringLiteral("I%1").arg(i)});
        EXPECT_TRUE(inspections(keyOf(kHostile[i]), actions[(i + 1) % 3]).isEmpty());
    }
    expectIntact();
}

// Hostile text placed where a date or number is expected must be refused at once, in filters and
// in report criteria alike.
TEST_P(Injection, DatesAndNumbersTypedAsTextAreReadAsSuchOrRefused)
{
    const QString plain = QStringLiteral("Med_Date = '03/18/2026'");
    Table pilots(&db(), QStringLiteral("PILOTS"));
    pilots.setFilter(plain);
    pilots.setFiltered(true);
    pilots.open();
    // The filter is accepted and matches none, since SetUp stores no medical dates.
    EXPECT_EQ(pilots.recordCount(), 0) << "a date as the session writes it reads";
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const QString quoted = db::quoteFilterString(nameOf(h));
        const QString filters[] = {QStringLiteral("Med_Date = ") + quoted, QStringLiteral("Med_Date < CTOD(") + quoted + QLatin1Char(')'),
                                   QStringLiteral("Modified >= ") + quoted, QStringLiteral("Modified >= CTOTS(") + quoted + QLatin1Char(')')};
        // Bare literals and the CTOD/CTOTS conversions are refused alike. A hostile string never
        // becomes a date or timestamp.
        for (const QString& filter : filters)
            EXPECT_EQ(refusalCode([&] { pilots.setFilter(filter); }), db::ErrorCode::BadExpression) << filter.toStdString();
        // After every refusal, the filter the table was opened with is still the active one.
        EXPECT_EQ(pilots.filter(), plain);

        const QString name = nameOf(h);
        // CustomQuery::Build throws RuleError while building, so the query never runs. For
        // Between, a valid first bound does not save a hostile second bound.
        EXPECT_THROW(CustomQuery::Build(pilotsWhere(criterion(QStringLiteral("Med_Date"), SearchKind::Date, SearchOperator::Equal, name))),
                     db::RuleError);
        EXPECT_THROW(CustomQuery::Build(pilotsWhere(criterion(QStringLiteral("Med_Date"), SearchKind::Date, SearchOperator::Between,
                                                              QStringLiteral("01/01/2026,") + name))),
                     db::RuleError);
        EXPECT_THROW(CustomQuery::Build(pilotsWhere(criterion(QStringLiteral("Max24H"), SearchKind::Number, SearchOperator::Less, name))),
                     db::RuleError);
    }
    expectIntact();
}

// Both import modes must store every hostile value as written. Keys are prefixed "i" or "r" so the
// two batches collide neither with each other nor with SetUp's pilots.
TEST_P(Injection, CsvRowsWithHostileValuesAreStoredAsWritten)
{
    for (const ImportMode mode : {ImportMode::Plain, ImportMode::Rules}) {
        const QString prefix = mode == ImportMode::Plain ? QStringLiteral("i") : QStringLiteral("r");
        QString text;
        QTextStream out(&text);
        csv::writeRecord(out, {QStringLiteral("Pilot_No"), QStringLiteral("Last_Name"), QStringLiteral("First_Name")});
        for (const Hostile& h : kHostile)
            csv::writeRecord(out, {prefix + keyOf(h), nameOf(h), nameOf(h)});
        out.flush();
        // Twelve rows each time. The expected maps and counts are raised by the same amounts right
        // after.
        ASSERT_EQ(import(QStringLiteral("PILOTS"), text, mode), kHostileCount) << prefix.toStdString();
        for (const Hostile& h : kHostile)
            m_pilots.insert(prefix + keyOf(h), nameOf(h));
        m_counts[QStringLiteral("PILOTS")] += kHostileCount;
    }
    Table pilots(&db(), QStringLiteral("PILOTS"));
    pilots.open();
    for (const Hostile& h : kHostile)
        for (const char* prefix : {"i", "r"}) {
            // Each prefixed key is found by locate, and its First_Name must equal the hostile
            // name.
            ASSERT_TRUE(pilots.locate(QStringLiteral("Pilot_No"), QString::fromLatin1(prefix) + keyOf(h))) << h.key;
            EXPECT_EQ(pilots.field(QStringLiteral("First_Name"))->asString(), nameOf(h));
        }

    // A header or a table name that is no name of the data is refused, and stores nothing.
    const std::pair<const char*, const char*> refused[] = {
        {"PILOTS", "Pilot_No,\"Last_Name\"\"; DROP TABLE PILOTS; --\"\nP9,x\n"},
        {"PILOTS", "Pilot_No,Last_Name) VALUES ('P9','x'); DROP TABLE PILOTS; --\nP9,x\n"},
        {"PILOTS; DROP TABLE PILOTS", "Pilot_No\nP9\n"},
        {"PILOTS\" --", "Pilot_No\nP9\n"},
    };
    // A header or table name carrying statement text must raise ImportError in both modes.
    // expectIntact afterwards shows nothing was stored.
    for (const auto& [table, csvText] : refused)
        for (const ImportMode mode : {ImportMode::Plain, ImportMode::Rules})
            EXPECT_THROW(import(QString::fromUtf8(table), QString::fromUtf8(csvText), mode), ImportError) << table << ": " << csvText;
    expectIntact();
}

TEST_P(Injection, ExportFollowsQuotedFiltersAndItsFileComesBackWhole)
{
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        // An export filtered on one hostile name must yield the header and that one pilot. Columns
        // are found by header name, not by position.
        const QList<QStringList> records = csvRecords(exported(QString(), db::filterEquals(QStringLiteral("Last_Name"), nameOf(h))));
        ASSERT_EQ(records.size(), 2) << "the header and the one pilot";
        EXPECT_EQ(records[1].value(records[0].indexOf(QStringLiteral("Pilot_No"))), keyOf(h));
        EXPECT_EQ(records[1].value(records[0].indexOf(QStringLiteral("Last_Name"))), nameOf(h));
    }

    // The whole table out, emptied, and read back in: the same file again.
    const QString before = exported(QStringLiteral("PRIMARY"));
    // Empties PILOTS. The import then brings back all 13 rows, so the baseline still holds for
    // expectIntact.
    db::schema::zapTable(db(), QStringLiteral("PILOTS"));
    EXPECT_EQ(import(QStringLiteral("PILOTS"), before, ImportMode::Plain), kHostileCount + 1);
    EXPECT_EQ(exported(QStringLiteral("PRIMARY")), before);

    // An order or a table that is no tag or table of the data is refused.
    for (const char* order : {"PRIMARY; DROP TABLE PILOTS", "PRIMARY\" --", "BYLAST_NAME' OR '1'='1", "UPPER(Last_Name)"})
        EXPECT_THROW(exported(QString::fromUtf8(order)), db::DbError) << order;
    for (const char* table : {"PILOTS; DROP TABLE PILOTS", "PILOTS\" --", "PILOTS' OR '1'='1"}) {
        QString text;
        QTextStream out(&text);
        // A table name carrying statement text must be refused as NoSuchTable.
        EXPECT_EQ(refusalCode([&] { ExportTable(db(), QString::fromUtf8(table), out); }), db::ErrorCode::NoSuchTable) << table;
    }
    expectIntact();
}

// A table in the old file format holding every hostile value must be imported as data: the import
// reports success, logs no line containing "Error", and stores the values unchanged.
TEST_P(Injection, OldTablesBringHostileValuesInAsData)
{
    const QString folder = oldFolder();
    QList<QVariantList> rows;
    QMap<QString, QString> expected;
    for (const Hostile& h : kHostile) {
        rows << QVariantList{keyOf(h), nameOf(h)};
        expected.insert(keyOf(h), nameOf(h));
    }
    test::WriteParadoxTable(QDir(folder).filePath(QStringLiteral("Crew.DB")), kCrewColumns, rows);
    QStringList log;
    // Each log line goes into `log`, and on failure the log is printed whole.
    ASSERT_TRUE(LegacyImport::importTable(db(), folder, QStringLiteral("Crew"), [&log](const QString& line) { log << line; }))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QLatin1String("Error"))) << log.join(QLatin1Char('\n')).toStdString();

    QMap<QString, QString> stored;
    Table crew(&db(), QStringLiteral("CREW"));
    crew.open();
    // CREW is read back by its upper-case name, though the file was named Crew.DB.
    for (crew.first(); !crew.eof(); crew.next())
        stored.insert(crew.field(QStringLiteral("Crew_No"))->asString(), crew.field(QStringLiteral("Name"))->asString());
    EXPECT_EQ(describe(stored), describe(expected));
    // CREW is a new table with twelve rows, so it enters the baseline before expectIntact runs.
    m_counts.insert(QStringLiteral("CREW"), kHostileCount);
    expectIntact();
}

// An old table's name comes from its file name, which may hold any character but a slash.
// It stays a name everywhere: the backup counts the rows of that table and of no other.
TEST_P(Injection, TableNamesFromOldFileNamesStayNamesInTheBackup)
{
    const QString folder = oldFolder();
    const QList<QVariantList> rows{{QStringLiteral("A1"), QStringLiteral("Able")},
                                   {QStringLiteral("A2"), QStringLiteral("Baker")},
                                   {QStringLiteral("A3"), QStringLiteral("Charlie")}};
    // The same archive path is used for each file name and removed at the end of each pass.
    const QString archive = QDir(scratchFolder()).filePath(QStringLiteral("backup.wgm"));
    // A quote that ends the name early, and a name whose first part is a table of the engine.
    for (const char* file : {"CREW\"S", "pragma_database_list\" --"}) {
        SCOPED_TRACE(file);
        const QString table = QString::fromUtf8(file);
        test::WriteParadoxTable(QDir(folder).filePath(table + QStringLiteral(".DB")), kCrewColumns, rows);
        QStringList log;
        ASSERT_TRUE(LegacyImport::importTable(db(), folder, table, [&log](const QString& line) { log << line; }))
            << log.join(QLatin1Char('\n')).toStdString();
        // The table is opened, backed up and dropped under the name normalizeTableName gives, not
        // under the raw file name.
        const QString stored = db::normalizeTableName(table);
        {
            // The inner scope closes the Table before the backup reads the data and the table is
            // dropped.
            Table imported(&db(), stored);
            imported.open();
            ASSERT_EQ(imported.recordCount(), 3);
        }
        try {
            // Either the manifest lists the table with its own three rows, or a RuleError refuses
            // the name before any archive is written. Any other DbError fails the test.
            const BackupManifest manifest = BackupArchive::Write(db(), CurrentDBRevision, archive);
            const auto entry = std::find_if(manifest.tables.cbegin(), manifest.tables.cend(),
                                            [&stored](const BackupManifest::Table& t) { return t.name == stored; });
            ASSERT_TRUE(entry != manifest.tables.cend());
            EXPECT_EQ(entry->rows, 3) << "the backup counted something else than the table";
        } catch (const db::RuleError& e) {
            // A name a restore would refuse refuses the backup at once, with its reason.
            EXPECT_TRUE(e.message().contains(QStringLiteral("has a name a backup cannot hold"))) << e.message().toStdString();
            EXPECT_FALSE(QFile::exists(archive));
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "the table name became part of a statement: " << e.what();
        }
        // Dropping the table and removing the archive returns the data to the baseline, so
        // expectIntact needs no change to m_counts.
        db::schema::dropTable(db(), stored);
        QFile::remove(archive);
    }
    expectIntact();
}

// Instantiates this fixture's TEST_P tests, so each test runs once for every parameter the macro
// supplies.
WG_BOTH_BACKENDS(Injection);

} // namespace
