#pragma once

#include "aircraft/aircraftstatus.h"
#include "platform/ui/idleclose.h"

#include <QDate>
#include <QDialog>
#include <QHash>

#include <memory>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace wg::db {
class DataSource;
class Table;
} // namespace wg::db

namespace wg::ui {
class DBGrid;
class IncrementalSearch;
class TIniOut;
} // namespace wg::ui

namespace wg {

struct FlightWindowRules;
class MissingAirport;
class TdmOps;

// "Launch A New Flight": five pages for the date, the aircraft (with its maintenance status),
// the route, the crew of each leg (with each pilot's currency) and the flight number. The
// figures warn by colour and never refuse. OK leaves the legs in the launch table (NewLog),
// the flight number in the first one.
class TdlgNewLog : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    enum Page { DatePage, AircraftPage, RoutePage, CrewPage, NumberPage };

    TdlgNewLog(TdmOps& ops, const FlightWindowRules& rules, QWidget* parent = nullptr);
    ~TdlgNewLog() override;

    int page() const;
    void next();
    void prev();

    QDate date() const;
    void setDate(const QDate& date);
    // The month and year spinners of the calendar.
    void stepMonth(int sign);
    void stepYear(int sign);

    QStringList route() const { return m_route; }
    void addAirport(const QString& id);
    // ">": the airport of the list's current row.
    void addCurrentAirport();
    void removeSelectedAirports();
    void clearRoute();
    // "Load from Quote".
    void importQuoteRoute();

    // "Load Standard Route ...": a route picked from the list, then loadRoute.
    void loadStandardRoute();
    // The route's aircraft, airports, crew and customer into the legs, after the question.
    void loadRoute(const QString& routeNo);

    // The pilot of the pilot list's current row into a seat (0 captain … 3 ACM 2) of the
    // current leg, as Ctrl+1 … Ctrl+4 do.
    void assignCurrentPilot(int seat);
    // A pilot into a seat of the leg shown in a row of the legs grid, as a drop does.
    void assignPilot(const QString& pilotNo, int legRow, int seat);
    // "Duplicate Selected Leg": the current leg's crew onto every leg, after the question.
    void duplicateSelectedLeg();

    // "<< Next Number".
    void proposeNextNumber();

    ui::DBGrid* aircraftGrid() const { return m_aircraftGrid; }
    ui::DBGrid* airportGrid() const { return m_airportGrid; }
    ui::DBGrid* pilotGrid() const { return m_pilotGrid; }
    ui::DBGrid* legsGrid() const { return m_legsGrid; }
    QListWidget* routeList() const { return m_routeList; }
    QLineEdit* numberEdit() const { return m_number; }
    QCheckBox* ratedOnly() const { return m_ratedOnly; }
    QLabel* pilotListLabel() const { return m_pilotListLabel; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* prevButton() const { return m_prev; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* loadRouteButton() const { return m_loadRoute; }

    void accept() override;
    void done(int result) override;
    void CloseForIdle() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildDatePage();
    QWidget* buildAircraftPage();
    QWidget* buildRoutePage();
    QWidget* buildCrewPage();
    QWidget* buildNumberPage();
    void openTables();
    void compileCurrency();
    void showPage(int page);
    void updateButtons();
    void routeChanged();
    void dateChanged();
    // The aircraft of the aircraft list's current row becomes the launch's.
    void chooseAircraft();
    void filterPilots();
    void prepareLegs();
    // Keys of the whole wizard, wherever the focus is; true when taken.
    bool handleKey(QKeyEvent* event);
    bool dragPilot(QObject* viewport, QEvent* event);
    bool dropPilot(QEvent* event);

    struct Aircraft {
        QString acftNo;
        QString type;
        QString category;
        QString aircraftClass;
        bool ratingRequired = false;
        int requiredCrew = 1;
        QVariant hobbs;
    };

    TdmOps& m_ops;
    const FlightWindowRules& m_rules;
    std::unique_ptr<MissingAirport> m_missingAirport;
    ui::TIniOut* m_settings = nullptr;
    QDate m_today;
    QHash<QString, AircraftStatus> m_status;
    Aircraft m_aircraft;
    QStringList m_route;
    bool m_routeChanged = true;
    bool m_legsChanged = true; // the date or the aircraft changed
    QPoint m_dragStart;

    db::Table* m_routes = nullptr;
    db::Table* m_airports = nullptr;
    db::Table* m_aircraftTable = nullptr;
    db::Table* m_currency = nullptr;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_pageTitle = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_month = nullptr;
    QLabel* m_year = nullptr;
    ui::DBGrid* m_aircraftGrid = nullptr;
    ui::IncrementalSearch* m_aircraftSearch = nullptr;
    QComboBox* m_airportKey = nullptr;
    ui::IncrementalSearch* m_airportSearch = nullptr;
    ui::DBGrid* m_airportGrid = nullptr;
    QListWidget* m_routeList = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_pilotListLabel = nullptr;
    QLabel* m_currencyAsOf = nullptr;
    QCheckBox* m_ratedOnly = nullptr;
    ui::DBGrid* m_pilotGrid = nullptr;
    ui::DBGrid* m_legsGrid = nullptr;
    QLineEdit* m_number = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_loadRoute = nullptr;
};

} // namespace wg
