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

class ShiftRules;
class TdmOps;

// "Duty Shift": the current duty shift of the current pilot, its local on and off duty
// moments in a zone, the kind of duty, the flight and remarks; opened to edit a shift or to
// finish a clock-in or clock-out.
class Tdlgshift : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    enum Mode { Edit = 0, ClockIn = 1, ClockOut = 2 };

    Tdlgshift(TdmOps& ops, ShiftRules& rules, QWidget* parent = nullptr);
    ~Tdlgshift() override;

    // Shows the dialog modally in a mode; the caller has placed or made the shift.
    int Execute(Mode mode);

    // The navigator's own commands; edit, post and cancel are the shared ones.
    void insertShift();
    void deleteShift();

    ui::DBEdit* edit(const QString& field) const;
    ui::DBNavigator* navigator() const { return m_navigator; }

    // Inactivity keeps what was typed; Cancel (and Esc) asks and drops it.
    void CloseForIdle() override { accept(); }
    void reject() override;
    void done(int result) override;

private:
    void followState();

    TdmOps& m_ops;
    ShiftRules& m_rules;
    RecordEditing m_editing;
    ui::DBNavigator* m_navigator = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace wg
