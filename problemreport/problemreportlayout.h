#pragma once

#include "problemreport.h"

#include <QDateTime>
#include <memory>

namespace wg::report {
class Document;
}

namespace wg {

// The printed problem report: one page (or more, as the memos need) of headed sections.
class ProblemReportLayout {
    Q_DECLARE_TR_FUNCTIONS(ProblemReportLayout)
public:
    static std::shared_ptr<report::Document> document(const ProblemReport& report, const SystemValues& system,
                                                      const QDateTime& printed, const QString& supportFax);
};

} // namespace wg
