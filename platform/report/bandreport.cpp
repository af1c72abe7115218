/*
 * In-memory row sets and the factory functions for band items. TableRows keeps its columns by
 * position with an upper-cased name index, so lookups ignore letter case. The Item factories fill
 * the shared text fields through one helper and keep a field's or sum's column in text.
 */
#include "bandreport.h"

namespace wg::report {

TableRows::TableRows(QStringList columns)
    : m_columns(std::move(columns))
{
    // When two names are equal ignoring case, the later column wins.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns[i].toUpper(), i);
}

void TableRows::addRow(QVariantList values)
{
    // Short rows are padded with null values and long ones are cut to the column count.
    values.resize(m_columns.size());
    m_rows.append(std::move(values));
}

QVariant TableRows::value(qsizetype row, const QString& column) const
{
    const auto it = m_index.constFind(column.toUpper());
    // An unknown column reads as null; the row must lie between 0 and size() - 1.
    return it == m_index.cend() ? QVariant() : m_rows.at(row).at(*it);
}

namespace {
Item textItem(Item::Kind kind, const QRectF& rect, const QString& text, const TextStyle& style, Formatter format,
              Qt::Alignment align)
{
    Item item;
    item.kind = kind;
    item.rect = rect;
    item.text = text;
    item.style = style;
    item.format = std::move(format);
    item.align = align;
    return item;
}
} // namespace

Item Item::label(const QRectF& rect, const QString& text, const TextStyle& style, Qt::Alignment align)
{
    return textItem(Kind::Label, rect, text, style, {}, align);
}

Item Item::field(const QRectF& rect, const QString& column, const TextStyle& style, Formatter format, Qt::Alignment align)
{
    return textItem(Kind::Field, rect, column, style, std::move(format), align);
}

Item Item::calculated(const QRectF& rect, Calculation calc, const TextStyle& style, Formatter format, Qt::Alignment align)
{
    Item item = textItem(Kind::Calculated, rect, {}, style, std::move(format), align);
    item.calc = std::move(calc);
    return item;
}

Item Item::sum(const QRectF& rect, const QString& column, const TextStyle& style, Formatter format, Qt::Alignment align)
{
    return textItem(Kind::Sum, rect, column, style, std::move(format), align);
}

Item Item::line(QPointF from, QPointF to, qreal width)
{
    Item item;
    item.kind = Kind::Line;
    // The rect runs from from to to, so its top left and bottom right are the line's ends even
    // when it slopes up or left.
    item.rect = QRectF(from, to);
    item.lineWidth = width;
    return item;
}

Item Item::box(const QRectF& rect, const QColor& fill, const QColor& pen)
{
    Item item;
    item.kind = Kind::Box;
    item.rect = rect;
    item.fill = fill;
    item.pen = pen;
    return item;
}

} // namespace wg::report
