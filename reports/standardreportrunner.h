#pragma once

#include "platform/report/bandlayout.h"
#include "reportsql.h"

#include <QCoreApplication>
#include <memory>

namespace wg {

class TdmOps;

// Fills the data sets of a standard report and lays it out: the pilots or the report's query
// first, then the work tables of the currency engine and the per diem details of the
// pilots, each read by one query.
class StandardReportRunner {
    Q_DECLARE_TR_FUNCTIONS(StandardReportRunner)
public:
    // The laid-out report; null when its first data set is empty ("Nothing to print!" shown)
    // or the ID is unknown. Pages are handed to pageReady as they are laid out.
    static std::shared_ptr<report::Document> Run(TdmOps& ops, const QString& reportId, const ReportSql& sql,
                                                 const QStringList& parameters, const QStringList& headerLines,
                                                 const QDate& today, const report::BandLayout::PageReady& pageReady = {});

    // The IDs of the standard layouts.
    static QStringList ReportIds();
};

} // namespace wg
