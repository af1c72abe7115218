/*
 * Tests custom report templates, their store and the queries and printing built on them. Templates
 * written to XML must read back equal, and damaged, hostile or randomly mutated XML is either
 * refused with a reason or read whole. ReportStoreTest runs on both backends and checks folder and
 * item names, moves, all-or-nothing deletes and the install of the shipped templates.
 * CustomQueryTest seeds three pilots and three logbook rows. Its tests run designed and typed
 * queries, print a template through CustomReportRunner and run every shipped template. A
 * QueryBuilder test checks joins taken from the data dictionary.
 */
#include "platform/db/dberror.h"
#include "reports/customreportstore.h"
#include "reports/shippedtemplates.h"
#include "reports/templatexml.h"
#include "support/opsmodule.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace wg;

namespace {

// A template with one of every kind of band, item and query part.
CustomTemplate everything()
{
    // The title carries <, & and quotes, so the writer must escape them and the reader restore
    // them.
    CustomTemplate t = CustomTemplate::Blank(QStringLiteral("Crew <& \"Hours\">"));
    // Page settings are given values, so a round trip that drops any of them fails the comparison.
    t.page.orientation = QPageLayout::Landscape;
    t.page.paper = QPageSize::Legal;
    t.page.margin = 27;
    t.query.tables = {{QStringLiteral("PILOTS"), QStringLiteral("P")}, {QStringLiteral("PILOTLOG"), QStringLiteral("L")}};
    t.query.joins = {{QStringLiteral("P"), QStringLiteral("L"), true, {QStringLiteral("Pilot_No")}, {QStringLiteral("Pilot_No")}}};
    t.query.columns = {{QStringLiteral("P"), QStringLiteral("Last_Name"), QStringLiteral("Last_Name")},
                       {QStringLiteral("L"), QStringLiteral("Dep_Date"), QStringLiteral("Dep_Date")}};
    SearchField date;
    date.table = QStringLiteral("L");
    date.field = QStringLiteral("Dep_Date");
    date.alias = QStringLiteral("Departure Date");
    date.kind = SearchKind::Date;
    date.op = SearchOperator::NotBetween;
    // The date expression is two dates joined by a comma, the same form the query test below uses.
    date.expression = QStringLiteral("01/01/2026,12/31/2026");
    date.description = QStringLiteral("Departure Date is not in calendar year 2026");
    date.active = date.autoSearch = true;
    t.query.criteria = {date};
    t.query.order = {{QStringLiteral("L"), QStringLiteral("Dep_Date"), true}};
    // The SQL text holds < and a line break, which must survive the XML unchanged.
    t.query.sql = QStringLiteral("SELECT * FROM PILOTS\nWHERE Last_Name < 'M' AND 1 < 2");
    // A group header keyed on Last_Name with height 20; the refusal test rewrites the written
    // height="20" to a number out of range.
    TemplateBand group{TemplateBand::Kind::GroupHeader, 20, QStringLiteral("Last_Name"), {}};
    TemplateItem field;
    field.kind = TemplateItem::Kind::Field;
    field.column = QStringLiteral("Last_Name");
    field.rect = QRectF(1.5, 2, 100, 12);
    field.italic = field.underline = field.stretch = true;
    field.colour = QColor(QStringLiteral("#800000"));
    group.items << field;
    TemplateBand summary{TemplateBand::Kind::Summary, 30, {}, {}};
    // One summary item of each remaining kind: only Sum gets a column and only Box a fill, so each
    // kind's own attributes are written and read.
    for (auto kind : {TemplateItem::Kind::Sum, TemplateItem::Kind::Line, TemplateItem::Kind::Box, TemplateItem::Kind::Ellipse,
                      TemplateItem::Kind::FilterMemo}) {
        TemplateItem item;
        item.kind = kind;
        item.column = kind == TemplateItem::Kind::Sum ? QStringLiteral("Hours") : QString();
        item.rect = QRectF(10, 0, 50, 10);
        item.fill = kind == TemplateItem::Kind::Box ? QColor(Qt::yellow) : QColor();
        item.lineWidth = 1.25;
        summary.items << item;
    }
    // The group header goes in at position 1, after Blank's first band, and a group footer and the
    // summary are appended after.
    t.bands.insert(1, group);
    t.bands << TemplateBand{TemplateBand::Kind::GroupFooter, 10, QStringLiteral("Last_Name"), {}} << summary;
    // Relies on Blank giving its page header at least one item, whose option variable is set to
    // Phone.
    t.band(TemplateBand::Kind::PageHeader)->items[0].optionVar = TemplateItem::OptionVar::Phone;
    return t;
}

// Gives the RuleError's message, or an empty string when the data was read; any other exception
// escapes and fails the test.
QString refusal(const QByteArray& data)
{
    try {
        TemplateXml::Read(data);
    } catch (const db::RuleError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(TemplateXml, WhatIsWrittenReadsBackTheSame)
{
    const CustomTemplate original = everything();
    const QByteArray xml = TemplateXml::Write(original);
    EXPECT_TRUE(TemplateXml::Read(xml) == original) << xml.toStdString();
}

TEST(TemplateXml, AnythingButATemplateOfThisVersionIsRefusedWithItsReason)
{
    // Each bad case starts from a good written template and changes one thing by byte replacement:
    // a table name carrying SQL, a newer version, an unknown element or a height that overflows a
    // double.
    const QByteArray good = TemplateXml::Write(everything());
    QByteArray hostileTable = good;
    hostileTable.replace("name=\"PILOTS\"", "name=\"PILOTS; DROP TABLE PILOTS\"");
    QByteArray newer = good;
    newer.replace("version=\"1\"", "version=\"2\"");
    QByteArray unknown = good;
    unknown.replace("<page ", "<script/><page ");
    QByteArray badNumber = good;
    badNumber.replace("height=\"20\"", "height=\"1e400\"");
    const std::pair<QByteArray, const char*> cases[] = {
        {"", "not an XML document"},
        {"just text", "not an XML document"},
        {"<report version=\"1\"/>", "not a Wingledger report template"},
        {newer, "newer version"},
        {unknown, "unexpected element <script>"},
        {hostileTable, "is not a table, field or column name"},
        {badNumber, "is not a number"},
        {good.left(good.size() / 2), "line"},
        {"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<wingledger-report version=\"1\" title=\"&b;\"/>",
         "declares a document type"},
        {QByteArray(TemplateXml::kMaxBytes + 1, ' '), "larger than"},
    };
    for (const auto& [data, reason] : cases) {
        const QString message = refusal(data);
        // Every refusal starts with the same prefix, whatever the reason.
        EXPECT_TRUE(message.startsWith(QStringLiteral("The report template cannot be read: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(reason))) << reason << ": " << message.toStdString();
    }
}

TEST(TemplateXml, MutatedFilesAreEitherReadWholeOrRefused)
{
    const QByteArray good = TemplateXml::Write(everything());
    // A fixed seed makes the same 4000 mutations happen on every run, so a failure can be
    // reproduced.
    QRandomGenerator random(20261213);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray data = good;
        // Applies one to four edits per round. An edit overwrites a byte, removes 1 to 39 bytes,
        // inserts a copy of 1 to 59 bytes taken from elsewhere in the data, or truncates.
        for (int edits = 1 + random.bounded(4); edits > 0; --edits) {
            const int at = random.bounded(int(data.size()));
            switch (random.bounded(4)) {
            case 0:
                data[at] = char(random.bounded(256));
                break;
            case 1:
                data.remove(at, random.bounded(1, 40));
                break;
            case 2:
                data.insert(at, data.mid(random.bounded(int(data.size())), random.bounded(1, 60)));
                break;
            default:
                data.truncate(at);
                break;
            }
        }
        try {
            // Reading what was accepted, writing it and reading it again must give an equal
            // template. Any exception other than RuleError fails the test.
            const CustomTemplate read = TemplateXml::Read(data);
            // What is accepted must be a template the writer could have written.
            EXPECT_TRUE(TemplateXml::Read(TemplateXml::Write(read)) == read);
        } catch (const db::RuleError&) {
            ++refused;
        }
    }
    // At least one refusal shows the mutations do reach the reader's checks.
    EXPECT_GT(refused, 0);
}

namespace {

class ReportStoreTest : public test::OpsModule {
protected:
    // Each call builds a store over the fixture's data; a test keeps the one it made.
    CustomReportStore store() { return CustomReportStore(*ops->adcOps()); }
};

// Item names in the order the store lists them.
QStringList names(const QList<ReportItem>& items)
{
    QStringList list;
    for (const ReportItem& i : items)
        list << i.name;
    return list;
}

} // namespace

TEST_P(ReportStoreTest, FoldersAndReportsKeepTheirNamesUniqueAndTheirTemplates)
{
    CustomReportStore s = store();
    const int crew = s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("Crew"));
    const int monthly = s.createFolder(crew, QStringLiteral("Monthly"));
    // "crew" clashes with "Crew" in the same parent, so folder names are unique regardless of
    // case.
    EXPECT_THROW(s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("crew")), db::RuleError);
    // A folder path joins names from the top with a backslash.
    EXPECT_EQ(s.folderPath(monthly), QStringLiteral("Crew\\Monthly"));

    const QByteArray xml = TemplateXml::Write(everything());
    const int duty = s.saveItem(monthly, QStringLiteral("Duty"), xml);
    s.saveItem(monthly, QStringLiteral("Duty (2)"), "x");
    // "Duty" and "Duty (2)" both exist, so "duty" becomes "duty (3)", keeping the caller's case.
    // In another folder the name is free and stays as given.
    EXPECT_EQ(s.uniqueItemName(monthly, QStringLiteral("duty")), QStringLiteral("duty (3)"));
    EXPECT_EQ(s.uniqueItemName(crew, QStringLiteral("Duty")), QStringLiteral("Duty"));
    // A name equal but for case finds the same report and replaces it, keeping its id. The name
    // becomes "DUTY", as the listing below shows.
    EXPECT_EQ(s.saveItem(monthly, QStringLiteral("DUTY"), xml), duty) << "saving under its name replaces the report";
    EXPECT_EQ(s.loadItem(duty), xml);
    EXPECT_EQ(s.item(duty).size, xml.size());
    // Renaming into a name taken regardless of case is refused.
    EXPECT_THROW(s.renameItem(duty, QStringLiteral("duty (2)")), db::RuleError);

    // A folder cannot move under its own subfolder.
    EXPECT_THROW(s.moveFolder(crew, monthly), db::RuleError) << "into its own subfolder";
    s.moveItem(duty, crew);
    EXPECT_EQ(names(s.items(crew)), QStringList{QStringLiteral("DUTY")});
    EXPECT_EQ(names(s.items(monthly)), QStringList{QStringLiteral("Duty (2)")});
}

TEST_P(ReportStoreTest, DeletingAFolderTakesItsFoldersAndReportsOrNothing)
{
    CustomReportStore s = store();
    const int crew = s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("Crew"));
    const int monthly = s.createFolder(crew, QStringLiteral("Monthly"));
    const int other = s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("Other"));
    s.saveItem(crew, QStringLiteral("A"), "a");
    s.saveItem(monthly, QStringLiteral("B"), "b");
    s.saveItem(other, QStringLiteral("C"), "c");

    // Another workstation holds the subfolder: the delete fails part-way and leaves all.
    auto workstation = connectAgain();
    // A second connection edits the Monthly folder's record, so a delete of Crew, which must also
    // remove Monthly, fails part-way. Afterwards all three folders and their reports must still be
    // there.
    db::Table held(workstation.get(), QStringLiteral("RBFOLDER"));
    held.setFilter(QStringLiteral("FolderId = %1").arg(monthly));
    held.setFiltered(true);
    held.open();
    held.edit();
    EXPECT_ANY_THROW(s.deleteFolder(crew));
    // Cancelling the edit releases the record, and the next delete removes Crew, Monthly and their
    // reports. countWhere confirms B's row is gone from RBITEM, not just hidden.
    held.cancel();
    EXPECT_EQ(s.folders().size(), 3);
    EXPECT_EQ(names(s.items(crew)), QStringList{QStringLiteral("A")});
    EXPECT_EQ(names(s.items(monthly)), QStringList{QStringLiteral("B")});

    s.deleteFolder(crew);
    ASSERT_EQ(s.folders().size(), 1);
    EXPECT_EQ(s.folders()[0].name, QStringLiteral("Other"));
    EXPECT_TRUE(s.items(monthly).isEmpty());
    EXPECT_EQ(countWhere("RBITEM", "Name", QStringLiteral("B")), 0);
    EXPECT_EQ(names(s.items(other)), QStringList{QStringLiteral("C")});
}

TEST_P(ReportStoreTest, InstallingTheShippedTemplatesReplacesTheWholeTreeOrNothing)
{
    CustomReportStore s = store();
    const int mine = s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("Mine"));
    s.saveItem(mine, QStringLiteral("Changed"), "c");
    // A top-level report named like a shipped one with the user's text; a full install replaces
    // it.
    s.saveItem(CustomReportStore::kTopFolder, QStringLiteral("Pilot Roster"), "edited by the user");

