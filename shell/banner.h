#pragma once

#include <QWidget>

class QProgressBar;

namespace wg {

// The start-up banner with its progress while the program builds its modules.
class TfrmBanner : public QWidget {
    Q_OBJECT
public:
    TfrmBanner();
    void setProgress(int percent);

private:
    QProgressBar* m_progress;
};

} // namespace wg
