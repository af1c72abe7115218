#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QPointer>

class QFormLayout;
class QLabel;
class QPushButton;
class QTabWidget;

namespace wg::db {
class DataSource;
class Table;
} // namespace wg::db

namespace wg::ui {
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBNavigator;
class TIniOut;
} // namespace wg::ui

namespace wg {

struct FlightWindowRules;
class TdlgFlitLeg;
class TdlgLogForm;
class TdmOps;

// "Flight Log": one flight at a time, its header, and the tabs "Manifest" (customer and
// passengers), "Legs", "Squawks" and "VOT/Per Diem"; the commands of the flight, its legs,
// passengers and squawks under their rights, and the close and reopen of the flight.
class TfrmFlightLog : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TfrmFlightLog(TdmOps& ops, const FlightWindowRules& rules, QWidget* parent = nullptr);
    ~TfrmFlightLog() override;

    // The launch wizard, then the flight it prepared.
    void NewFltLog();
    // Creates the flight and its legs of the launch table (NewLog), as a confirmed launch does.
    bool NewFltLogFromLaunch();
    // The "Close Flight" / "Open Flight" button.
    void closeOrOpenFlight();
    void deleteLeg();
    // The leg editor on the current leg; the flight's per diem is computed again afterwards.
    void openLeg();
    void updateDisplay();
    // "Find Flight": the flights by number with incremental search.
    void locateFlight();
    // The flight log form of the current flight, on the screen.
    void printLogForm();

    QPushButton* closeButton() const { return m_closeButton; }
    ui::DBGrid* legsGrid() const { return m_legsGrid; }
    QTabWidget* tabs() const { return m_tabs; }

    void CloseForIdle() override;
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildManifest();
    QWidget* buildItinerary(QWidget* parent);
    QWidget* buildLegs();
    QWidget* buildSquawks();
    QWidget* buildVorAndPerDiem();
    void editFlight();
    void saveCustomer();
    // One labelled field of a form; "+" and "-" step it when steps is set.
    struct FormField {
        const char* label;
        QLatin1StringView field;
        const char* name;
        bool steps = false;
    };
    QList<ui::DBEdit*> addFormFields(QFormLayout* form, QWidget* parent, db::DataSource* source,
                                     std::initializer_list<FormField> fields);
    // "+" and "-" step the field, except on a closed flight.
    void steps(ui::DBEdit* edit);
    void deleteFlight();
    // The squawk dialog on a squawk of the flight or of the aircraft's history.
    void openSquawk(db::Table& squawks, bool readOnly);
    void postChanges();
    bool closed() const;

    TdmOps& m_ops;
    const FlightWindowRules& m_rules;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_closeButton = nullptr;
    ui::DBNavigator* m_flightNavigator = nullptr;
    ui::DBGrid* m_legsGrid = nullptr;
    QList<ui::DBEdit*> m_flightEdits;
    ui::TIniOut* m_settings = nullptr;
    ui::DBLookupCombo* m_aircraft = nullptr;
    db::Table* m_aircraftLookup = nullptr; // the registrations the aircraft combo offers
    ui::DBNavigator* m_itineraryNavigator = nullptr;
    QPointer<TdlgFlitLeg> m_legEditor;
    QPointer<TdlgLogForm> m_logForm;
    db::Table* m_history = nullptr; // the aircraft's squawks, following the flight
};

} // namespace wg
