#pragma once

#include <QObject>

namespace wg {

class TdmOps;

// Who may change a pilot and what belongs to him, checked by the tables themselves so that
// no caller can skip it: a new pilot needs "Add Pilots", erasing one "Delete Pilots", and any
// other change to a pilot, his ratings, checks, logbook, shifts or per diem `CanModifyPilot`.
// A refusal shows the permission message and leaves the record as it was. The flight close
// writes every crew member's records under its own right, and the rules' own cascades run
// under the right that started them, so neither is checked again. A pilot the user has just
// added may be completed (ratings, checks) until the user moves to another pilot.
class PilotChangeGuard : public QObject {
    Q_OBJECT
public:
    explicit PilotChangeGuard(TdmOps& ops);

    // While one is alive the checks stand aside for a change the rules make themselves.
    class Suspension {
    public:
        explicit Suspension(PilotChangeGuard& guard);
        ~Suspension();
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        PilotChangeGuard& m_guard;
    };

private:
    bool standsAside() const;
    bool isNewPilot() const;

    TdmOps& m_ops;
    int m_suspensions = 0;
    bool m_inserting = false;
    QString m_newPilotNo;
};

} // namespace wg
