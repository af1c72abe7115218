/*
 * Turns a custom report template into a band report and runs it. Layout converts each template
 * band through reportBand and reportItem, filing group bands under a group by key column.
 * shownValue supplies the text of field, sum and print-date values, and optionText supplies the
 * company details. Run builds the query, reads the rows read-only through CustomQuery, warns on an
 * empty or truncated result, and lays the rows out into a document with BandLayout.
 */
#include "customreportrunner.h"

#include "customquery.h"
#include "reportrows.h"
#include "datacore/commonroutines.h"
#include "datacore/options.h"
#include "platform/db/field.h"

namespace wg {

namespace {

// Values as the program shows them: its date format, whole numbers plain, fractions to cents.
QString shownValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A date is shown at midnight through the date format only, so no time appears.
        return db::formatDateTimeValue(QDateTime(value.toDate(), QTime(0, 0)), Options().DateFmt);
    case QMetaType::QDateTime:
        return db::formatDateTimeValue(value.toDateTime(), Options().DateFmt + QLatin1Char(' ') + Options().TimeFmt);
    case QMetaType::QTime:
        // A lone time is set on a fixed day only to reach the date-time formatter; only the time
        // format is applied.
        return db::formatDateTimeValue(QDateTime(QDate(2000, 1, 1), value.toTime()), Options().TimeFmt);
    case QMetaType::Double:
    case QMetaType::Float: {
        // Hours and money alike: at least one decimal, at most two ("1.0", "1.6", "40.38").
        QString text = QString::number(value.toDouble(), 'f', 2);
        // Only one trailing zero goes. 2.50 becomes "2.5", 3 becomes "3.00" and then "3.0", and
        // 40.38 stays as it is.
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        return text;
    }
    case QMetaType::Bool:
        return value.toBool() ? CustomReportRunner::tr("Yes") : CustomReportRunner::tr("No");
    default:
        return value.toString().trimmed();
    }
}

QString optionText(TemplateItem::OptionVar option, const TOptionsRec& options)
{
    switch (option) {
    case TemplateItem::OptionVar::CompanyName: return options.CompanyName;
    case TemplateItem::OptionVar::Address1: return options.Address1;
    case TemplateItem::OptionVar::Address2: return options.Address2;
    case TemplateItem::OptionVar::Address3: return options.Address3;
    case TemplateItem::OptionVar::Phone: return options.Phone;
    }
    return {};
}

report::Item reportItem(const TemplateItem& t, const TOptionsRec& options, const QStringList& filterLines)
{
    report::TextStyle style;
    style.font = QFont(t.fontFamily);
    style.font.setPointSizeF(t.fontSize);
    style.font.setBold(t.bold);
    style.font.setItalic(t.italic);
    style.font.setUnderline(t.underline);
    style.colour = t.colour;
    // AlignTop is always added, so text sits at the top of its place whatever vertical alignment
    // the template holds.
    const Qt::Alignment align = t.align | Qt::AlignTop;
    report::Item item;
    switch (t.kind) {
    case TemplateItem::Kind::Label:
        item = report::Item::label(t.rect, t.text, style, align);
        break;
    case TemplateItem::Kind::Field:
        item = report::Item::field(t.rect, t.column, style, shownValue, align);
        break;
    case TemplateItem::Kind::Sum:
        item = report::Item::sum(t.rect, t.column, style, shownValue, align);
        break;
    case TemplateItem::Kind::PageNumber:
        // An empty text takes the default page text, whose %1 and %2 are left unfilled here.
        item = report::Item::label(t.rect, t.text.isEmpty() ? CustomReportRunner::tr("Page %1 of %2") : t.text, style, align);
        item.kind = report::Item::Kind::PageNumber;
        break;
    case TemplateItem::Kind::PrintDate:
        item = report::Item::label(t.rect, {}, style, align);
        item.kind = report::Item::Kind::PrintDate;
        // The item has no text of its own; shownValue is set as its format.
        item.format = shownValue;
        break;
    case TemplateItem::Kind::OptionVariable:
        item = report::Item::label(t.rect, optionText(t.optionVar, options), style, align);
        break;
    case TemplateItem::Kind::FilterMemo:
        item = report::Item::label(t.rect, filterLines.join(QLatin1Char('\n')), style, align);
        break;
    case TemplateItem::Kind::Line: {
        // A line runs along the longer side of its place, through its middle.
        const QRectF& r = t.rect;
        // A 200 by 4 place gives a horizontal line across its full width, 2 below its top; a place
        // taller than it is wide gives a vertical line.
        item = r.width() >= r.height() ? report::Item::line({r.left(), r.center().y()}, {r.right(), r.center().y()}, t.lineWidth)
                                       : report::Item::line({r.center().x(), r.top()}, {r.center().x(), r.bottom()}, t.lineWidth);
        item.pen = t.colour;
        // Lines, boxes and ellipses return early, so they never take the stretch setting below.
        return item;
    }
    case TemplateItem::Kind::Box:
    case TemplateItem::Kind::Ellipse:
        // A box takes its fill and colour; an ellipse is the same box with its kind changed.
        item = report::Item::box(t.rect, t.fill, t.colour);
        item.lineWidth = t.lineWidth;
        if (t.kind == TemplateItem::Kind::Ellipse)
            item.kind = report::Item::Kind::Ellipse;
        return item;
    }
    // A filter memo always stretches, since its line count follows the criteria.
    item.stretch = t.stretch || t.kind == TemplateItem::Kind::FilterMemo;
    return item;
}

