#pragma once

#include "platform/db/readonlysession.h"

namespace wg {

// How long a custom report's query may run and how many rows it may bring, set per
// workstation in WingLdgr.ini ([Reports] QueryTimeout in seconds, RowLimit).
struct ReportQueryLimits {
    // The server role report queries run as where the server has it: SELECT on the
    // tables of the data dictionary and nothing else.
    static QString ServerRole() { return QStringLiteral("wingledger_report"); }

    int timeoutSeconds = 60;
    qsizetype rowLimit = 100000;

    static ReportQueryLimits Load();
    db::ReadLimits readLimits(const QSet<QString>& readableTables) const;
};

} // namespace wg
