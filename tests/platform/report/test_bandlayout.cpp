/*
 * Exercises the band layout engine and the page renderer from the outside. Each test builds a
 * BandReport of detail, group, summary and page-footer bands, runs BandLayout over a TableRows set
 * into a Document, then reads back the laid-out text items or the files written. The helpers in
 * the anonymous namespace share one text style, one grouped row set and one grouped report, so the
 * expected texts can be traced by hand. BandLayout takes the document and a date at construction,
 * and optionally a callback that one test uses to watch finished pages being handed on one by one.
 */
#include "platform/report/bandlayout.h"
#include "platform/report/pagerenderer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wg::report;

namespace {

// The single 9-point text style shared by every item in these reports.
TextStyle plain()
{
    TextStyle style;
    style.font = QFont(QStringLiteral("Arial"));
    style.font.setPointSizeF(9);
    return style;
}

// Rows of (group, amount).
TableRows groupedRows(int groups, int perGroup)
{
    // Group values run G0, G1 and so on, with amounts 1 to perGroup in each group; for example 2
    // groups of 3 give six rows summing to 6 per group and 12 overall.
    TableRows rows({QStringLiteral("Grp"), QStringLiteral("Amount")});
    for (int g = 0; g < groups; ++g)
        for (int i = 1; i <= perGroup; ++i)
            rows.addRow({QStringLiteral("G%1").arg(g), double(i)});
    return rows;
}

// One group keyed on the group column, with a header printing the group value, a footer summing
// Amount, a grand-total summary and a page footer; detail bands are 12 points high and the others
// 14.
BandReport groupedReport()
{
    BandReport r;
    r.detail.height = 12;
    r.detail.items << Item::field(QRectF(0, 0, 100, 12), QStringLiteral("Amount"), plain());
    Group g;
    g.keyColumn = QStringLiteral("grp"); // columns are found in any case
    g.header.height = 14;
    g.header.items << Item::field(QRectF(0, 0, 100, 12), QStringLiteral("Grp"), plain());
    g.footer.height = 14;
    g.footer.items << Item::sum(QRectF(0, 0, 100, 12), QStringLiteral("Amount"), plain());
    r.groups << g;
    r.summary.height = 14;
    r.summary.items << Item::sum(QRectF(0, 0, 100, 12), QStringLiteral("Amount"), plain());
    // The page footer holds only this item, which the page-break test reads as the last item of a
    // page.
    Item page;
    page.kind = Item::Kind::PageNumber;
    page.text = QStringLiteral("Page %1 of %2");
    page.rect = QRectF(0, 0, 200, 12);
    page.style = plain();
    r.pageFooter.height = 14;
    r.pageFooter.items << page;
    return r;
}

// Collects the text of every Text item in page order and skips any other kind, so expectations
// compare plain strings.
QStringList texts(const Document& doc)
{
    QStringList result;
    for (const Page& page : doc.pages())
        for (const PageItem& item : page.items())
            if (item.kind == PageItem::Kind::Text)
                result << item.text;
    return result;
}

} // namespace

TEST(BandLayout, GroupsPrintHeaderRowsAndFooterSumsThenTheSummary)
{
    const TableRows rows = groupedRows(2, 3);
    const BandReport report = groupedReport();
    Document doc(report.page);
    BandLayout(doc, QDate(2026, 1, 2)).run(report, rows);
    QStringList body = texts(doc);
    // Page-footer texts are dropped first because their wording carries the page number.
    body.removeIf([](const QString& t) { return t.startsWith(QLatin1String("Page")); });
    // Traced: G0's header, its rows 1, 2, 3 and its footer sum 6, then the same for G1, then the
    // summary 1+2+3+1+2+3 = 12.
    EXPECT_EQ(body, (QStringList{"G0", "1", "2", "3", "6", "G1", "1", "2", "3", "6", "12"}));
    // The document is expected to be complete once run returns; the next test checks that it is
    // not while pages are still being handed on.
    EXPECT_TRUE(doc.complete());
}

TEST(BandLayout, BandsThatDoNotFitGoToTheNextPageAndEachPageIsHandedOnWhenDone)
{
    const TableRows rows = groupedRows(3, 40); // 120 rows of 12 points: several letter pages
    const BandReport report = groupedReport();
    Document doc(report.page);
    QList<qsizetype> handed;
    bool completeAtFirst = true;
    // The callback gets the document and the index of a finished page; recording whether the
    // document was complete on the first call shows that pages are handed on before the layout
    // ends.
    BandLayout(doc, QDate(2026, 1, 2), [&](const Document& d, qsizetype index) {
        if (handed.isEmpty())
            completeAtFirst = d.complete();
        handed << index;
    }).run(report, rows);
    ASSERT_GT(doc.pageCount(), 2);
    EXPECT_FALSE(completeAtFirst) << "the first page comes before the last is laid out";
    QList<qsizetype> expected;
    for (qsizetype i = 0; i < doc.pageCount(); ++i)
        expected << i;
    // Each page is expected to be handed on exactly once, in order 0, 1, 2 and so on.
    EXPECT_EQ(handed, expected);
    // The lowest point a body band may reach: the printable bottom less the page footer's 14
    // points.
    const qreal bottom = report.page.printableRect().bottom() - report.pageFooter.height;
    for (const Page& page : doc.pages()) {
        for (const PageItem& item : page.items()) {
            if (!item.text.startsWith(QLatin1String("Page"))) {
                // Every body item here is 12 points high, so its top plus 12 is its bottom; the
                // 0.01 allows for rounding.
                EXPECT_LE(item.rect.top() + 12, bottom + 0.01) << "no band runs into the page footer";
            }
        }
    }
    // The page count is filled in when drawn: "Page 2 of N".
    const QString footer = doc.pages()[1].items().last().text;
    EXPECT_EQ(footer, QStringLiteral("Page 2 of ") + kPageCountMark);
}

