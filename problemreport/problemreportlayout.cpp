/*
 * Lays out the printed problem report as a banded document. A title band holds rules, the caption
 * and the print time; a detail band repeats once per row; a summary band asks for a fax. The rows
 * come from Lines, a three-column table of label, value and a heading flag, filled in print order.
 * BandLayout then runs the bands over those rows into a Document. Heading rows differ from value
 * rows only through the label's styler.
 */
#include "problemreportlayout.h"

#include "platform/report/bandlayout.h"
#include "platform/report/bandreport.h"

namespace wg {

namespace {

using report::Item;

// This is the label column's width; the value column starts here and takes the rest of the
// printable width.
constexpr qreal kLabelWidth = 130;
const QString kLabel = QStringLiteral("label");
const QString kValue = QStringLiteral("value");
const QString kHeading = QStringLiteral("heading");

report::TextStyle style(qreal points, bool bold = false)
{
    report::TextStyle s;
    s.font = QFont(QStringLiteral("Liberation Sans"));
    s.font.setPointSizeF(points);
    s.font.setBold(bold);
    return s;
}

// The lines of the report: headings, labelled values and memos, in the order printed.
class Lines {
public:
    void heading(const QString& text) { m_rows.addRow({text, QString(), true}); }
    void value(const QString& label, const QString& text) { m_rows.addRow({label, text, false}); }
    // A machine's section: its system, processor, disk, service pack, memory and changes.
    void machine(const QString& title, const QString& windows, const QString& cpu, const QString& disk,
                 const QString& servicePack, const QString& ram, const QString& changes)
    {
        heading(title);
        value(ProblemReportLayout::tr("Windows Ver.:"), windows);
        value(ProblemReportLayout::tr("CPU:"), cpu);
        value(ProblemReportLayout::tr("Disk Space:"), disk);
        value(ProblemReportLayout::tr("Service Pack:"), servicePack);
        value(ProblemReportLayout::tr("RAM:"), ram);
        value(ProblemReportLayout::tr("Recent Changes:"), changes);
    }
    report::TableRows& rows() { return m_rows; }

private:
    // The columns are label, value and heading. A heading row puts its title in the label column,
    // leaves the value empty and sets heading to true.
    report::TableRows m_rows{{kLabel, kValue, kHeading}};
};

// Unlike the data file's words, these pass through tr, so a translated printout can show different
// text from the file's Yes or No.
QString yesNo(bool on) { return on ? ProblemReportLayout::tr("Yes") : ProblemReportLayout::tr("No"); }

} // namespace

std::shared_ptr<report::Document> ProblemReportLayout::document(const ProblemReport& r, const SystemValues& system,
                                                                const QDateTime& printed, const QString& supportFax)
{
    report::BandReport layout;
    layout.page.paper = QPageSize::Letter;
    layout.caption = tr("Wingledger Problem Report");
    // Every horizontal position below is derived from this printable width, so a change of paper
    // size moves the columns with it.
    const qreal width = layout.page.printableRect().width();

    layout.title.height = 46;
    // The title splits the width 70 to 30, with the caption on the left and the print time
    // right-aligned. For a 500-wide printable area, the time box starts at 350 and is 150 wide.
    layout.title.items << Item::line({0, 0}, {width, 0}, 1)
                       << Item::label({0, 6, width * 0.7, 20}, tr("Wingledger Problem Report"), style(14, true))
                       << Item::label({width * 0.7, 10, width * 0.3, 14},
                                      printed.toString(QStringLiteral("MM/dd/yyyy hh:mm AP")), style(9),
                                      Qt::AlignRight | Qt::AlignTop)
                       << Item::line({0, 32}, {width, 32}, 1);

    // A heading prints bold across the page; a value beside its label, as tall as it needs.
    layout.detail.height = 15;
    Item label = Item::field({0, 0, kLabelWidth, 13}, kLabel, style(9, true));
    // The styler runs for each row on the label's style. A heading row gets 11-point underlined
    // text on top of the bold 9-point base, while a value row keeps the base unchanged.
    label.styler = [](const QVariant&, const report::Row& row, report::TextStyle& s) {
        if (row.value(kHeading).toBool()) {
            s.font.setPointSizeF(11);
            s.font.setUnderline(true);
        }
    };
    // Only the value field stretches, so a multi-line memo makes its row taller while its label
    // stays one line tall at the top.
    layout.detail.items << label << Item::field({kLabelWidth, 0, width - kLabelWidth, 13}, kValue, style(9)).stretching();

    layout.summary.height = 40;
    layout.summary.items << Item::line({0, 14}, {width, 14}, 1)
                         << Item::label({0, 20, width, 14}, tr("Please fax this report to Wingledger support at %1.").arg(supportFax),
                                        style(9), Qt::AlignHCenter | Qt::AlignTop);

    Lines lines;
    lines.heading(tr("Contact Information"));
    lines.value(tr("Contact:"), r.contact);
    lines.value(tr("Company:"), r.company);
    lines.value(tr("Phone:"), r.phone);
    lines.value(tr("E-Mail:"), r.responseEmail);
    lines.heading(tr("Description"));
    // The description row has an empty label, so the memo prints in the value column alone, under
    // its heading.
    lines.value(QString(), r.description);
    lines.heading(tr("System Parameters"));
    lines.value(tr("Version:"), system.version);
    lines.value(tr("DB Ver.:"), system.dbVersion);
    lines.value(tr("Data Path:"), system.dataPath);
    lines.value(tr("Session Path:"), system.sessionPath);
    lines.value(tr("Home Dir:"), system.homeDir);
    lines.heading(tr("Problem Description"));
    lines.value(tr("Date Problem Started:"), r.problemDate);
    lines.value(tr("Frequency:"), r.frequency);
    lines.machine(tr("Workstation Environment"), r.wWindowsVersion, r.wCpu, r.wDisk, r.wServicePack, r.wRam, r.wChanges);
    lines.machine(tr("Network Configuration"), r.sWindowsVersion, r.sCpu, r.sDisk, r.sServicePack, r.sRam, r.sChanges);
    lines.value(tr("Server Protocols:"), r.sProtocols);
    lines.value(tr("W/S Protocols:"), r.wProtocols);
    lines.value(tr("Topology:"), r.topology);
    lines.value(tr("Network Cards:"), r.networkCards);
    lines.value(tr("Bridges/Routers:"), r.bridges);
    lines.value(tr("Firewalls?"), yesNo(r.firewalls));
    lines.value(tr("SAP Filtered?"), yesNo(r.sapFiltered));

    auto document = std::make_shared<report::Document>(layout.page, layout.caption);
    // The print date goes to the layout along with the rows; the returned document is shared with
    // the caller.
    report::BandLayout(*document, printed.date()).run(layout, lines.rows());
    return document;
}

} // namespace wg
