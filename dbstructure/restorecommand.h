#pragma once

#include <QCoreApplication>

class QWidget;

namespace wg {

namespace ui {
class TIniOut;
}

// "Restore From Backup": after the warning, the archive the user picks replaces the data at
// the location, with the archive progress window. The archive is checked whole before
// anything changes.
class RestoreCommand {
    Q_DECLARE_TR_FUNCTIONS(RestoreCommand)
public:
    RestoreCommand(ui::TIniOut& settings, QWidget* parent);

    enum class Outcome { Restored, Cancelled };
    // Cancelled: the warning, the file dialog or the run was cancelled (the data as it was).
    // Errors propagate with the data as it was.
    Outcome Run(const QString& location, int programRevision);

private:
    ui::TIniOut& m_settings;
    QWidget* m_parent;
};

} // namespace wg