    // A template whose name cannot be stored fails after the old tree was deleted in the
    // transaction: the user's tree stays whole.
    QTemporaryDir shipped;
    const QDir from(QStringLiteral(WG_SOURCE_DIR "/resources/reports/templates"));
    // A real template copied under a 70-character name, so only the name fails. It fails after the
    // old tree was deleted inside the install, and the store must still show the user's folder and
    // report.
    const QString longName = QString(70, QLatin1Char('x')) + QStringLiteral(".rtm");
    ASSERT_TRUE(QFile::copy(from.filePath(QStringLiteral("Pilot Roster.rtm")), QDir(shipped.path()).filePath(longName)));
    EXPECT_THROW(ShippedTemplates::install(*ops->adcOps(), shipped.path()), db::RuleError);
    EXPECT_EQ(s.folders().size(), 1);
    EXPECT_EQ(names(s.items(mine)), QStringList{QStringLiteral("Changed")});

    // A damaged template is found before anything changes.
    QTemporaryDir damaged;
    QFile bad(QDir(damaged.path()).filePath(QStringLiteral("Bad.rtm")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A file cut off after "<report" is refused before the install changes anything.
    bad.write("<report");
    bad.close();
    EXPECT_THROW(ShippedTemplates::install(*ops->adcOps(), damaged.path()), db::RuleError);
    EXPECT_EQ(names(s.items(mine)), QStringList{QStringLiteral("Changed")});

    // Files sorted by name; install returns how many it stored.
    const QStringList files = from.entryList({QStringLiteral("*.rtm")}, QDir::Files, QDir::Name);
    EXPECT_EQ(ShippedTemplates::install(*ops->adcOps(), from.path()), files.size());
    // After the install there are no folders: every template sits at the top level, and the user's
    // folder and report are gone.
    EXPECT_TRUE(s.folders().isEmpty());
    const QList<ReportItem> installed = s.items(CustomReportStore::kTopFolder);
    ASSERT_EQ(installed.size(), files.size());
    const auto roster = std::find_if(installed.cbegin(), installed.cend(),
                                     [](const ReportItem& i) { return i.name == QStringLiteral("Pilot Roster"); });
    ASSERT_NE(roster, installed.cend());
    QFile original(from.filePath(QStringLiteral("Pilot Roster.rtm")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The stored template is byte for byte the shipped file.
    EXPECT_EQ(s.loadItem(roster->id), original.readAll());
}

WG_BOTH_BACKENDS(ReportStoreTest);

#include "datacore/options.h"
#include "reports/customquery.h"
#include "reports/customreportrunner.h"
#include "reports/querybuilder.h"

namespace {

class CustomQueryTest : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Options are set up before CompanyName is given, which the printing test expects in the
        // report's header.
        InitOptions();
        Options().CompanyName = QStringLiteral("Blue Ridge Air");
        // O'Hara, Olsen and Quinn; the quote in O'Hara tests value binding.
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("Last_Name"), QStringLiteral("O'Hara")}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("Last_Name"), QStringLiteral("Olsen")}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P3")}, {QStringLiteral("Last_Name"), QStringLiteral("Quinn")}});
        int n = 0;
        // Logbook entries E1 to E3: P1 on 3 and 20 March 2026 and P2 on 5 March. Quinn has no
        // legs.
        for (const auto& [pilot, day] : {std::pair{"P1", 3}, std::pair{"P1", 20}, std::pair{"P2", 5}})
            addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("E%1").arg(++n)},
                                {QStringLiteral("Pilot_No"), QString::fromLatin1(pilot)},
                                {QStringLiteral("Dep_Date"), QDate(2026, 3, day)}});
    }

    // Pilots with their legs, the names narrowed by a text criterion.
    static QueryDesign pilotsAndLegs(const QString& nameLike)
    {
        // Names ascend, and within a name legs come latest first, which the first query test
        // relies on.
        QueryDesign q;
        q.tables = {{QStringLiteral("PILOTS"), QStringLiteral("P")}, {QStringLiteral("PILOTLOG"), QStringLiteral("L")}};
        q.joins = {{QStringLiteral("P"), QStringLiteral("L"), true, {QStringLiteral("Pilot_No")}, {QStringLiteral("Pilot_No")}}};
        q.columns = {{QStringLiteral("P"), QStringLiteral("Last_Name"), QStringLiteral("Name")},
                     {QStringLiteral("L"), QStringLiteral("Dep_Date"), QStringLiteral("Departed")}};
        SearchField name;
        name.table = QStringLiteral("P");
        name.field = QStringLiteral("Last_Name");
        name.alias = QStringLiteral("Last Name");
        SearchCriteria::SetText(name, SearchCriteria::BeginsWith, nameLike);
        q.criteria = {name};
        q.order = {{QStringLiteral("P"), QStringLiteral("Last_Name"), false}, {QStringLiteral("L"), QStringLiteral("Dep_Date"), true}};
        return q;
    }
    static QStringList column(const report::TableRows& rows, const char* name)
    {
        QStringList values;
        // The named column's value of each row as text, in row order.
        for (qsizetype i = 0; i < rows.size(); ++i)
            values << rows.value(i, QString::fromLatin1(name)).toString();
        return values;
    }
};

} // namespace

