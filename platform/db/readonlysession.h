#pragma once

#include "dberror.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace wg::db {

class Connection;

// What a read of SQL that came from outside may use.
struct ReadLimits {
    int timeoutMs = 60000;
    qsizetype maxRows = 0;        // 0: every row
    QSet<QString> readableTables; // upper case; SQLite refuses to read any other table
    QString serverRole;           // PostgreSQL: the query runs as this role when the session may take it
};

struct ReadResult {
    QStringList columns;
    QList<QVariantList> rows;
    bool truncated = false; // rows stopped at the limit
};

// A read that the engine stopped, or that failed: what kind, for a sentence a user reads.
class ReadError : public DbError {
public:
    enum class Kind { Refused, TimedOut, Cancelled, Failed };
    ReadError(Kind kind, const QString& detail)
        : DbError(ErrorCode::General, detail)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Runs one statement of outside SQL in a session of its own that can only read, so that
// the engine, not a text check, is the wall: on PostgreSQL through the extended protocol
// (which refuses a second statement) in a READ ONLY transaction with a statement timeout,
// as a reading role where the server has one; on SQLite on a read-only handle whose
// authorizer lets it read the readable tables only, with a progress handler for the
// time limit. run() may be called on any thread, cancel() from another one meanwhile.
class ReadOnlySession {
public:
    // Throws DbError when the connection's data cannot be read this way (an in-memory database).
    ReadOnlySession(const Connection& connection, ReadLimits limits);
    ~ReadOnlySession();
    ReadOnlySession(const ReadOnlySession&) = delete;
    ReadOnlySession& operator=(const ReadOnlySession&) = delete;

    // Text in the engine's SQL, "?" marks for the values. Throws ReadError.
    ReadResult run(const QString& sql, const QVariantList& params);
    // Stops a run in progress (or the next one) with ReadError::Kind::Cancelled.
    void cancel();

    struct Engine;

private:
    std::unique_ptr<Engine> m_engine;
    ReadLimits m_limits;
};

} // namespace wg::db
