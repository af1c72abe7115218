#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace wg::db {
class Connection;
}

namespace wg {

// The revision of the data that these programs read and write.
constexpr int CurrentDBRevision = 19;

// Receives the revision update's progress messages; unset means silent. Separate from
// the structure verification's hook.
using RevisionProgressHook = std::function<void(const QString&)>;
void SetRevisionProgressHook(RevisionProgressHook hook);

// A database stamped by a later program: its meaning is unknown to this one, so it is
// neither migrated nor stamped down.
class NewerDatabaseRevision : public std::runtime_error {
public:
    explicit NewerDatabaseRevision(int revision);
    int revision() const { return m_revision; }

private:
    int m_revision;
};

// The revision stored in "Rev". When that table has no record, the older place
// (DB.ini in the data folder, section System, key DBVersion, default 0; a server
// location has no such file) gives the value, which is then written to "Rev".
// -1 when "Rev" cannot be opened.
int ReadDBRevision(db::Connection& connection, const QString& dataLocation);

// Migrates data stored at the given revision to the current one and stamps it. Every
// table is used exclusively. Errors propagate and leave the stored revision as it was;
// a post refused as a duplicate ends the update with SilentAbort.
void RevisionUpdate(db::Connection& connection, const QString& dataLocation, int storedRevision);

// Moves everything filed under a flight's old number to the new one: legs and
// squawks always, pilot log, shift log, aircraft log and aircraft squawks too when the
// flight is closed. All or nothing; a failure is swallowed and the flight keeps its
// new number regardless.
void RenameFlightLogNumber(db::Connection& connection, const QString& oldNumber, const QString& newNumber, bool closed);

// Sets each aircraft's airframe and engine totals to the sums of its aircraft log.
void SumAircraftLog(db::Connection& connection);

} // namespace wg
