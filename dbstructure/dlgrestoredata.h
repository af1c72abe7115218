#pragma once

#include <QDialog>

namespace wg {

// The warning before a restore: a restore replaces the data whole, so the user is steered
// towards a new data folder first. OK goes ahead.
class TdlgRestoreData : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1048;
    explicit TdlgRestoreData(QWidget* parent = nullptr);
};

} // namespace wg
