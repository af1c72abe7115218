#pragma once

#include "platform/report/bandlayout.h"
#include "standardreportchoices.h"

#include <QCoreApplication>
#include <memory>

namespace wg {

class TdmCurrency;
class TdmOps;

// The standard reports as the dialog and the headless program run them: the list shipped in
// the program folder, and one run from the choices to the laid-out pages.
class StandardReports {
    Q_DECLARE_TR_FUNCTIONS(StandardReports)
public:
    // The rows of REPORTS.wgt in the program folder, by name; throws DbError when it
    // cannot be read.
    static QList<StandardReportRow> ReadList(const QString& programFolder);

    // Computes the currency when the report needs it, builds the parameters, heading lines
    // and query, and runs the report or the flight duty record. Null when there is nothing
    // to print (the message shown) or the report is unknown.
    static std::shared_ptr<report::Document> Run(TdmOps& ops, TdmCurrency& currency, const StandardReportRow& row,
                                                 StandardReportChoices choices, const QDate& today,
                                                 const report::BandLayout::PageReady& pageReady = {});
};

} // namespace wg
