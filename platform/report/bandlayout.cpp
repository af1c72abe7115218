/*
 * Turns a BandReport and its rows into placed items on Document pages. run opens the first page,
 * prints the title and hands the rows to printRows, which closes and opens groups where keys
 * change, prints one detail band per row and ends with the summary; sub-reports recurse through
 * printBand with an indent. printBand moves a running y (m_y) down the page and breaks to a new
 * page against m_bottom, which startPage sets above the page footer. Sums live in m_sums, keyed by
 * the Item that shows them, and are added per row and erased once their band has printed.
 * finishPage places the page footer and reports the page through the PageReady callback.
 */
#include "bandlayout.h"

#include "pagerenderer.h"

namespace wg::report {

namespace {

// Only these kinds can stretch a band; lines, boxes, ellipses and images keep the band's own
// height.
bool isText(Item::Kind kind)
{
    switch (kind) {
    case Item::Kind::Label:
    case Item::Kind::Field:
    case Item::Kind::Calculated:
    case Item::Kind::PageNumber:
    case Item::Kind::PrintDate:
    case Item::Kind::Sum:
        return true;
    default:
        return false;
    }
}

// Dates print as MM/dd/yyyy; any other value uses QVariant's own text, which is empty for a null
// value.
QString plainText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    return value.toString();
}

} // namespace

BandLayout::BandLayout(Document& document, QDate printDate, PageReady pageReady)
    : m_document(document)
    , m_printDate(printDate)
    , m_pageReady(std::move(pageReady))
{
}

void BandLayout::run(const BandReport& report, const RowSet& rows)
{
    // m_main must be set before startPage, which reads its page header and page footer.
    m_main = &report;
    // An empty set makes no page at all, yet the document is still marked finished below.
    if (rows.size() > 0) {
        startPage();
        // The title sees the first row, so its fields show that row's values.
        printBand(report.title, Row{&rows, 0}, 0);
        printRows(report, rows, nullptr, 0);
        finishPage();
    }
    m_document.finish();
}

void BandLayout::printRows(const BandReport& report, const RowSet& rows, const Row* master, qreal indent)
{
    const qsizetype levels = report.groups.size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row row{&rows, i, master};
        // changed counts the leading group levels whose key equals the previous row's; every level
        // from changed inward closes and reopens. With groups A and B, going from (A=1,B=x) to
        // (A=1,B=y) gives 1, so only B's footer and header print; going on to (A=2,B=y) gives 0,
        // so B's then A's footer print, then A's and B's headers. On the first row changed stays 0
        // and every header prints.
        qsizetype changed = 0;
        if (i > 0) {
            const Row previous{&rows, i - 1, master};
            while (changed < levels
                   && row.value(report.groups[changed].keyColumn) == previous.value(report.groups[changed].keyColumn))
                ++changed;
            // Footers print innermost first with the previous row, so their fields show the group
            // just ended; their sums are then cleared for the next group.
            for (qsizetype level = levels - 1; level >= changed; --level) {
                printBand(report.groups[level].footer, previous, indent);
                resetSums(report.groups[level].footer);
            }
        }
        for (qsizetype level = changed; level < levels; ++level) {
            // No break on the first row, which follows the title on a freshly started page.
            if (report.groups[level].startNewPage && i > 0) {
                finishPage();
                startPage();
            }
            printBand(report.groups[level].header, row, indent);
        }
        // The row is added before its detail prints, so a footer printed right after it already
        // includes it.
        addToSums(report, row);
        printBand(report.detail, row, indent);
    }
    if (rows.size() == 0)
        return;
    // The groups still open close after the loop, innermost first, then the summary, all with the
    // last row.
    const Row last{&rows, rows.size() - 1, master};
    for (qsizetype level = levels - 1; level >= 0; --level) {
        printBand(report.groups[level].footer, last, indent);
        resetSums(report.groups[level].footer);
    }
    printBand(report.summary, last, indent);
    resetSums(report.summary);
}

void BandLayout::printBand(const Band& band, const Row& row, qreal indent)
{
    if (band.isEmpty() || (band.printWhen && !band.printWhen(row)))
        return;
    const qreal height = bandHeight(band, row);
    // A band that does not fit goes to the next page, unless the page holds nothing yet.
    if (m_y + height > m_bottom && m_y > m_contentTop) {
        finishPage();
        startPage();
    }
    // Items are placed relative to the band's top at the current y, moved right by the sub-report
    // indent.
    const QPointF origin(m_document.setup().printableRect().left() + indent, m_y);
    for (const Item& item : band.items)
        placeItem(item, row, origin);
    m_y += height;
    // Sub-reports print after their band with this row as master; their bands move m_y and break
    // pages on their own. A null or empty row set prints nothing, not even its title.
    for (const SubReport& sub : band.subReports) {
        const std::shared_ptr<const RowSet> rows = sub.rows(row);
        if (!rows || rows->size() == 0)
            continue;
        printBand(sub.report->title, Row{rows.get(), 0, &row}, indent + sub.indent);
        printRows(*sub.report, *rows, &row, indent + sub.indent);
    }
}