report::Band reportBand(const TemplateBand& band, const TOptionsRec& options, const QStringList& filterLines)
{
    report::Band b;
    b.height = band.height;
    for (const TemplateItem& item : band.items)
        b.items << reportItem(item, options, filterLines);
    return b;
}

} // namespace

std::shared_ptr<report::BandReport> CustomReportRunner::Layout(const CustomTemplate& t, const TOptionsRec& options,
                                                                const QStringList& filterLines)
{
    auto r = std::make_shared<report::BandReport>();
    r->page = t.page;
    r->name = t.title;
    r->caption = t.title;
    // Group bands are matched by key column in any letter case, so a header and footer on one
    // column share one group. Groups are created in the order their first band appears.
    const auto groupOf = [&r](const QString& column) -> report::Group& {
        for (report::Group& g : r->groups)
            if (g.keyColumn.compare(column, Qt::CaseInsensitive) == 0)
                return g;
        r->groups.append(report::Group{column, {}, {}, false});
        return r->groups.last();
    };
    for (const TemplateBand& band : t.bands) {
        report::Band b = reportBand(band, options, filterLines);
        switch (band.kind) {
        // A later band of the same kind replaces an earlier one.
        case TemplateBand::Kind::Title: r->title = b; break;
        case TemplateBand::Kind::PageHeader: r->pageHeader = b; break;
        case TemplateBand::Kind::GroupHeader: groupOf(band.groupColumn).header = b; break;
        case TemplateBand::Kind::Detail: r->detail = b; break;
        case TemplateBand::Kind::GroupFooter: groupOf(band.groupColumn).footer = b; break;
        case TemplateBand::Kind::Summary: r->summary = b; break;
        case TemplateBand::Kind::PageFooter: r->pageFooter = b; break;
        }
    }
    return r;
}

std::shared_ptr<report::Document> CustomReportRunner::Run(db::Connection& connection, const CustomTemplate& t, const QDate& today,
                                                          const report::BandLayout::PageReady& pageReady)
{
    bool truncated = false;
    const auto rows = CustomQuery::ReadRows(connection, CustomQuery::Build(t.query), &truncated);
    // With no rows, a warning is shown and a null document returned, so callers must check for
    // null.
    if (rows->size() == 0) {
        ShowWarning(tr("Nothing to print!"));
        return nullptr;
    }
    // The report still prints, with a warning giving the number of rows kept.
    if (truncated)
        ShowWarning(tr("The report holds the first %1 rows only: that is the row limit of a report on this workstation "
                       "(RowLimit in the [Reports] section of WingLdgr.ini). Narrow the search to see the rest.")
                        .arg(rows->size()));
    // Typed SQL leaves the search fields out, and so their lines.
    const bool typed = !t.query.sql.trimmed().isEmpty();
    const auto layout = Layout(t, Options(), typed ? QStringList{} : SearchCriteria::FilterLines(t.query.criteria));
    auto document = std::make_shared<report::Document>(layout->page, layout->caption);
    // today is handed to the layout with pageReady, and the rows fill the document's pages.
    report::BandLayout(*document, today, pageReady).run(*layout, *rows);
    return document;
}

} // namespace wg