TEST_P(CustomQueryTest, TheBuiltQueryJoinsNarrowsAndOrdersWithItsValuesBound)
{
    // "o" matches O'Hara and Olsen regardless of case. That gives O'Hara's two legs, latest first,
    // then Olsen's one.
    auto rows = CustomQuery::ReadRows(*ops->adcOps(), CustomQuery::Build(pilotsAndLegs(QStringLiteral("o"))));
    EXPECT_EQ(column(*rows, "Name"), (QStringList{QStringLiteral("O'Hara"), QStringLiteral("O'Hara"), QStringLiteral("Olsen")}));
    EXPECT_EQ(rows->value(0, QStringLiteral("Departed")), QVariant(QDate(2026, 3, 20))) << "latest leg first";

    // A value with a quote is bound, not pasted into the SQL, so it matches O'Hara as text.
    rows = CustomQuery::ReadRows(*ops->adcOps(), CustomQuery::Build(pilotsAndLegs(QStringLiteral("O'H"))));
    EXPECT_EQ(column(*rows, "Name"), (QStringList{QStringLiteral("O'Hara"), QStringLiteral("O'Hara")}));
    // An injection text is just a name prefix that matches no one.
    rows = CustomQuery::ReadRows(*ops->adcOps(), CustomQuery::Build(pilotsAndLegs(QStringLiteral("x' OR 'a'='a"))));
    EXPECT_EQ(rows->size(), 0) << "a typed value is data, nothing else";

    QueryDesign dates = pilotsAndLegs(QStringLiteral("O"));
    SearchField departed;
    departed.table = QStringLiteral("L");
    departed.field = QStringLiteral("Dep_Date");
    departed.alias = QStringLiteral("Departure Date");
    departed.kind = SearchKind::Date;
    TDateFilter march;
    march.choice = TDateFilter::JanuaryOf + 2;
    march.count = 2026;
    SearchCriteria::SetDateRange(departed, true, march, QDate(2026, 12, 13));
    // The expression is set directly to 1 to 10 March 2026, so only O'Hara's leg of the 3rd and
    // Olsen's of the 5th pass, one row each.
    departed.expression = QStringLiteral("03/01/2026,03/10/2026");
    dates.criteria << departed;
    rows = CustomQuery::ReadRows(*ops->adcOps(), CustomQuery::Build(dates));
    EXPECT_EQ(column(*rows, "Name"), (QStringList{QStringLiteral("O'Hara"), QStringLiteral("Olsen")}));

    // A second value that is not a date makes Build throw before any query is run.
    departed.expression = QStringLiteral("03/01/2026,soon");
    dates.criteria.last() = departed;
    EXPECT_THROW(CustomQuery::Build(dates), db::RuleError) << "a value that is no date is told, not sent";
}

