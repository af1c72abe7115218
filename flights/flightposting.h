#pragma once

#include <QString>
#include <optional>

namespace wg::db {
class Connection;
}

namespace wg {

// A flight's records are written by one workstation at a time: a close, a reopen, a change
// of the flight's number and every write of one of its legs, squawks or passengers hold the
// flight by its number until their transaction ends, and decide from the flight as stored
// under that hold. A close therefore posts every leg stored before it, and a leg written
// after it sees the flight closed.

// Holds the flight for the connection's transaction: 2 attempts, one second apart; then
// db::RuleError "Record is locked by another user. Try again later.".
void HoldFlight(db::Connection& connection, const QString& flightNo);

// The stored flight's closed mark; none when no flight of that number is stored.
std::optional<bool> StoredFlightClosed(db::Connection& connection, const QString& flightNo);

// Before a leg, squawk or passenger of the flight is written or deleted, inside the write's
// transaction: the flight held, then refused ("Altering of closed Flight Logs is not
// permitted.") when it is stored closed, and a new or changed record refused when no flight
// of that number is stored (another workstation renamed or erased it).
void RequireOpenStoredFlight(db::Connection& connection, const QString& flightNo, bool deleting);

} // namespace wg
