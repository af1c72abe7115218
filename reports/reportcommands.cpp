/*
 * Implements the headless report command. InstallReportCommands registers it with its options, and
 * runReport turns one invocation into StandardReportChoices, runs the chosen standard report and
 * writes its pages to a PDF. Helper functions parse comma lists, ISO dates, dialog-style range
 * phrases and tail numbers, and throw cli::UsageError on bad input. The report ID is looked up in
 * the list read from the program folder, so --list and the ID check draw on the same source.
 */
#include "reportcommands.h"

#include "datacore/dmops.h"
#include "platform/cli/commandset.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/db/dberror.h"
#include "platform/report/pagerenderer.h"
#include "reportrows.h"
#include "standardreports.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace wg {

namespace {
// Translates under the ReportCommands context, the same context the command's help and messages
// use.
QString tr(const char* text) { return QCoreApplication::translate("ReportCommands", text); }

QStringList listArgument(const cli::Invocation& call, const QString& option)
{
    // Empty items from doubled or trailing commas are dropped and the rest are trimmed, so "1,
    // 2,,3," gives 1, 2 and 3.
    QStringList values;
    for (const QString& v : call.arguments.value(option).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << v.trimmed();
    return values;
}

QDate dateArgument(const cli::Invocation& call, const QString& option)
{
    // Only the ISO form parses. runReport reads both --from and --to whenever either one is set,
    // so each goes through this check.
    const QDate date = QDate::fromString(call.arguments.value(option), Qt::ISODate);
    if (!date.isValid())
        throw cli::UsageError(tr("--%1 needs a date as YYYY-MM-DD").arg(option));
    return date;
}

// A range in plain words: a choice as the dialog lists it, its "..." written as the count
// ("Last year", "Past 30 days", "March 2026").
void parseRange(const QString& text, TDateFilter& filter)
{
    const QStringList choices = TDateFilter::choiceTexts(false);
    for (int i = 0; i < choices.size(); ++i) {
        // Each dialog choice is escaped and its literal "..." is replaced by a digit group.
        // Example: a choice written as "Past ... days" becomes ^Past (\d+) days$, so "past 30
        // days" matches with a count of 30.
        QString pattern = QRegularExpression::escape(choices[i]);
        pattern.replace(QStringLiteral("\\.\\.\\."), QStringLiteral("(\\d+)"));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^%1$").arg(pattern), QRegularExpression::CaseInsensitiveOption).match(text.trimmed());
        // FixedRange is skipped even when its text matches, since fixed dates come only from
        // --from and --to. A choice without a "..." stores a count of 0.
        if (m.hasMatch() && i != TDateFilter::FixedRange) {
            filter.choice = i;
            filter.count = m.lastCapturedIndex() >= 1 ? m.captured(1).toInt() : 0;
            return;
        }
    }
    throw cli::UsageError(tr("unknown range \"%1\"; use a choice of the dialog, its ... as a number").arg(text));
}

// The aircraft numbers of tail numbers; an unknown tail is refused.
QStringList aircraftNumbers(TdmOps& ops, const QStringList& tails)
{
    QStringList numbers;
    for (const QString& tail : tails) {
        // Tails are matched upper-cased against UPPER(Acft_ID), so case doesn't matter. If several
        // rows match, the first row's Acft_No is taken.
        const auto rows = QueryRows(*ops.adcOps(), QStringLiteral("SELECT Acft_No FROM AIRCRAFT WHERE UPPER(Acft_ID) = ?"),
                                    {tail.toUpper()});
        if (rows->size() == 0)
            throw cli::UsageError(tr("no aircraft %1").arg(tail));
        numbers << rows->value(0, QStringLiteral("Acft_No")).toString();
    }
    return numbers;
}

void runReport(TdmOps& ops, TdmCurrency& currency, const cli::Invocation& call)
{
    // --list prints the IDs and returns before any other option is checked, so it needs neither an
    // ID nor --pdf.
    const QList<StandardReportRow> list = StandardReports::ReadList(os::Folders::programFolder());
    if (call.arguments.isSet(QStringLiteral("list"))) {
        for (const StandardReportRow& row : list)
            call.out << row.reportId << '\n';
        return;
    }
    const QString id = call.arguments.positional(0);
    const auto row = std::find_if(list.cbegin(), list.cend(), [&id](const StandardReportRow& r) { return r.reportId == id; });
    if (id.isEmpty() || row == list.cend())
        throw cli::UsageError(tr("name a report ID of report --list"));
    if (!call.arguments.isSet(QStringLiteral("pdf")))
        throw cli::UsageError(tr("--pdf FILE is needed"));

    // The local wall-clock time, cut to the minute, is relabelled as UTC without conversion; the
    // zone offset is carried separately in the zone fields.
    const QDateTime now = os::Clock::nowLocal();
    StandardReportChoices choices;
    choices.currencyAsOf = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC);
    if (call.arguments.isSet(QStringLiteral("as-of"))) {
        const QDateTime asOf = QDateTime::fromString(call.arguments.value(QStringLiteral("as-of")), QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!asOf.isValid())
            throw cli::UsageError(tr("--as-of needs a moment as YYYY-MM-DD HH:MM"));
        // --as-of is relabelled the same way, and it replaces the current time completely.
        choices.currencyAsOf = QDateTime(asOf.date(), asOf.time(), Qt::UTC);
    }
    // The duty month and year follow the currency moment, so an --as-of in March selects March of
    // that year.
    choices.dutyMonth = choices.currencyAsOf.date().month();
    choices.dutyYear = choices.currencyAsOf.date().year();
    if (call.arguments.isSet(QStringLiteral("zone"))) {
        bool ok = false;
        const int zone = call.arguments.value(QStringLiteral("zone")).toInt(&ok);
        // toInt fails on fractions and words, so only whole hours within ±23 pass.
        if (!ok || zone < -23 || zone > 23)
            throw cli::UsageError(tr("--zone needs whole hours from -23 to 23"));
        choices.currencyZone = zone;
        choices.dutyZone = zone;
    }
    // Only the list the report uses is read. --pilots on an aircraft report, or --aircraft on a
    // pilot report, is ignored; selected then stays empty and allSelected includes every entry.
    if (row->usesAircraftList() && call.arguments.isSet(QStringLiteral("aircraft")))
        choices.selected = aircraftNumbers(ops, listArgument(call, QStringLiteral("aircraft")));
    else if (!row->usesAircraftList() && call.arguments.isSet(QStringLiteral("pilots")))
        choices.selected = listArgument(call, QStringLiteral("pilots"));
    choices.allSelected = choices.selected.isEmpty();
    // When --from or --to is also given, it overrides --range, because the fixed range is set
    // afterwards.
    if (call.arguments.isSet(QStringLiteral("range")))
        parseRange(call.arguments.value(QStringLiteral("range")), choices.tripDates);
    if (call.arguments.isSet(QStringLiteral("from")) || call.arguments.isSet(QStringLiteral("to"))) {
        choices.tripDates.choice = TDateFilter::FixedRange;
        choices.tripDates.from = dateArgument(call, QStringLiteral("from"));
        choices.tripDates.to = dateArgument(call, QStringLiteral("to"));
    }

    // The last argument is today's local date, whatever --as-of says.
    const auto document = StandardReports::Run(ops, currency, *row, choices, now.date());
    if (!document)
        throw db::SilentAbort(); // no file: the reason ("Nothing to print!") is told, and the run fails
    report::writePdf(*document, call.arguments.value(QStringLiteral("pdf")));
    call.out << tr("%1: %2 pages written to %3")
                    .arg(row->name)
                    .arg(document->pageCount())
                    .arg(call.arguments.value(QStringLiteral("pdf")))
             << '\n';
}
} // namespace

