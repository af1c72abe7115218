#pragma once

#include "maintenancehistory.h"
#include "platform/ui/idleclose.h"

#include <QDialog>

class QComboBox;

namespace wg {

class TdmOps;

// "Copy Maintenance Items": the item definitions of a chosen aircraft ("From") copied to
// the aircraft the aircraft window shows ("To"); the "From" aircraft keeps its own.
class TdlgCopyMaint : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TdlgCopyMaint(TdmOps& ops, QWidget* parent = nullptr);
    ~TdlgCopyMaint() override;

    // The aircraft by tail number, each shown with its type; the data is the aircraft number.
    QComboBox* fromList() const { return m_from; }
    // "Inspections", "Components" or "Both".
    QComboBox* kindList() const { return m_kind; }
    QString fromAcftNo() const;
    CopyKind kind() const;

    // OK: the copy, unless "From" is the shown aircraft itself. Rejected when it failed.
    void accept() override;
    void CloseForIdle() override;

private:
    TdmOps& m_ops;
    QString m_toAcftNo;
    QComboBox* m_from = nullptr;
    QComboBox* m_kind = nullptr;
};

} // namespace wg
