#pragma once

#include "platform/db/connection.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"

#include <QBitArray>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

namespace wg {

enum class TLogbookTag { ltAll, ltRecent, ltInitial };
enum class TInspTag { itAll, itInsp, itComp };

// The kind of control a "+" or "-" key was pressed in.
enum class StepControl { DataEdit, NumericEntry, PictureEntry };

// The operations data module: the three connections, every shared table object with
// its data source, and the generic machinery of the rules (counted table groups,
// stamps, guarded inserts, multi-record editing, idle posting, keyboard stepping).
// Table-specific rules live in their subsystems' rules classes, wired onto the events
// of these tables.
class PilotLogRules;

class TdmOps : public QObject {
    Q_OBJECT
public:
    using SourceHook = std::function<void(db::DataSource&, db::Field*)>;
    using StateHook = std::function<void(db::DataSource&)>;

    explicit TdmOps(QObject* parent = nullptr);
    ~TdmOps() override;

    // Connections: the data folder (set by the connection procedure), the program
    // folder and the private session folder.
    db::Connection* adcOps() const { return m_ops.get(); }
    db::Connection& adcHome() const { return *m_home; }
    db::Connection& adcSession() const { return *m_session; }
    void setOpsConnection(std::unique_ptr<db::Connection> connection, bool isLocalData);
    void DisconnectData();
    bool isConnected() const { return m_ops != nullptr; }
    // The data folder (or server address) with its delimiter, and its revision.
    QString DataPath;
    int DBRevision = 0;
    bool IsLocalData() const { return m_isLocalData; }

    // Table objects and data sources, by their names (tblPilots, dtsPilots, ...).
    db::Table& table(const QString& name) const;
    db::DataSource& source(const QString& name) const;

    // Counted group openings: a group stays open while any window needs it. With a
    // network data folder every table was opened at connection; these only report.
    bool OpenPilotGroup(bool open);
    bool OpenAircraftGroup(bool open);
    bool OpenFlightGroup(bool open);
    bool OpenAirports(bool open);
    // Every operations table at once (network data folders); false when any failed.
    bool OpenOpsTables(bool active);

    // The current user; "(unknown)" stamps posts while nobody is logged in.
    QString UserName;
    QString UserPilotNo;
    // Rights 0..39 of the logged-in user; all granted until a login restricts them.
    QBitArray UserRights = QBitArray(40, true);

    // Editing flags mirrored from the main window.
    bool MultiRecordEdit = true;
    bool CheckRequiredFields = false;
    bool AbbreviatedCurrency = false;
    bool AutoAdjustLegDates = false;
    bool AutoAdjustLegAirports = false;
    bool AllowFuelPriceEditing = false;

    // Set while code changes many records: the recalculation rules stay silent.
    bool CodeUpdate = false;
    bool Closing = false;
    // Set only while PostIdleEdits posts a record.
    bool AutoPosting = false;
    // Minutes a record may stay in edit untouched before it is posted (option DBIdleMins).
    int DBIdleMins = 5;

    // Hooks through which windows receive the events of the module's sources.
    SourceHook PilotsOnDataChange, RatingsOnDataChange, ChkRidesOnDataChange, PDLogOnDataChange, AircraftOnDataChange,
        AcftInspOnDataChange, FltLogOnDataChange, FltLegOnDataChange, PassengerOnDataChange;
    StateHook PilotsOnStateChange, RatingsOnStateChange, ChkRidesOnStateChange, ShiftLogOnStateChange,
        PilotLogOnStateChange, PDLogOnStateChange, AircraftOnStateChange, AcftLogOnStateChange, AcftInspOnStateChange,
        SquawkOnStateChange, FltLogOnStateChange, FltLegOnStateChange, FltSqkOnStateChange, PassengerOnStateChange,
        RoutesOnStateChange, AirportsOnStateChange;
    std::function<void(db::Table&)> FltLegAfterInsert, FltLegAfterDelete;
    // Runs when the aircraft source changes in browse state, before AircraftOnDataChange.
    std::function<void()> AircraftEngineColumns;

