/*
 * Geometry of the sheet and the building of pages. Sizes come from QPageSize in points and are
 * turned for landscape; each page collects placed items in the order they are drawn.
 */
#include "reportdocument.h"

namespace wg::report {

QSizeF PageSetup::pageSize() const
{
    const QSizeF portrait = QPageSize(paper).size(QPageSize::Point);
    // Example: Letter is 612 by 792 points; landscape gives 792 by 612.
    return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

QRectF PageSetup::printableRect() const
{
    // With the default 36-point margin, Letter portrait gives a rect at 36,36 of 540 by 720.
    return QRectF(QPointF(0, 0), pageSize()).adjusted(margin, margin, -margin, -margin);
}

QPageLayout PageSetup::pageLayout() const
{
    // The margins are drawn by the report itself: the device gets the whole sheet.
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void Page::addText(const QRectF& rect, const QString& text, const TextStyle& style, Qt::Alignment align, bool wrap)
{
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.style = style;
    item.align = align;
    item.wrap = wrap;
    m_items.append(std::move(item));
}

void Page::addLine(QPointF from, QPointF to, qreal width, const QColor& colour)
{
    PageItem item;
    item.kind = PageItem::Kind::Line;
    item.rect = QRectF(from, to);
    item.pen = colour;
    item.lineWidth = width;
    m_items.append(std::move(item));
}

void Page::addBox(const QRectF& rect, const QColor& fill, const QColor& pen, qreal width)
{
    PageItem item;
    item.kind = PageItem::Kind::Box;
    item.rect = rect;
    item.fill = fill;
    item.pen = pen;
    item.lineWidth = width;
    m_items.append(std::move(item));
}

Page& Document::newPage()
{
    // The returned reference lasts only until the page list changes again, as an append may move
    // the pages.
    m_pages.append(Page());
    return m_pages.last();
}

} // namespace wg::report
