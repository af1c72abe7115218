/*
 * Runs the Backup Data command: Run asks for a file in the save dialog, confirms any overwrite,
 * opens the data and writes the archive while a progress window shows, and Due reads the stored
 * date to tell whether a backup is owed. The System section keeps the last folder and file,
 * written before the archive, and the last backup date, written only after it succeeds, so a
 * failed or cancelled write leaves Due's answer as it was.
 */
#include "backupcommand.h"

#include "backuparchive.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "platform/ui/frmzipstatus.h"
#include "platform/ui/iniout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wg {

namespace {
const QString kSection = QStringLiteral("System");
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");
} // namespace

BackupCommand::BackupCommand(ui::TIniOut& settings, QWidget* parent)
    : m_settings(settings)
    , m_parent(parent)
{
}

// An unreadable or missing date counts as 30 days back. For example, a backup 5 days ago gives 5 >
// 5, false, so it is not due; 6 days ago is due.
bool BackupCommand::Due(const QDate& today) const
{
    QDate last = QDate::fromString(m_settings.readText(kSection, QStringLiteral("LastBackup"), QString()), kDateFormat);
    if (!last.isValid())
        last = today.addDays(-30);
    return last.daysTo(today) > 5;
}

BackupCommand::Outcome BackupCommand::Run(const QString& location, int revision)
{
    const QString proposed = QStringLiteral("WG%1.WGM").arg(os::Clock::nowUtc().date().toString(QStringLiteral("yyyyMMdd")));
    const std::optional<QString> chosen =
        dialogs().saveFile(tr("Backup Data"), m_settings.readText(kSection, QStringLiteral("BkUpDir"), QStringLiteral("A:")),
                           proposed, tr("Wingledger Backup (*.WGM)|*.WGM|All Files|*.*"));
    if (!chosen)
        return Outcome::Cancelled;
    const QFileInfo info(*chosen);
    // The chosen name always gets the .WGM extension in place of its last suffix, so
    // "C:/bk/data.zip" becomes "C:/bk/data.WGM" and "a.b.zip" becomes "a.b.WGM".
    const QString file = QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".WGM"));
    if (QFileInfo::exists(file)) {
        if (!dialogs().askYesNo(MessageTone::Question,
                                tr("Are you sure you want to overwrite the existing backup [%1]?").arg(QDir::toNativeSeparators(file))))
            return Outcome::Declined;
        // The old backup is replaced only once the new one is whole.
    }
    ui::TfrmZipStatus status(tr("Creating Wingledger Data Backup..."), m_parent);
    status.show();
    BusyCursor busy;
    // Folder and file are stored before the archive is written, so the next dialog starts there
    // even when this write fails.
    m_settings.writeText(kSection, QStringLiteral("BkUpDir"), QFileInfo(file).absolutePath());
    m_settings.writeText(kSection, QStringLiteral("BkUpFile"), QFileInfo(file).fileName());
    try {
        const auto data = db::Connection::open(location);
        BackupArchive::Write(*data, revision, file, status.progress());
    } catch (const db::RuleError&) {
        // Cancel in the progress window abandons the backup like the file dialog does.
        if (status.cancelled())
            return Outcome::Cancelled;
        // Any other rule error, or one raised without a cancel, reaches the caller with LastBackup
        // unchanged.
        throw;
    }
    m_settings.writeText(kSection, QStringLiteral("LastBackup"), os::Clock::nowLocal().date().toString(kDateFormat));
    return Outcome::Written;
}

} // namespace wg