TEST_P(CustomQueryTest, TypedSqlOnlyReadsWhateverItSays)
{
    // Runs typed SQL with the design's second member left empty.
    const auto run = [this](const char* sql) { return CustomQuery::ReadRows(*ops->adcOps(), {QString::fromLatin1(sql), {}}); };
    // Last names before 'P' are O'Hara and Olsen, so two rows.
    EXPECT_EQ(run("SELECT Last_Name FROM PILOTS WHERE Last_Name < 'P' ORDER BY Last_Name")->size(), 2);
    // Writes are refused in any form, whether bare, after a SELECT and semicolon, behind a comment
    // or in lower case.
    for (const char* write : {"DELETE FROM PILOTS", "UPDATE PILOTS SET Last_Name = 'X'", "SELECT 1; DELETE FROM PILOTS",
                              "/* report */ DROP TABLE PILOTS", "select 1 from pilots; update pilots set last_name = 'x' --"})
        EXPECT_THROW(run(write), db::RuleError) << write;
    // REGS is refused in any case, quoted or aliased, or listed beside another table.
    for (const char* secret : {"SELECT Password FROM REGS", "select p.* from \"regs\" p", "SELECT * FROM PILOTS, Regs"})
        EXPECT_THROW(run(secret), db::RuleError) << "password hashes: " << secret;
    // REGS inside a string literal or as part of a column alias is not a table reference, so all
    // three pilots come back.
    EXPECT_EQ(run("SELECT 'REGS' AS Word, Pilot_No AS REGS_No FROM PILOTS")->size(), 3) << "the word itself is no table";
    // Quoted names, comments and strings hide nothing from the check.
    for (const char* hidden : {"SELECT *, 1 AS \"--\" FROM REGS", "SELECT 1 AS \"'\" FROM REGS", "SELECT 1 AS \"/*\" FROM PILOTS; DELETE FROM PILOTS",
                               "/* report */ SELECT 1 FROM PILOTS;\nDELETE FROM PILOTS", "SELECT\n1 FROM PILOTS; DELETE FROM PILOTS",
                               "SELECT query_to_xml('select * from re' || 'gs', true, true, '')", "SELECT * FROM ts_stat('SELECT 1')", "SELECT Pilot_No FROM PILOTS WHERE Pilot_No = ?"})
        EXPECT_THROW(run(hidden), db::RuleError) << hidden;
    // Comments, tabs and line breaks alone do not stop a plain read.
    EXPECT_EQ(run("/* names */\tSELECT\nLast_Name FROM PILOTS -- all")->size(), 3) << "comments and line breaks are fine";
    // A write the text check lets through is refused by the engine itself.
    EXPECT_ANY_THROW(run("WITH gone AS (DELETE FROM PILOTS RETURNING Pilot_No) SELECT * FROM gone"));
    EXPECT_EQ(countWhere("PILOTS", "Last_Name", QStringLiteral("Quinn")), 1);
    EXPECT_EQ(countWhere("PILOTLOG", "Pilot_No", QStringLiteral("P1")), 2);

    // The connection writes again afterwards.
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P4")}, {QStringLiteral("Last_Name"), QStringLiteral("Reyes")}});
    EXPECT_EQ(countWhere("PILOTS", "Pilot_No", QStringLiteral("P4")), 1);
}

