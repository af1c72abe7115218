#pragma once

#include "reportparameters.h"
#include "reportrows.h"

#include <QCoreApplication>
#include <memory>

namespace wg {

struct TOptionsRec;

// What every standard layout prints beside its rows.
struct LayoutContext {
    QString companyName;
    QStringList headerLines;
    StandardReportParameters params;
    const TOptionsRec& options;

    QString firstHeaderLine() const { return headerLines.value(0); }
};

// The detail rows a layout reads per pilot, split by Pilot_No.
struct PilotDetailRows {
    RowsByKey currency;    // CURRENCY, one row per pilot and rating line
    RowsByKey checkRides;  // CHKRIDES
    RowsByKey checksDue;   // CHECKSDUE up to the end of the currency month
    RowsByKey perDiemLegs; // logbook entries with overnights (with City, State, Tail_No)
    RowsByKey perDiemTrips; // per diem trips with their aircraft (Acft_ID)
};

// The five standard layouts, each over its main rows (the pilots, or the report's query).
class StandardLayouts {
    Q_DECLARE_TR_FUNCTIONS(StandardLayouts)
public:
    static std::shared_ptr<report::BandReport> Limits135(const LayoutContext& context,
                                                         std::shared_ptr<const PilotDetailRows> details);
    static std::shared_ptr<report::BandReport> CurrencySummary(const LayoutContext& context,
                                                               std::shared_ptr<const PilotDetailRows> details);
    static std::shared_ptr<report::BandReport> ChecksDue(const LayoutContext& context,
                                                         std::shared_ptr<const PilotDetailRows> details);
    static std::shared_ptr<report::BandReport> AircraftMaintenance(const LayoutContext& context, const QDate& today);
    static std::shared_ptr<report::BandReport> PerDiem(const LayoutContext& context,
                                                       std::shared_ptr<const PilotDetailRows> details);
};

} // namespace wg
