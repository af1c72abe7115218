/*
 * Looks up a report's bands by kind and builds the layout a new custom report starts from: a page
 * header, an empty detail band and a page footer, all placed against the page's printable width.
 */
#include "customtemplate.h"

#include <QCoreApplication>

namespace wg {

// A linear scan, so with two bands of one kind the upper one wins; the pointer aims into bands and
// holds only while that list is unchanged.
TemplateBand* CustomTemplate::band(TemplateBand::Kind kind)
{
    for (TemplateBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

CustomTemplate CustomTemplate::Blank(const QString& title)
{
    CustomTemplate report;
    report.title = title;
    const qreal width = report.page.printableRect().width();

    TemplateBand header{TemplateBand::Kind::PageHeader, 40, {}, {}};
    TemplateItem option;
    option.kind = TemplateItem::Kind::OptionVariable;
    option.name = QStringLiteral("CompanyName");
    option.rect = QRectF(0, 0, width, 14);
    option.align = Qt::AlignHCenter;
    option.bold = true;
    option.fontSize = 10;
    TemplateItem heading;
    heading.kind = TemplateItem::Kind::Label;
    heading.name = QStringLiteral("Title");
    heading.text = title;
    // Starts at 15, just below the 14-point company line, and ends at 33, inside the 40-point
    // header band.
    heading.rect = QRectF(0, 15, width, 18);
    heading.align = Qt::AlignHCenter;
    heading.bold = true;
    heading.fontSize = 13;
    header.items << option << heading;

    TemplateBand footer{TemplateBand::Kind::PageFooter, 18, {}, {}};
    TemplateItem printed;
    printed.kind = TemplateItem::Kind::PrintDate;
    printed.name = QStringLiteral("PrintDate");
    printed.rect = QRectF(0, 4, 120, 12);
    printed.fontSize = 7;
    TemplateItem page;
    page.kind = TemplateItem::Kind::PageNumber;
    page.name = QStringLiteral("PageNumber");
    page.text = QCoreApplication::translate("CustomTemplate", "Page %1 of %2");
    // Flush with the right edge: 120 points wide, starting 120 points short of the printable
    // width.
    page.rect = QRectF(width - 120, 4, 120, 12);
    page.align = Qt::AlignRight;
    page.fontSize = 7;
    footer.items << printed << page;

    report.bands << header << TemplateBand{TemplateBand::Kind::Detail, 14, {}, {}} << footer;
    return report;
}

} // namespace wg
