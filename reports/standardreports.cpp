/*
 * Entry point for the standard reports. ReadList loads the REPORTS list from the program folder.
 * Run prepares the currency work tables when the row asks for them and computes the trip dates. It
 * then builds the parameters, headings and SQL, sends the flight duty record to its own printer
 * and passes every other ID to StandardReportRunner.
 */
#include "standardreports.h"

#include "currency/dmcurrency.h"
#include "flightdutyrecord.h"
#include "platform/db/connection.h"
#include "platform/db/tablefile.h"
#include "reportrows.h"
#include "standardreportrunner.h"

#include <QDir>

namespace wg {

QList<StandardReportRow> StandardReports::ReadList(const QString& programFolder)
{
    // Read from a private copy: the program folder stays untouched.
    const auto list = db::Connection::openMemory();
    db::tablefile::importTable(QDir(programFolder).filePath(db::tablefile::fileName(QStringLiteral("REPORTS"))), *list);
    const auto rows = QueryRows(*list, QStringLiteral("SELECT * FROM REPORTS ORDER BY UPPER(Name)"));
    QList<StandardReportRow> result;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const auto text = [&](const char* column) { return rows->value(i, QString::fromLatin1(column)).toString(); };
        // Name, ReportID and the page names are trimmed, while Description and SQL keep their
        // stored text.
        result.append({text("Name").trimmed(), text("Description"), text("ReportID").trimmed(), text("ParamPage").trimmed(),
                       text("ListPage").trimmed(), rows->value(i, QStringLiteral("NeedsCurrency")).toBool(), text("SQL")});
    }
    return result;
}

std::shared_ptr<report::Document> StandardReports::Run(TdmOps& ops, TdmCurrency& currency, const StandardReportRow& row,
                                                       StandardReportChoices choices, const QDate& today,
                                                       const report::BandLayout::PageReady& pageReady)
{
    // The date and clock time of currencyAsOf are passed unchanged but marked as UTC, and the zone
    // is passed separately as currencyZone.
    if (row.needsCurrency)
        currency.CompileCurrency(choices.currencyZone, TdmCurrency::Mode::Full, false,
                                 QDateTime(choices.currencyAsOf.date(), choices.currencyAsOf.time(), Qt::UTC));
    // The trip dates are resolved against today before Parameters, HeaderLines and BuildSql read
    // the range.
    choices.tripDates.Compute(today);
    const QStringList parameters = StandardReportRequest::Parameters(choices);
    // CHECKSDUE is compiled only for ridChecksDue, whose layout reads that table.
    if (row.reportId == QLatin1String("ridChecksDue"))
        currency.CompileChecksDue();
    const QStringList headerLines = StandardReportRequest::HeaderLines(row.reportId, choices);
    const ReportSql sql = StandardReportRequest::BuildSql(row, choices, today);
    // ridFltDuty is not among the runner's IDs. It prints through FlightDutyRecord with its own
    // title and format, and the heading lines are not used.
    if (row.reportId == QLatin1String("ridFltDuty"))
        return FlightDutyRecord::Print(ops, choices.fdrTitle, choices.fdrFormat, sql, parameters, today, pageReady);
    return StandardReportRunner::Run(ops, row.reportId, sql, parameters, headerLines, today, pageReady);
}

} // namespace wg
