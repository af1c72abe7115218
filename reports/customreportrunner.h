#pragma once

#include "customtemplate.h"
#include "platform/report/bandlayout.h"

#include <QCoreApplication>
#include <memory>

namespace wg {

namespace db {
class Connection;
}
struct TOptionsRec;

// A custom report from its template: the band report its bands and items make, and a run of
// its query into laid-out pages.
class CustomReportRunner {
    Q_DECLARE_TR_FUNCTIONS(CustomReportRunner)
public:
    // Company details come from the options; a filter memo prints the filter lines.
    static std::shared_ptr<report::BandReport> Layout(const CustomTemplate& report, const TOptionsRec& options,
                                                      const QStringList& filterLines);
    // Reads the rows (read-only) and lays them out; null with "Nothing to print!" shown
    // when the query finds no row.
    static std::shared_ptr<report::Document> Run(db::Connection& connection, const CustomTemplate& report, const QDate& today,
                                                 const report::BandLayout::PageReady& pageReady = {});
};

} // namespace wg
