/*
 * Builds the parts the standard layouts share: Arial text styles, formatters that turn QVariant
 * values into hours, counts, dates, moments and money, and the page header, page footer and column
 * title row. Everything is static. The header, footer and width helpers read the report's page
 * when they are called, so the page orientation has to be set before them.
 */
#include "layoutkit.h"

#include <QLocale>

namespace wg {

using report::Item;

report::TextStyle LayoutKit::text(qreal points, bool bold)
{
    report::TextStyle style;
    style.font = QFont(QStringLiteral("Arial"));
    style.font.setPointSizeF(points);
    style.font.setBold(bold);
    return style;
}

report::TextStyle LayoutKit::heading(qreal points) { return text(points, true); }

// Null gives empty text; otherwise one decimal without grouping, so 12.34 prints "12.3".
QString LayoutKit::hours(const QVariant& value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', 1);
}

// Rounds to the nearest whole number, so 2.5 prints "3"; null gives empty text.
QString LayoutKit::count(const QVariant& value) { return value.isNull() ? QString() : QString::number(qRound(value.toDouble())); }

QString LayoutKit::date(const QVariant& value)
{
    // Accepts either a date or a date-time value; a null or invalid date gives empty text.
    const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString LayoutKit::moment(const QVariant& value)
{
    const QDateTime m = value.toDateTime();
    return m.isValid() ? m.toString(QStringLiteral("MM/dd/yyyy  hh:mm")) : QString();
}

QString LayoutKit::money(const QVariant& value)
{
    // Groups the absolute value in US English and then prefixes the sign, so -1234.5 prints
    // "-$1,234.50"; null reads as 0 and prints "$0.00".
    const double v = value.toDouble();
    const QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(std::abs(v), 'f', 2);
    return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

// Unlike hours, null prints "0.0" rather than empty text.
QString LayoutKit::signedHours(const QVariant& value) { return QString::number(value.toDouble(), 'f', 1); }

qreal LayoutKit::printableWidth(const report::BandReport& report) { return report.page.printableRect().width(); }

// The company name goes at 0, the title at 18 and a rule at 42. The height of 46 is returned so
// callers can stack further header items below it.
qreal LayoutKit::addHeading(report::BandReport& report, const QString& companyName, const QString& title)
{
    const qreal width = printableWidth(report);
    report.caption = title;
    report.pageHeader.items << Item::label(QRectF(0, 0, width, 16), companyName, text(11, true), Qt::AlignHCenter | Qt::AlignTop)
                            << Item::label(QRectF(0, 18, width, 20), title, heading(14), Qt::AlignHCenter | Qt::AlignTop)
                            << Item::line(QPointF(0, 42), QPointF(width, 42), 1.0);
    report.pageHeader.height = 46;
    return report.pageHeader.height;
}

// The print date fills the left half and the page number the right half, both under a rule at 2.
void LayoutKit::addFooter(report::BandReport& report)
{
    const qreal width = printableWidth(report);
    Item printDate;
    printDate.kind = Item::Kind::PrintDate;
    printDate.rect = QRectF(0, 6, width / 2, 12);
    printDate.style = text(8);
    Item page;
    page.kind = Item::Kind::PageNumber;
    page.rect = QRectF(width / 2, 6, width / 2, 12);
    page.text = tr("Page %1 of %2");
    page.style = text(8);
    page.align = Qt::AlignRight | Qt::AlignTop;
    report.pageFooter.items << Item::line(QPointF(0, 2), QPointF(width, 2)) << printDate << page;
    report.pageFooter.height = 20;
}

// Each title box is 2 × points + 4 high and bottom-aligned, so one-line and two-line titles end on
// the same line; at 8 points that is 20.
void LayoutKit::addTitles(report::Band& band, qreal top, const QList<Column>& columns, qreal points)
{
    for (const Column& c : columns)
        band.items << Item::label(QRectF(c.left, top, c.width, 2 * points + 4), c.text, text(points, true),
                                  (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
}

} // namespace wg
