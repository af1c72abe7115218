#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

class QPushButton;

namespace wg::ui {
class DBNavigator;
}

namespace wg {

struct FlightsSubsystem;
class TdmOps;

// The leg editor: one leg of the current flight in full (times, crew and what each logged,
// counters, fuel, weight and balance, per diem), edited in place; the module computes.
class TdlgFlitLeg : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgFlitLeg(TdmOps& ops, const FlightsSubsystem& rules, QWidget* parent = nullptr);
    ~TdlgFlitLeg() override;

    // The captain's hours, counts and approaches into every other filled seat, zeros left alone.
    void duplicateCaptain();
    // The crew of this leg onto every later leg of the flight; all or nothing.
    void copyCrewToLaterLegs();

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    void updateCaption();
    void updateState();

    TdmOps& m_ops;
    const FlightsSubsystem& m_rules;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_copyCrew = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
    bool m_inserting = false;
};

} // namespace wg
