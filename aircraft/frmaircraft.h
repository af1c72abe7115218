#pragma once

#include "datacore/recordediting.h"
#include "platform/ui/idleclose.h"

#include <QDialog>

class QGridLayout;
class QLabel;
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

struct AircraftSubsystem;
class TdmOps;

// "Aircraft Record": one aircraft at a time, its data, totals and VOR check, and the pages
// "Airframe/Engine Log", "Maintenance" (components and inspections) and "Squawks", each
// command under its right.
class TfrmAircraft : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TfrmAircraft(TdmOps& ops, const AircraftSubsystem& rules, QWidget* parent = nullptr);
    ~TfrmAircraft() override;

    // The aircraft commands.
    void newAircraft();
    void deleteAircraft();
    void locateAircraft();
    // The log page.
    void newLogEntry();
    void openLogEntry();
    void deleteLogEntry();
    void recalcTotals();
    // The times to date of the log entry in a row of the log grid (right click).
    void showTimesToDate(int row);
    // The maintenance page: the Components (0) or Inspections (1) tab.
    void showMaintenanceTab(int tab);
    void newMaintItem();
    void openMaintItem();
    void deleteMaintItem();
    void copyMaintenance();
    // The squawks page.
    void newSquawk();
    void openSquawk();
    void deleteSquawk();

    ui::DBEdit* edit(const QString& field) const;
    ui::DBGrid* logGrid() const { return m_logGrid; }
    ui::DBGrid* maintenanceGrid() const { return m_maintenanceGrid; }
    ui::DBGrid* squawkGrid() const { return m_squawkGrid; }
    QTabWidget* pages() const { return m_pages; }
    QTabBar* maintenanceTabs() const { return m_maintenanceTabs; }

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    QWidget* buildAircraftPanel();
    QWidget* buildTotals();
    QWidget* buildLogPage();
    QWidget* buildMaintenancePage();
    QWidget* buildSquawksPage();
    // A page's navigator with the window's insert, delete and who commands.
    ui::DBNavigator* detailNavigator(QWidget* parent, const QString& source, std::function<void()> insert,
                                     std::function<void()> erase);
    void postPending();
    void aircraftChanged();
    void paintVorDue();
    // The log's engine columns follow the engine count, also while it is being edited.
    void showEngineColumns();
    void updateControls();
    bool hasAircraft() const;
    // Edit needs the right and an aircraft.
    bool mayEditAircraft();

    TdmOps& m_ops;
    const AircraftSubsystem& m_rules;
    RecordEditing m_editing;
    ui::TIniOut* m_settings = nullptr;
    QList<db::Table*> m_lookups;
    ui::DBNavigator* m_navigator = nullptr;
    QList<ui::DBNavigator*> m_detailNavigators;
    QPushButton* m_locate = nullptr;
    QPushButton* m_copy = nullptr;
    ui::DBEdit* m_vorDue = nullptr;
    QTabWidget* m_pages = nullptr;
    QTabBar* m_maintenanceTabs = nullptr;
    ui::DBGrid* m_logGrid = nullptr;
    ui::DBGrid* m_maintenanceGrid = nullptr;
    ui::DBGrid* m_squawkGrid = nullptr;
};

} // namespace wg