qreal BandLayout::bandHeight(const Band& band, const Row& row) const
{
    // Example: a band 14 points high with a stretching item at top 2 whose text needs 36 points
    // grows to 38.
    qreal height = band.height;
    for (const Item& item : band.items)
        if (item.stretch && isText(item.kind))
            height = std::max(height, item.rect.top()
                                          + textHeight(itemText(item, row), item.style.font, item.rect.width(), true));
    return height;
}

QString BandLayout::itemText(const Item& item, const Row& row) const
{
    QVariant value;
    switch (item.kind) {
    case Item::Kind::Label:
        return item.text;
    case Item::Kind::Field:
        value = row.value(item.text);
        break;
    case Item::Kind::Calculated:
        value = item.calc(row);
        break;
    case Item::Kind::PageNumber:
        // %1 gets the current page's number, which equals pageCount because the page being laid
        // out is the last one; %2 gets kPageCountMark, replaced by the total when the page is
        // drawn.
        return item.text.arg(m_document.pageCount()).arg(kPageCountMark);
    case Item::Kind::PrintDate:
        value = m_printDate;
        break;
    case Item::Kind::Sum: {
        const auto it = m_sums.find(&item);
        // A sum with nothing added yet shows 0.
        value = it == m_sums.end() ? 0.0 : it->second;
        break;
    }
    default:
        return {};
    }
    return item.format ? item.format(value) : plainText(value);
}

void BandLayout::placeItem(const Item& item, const Row& row, QPointF origin)
{
    PageItem placed;
    placed.rect = item.rect.translated(origin);
    placed.pen = item.pen;
    placed.fill = item.fill;
    placed.lineWidth = item.lineWidth;
    switch (item.kind) {
    case Item::Kind::Line:
        placed.kind = PageItem::Kind::Line;
        break;
    case Item::Kind::Box:
        placed.kind = PageItem::Kind::Box;
        break;
    case Item::Kind::Ellipse:
        placed.kind = PageItem::Kind::Ellipse;
        break;
    case Item::Kind::Image:
        placed.kind = PageItem::Kind::Image;
        placed.image = item.image;
        break;
    default: {
        placed.kind = PageItem::Kind::Text;
        placed.text = itemText(item, row);
        placed.style = item.style;
        placed.align = item.align;
        placed.wrap = item.stretch;
        if (item.styler) {
            // The styler sees the raw value: a field's column value, the calculation's result for
            // any item that has one, otherwise the shown text.
            const QVariant value = item.kind == Item::Kind::Field ? row.value(item.text)
                                   : item.calc                    ? item.calc(row)
                                                                  : QVariant(placed.text);
            item.styler(value, row, placed.style);
        }
        // The height is measured with the style as the styler left it.
        if (item.stretch)
            placed.rect.setHeight(textHeight(placed.text, placed.style.font, placed.rect.width(), true));
        break;
    }
    }
    // m_page is set only between startPage and finishPage, and every band and footer is placed
    // within that span.
    m_page->add(std::move(placed));
}

void BandLayout::startPage()
{
    // The reference points into the document's page list and is kept only until finishPage clears
    // it, before the next newPage.
    m_page = &m_document.newPage();
    const QRectF printable = m_document.setup().printableRect();
    m_y = printable.top();
    // The page footer's height is kept free below m_bottom.
    m_bottom = printable.bottom() - m_main->pageFooter.height;
    // The header prints on the page it starts, even when it and the footer fill it.
    m_contentTop = m_y;
    // The page header gets an empty Row, so any field item in it shows nothing.
    printBand(m_main->pageHeader, Row{}, 0);
    m_contentTop = m_y;
}

void BandLayout::finishPage()
{
    // The footer always sits at the bottom of the printable area, wherever y reached; it skips
    // printWhen, stretching and sub-reports, and its fields show nothing because its Row is empty.
    const qreal y = m_document.setup().printableRect().bottom() - m_main->pageFooter.height;
    const QPointF origin(m_document.setup().printableRect().left(), y);
    for (const Item& item : m_main->pageFooter.items)
        placeItem(item, Row{}, origin);
    m_page = nullptr;
    // The callback gets the index of the page just finished; pageCount is already one past it.
    if (m_pageReady)
        m_pageReady(m_document, m_document.pageCount() - 1);
}

void BandLayout::addToSums(const BandReport& report, const Row& row)
{
    // Only sum items in group footers and the summary add up; a sum item in any other band keeps
    // showing 0. A non-numeric value adds 0.
    const auto add = [&](const Band& band) {
        for (const Item& item : band.items)
            if (item.kind == Item::Kind::Sum)
                m_sums[&item] += (item.calc ? item.calc(row) : row.value(item.text)).toDouble();
    };
    for (const Group& group : report.groups)
        add(group.footer);
    add(report.summary);
}

void BandLayout::resetSums(const Band& band)
{
    // The next group starts again from 0, since itemText reads a missing entry as 0.
    for (const Item& item : band.items)
        m_sums.erase(&item);
}

} // namespace wg::report
