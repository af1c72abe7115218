#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;
class QTabBar;
class QTabWidget;

namespace wg::db {
class Table;
}
namespace wg::ui {
class DBEdit;
class DBGrid;
class DBNavigator;
class TIniOut;
} // namespace wg::ui

namespace wg {

class AircraftRules;
class AirportRules;
class RecordEditing;
struct PilotsSubsystem;
class TdmOps;

// What the pilot windows work with beside the data module: the pilot group's rules, and
// the airport and aircraft rules for what a logbook entry adds on the way.
struct PilotWindowRules {
    const PilotsSubsystem& pilots;
    AirportRules& airports;
    AircraftRules& aircraft;
};

// "Pilot Record": one pilot at a time, his name, number and 24-hour limit, and the pages
// "General" (certificate, medical, check rides), "Logbook", "Time Sheet" (duty shifts,
// clocking in and out) and "Ratings" (category, class, type and 293 checks).
class TfrmPilot : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    enum class ClockMode { None, ClockIn, ClockOut };

    TfrmPilot(TdmOps& ops, const PilotWindowRules& rules, QWidget* parent = nullptr);
    ~TfrmPilot() override;

    // Set before the window shows: it then finds the pilot and clocks him in or out.
    void setClockMode(ClockMode mode);

    // The pilot commands.
    void newPilot();
    void deletePilot();
    // "Find Pilot": true when the user took a pilot.
    bool locatePilot();
    void copyChecks();
    // The general page's check rides and the ratings.
    void newCheckRide();
    void newRating();
    // The logbook: Recent (0) or Initialization (1) entries.
    void showLogbookTab(int tab);
    void newLogbookEntry();
    void openLogbookEntry();
    // The time sheet.
    void clockIn();
    void clockOut();
    void openShift();

    ui::DBEdit* edit(const QString& field) const;
    QTabWidget* pages() const { return m_pages; }
    ui::DBGrid* shiftGrid() const { return m_shiftGrid; }
    ui::DBGrid* ratingsGrid() const { return m_ratingsGrid; }
    ui::DBGrid* checkRideGrid() const { return m_checkRideGrid; }

    void CloseForIdle() override { reject(); }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPilotPanel();
    QWidget* buildGeneralPage();
    QWidget* buildLogbookPage();
    QWidget* buildTimeSheetPage();
    QWidget* buildRatingsPage();
    // A page's navigator over one of the pilot's tables, its changes under CanModifyPilot.
    ui::DBNavigator* detailNavigator(QWidget* parent, const QString& table, std::function<void()> insert,
                                     const QString& erased);
    void runPendingClock();
    void pilotChanged();
    void paintMedicals();
    void updateControls();
    void postPending();
    bool hasPilot() const;

    TdmOps& m_ops;
    const PilotWindowRules& m_rules;
    ClockMode m_clockMode = ClockMode::None;
    ui::TIniOut* m_settings = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
    QList<ui::DBNavigator*> m_detailNavigators;
    std::vector<std::unique_ptr<RecordEditing>> m_editing; // the pilot's, then each page's
    QList<QPushButton*> m_pilotButtons; // enabled only on a pilot being browsed
    QTabWidget* m_pages = nullptr;
    QTabBar* m_logbookTabs = nullptr;
    ui::DBGrid* m_checkRideGrid = nullptr;
    ui::DBGrid* m_logbookGrid = nullptr;
    ui::DBGrid* m_shiftGrid = nullptr;
    ui::DBGrid* m_ratingsGrid = nullptr;
};

} // namespace wg