TEST_P(CustomQueryTest, ATemplatePrintsItsRowsCompanyAndFilter)
{
    CustomTemplate t = CustomTemplate::Blank(QStringLiteral("Legs by Pilot"));
    t.query = pilotsAndLegs(QStringLiteral("O'"));
    TemplateItem name;
    name.kind = TemplateItem::Kind::Field;
    name.column = QStringLiteral("Name");
    name.rect = QRectF(0, 0, 120, 12);
    TemplateItem departed = name;
    departed.column = QStringLiteral("Departed");
    departed.rect = QRectF(130, 0, 80, 12);
    t.band(TemplateBand::Kind::Detail)->items << name << departed;
    TemplateItem memo;
    memo.kind = TemplateItem::Kind::FilterMemo;
    memo.rect = QRectF(0, 0, 400, 12);
    t.bands << TemplateBand{TemplateBand::Kind::Summary, 14, {}, {memo}};

    // Printing a template read back from its own XML checks the round trip on a running report.
    const auto document = CustomReportRunner::Run(*ops->adcOps(), TemplateXml::Read(TemplateXml::Write(t)), QDate(2026, 12, 13));
    ASSERT_TRUE(document);
    QStringList texts;
    for (const report::PageItem& item : document->pages().at(0).items())
        texts << item.text;
    // The page must hold the company name, the title, O'Hara's two dates in month/day/year and the
    // filter's own wording. Olsen is left out because the filter is "O'".
    for (const char* expected : {"Blue Ridge Air", "Legs by Pilot", "O'Hara", "03/20/2026", "03/03/2026", "FILTER: Last Name begins with O'"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected << "\n" << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Olsen")));

    // "Z" matches no pilot, so Run returns nothing and shows "Nothing to print!" as its only
    // dialog.
    t.query = pilotsAndLegs(QStringLiteral("Z"));
    EXPECT_FALSE(CustomReportRunner::Run(*ops->adcOps(), t, QDate(2026, 12, 13)));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Nothing to print!")});
}

TEST(QueryBuilder, TablesJoinAsTheDictionarySaysAndNoneIsLeftUnjoined)
{
    // The data dictionary read from the build's bin folder decides which tables join and on what.
    const DataDictionary dictionary = DataDictionary::Read(QStringLiteral(WG_BINARY_DIR "/bin"));
    QueryDesign design;
    QueryBuilder builder(design, dictionary);
    builder.addTable(QStringLiteral("PILOTLOG"));
    builder.addTable(QStringLiteral("PILOTS"));
    builder.addTable(QStringLiteral("PDLOG"));    // only the pilots join it
    builder.addTable(QStringLiteral("AIRCRAFT")); // joined to the logbook
    // Adding a table already there gives it a numbered alias.
    EXPECT_EQ(builder.addTable(QStringLiteral("PILOTS")), QStringLiteral("PILOTS2")) << "a table twice gets an alias of its own";
    builder.removeTable(QStringLiteral("PILOTS2"));
    // With PILOTS gone, PDLOG must join through AIRCRAFT, and no table may be left in a CROSS
    // JOIN.
    builder.removeTable(QStringLiteral("PILOTS")); // the per diem log joins the aircraft instead
    const QString sql = CustomQuery::Build(design).sql;
    EXPECT_FALSE(sql.contains(QLatin1String("CROSS JOIN"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QLatin1String("JOIN PDLOG PDLOG ON"))) << sql.toStdString();
    // AIRCRAFT cannot be removed while PDLOG joins through it.
    EXPECT_THROW(builder.removeTable(QStringLiteral("AIRCRAFT")), db::RuleError) << "the per diem log hangs on it";
    EXPECT_THROW(builder.addTable(QStringLiteral("REGS")), db::RuleError) << "not in the dictionary";
}

TEST_P(CustomQueryTest, TheShippedTemplatesRunAndPrintNamesNotGeneratedKeys)
{
    // An aircraft and one inspection of it, so the maintenance template has a row to print. K7 is
    // the inspection's key.
    addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Acft_ID"), QStringLiteral("N123")}});
    addRow("ACFTINSP", {{QStringLiteral("Inspection_ID"), QStringLiteral("K7")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                        {QStringLiteral("Comp_Name"), QStringLiteral("Annual")}});
    // Record keys the program makes up: they mean nothing on paper.
    const QStringList generatedKeys{QStringLiteral("Inspection_ID"), QStringLiteral("SqkNo"),        QStringLiteral("Entry_No"),
                                    QStringLiteral("ChkRide_No"),    QStringLiteral("Passenger_No"), QStringLiteral("Leg_No")};
    const QDir folder(QStringLiteral(WG_SOURCE_DIR "/resources/reports/templates"));
    const QStringList files = folder.entryList({QStringLiteral("*.rtm")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    // Every shipped template must read, have a title and run its query. Each Field or Sum item
    // must name a query column whose field is not one of the generated keys.
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        CustomTemplate t;
        ASSERT_NO_THROW(t = TemplateXml::Read(file.readAll())) << name.toStdString();
        EXPECT_FALSE(t.title.isEmpty()) << name.toStdString();
        EXPECT_NO_THROW(CustomQuery::ReadRows(*ops->adcOps(), CustomQuery::Build(t.query))) << name.toStdString();
        for (const TemplateBand& band : t.bands) {
            for (const TemplateItem& item : band.items) {
                if (item.kind != TemplateItem::Kind::Field && item.kind != TemplateItem::Kind::Sum)
                    continue;
                const auto column = std::find_if(t.query.columns.cbegin(), t.query.columns.cend(),
                                                 [&](const QueryColumn& c) { return c.name == item.column; });
                ASSERT_NE(column, t.query.columns.cend()) << name.toStdString() << ": " << item.column.toStdString();
                EXPECT_FALSE(generatedKeys.contains(column->field)) << name.toStdString() << ": " << column->field.toStdString();
            }
        }
    }

    // The maintenance report prints the inspection's name on the same line as the aircraft's
    // registration, and never its key K7.
    QFile maintenance(folder.filePath(QStringLiteral("Maintenance Items Due.rtm")));
    ASSERT_TRUE(maintenance.open(QIODevice::ReadOnly));
    const auto document = CustomReportRunner::Run(*ops->adcOps(), TemplateXml::Read(maintenance.readAll()), QDate(2026, 12, 13));
    ASSERT_TRUE(document);
    const QList<report::PageItem> items = document->pages().at(0).items();
    const auto text = [&items](const char* wanted) {
        return std::find_if(items.cbegin(), items.cend(),
                            [wanted](const report::PageItem& i) { return i.text == QLatin1String(wanted); });
    };
    ASSERT_NE(text("N123"), items.cend());
    ASSERT_NE(text("Annual"), items.cend()) << "the item's name, not its key";
    EXPECT_EQ(text("Annual")->rect.top(), text("N123")->rect.top()) << "in the aircraft's row";
    EXPECT_EQ(text("K7"), items.cend());
}

WG_BOTH_BACKENDS(CustomQueryTest);