    bool PilotsIsEmpty() const { return table(QStringLiteral("tblPilots")).isEmpty(); }
    bool AircraftIsEmpty() const { return table(QStringLiteral("tblAircraft")).isEmpty(); }
    bool FltLogIsEmpty() const { return table(QStringLiteral("tblFltLog")).isEmpty(); }
    bool RoutesIsEmpty() const { return table(QStringLiteral("tblRoutes")).isEmpty(); }

    // Multi-record editing: a table marked by an edit command stays in edit from record
    // to record until posted or cancelled. The pilot table also asks this predicate.
    void SetStickyEdit(db::Table& table, bool on);
    void CheckStickyEdit(db::Table& table);
    std::function<bool()> CanModifyCurrentPilot;

    // Posts records left in edit or insert for DBIdleMins without a change (every 5 s).
    // Returns whether any was posted; one beep then.
    bool PostIdleEdits();
    // The list dialog's items source joins the idle posting while that dialog is open.
    void setItemsSource(db::DataSource* source) { m_itemsSource = source; }
    void ResetInactivityFlag(db::DataSource& source);

    // Who changed a record and when, stamped at every post; the sticky edit follows a move.
    void wireStamps(db::Table& table);

    // Inserts into guarded tables only through these: anything else is refused silently.
    void guardInserts(db::Table& table);
    void guardedInsert(db::Table& table, const std::function<void()>& defaults = {});

    // "+" and "-" on the field behind a control; nothing while the record is browsed.
    void IncDecField(db::Field& field, int sign, StepControl control, int tag = 0);
    void IncDecTimeField(db::Field& field, int stepMinutes);
    // Sets the field to the value, or 0 when clearing; not for read-only or browsed fields.
    void CalcClick(db::Field& field, bool readOnly, bool clear, double value);

    // Display formats of the date, time and time-stamp fields of every open table.
    void ApplyDisplayFormats(const QString& dateFormat, const QString& timeFormat);

    TLogbookTag LogbookTag() const { return m_logbookTag; }
    void SetLogbookTag(TLogbookTag tag);
    TInspTag AcftInspTag() const { return m_inspTag; }
    void SetAcftInspTag(TInspTag tag);

    void CreateSessionTables();
    void DeleteSessionTables();

    // The pilot logbook's rules; its insert operation is the only way to add an entry.
    PilotLogRules& pilotLog() const { return *m_pilotLogRules; }

private:
    struct SourceState {
        db::DataSource* source;
        int idleCount = 0;
    };

    void createTables();
    void wireSources();
    bool openGroup(int& counter, const QStringList& openOrder, const QStringList& closeOrder,
                   const QStringList& required, bool open);
    bool allActive(const QStringList& names) const;
    QStringList operationsTables() const;

    std::unique_ptr<PilotLogRules> m_pilotLogRules;
    std::unique_ptr<db::Connection> m_ops;
    std::unique_ptr<db::Connection> m_home;
    std::unique_ptr<db::Connection> m_session;
    bool m_isLocalData = true;
    QHash<QString, db::Table*> m_tables;
    QHash<QString, db::DataSource*> m_sources;
    QHash<db::Table*, int> m_stickyMarks;
    QHash<db::Table*, bool> m_insertAllowed;
    QList<SourceState> m_idleSources;
    db::DataSource* m_itemsSource = nullptr;
    int m_itemsIdleCount = 0;
    int m_airportsCount = 0;
    int m_pilotGroupCount = 0;
    int m_aircraftGroupCount = 0;
    int m_flightGroupCount = 0;
    TLogbookTag m_logbookTag = TLogbookTag::ltAll;
    TInspTag m_inspTag = TInspTag::itAll;
};

} // namespace wg
