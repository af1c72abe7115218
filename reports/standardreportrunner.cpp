/*
 * Runs the five band-layout standard reports. Run checks the ID, queries the main rows from the
 * ReportSql and reads only the detail tables that the chosen layout needs, grouped by Pilot_No. It
 * then picks the layout and lays the pages out into a new document. Each layout gets a context
 * with the company name, heading lines, the parsed name=value parameters and the options.
 */
#include "standardreportrunner.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "reportrows.h"
#include "standardlayouts.h"

namespace wg {

namespace {

// These are the IDs as the REPORTS list stores them; Run trims the incoming ID before it compares.
const QString kLimits = QStringLiteral("rid135Limits");
const QString kCurrency = QStringLiteral("ridCurrency");
const QString kChecksDue = QStringLiteral("ridChecksDue");
const QString kAcftMaint = QStringLiteral("ridAcftMaint");
const QString kPerDiem = QStringLiteral("ridPerDiem");

// Groups the query rows by their Pilot_No column, so a layout can look up one pilot's detail rows.
RowsByKey byPilot(db::Connection& connection, const QString& sql, const QVariantList& params = {})
{
    return RowsByKey(*QueryRows(connection, sql, params), QStringLiteral("Pilot_No"));
}

// The details the pilot layouts read beside the pilots.
std::shared_ptr<PilotDetailRows> pilotDetails(TdmOps& ops, const QString& id, const StandardReportParameters& params)
{
    auto details = std::make_shared<PilotDetailRows>();
    // CURRENCY is read for ridCurrency and rid135Limits. It is ordered case-insensitively by
    // pilot, category, class and type, then by Cur_No.
    if (id == kLimits || id == kCurrency)
        details->currency = byPilot(ops.adcSession(), QStringLiteral("SELECT * FROM CURRENCY ORDER BY UPPER(Pilot_No), "
                                                                     "UPPER(Category), UPPER(Class), UPPER(Type), Cur_No"));
    // Check rides are read only for ridCurrency, in row order within each pilot.
    if (id == kCurrency)
        details->checkRides = byPilot(*ops.adcOps(), QStringLiteral("SELECT Pilot_No, Description, Check_Due FROM CHKRIDES "
                                                                    "ORDER BY Pilot_No, WG_ROWID"));
    // Only checks with no due date, or due by the last day of the currency month, are read. That
    // day is bound as an ISO date.
    if (id == kChecksDue)
        details->checksDue = byPilot(ops.adcSession(),
                                     QStringLiteral("SELECT Pilot_No, WhatsDue, DueWhen FROM CHECKSDUE "
                                                    "WHERE DueWhen IS NULL OR DueWhen <= ? ORDER BY UPPER(Pilot_No), Chk_No"),
                                     {params.currencyMonthEnd().toString(Qt::ISODate)});
    // Both per diem queries bind the same two dates, taken from startDate and endDate, or bind
    // none when the parameters carry no range.
    if (id == kPerDiem) {
        const bool range = params.hasDateRange();
        const QVariantList dates = range ? QVariantList{params.startDate.toString(Qt::ISODate), params.endDate.toString(Qt::ISODate)}
                                         : QVariantList{};
        // Only legs with overnights are read. The airport is the one with the smallest Arpt_No
        // among the rows sharing the leg's From ID, so an ID held by several airports still joins
        // one row and the leg appears once.
        details->perDiemLegs = byPilot(
            *ops.adcOps(),
            QStringLiteral("SELECT L.Pilot_No, L.Dep_Date, A.City, A.State, C.Acft_ID AS Tail_No, L.FltLog_No, "
                           "L.PD_Overnights, L.PD_Ov_Rate FROM PILOTLOG L "
                           "LEFT JOIN AIRPORTS A ON A.Arpt_No = (SELECT MIN(B.Arpt_No) FROM AIRPORTS B WHERE B.ID = L.From) "
                           "LEFT JOIN AIRCRAFT C ON C.Acft_No = L.Acft_No WHERE L.PD_Overnights > 0 %1"
                           "ORDER BY L.Pilot_No, L.Dep_Date, L.Time_Out, L.WG_ROWID")
                .arg(range ? QStringLiteral("AND L.PD_Trip_Date >= ? AND L.PD_Trip_Date <= ? ") : QString()),
            dates);
        details->perDiemTrips = byPilot(
            *ops.adcOps(),
            QStringLiteral("SELECT P.Pilot_No, P.Acft_No, C.Acft_ID, P.PD_Tot_Pay, P.PD_Tot_Ov FROM PDLOG P "
                           "LEFT JOIN AIRCRAFT C ON C.Acft_No = P.Acft_No %1ORDER BY P.Pilot_No, P.Acft_No, P.WG_ROWID")
                .arg(range ? QStringLiteral("WHERE P.Trip_Date >= ? AND P.Trip_Date <= ? ") : QString()),
            dates);
    }
    return details;
}

} // namespace

// Run rejects any ID outside this list before it runs a query.
QStringList StandardReportRunner::ReportIds() { return {kLimits, kCurrency, kChecksDue, kAcftMaint, kPerDiem}; }

std::shared_ptr<report::Document> StandardReportRunner::Run(TdmOps& ops, const QString& reportId, const ReportSql& sql,
                                                            const QStringList& parameters, const QStringList& headerLines,
                                                            const QDate& today, const report::BandLayout::PageReady& pageReady)
{
    const QString id = reportId.trimmed();
    if (!ReportIds().contains(id))
        return nullptr;
    // StandardReportParameters::Fetch parses the name=value lines once, and every layout reads
    // them through the context.
    const LayoutContext context{Options().CompanyName, headerLines, StandardReportParameters::Fetch(parameters), Options()};
    const std::shared_ptr<report::TableRows> rows = QueryRows(*ops.adcOps(), sql.text(), sql.parameters());
    // When the main rows are empty the warning is shown and null is returned before any detail
    // table is read.
    if (rows->size() == 0) {
        ShowWarning(tr("Nothing to print!"));
        return nullptr;
    }
    std::shared_ptr<report::BandReport> layout;
    // Aircraft maintenance reads no pilot details and receives today instead.
    if (id == kAcftMaint) {
        layout = StandardLayouts::AircraftMaintenance(context, today);
    } else {
        const std::shared_ptr<const PilotDetailRows> details = pilotDetails(ops, id, context.params);
        // Whatever is left after the three checks is ridPerDiem, since the ID is already known to
        // be one of the five.
        layout = id == kLimits     ? StandardLayouts::Limits135(context, details)
                 : id == kCurrency ? StandardLayouts::CurrencySummary(context, details)
                 : id == kChecksDue ? StandardLayouts::ChecksDue(context, details)
                                    : StandardLayouts::PerDiem(context, details);
    }
    // The document takes its page setup and caption from the layout. BandLayout then lays out the
    // main rows into it and passes pageReady along for finished pages.
    auto document = std::make_shared<report::Document>(layout->page, layout->caption);
    report::BandLayout(*document, today, pageReady).run(*layout, *rows);
    return document;
}

} // namespace wg
