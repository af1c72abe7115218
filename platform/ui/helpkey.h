#pragma once

#include <QObject>

namespace wg::ui {

// F1 anywhere: the help of the window in front, as its Help button shows it; the contents
// page for a window without one. Installed on the application by the programs.
class HelpKey : public QObject {
    Q_OBJECT
public:
    explicit HelpKey(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What F1 does for the window: clicks its Help button, or opens the contents.
    static void showHelpFor(QWidget* window);
};

} // namespace wg::ui
