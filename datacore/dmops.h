#pragma once

#include "platform/db/connection.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "tableentries.h"
#include "usersession.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <initializer_list>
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
class ChangeFollower;
class PilotLogRules;

class TdmOps : public QObject {
    Q_OBJECT
public:
    // sessionFolder: where the module's own work tables live; the program's session folder
    // when empty: the program's main module, which sets the program's options to their
    // defaults and claims its record-key slot. A module beside it (a window's own, with a
    // session folder of its own) shares both.
    explicit TdmOps(QObject* parent = nullptr, const QString& sessionFolder = {});
    ~TdmOps() override;

    // Connections: the data folder (set by the connection procedure) and the private
    // session folder. The program folder is never written.
    db::Connection* adcOps() const { return m_ops.get(); }
    db::Connection& adcSession() const { return *m_session; }
    void setOpsConnection(std::unique_ptr<db::Connection> connection, bool isLocalData);
    void DisconnectData();
    bool isConnected() const { return m_ops != nullptr; }
    // The data folder (or server address) with its delimiter, and its revision.
    QString DataPath;
    int DBRevision = 0;
    bool IsLocalData() const { return m_isLocalData; }
    // The data path with where it is: " (not connected)", " (LOCAL)" or " (server host)".
    QString DataPathDescription() const;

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
    // Reads again those of the named table objects that are open: code changed their records
    // behind them (a cascade, a posting).
    void RefreshOpen(std::initializer_list<const char*> objects);

    // The logged-in user and his rights; every right until a login restricts them, and
    // "(unknown)" stamps posts while nobody is logged in.
    const UserSession& session() const { return m_user; }
    void setSession(const UserSession& session);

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

    bool PilotsIsEmpty() const { return table(QStringLiteral("tblPilots")).isEmpty(); }
    bool AircraftIsEmpty() const { return table(QStringLiteral("tblAircraft")).isEmpty(); }
    bool FltLogIsEmpty() const { return table(QStringLiteral("tblFltLog")).isEmpty(); }
    bool RoutesIsEmpty() const { return table(QStringLiteral("tblRoutes")).isEmpty(); }

    // Multi-record editing: a table marked by an edit command stays in edit from record
    // to record until posted or cancelled; a pilot only while the user may modify him.
    void SetStickyEdit(db::Table& table, bool on);
    void CheckStickyEdit(db::Table& table);

    // Posts records left in edit or insert for DBIdleMins without a change (every 5 s).
    // Returns whether any was posted; one beep then.
    bool PostIdleEdits();
    // The list dialog's items source joins the idle posting while that dialog is open;
    // its changes restart its idle count like those of the module's own sources.
    void setItemsSource(db::DataSource* source);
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

    // How each table's records are added as a user adds them; subsystems add theirs.
    TableEntries& entries() { return m_entries; }

Q_SIGNALS:
    // The events of the module's sources, after the module's own handling, for the windows
    // that show them. A window connects while it is shown; its connections go with it.
    // Data changes of the pilot, flight and leg sources are told only while browsing, and a
    // rating's change as the pilot's.
    void PilotsOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void ChkRidesOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void PDLogOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void AircraftOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void AcftInspOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void FltLogOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void FltLegOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void PassengerOnDataChange(wg::db::DataSource* source, wg::db::Field* field);
    void PilotsOnStateChange(wg::db::DataSource* source);
    void RatingsOnStateChange(wg::db::DataSource* source);
    void ChkRidesOnStateChange(wg::db::DataSource* source);
    void ShiftLogOnStateChange(wg::db::DataSource* source);
    void PilotLogOnStateChange(wg::db::DataSource* source);
    void PDLogOnStateChange(wg::db::DataSource* source);
    void AircraftOnStateChange(wg::db::DataSource* source);
    void AcftLogOnStateChange(wg::db::DataSource* source);
    void AcftInspOnStateChange(wg::db::DataSource* source);
    void SquawkOnStateChange(wg::db::DataSource* source);
    void FltLogOnStateChange(wg::db::DataSource* source);
    void FltLegOnStateChange(wg::db::DataSource* source);
    void FltSqkOnStateChange(wg::db::DataSource* source);
    void PassengerOnStateChange(wg::db::DataSource* source);
    void RoutesOnStateChange(wg::db::DataSource* source);
    void AirportsOnStateChange(wg::db::DataSource* source);
    // Told by the flight rules after a leg was added, and after the legs were renumbered
    // following a delete.
    void FltLegAfterInsert(wg::db::Table* legs);
    void FltLegAfterDelete(wg::db::Table* legs);
    // The aircraft source changed while browsing: before AircraftOnDataChange.
    void AircraftEngineColumns();
    // Another user logged in, or the rights changed.
    void sessionChanged();
    // The editing flags or the idle minutes changed (the main window's toggles, saved options).
    void editingFlagsChanged();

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

    TableEntries m_entries{*this};
    std::unique_ptr<ChangeFollower> m_follower;
    std::unique_ptr<PilotLogRules> m_pilotLogRules;
    std::unique_ptr<db::Connection> m_ops;
    std::unique_ptr<db::Connection> m_session;
    bool m_isLocalData = true;
    QString m_sessionFolder;
    bool m_isMain = true;
    QHash<QString, db::Table*> m_tables;
    QHash<QString, db::DataSource*> m_sources;
    QHash<db::Table*, int> m_stickyMarks;
    QHash<db::Table*, bool> m_insertAllowed;
    QList<SourceState> m_idleSources;
    QPointer<db::DataSource> m_itemsSource;
    int m_itemsIdleCount = 0;
    UserSession m_user = UserSession::unrestricted();
    int m_airportsCount = 0;
    int m_pilotGroupCount = 0;
    int m_aircraftGroupCount = 0;
    int m_flightGroupCount = 0;
    TLogbookTag m_logbookTag = TLogbookTag::ltAll;
    TInspTag m_inspTag = TInspTag::itAll;
};

} // namespace wg
