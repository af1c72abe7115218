#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

namespace wg {

class ReportSql;

// A report's date range chosen in plain words ("This quarter", "Past ... days", "March ..."):
// the choice and its count, turned into a first and a last date, a line that describes them
// and a condition in a report's SQL.
class TDateFilter {
    Q_DECLARE_TR_FUNCTIONS(TDateFilter)
public:
    enum Choice {
        AllDates = 0, FixedRange = 1, ThisMonth = 2, ThisQuarter = 3, ThisYear = 4, FirstQuarter = 5,
        FourthQuarter = 8, LastMonth = 9, LastQuarter = 10, LastYear = 11, PastDays = 12, PastMonths = 13,
        PastYears = 14, CalendarYear = 15, FirstQuarterOf = 16, FourthQuarterOf = 19, JanuaryOf = 20,
        DecemberOf = 31, NextDays = 32, NextMonths = 33, NextYears = 34
    };

    // The choices offered: the standard reports' (to DecemberOf) or, with the next-period
    // ones, the search dialog's.
    static QStringList choiceTexts(bool withNext);

    int choice = AllDates;
    int count = 1;
    QDate from;
    QDate to;

    bool NoRange() const { return choice == AllDates; }
    // The first and last date of the choice as of today. The choices of this or last year's
    // quarters and years are taken as the matching year's own, the count then holding that year.
    void Compute(const QDate& today);
    // One line for the report's heading; empty without a range.
    QString Description() const;
    // After the first line that reads WHERE, the condition that the field lies in the range,
    // its two dates bound as parameters.
    void InsertSqlCondition(ReportSql& sql, const QString& table, const QString& field) const;

private:
    // The quarter and year choice that a choice of this or last year stands for.
    void takeAsYearChoice(const QDate& today);
};

} // namespace wg
