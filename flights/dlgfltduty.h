#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

namespace wg {

class TdmOps;

// "Individual On/Off Duty Times": each crew seat's own duty start and end on the current leg,
// for a crew member who came on or went off duty apart from the others.
class TdlgFltDuty : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TdlgFltDuty(TdmOps& ops, QWidget* parent = nullptr);

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    TdmOps& m_ops;
};

} // namespace wg
