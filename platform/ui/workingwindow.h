#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wg::ui {

// The progress window of long work (TfrmWorking): a caption, a status line, an
// optional busy indicator, progress bar and Abort button.
class WorkingWindow : public QDialog {
    Q_OBJECT
public:
    WorkingWindow(const QString& caption, const QString& status, bool showProgress, bool showAnimation, bool showAbort,
                  QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    void setStatus(const QString& status);
    void setProgress(int percent);
    bool cancelled() const { return m_cancelled; }

private:
    void repaintNow();

    QLabel* m_status;
    QProgressBar* m_animation;
    QProgressBar* m_progress;
    QPushButton* m_abort;
    bool m_cancelled = false;
};

} // namespace wg::ui
