#pragma once

#include "datefilter.h"
#include "reportsql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

namespace wg {

// One row of the standard report list (REPORTS): which report runs, the pages it needs and
// its query text.
struct StandardReportRow {
    QString name;
    QString description;
    QString reportId;
    QString paramPage;
    QString listPage;
    bool needsCurrency = false;
    QString sql;

    bool usesAircraftList() const { return listPage.trimmed() == QLatin1String("lpAircraft"); }
};

// Everything a standard report is run with, as the standard reports dialog or the headless
// program sets it: the selection, the parameter pages and the colours (indexes of the 16
// standard colours).
struct StandardReportChoices {
    // The keys picked from the list (Pilot_No or Acft_No); allSelected when every row is.
    QStringList selected;
    bool allSelected = false;

    QDateTime currencyAsOf; // the currency date-time, local to currencyZone
    int currencyZone = 0;
    int graceColor = 10;
    int expiredColor = 9;

    int dutyMonth = 1;
    int dutyYear = 2000;
    int dutyZone = 0;
    bool showMinutes = false;
    int p91Color = 15;
    int ocColor = 8;
    int p135Color = 0;
    int dutyColor = 0;
    int trainingColor = 8;
    int nonFlightColor = 15;
    QString fdrTitle = QStringLiteral("Flight Duty Record");
    int fdrFormat = 0;

    bool daysLimitOn = false;
    int daysLimit = 0;
    bool hoursLimitOn = false;
    double hoursLimit = 0;
    bool cyclesLimitOn = false;
    int cyclesLimit = 0;
    bool actionOn = false;
    QString action;

    TDateFilter tripDates;
    bool useColor = true;
};

// What the dialog hands the runners, built from the choices.
class StandardReportRequest {
    Q_DECLARE_TR_FUNCTIONS(StandardReportRequest)
public:
    // The report's query with its filters after the WHERE line: the limits line, the action,
    // the trip dates and the list selection, the last inserted first; values bound.
    static ReportSql BuildSql(const StandardReportRow& row, const StandardReportChoices& choices, const QDate& today);
    // The name=value lines the runners read.
    static QStringList Parameters(const StandardReportChoices& choices);
    // The heading lines: the currency moment or the checks-due month, the trip-date range,
    // and the active maintenance limits.
    static QStringList HeaderLines(const QString& reportId, const StandardReportChoices& choices);
};

} // namespace wg