void InstallReportCommands(TdmOps& ops, TdmCurrency& currency, cli::CommandSet& commands)
{
    // ops and currency are captured by reference in the handler, so both must outlive every use of
    // the registered command.
    commands.add(cli::Command{
        QStringLiteral("report"), QStringLiteral("[ID]"), tr("a standard report or the flight duty record, as PDF"),
        tr("Runs the standard report of the ID (report --list names them) with the standard reports dialog's defaults "
           "and writes its pages to a PDF file. Without --pilots or --aircraft every pilot or aircraft of the list is "
           "included. The currency is computed as of --as-of (local to --zone; now by default); the flight duty "
           "record covers the month of --as-of. Trip dates (per diem) are narrowed by --from and --to, or by --range "
           "in the dialog's words, its ... written as a number: \"Last year\", \"Past 30 days\", \"March 2026\"."),
        {{QStringLiteral("list"), {}, tr("print the report IDs, one a line")},
         {QStringLiteral("pilots"), QStringLiteral("NO,NO,..."), tr("the pilot numbers to include")},
         {QStringLiteral("aircraft"), QStringLiteral("TAIL,TAIL,..."), tr("the tail numbers to include")},
         {QStringLiteral("from"), QStringLiteral("YYYY-MM-DD"), tr("the first trip date")},
         {QStringLiteral("to"), QStringLiteral("YYYY-MM-DD"), tr("the last trip date")},
         {QStringLiteral("range"), QStringLiteral("NAME"), tr("the trip dates in plain words")},
         {QStringLiteral("zone"), QStringLiteral("N"), tr("the zone in whole hours (zulu = local + zone)")},
         {QStringLiteral("as-of"), QStringLiteral("\"YYYY-MM-DD HH:MM\""), tr("the currency moment and duty month")},
         {QStringLiteral("pdf"), QStringLiteral("FILE"), tr("the PDF file to write")}},
        0, 1, cli::Command::Data::Opened, [&ops, &currency](const cli::Invocation& call) { runReport(ops, currency, call); }});
}

} // namespace wg
