#pragma once

#include "pilotcheckcopy.h"
#include "pilotssubsystem.h"
#include "platform/ui/idleclose.h"

#include <QDialog>

class QComboBox;
class QLabel;

namespace wg {

class TdmOps;

// "Copy Pilot Checks": the check rides and/or ratings of a chosen pilot ("From") added to
// the pilot the pilot window shows ("To"); the "From" pilot keeps his own.
class TdlgCopyPilot : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgCopyPilot(TdmOps& ops, const PilotsSubsystem& rules, QWidget* parent = nullptr);
    ~TdlgCopyPilot() override;

    // The pilots by last name, each shown by name; the data is the pilot number.
    QComboBox* fromList() const { return m_from; }
    // "Checkrides", "Ratings" or "Both".
    QComboBox* kindList() const { return m_kind; }
    QLabel* toLabel() const { return m_to; }
    QString fromPilotNo() const;
    PilotCopyKind kind() const;

    // OK: the copy, unless "From" is the shown pilot himself. Rejected when it failed.
    void accept() override;
    void CloseForIdle() override;

private:
    TdmOps& m_ops;
    PilotsSubsystem m_rules;
    QString m_toPilotNo;
    QComboBox* m_from = nullptr;
    QComboBox* m_kind = nullptr;
    QLabel* m_to = nullptr;
};

} // namespace wg
