#pragma once

#include "datacore/recordediting.h"
#include "platform/ui/idleclose.h"

#include <QDialog>

#include <memory>

class QKeyEvent;
class QPushButton;

namespace wg::db {
class Table;
}
namespace wg::ui {
class DBEdit;
class DBNavigator;
} // namespace wg::ui

namespace wg {

class AircraftRules;
class AirportRules;
class MissingAirport;
class TdmOps;

// "Logbook Record": the current entry of the current pilot's logbook, edited outside any
// flight (a leg flown elsewhere, a correction), or his initialization record with the totals
// brought forward. The pilot-log rules compute; airports and aircraft typed that are not on
// file are added on the way.
class TdlgPltLeg : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgPltLeg(TdmOps& ops, AirportRules& airports, AircraftRules& aircraft, QWidget* parent = nullptr);
    ~TdlgPltLeg() override;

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
    // A tail number becomes its aircraft's number; one not on file is added first.
    bool acceptAircraft(QVariant& value);
    // The number of the aircraft added with the tail, null when dropped.
    QVariant addAircraft(const QString& tail);

    TdmOps& m_ops;
    AircraftRules& m_aircraftRules;
    RecordEditing m_editing;
    std::unique_ptr<MissingAirport> m_missingAirport;
    db::Table* m_aircraftLookup = nullptr;
    db::Table* m_delayLookup = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
    QPushButton* m_cancel = nullptr;
    QMetaObject::Connection m_stateHook;
    bool m_initial = false;
};

} // namespace wg
