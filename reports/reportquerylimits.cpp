/*
 * Reads a workstation's report query limits from the [Reports] section of its settings file and
 * turns them into the read limits a read-only session applies, along with the readable tables and
 * the server role.
 */
#include "reportquerylimits.h"

#include "platform/os/folders.h"
#include "platform/os/profile.h"

namespace wg {

ReportQueryLimits ReportQueryLimits::Load()
{
    const QString file = os::Folders::settingsFile(QStringLiteral("WingLdgr.ini"));
    const QString section = QStringLiteral("Reports");
    ReportQueryLimits limits;
    // Nonsense in the file gives the defaults back rather than a query without limits.
    const int timeout = os::profile::readInt(file, section, QStringLiteral("QueryTimeout"), limits.timeoutSeconds);
    // Zero, negative or unreadable values keep the default, so QueryTimeout=0 still gives 60
    // seconds.
    if (timeout > 0)
        limits.timeoutSeconds = timeout;
    const int rows = os::profile::readInt(file, section, QStringLiteral("RowLimit"), int(limits.rowLimit));
    if (rows > 0)
        limits.rowLimit = rows;
    return limits;
}

db::ReadLimits ReportQueryLimits::readLimits(const QSet<QString>& readableTables) const
{
    db::ReadLimits limits;
    limits.timeoutMs = timeoutSeconds * 1000;
    limits.maxRows = rowLimit;
    limits.readableTables = readableTables;
    limits.serverRole = ServerRole();
    return limits;
}

} // namespace wg
