/*
 * Turns the choices of the standard reports dialog into what a run needs. BuildSql adds the list,
 * trip-date, action and maintenance-limit filters to the row's query, with every value bound.
 * Parameters writes the name=value lines and HeaderLines writes the heading text.
 * StandardReports::Run computes the trip dates before calling any of them, since all three read
 * the resolved range or its description.
 */
#include "standardreportchoices.h"

#include "datacore/options.h"
#include "platform/db/field.h"

#include <QLocale>

namespace wg {

namespace {

// The date is taken as midnight of that day and printed in the options' date format.
QString shortDate(const QDate& date) { return db::formatDateTimeValue(QDateTime(date, QTime(0, 0)), Options().DateFmt); }

// "(Pilot_No in (?, ?)) AND" with the keys bound.
QString inList(const QString& column, qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    // With a count of 3 and Acft.Acft_No this yields "(Acft.Acft_No in (?,?,?)) AND". The trailing
    // AND chains it to the condition that follows after WHERE.
    return QStringLiteral("(%1 in (%2)) AND").arg(column, marks.join(QStringLiteral(",")));
}

// The keys bind as strings, in the same order as the placeholders that inList writes.
QVariantList asParams(const QStringList& values)
{
    QVariantList params;
    for (const QString& v : values)
        params << v;
    return params;
}

} // namespace

ReportSql StandardReportRequest::BuildSql(const StandardReportRow& row, const StandardReportChoices& choices,
                                          const QDate& today)
{
    ReportSql sql(row.sql);
    const QString id = row.reportId.trimmed();
    // When every row is selected no key list is added, so the query covers all rows.
    if (!choices.allSelected) {
        // Reports whose list page is lpAircraft filter on Acft.Acft_No. The others filter on
        // Pilot_No, which ridPerDiem qualifies as PDLOG.Pilot_No.
        if (row.usesAircraftList())
            sql.insertAfterWhere(inList(QStringLiteral("Acft.Acft_No"), choices.selected.size()), asParams(choices.selected));
        else
            sql.insertAfterWhere(inList((id == QLatin1String("ridPerDiem") ? QStringLiteral("PDLOG.") : QString())
                                            + QStringLiteral("Pilot_No"),
                                        choices.selected.size()),
                                 asParams(choices.selected));
    }
    // Only ridPerDiem gets the trip-date condition, and it applies to PDLOG.Trip_Date.
    if (id == QLatin1String("ridPerDiem"))
        choices.tripDates.InsertSqlCondition(sql, QStringLiteral("PDLOG"), QStringLiteral("Trip_Date"));
    if (id == QLatin1String("ridAcftMaint")) {
        // The action is bound as a parameter, not written into the SQL text.
        if (choices.actionOn)
            sql.insertAfterWhere(QStringLiteral("(Action = ?) AND"), {choices.action});
        // The active limits are joined with OR inside one parenthesised condition, so a row within
        // any one of them is listed. With days and hours on, the condition is "((Insp_Due_Date <=
        // ?) OR (Hrs_Rem <= ?)) AND ".
        QStringList limits;
        QVariantList params;
        if (choices.daysLimitOn) {
            limits << QStringLiteral("(Insp_Due_Date <= ?)");
            // The days limit becomes a due date: today plus daysLimit, as an ISO date string. A
            // limit of 30 therefore keeps inspections due within the next 30 days or already
            // overdue.
            params << today.addDays(choices.daysLimit).toString(Qt::ISODate);
        }
        if (choices.hoursLimitOn) {
            limits << QStringLiteral("(Hrs_Rem <= ?)");
            // The hours go through one-decimal text and back, so 12.34 binds as 12.3.
            params << QString::number(choices.hoursLimit, 'f', 1).toDouble();
        }
        if (choices.cyclesLimitOn) {
            limits << QStringLiteral("(Cyc_Rem <= ?)");
            params << choices.cyclesLimit;
        }
        // The placeholders and params grow in the same branches, so their orders match.
        if (!limits.isEmpty())
            sql.insertAfterWhere(QStringLiteral("(%1) AND ").arg(limits.join(QStringLiteral(" OR "))), params);
    }
    return sql;
}

QStringList StandardReportRequest::Parameters(const StandardReportChoices& c)
{
    // Integers and colour indexes print as plain decimals, for example "P91Color=15".
    const auto line = [](const char* name, const QVariant& value) {
        return QStringLiteral("%1=%2").arg(QLatin1String(name), value.toString());
    };
    // CurrencyDateTime joins the short date and the time, in the options' time format, with one
    // blank between them.
    QStringList lines{
        line("DutyYear", c.dutyYear),
        line("DutyMonth", c.dutyMonth),
        line("DutyZone", c.dutyZone),
        line("P91Color", c.p91Color),
        line("OCColor", c.ocColor),
        line("P135Color", c.p135Color),
        line("GraceColor", c.graceColor),
        line("ExpiredColor", c.expiredColor),
        line("FlightDutyColor", c.dutyColor),
        line("TrainingDutyColor", c.trainingColor),
        line("NonFlightDutyColor", c.nonFlightColor),
        line("CurrencyDateTime",
             shortDate(c.currencyAsOf.date()) + QLatin1Char(' ') + db::formatDateTimeValue(c.currencyAsOf, Options().TimeFmt)),
        line("CurrencyZone", c.currencyZone),
    };
    // StartDate and EndDate are written only when the trip-date filter has a range, so a reader of
    // these lines cannot count on them being there.
    if (!c.tripDates.NoRange()) {
        lines << line("StartDate", shortDate(c.tripDates.from)) << line("EndDate", shortDate(c.tripDates.to));
    }
    // ExpRed is the text true or false, and ETimeFmt is Minutes or Tenths.
    lines << line("ExpRed", c.useColor ? QStringLiteral("true") : QStringLiteral("false"))
          << line("ETimeFmt", c.showMinutes ? QStringLiteral("Minutes") : QStringLiteral("Tenths"));
    return lines;
}

QStringList StandardReportRequest::HeaderLines(const QString& reportId, const StandardReportChoices& c)
{
    QStringList lines;
    const QString id = reportId.trimmed();
    // For ridCurrency and rid135Limits the first line gives the currency moment and zone, for
    // example "<date> 14:30 Zone 5". For ridChecksDue it gives the month name and year, formatted
    // in the C locale.
    if (id == QLatin1String("ridCurrency") || id == QLatin1String("rid135Limits"))
        lines << shortDate(c.currencyAsOf.date()) + c.currencyAsOf.toString(QStringLiteral(" hh:mm")) + QStringLiteral(" Zone ")
                     + QString::number(c.currencyZone);
    else if (id == QLatin1String("ridChecksDue"))
        lines << QStringLiteral("Checks expiring during or before ")
                     + QLocale::c().toString(c.currencyAsOf.date(), QStringLiteral("MMMM, yyyy"));
    // The trip-date description is added for every report ID, after any currency or checks-due
    // line.
    lines << c.tripDates.Description();
    if (id == QLatin1String("ridAcftMaint")) {
        // Lines appear only for active limits. Hours print rounded to a whole number, so a limit
        // of 12.6 shows as 13 although the query compares with 12.6.
        if (c.daysLimitOn)
            lines << QStringLiteral("Days remaining <= ") + QString::number(c.daysLimit);
        if (c.hoursLimitOn)
            lines << QStringLiteral("Hours remaining <= ") + QString::number(qRound(c.hoursLimit));
        if (c.cyclesLimitOn)
            lines << QStringLiteral("Cycles remaining <= ") + QString::number(c.cyclesLimit);
        if (c.actionOn)
            lines << QStringLiteral("Action is ") + c.action;
    }
    return lines;
}

} // namespace wg
