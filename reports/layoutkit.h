#pragma once

#include "platform/report/bandreport.h"

#include <QCoreApplication>

namespace wg {

// The common parts of the standard layouts: fonts, value formats and the heading every
// layout carries (company name, title, print date, page number).
class LayoutKit {
    Q_DECLARE_TR_FUNCTIONS(LayoutKit)
public:
    static report::TextStyle text(qreal points = 9, bool bold = false);
    static report::TextStyle heading(qreal points = 14);

    static QString hours(const QVariant& value);          // "#0.0"
    static QString count(const QVariant& value);          // "#0"
    static QString date(const QVariant& value);           // mm/dd/yyyy, empty for none
    static QString moment(const QVariant& value);         // mm/dd/yyyy  hh:mm
    static QString money(const QVariant& value);          // $#,0.00;-$#,0.00
    static QString signedHours(const QVariant& value);    // #0.0;-#0.0

    // The page header every layout starts with; returns the height used.
    static qreal addHeading(report::BandReport& report, const QString& companyName, const QString& title);
    // The page footer: a rule, the print date and "Page n of m".
    static void addFooter(report::BandReport& report);
    // A row of column titles at a given height, each (left, width, text, right-aligned).
    struct Column {
        qreal left;
        qreal width;
        QString text;
        bool right = false;
    };
    static void addTitles(report::Band& band, qreal top, const QList<Column>& columns, qreal points = 8);
    static qreal printableWidth(const report::BandReport& report);
};

} // namespace wg
