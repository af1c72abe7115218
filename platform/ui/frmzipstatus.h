#pragma once

#include "platform/archive/ziparchive.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace wg::ui {

// The progress of one archive run (backup, restore, list files, templates): the item at hand
// and its share done, with Cancel, which skips every further item. Shown, not modal, for the
// length of the run.
class TfrmZipStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZipStatus(const QString& caption, QWidget* parent = nullptr);

    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    // Esc cancels the run; the window stays until the run has stopped.
    void reject() override { cancel(); }
    // The callbacks an archive run reports to: the label shows the action and the item, the
    // meter its share, and the window keeps painting; the run goes on until Cancel.
    archive::Progress progress(const QString& action = tr("Adding  "));

private:
    QLabel* m_action;
    QProgressBar* m_meter;
    bool m_cancelled = false;
};

} // namespace wg::ui
