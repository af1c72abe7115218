#include "platform/db/dberror.h"
#include "reports/customreportstore.h"
#include "reports/templatexml.h"
#include "support/opsmodule.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace wg;

namespace {

// A template with one of every kind of band, item and query part.
CustomTemplate everything()
{
    CustomTemplate t = CustomTemplate::Blank(QStringLiteral("Crew <& \"Hours\">"));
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
    date.expression = QStringLiteral("01/01/2026,12/31/2026");
    date.description = QStringLiteral("Departure Date is not in calendar year 2026");
    date.active = date.autoSearch = true;
    t.query.criteria = {date};
    t.query.order = {{QStringLiteral("L"), QStringLiteral("Dep_Date"), true}};
    t.query.sql = QStringLiteral("SELECT * FROM PILOTS\nWHERE Last_Name < 'M' AND 1 < 2");
    TemplateBand group{TemplateBand::Kind::GroupHeader, 20, QStringLiteral("Last_Name"), {}};
    TemplateItem field;
    field.kind = TemplateItem::Kind::Field;
    field.column = QStringLiteral("Last_Name");
    field.rect = QRectF(1.5, 2, 100, 12);
    field.italic = field.underline = field.stretch = true;
    field.colour = QColor(QStringLiteral("#800000"));
    group.items << field;
    TemplateBand summary{TemplateBand::Kind::Summary, 30, {}, {}};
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
    t.bands.insert(1, group);
    t.bands << TemplateBand{TemplateBand::Kind::GroupFooter, 10, QStringLiteral("Last_Name"), {}} << summary;
    t.band(TemplateBand::Kind::PageHeader)->items[0].optionVar = TemplateItem::OptionVar::Phone;
    return t;
}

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
        EXPECT_TRUE(message.startsWith(QStringLiteral("The report template cannot be read: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(reason))) << reason << ": " << message.toStdString();
    }
}

TEST(TemplateXml, MutatedFilesAreEitherReadWholeOrRefused)
{
    const QByteArray good = TemplateXml::Write(everything());
    QRandomGenerator random(20261213);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray data = good;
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
            const CustomTemplate read = TemplateXml::Read(data);
            // What is accepted must be a template the writer could have written.
            EXPECT_TRUE(TemplateXml::Read(TemplateXml::Write(read)) == read);
        } catch (const db::RuleError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

namespace {

class ReportStoreTest : public test::OpsModule {
protected:
    CustomReportStore store() { return CustomReportStore(*ops->adcOps()); }
};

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
    EXPECT_THROW(s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("crew")), db::RuleError);
    EXPECT_EQ(s.folderPath(monthly), QStringLiteral("Crew\\Monthly"));

    const QByteArray xml = TemplateXml::Write(everything());
    const int duty = s.saveItem(monthly, QStringLiteral("Duty"), xml);
    s.saveItem(monthly, QStringLiteral("Duty (2)"), "x");
    EXPECT_EQ(s.uniqueItemName(monthly, QStringLiteral("duty")), QStringLiteral("duty (3)"));
    EXPECT_EQ(s.uniqueItemName(crew, QStringLiteral("Duty")), QStringLiteral("Duty"));
    EXPECT_EQ(s.saveItem(monthly, QStringLiteral("DUTY"), xml), duty) << "saving under its name replaces the report";
    EXPECT_EQ(s.loadItem(duty), xml);
    EXPECT_EQ(s.item(duty).size, xml.size());
    EXPECT_THROW(s.renameItem(duty, QStringLiteral("duty (2)")), db::RuleError);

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
    db::Table held(workstation.get(), QStringLiteral("RBFOLDER"));
    held.setFilter(QStringLiteral("FolderId = %1").arg(monthly));
    held.setFiltered(true);
    held.open();
    held.edit();
    EXPECT_ANY_THROW(s.deleteFolder(crew));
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

WG_BOTH_BACKENDS(ReportStoreTest);