TEST(BandLayout, AHeaderAndFooterThatFillThePageStillLetEveryRowPrint)
{
    const TableRows rows = groupedRows(1, 3);
    BandReport report = groupedReport();
    // The header leaves only 10 printable points, less than the 20-point footer alone, so no band
    // fits beside them; one group header, three rows, one footer and one summary make six bands,
    // hence the limit of six pages.
    report.pageHeader.height = report.page.printableRect().height() - 10;
    report.pageFooter.height = 20;
    Document doc(report.page);
    BandLayout(doc, QDate(2026, 1, 2)).run(report, rows);
    EXPECT_TRUE(doc.complete());
    EXPECT_LE(doc.pageCount(), 6) << "a page for each band at most, never a page without end";
}

TEST(BandLayout, LongTextWrapsAndStretchesItsBandAndSubReportsFollowTheirMaster)
{
    TableRows masters({QStringLiteral("Key"), QStringLiteral("Memo")});
    // Master A carries a 300-character memo in a 120-point-wide stretching field and gets two
    // child rows; master B gets an empty child set, so only its memo prints.
    masters.addRow({QStringLiteral("A"), QStringLiteral("word ").repeated(60)});
    masters.addRow({QStringLiteral("B"), QStringLiteral("short")});
    BandReport report;
    report.detail.height = 12;
    report.detail.items << Item::field(QRectF(0, 0, 120, 12), QStringLiteral("Memo"), plain()).stretching();
    auto child = std::make_shared<BandReport>();
    child->detail.height = 12;
    // Each child row prints its master's Key followed by its own N, giving A1 and A2.
    child->detail.items << Item::calculated(
        QRectF(0, 0, 100, 12), [](const Row& row) { return row.master->value(QStringLiteral("Key")).toString() + row.value(QStringLiteral("N")).toString(); },
        plain());
    // The third SubReport value, 10, is expected to indent the child's items by 10 points from the
    // master's.
    report.detail.subReports << SubReport{child, [](const Row& master) {
                                              auto rows = std::make_shared<TableRows>(QStringList{QStringLiteral("N")});
                                              if (master.value(QStringLiteral("Key")) == QStringLiteral("A")) {
                                                  rows->addRow({1});
                                                  rows->addRow({2});
                                              }
                                              return std::shared_ptr<const RowSet>(rows);
                                          },
                                          10};
    Document doc(report.page);
    BandLayout(doc, QDate(2026, 1, 2)).run(report, masters);
    ASSERT_EQ(doc.pageCount(), 1);
    const QList<PageItem>& items = doc.pages()[0].items();
    // Four items: the wrapped memo of A, the child rows A1 and A2, and the memo of B.
    ASSERT_EQ(items.size(), 4);
    // 36 points is three 12-point lines, so the memo must take more than three lines.
    EXPECT_GT(items[0].rect.height(), 36) << "the memo wraps over several lines";
    EXPECT_EQ(items[1].text, QStringLiteral("A1"));
    EXPECT_GE(items[1].rect.top(), items[0].rect.bottom() - 0.01) << "the sub-report starts below the stretched band";
    EXPECT_EQ(items[1].rect.left(), items[0].rect.left() + 10);
    EXPECT_EQ(items[2].text, QStringLiteral("A2"));
    EXPECT_EQ(items[3].text, QStringLiteral("short"));
}

// Renders a multi-page grouped report to a PDF and to page images in a temporary folder.
TEST(PageRenderer, WritesPdfAndOnePngPerPage)
{
    const TableRows rows = groupedRows(3, 40);
    const BandReport report = groupedReport();
    Document doc(report.page, QStringLiteral("Test"));
    BandLayout(doc, QDate(2026, 1, 2)).run(report, rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    writePdf(doc, pdf);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // %PDF is the standard header at the start of every PDF file.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
    const QStringList pngs = writePngs(doc, dir.filePath(QStringLiteral("page")), 50);
    EXPECT_EQ(pngs.size(), doc.pageCount());
    // writePdf is expected to throw std::runtime_error when the target folder does not exist.
    EXPECT_THROW(writePdf(doc, dir.filePath(QStringLiteral("missing/folder/out.pdf"))), std::runtime_error);
}
