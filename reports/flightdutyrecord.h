#pragma once

#include "platform/report/bandlayout.h"
#include "reportsql.h"

#include <QCoreApplication>
#include <array>
#include <memory>

namespace wg {

class FlightDutySheet;
class TdmOps;

// The monthly flight duty record: one landscape sheet per pilot of the pilot query with the
// 24-hour chart of his shifts and flights, the day columns, the totals and the rests.
class FlightDutyRecord {
    Q_DECLARE_TR_FUNCTIONS(FlightDutyRecord)
public:
    enum Format { Standard = 0, Custom1 = 1, Custom2 = 2 };

    struct Settings {
        QString title = QStringLiteral("Flight Duty Record");
        int format = Standard;
        bool tenths = true;
        int zone = 4;
        int month = 1;
        int year = 2000;
        // Colour indexes of the bars: Part 135, other commercial, non-commercial flights, then
        // flight, training and non-flight duty.
        std::array<int, 6> colours{0, 8, 15, 0, 8, 15};

        // From the name=value lines; a missing or non-numeric value keeps its default, the
        // month the current one.
        static Settings Read(const QString& title, int format, const QStringList& parameters, const QDate& today);
    };

    // The sheets of every pilot of the query; null with "Nothing to print!" when it has none.
    static std::shared_ptr<report::Document> Print(TdmOps& ops, const QString& title, int format, const ReportSql& pilotSql,
                                                   const QStringList& parameters, const QDate& today,
                                                   const report::BandLayout::PageReady& pageReady = {});

    // Draws one pilot's sheet on a landscape page.
    static void DrawSheet(report::Page& page, const FlightDutySheet& sheet, const Settings& settings, const QString& pilotName);
};

} // namespace wg
