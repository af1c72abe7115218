/*
 * Runs the restore flow: the warning dialog, a file choice that starts in the saved backup folder,
 * then BackupArchive::Restore under a progress window. A RuleError counts as Cancelled only when
 * the progress window was cancelled; any other error goes up to the caller.
 */
#include "restorecommand.h"

#include "backuparchive.h"
#include "dlgrestoredata.h"
#include "platform/db/dberror.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/frmzipstatus.h"
#include "platform/ui/iniout.h"

namespace wg {

RestoreCommand::RestoreCommand(ui::TIniOut& settings, QWidget* parent)
    : m_settings(settings)
    , m_parent(parent)
{
}

RestoreCommand::Outcome RestoreCommand::Run(const QString& location, int programRevision)
{
    if (TdlgRestoreData(m_parent).exec() != QDialog::Accepted)
        return Outcome::Cancelled;
    const std::optional<QString> chosen =
        dialogs().openFile(tr("Restore From Backup"),
                           m_settings.readText(QStringLiteral("System"), QStringLiteral("BkUpDir"), QStringLiteral("A:")),
                           tr("Wingledger Backup (*.WGM)|*.WGM|All Files|*.*"));
    if (!chosen)
        return Outcome::Cancelled;
    ui::TfrmZipStatus status(tr("Reading Wingledger Backup..."), m_parent);
    status.show();
    BusyCursor busy;
    try {
        BackupArchive::Restore(*chosen, location, programRevision, status.progress(tr("Extracting  ")));
    } catch (const db::RuleError&) {
        if (status.cancelled())
            return Outcome::Cancelled;
        throw;
    }
    return Outcome::Restored;
}

} // namespace wg
