#pragma once

#include "platform/ui/idleclose.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QSpinBox;

namespace wg::ui {
class TIniOut;
}

namespace wg {

class TdmOps;

// "Erase W&B Information": the weight and balance figures of legs older than a number of
// days, erased after two confirmations, with progress and Cancel.
class TfrmWBClear : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TfrmWBClear(TdmOps& ops, QWidget* parent = nullptr);

    QSpinBox* dayCount() const { return m_days; }
    QDateEdit* priorTo() const { return m_date; }
    void startErasure();

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    TdmOps& m_ops;
    QDate m_today;
    QSpinBox* m_days;
    QDateEdit* m_date;
    ui::TIniOut* m_settings;
};

} // namespace wg
