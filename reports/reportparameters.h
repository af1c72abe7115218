#pragma once

#include <QColor>
#include <QDateTime>
#include <QStringList>

namespace wg {

// The 16 standard colours a report's colour choices index: Black, Maroon, ... White.
QColor StandardColour(int index);
QStringList StandardColourNames();

// The run state of a standard report, read from the dialog's name=value lines; a missing or
// unreadable value keeps its default.
struct StandardReportParameters {
    bool tenths = true;
    int graceColor = 10;
    int expiredColor = 9;
    QDateTime currencyAsOf = QDateTime(QDate(1999, 4, 7), QTime(0, 0));
    bool useColor = false;
    QDate startDate;
    QDate endDate;

    bool hasDateRange() const { return startDate.isValid() && endDate.isValid(); }
    QDate currencyDay() const { return currencyAsOf.date(); }
    // The last day of the currency date's month: checks due later are not listed.
    QDate currencyMonthEnd() const;

    static StandardReportParameters Fetch(const QStringList& lines);
};

// A name's value in name=value lines; empty when missing.
QString ParameterValue(const QStringList& lines, const QString& name);
// The value as a whole number, or the default when missing or not a number.
int ParameterInt(const QStringList& lines, const QString& name, int defaultValue);

} // namespace wg
