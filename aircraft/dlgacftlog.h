#pragma once

#include "datacore/recordediting.h"
#include "platform/ui/idleclose.h"

#include <QDialog>

class QPushButton;

namespace wg::ui {
class DBEdit;
class DBNavigator;
} // namespace wg::ui

namespace wg {

class AcftLogTotals;
class TdmOps;

// "Aircraft Log Entry": the current airframe and engine log entry of the current aircraft,
// its hours, cycles, fuel and remarks; engines the aircraft lacks stay read-only.
class TdlgAcftLog : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgAcftLog(TdmOps& ops, AcftLogTotals& rules, QWidget* parent = nullptr);
    ~TdlgAcftLog() override;

    // The navigator's own commands; edit, post and cancel are the shared ones.
    void insertEntry();
    void deleteEntry();

    ui::DBEdit* edit(const QString& field) const;
    ui::DBNavigator* navigator() const { return m_navigator; }

    // Inactivity keeps what was typed; Cancel (and Esc) asks and drops it.
    void CloseForIdle() override { accept(); }
    void reject() override;
    void done(int result) override;

private:
    void followState();

    TdmOps& m_ops;
    AcftLogTotals& m_rules;
    RecordEditing m_editing;
    ui::DBNavigator* m_navigator = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace wg
