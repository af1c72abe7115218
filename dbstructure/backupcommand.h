#pragma once

#include <QCoreApplication>
#include <QDate>

class QWidget;

namespace wg {

namespace ui {
class TIniOut;
}

// "Backup Data...": the data at the location into an archive the user names, with the
// archive progress window; the folder, file and date are kept in the settings (System).
class BackupCommand {
    Q_DECLARE_TR_FUNCTIONS(BackupCommand)
public:
    BackupCommand(ui::TIniOut& settings, QWidget* parent);

    enum class Outcome { Written, Cancelled, Declined };
    // Cancelled: the file dialog was closed or the run cancelled (no archive); Declined: an
    // existing backup was not to be replaced. Errors propagate.
    Outcome Run(const QString& location, int revision);
    // Whether the last backup is more than 5 days old (30 days when none is known).
    bool Due(const QDate& today) const;

private:
    ui::TIniOut& m_settings;
    QWidget* m_parent;
};

} // namespace wg
