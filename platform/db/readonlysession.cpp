/*
 * Chooses the engine for a read-only session from the connection's kind, then passes each run and
 * cancel to it. A local folder reads the database file inside it, a table file is opened directly,
 * and an in-memory database is refused.
 */
#include "readonlysession.h"

#include "connection.h"
#include "readonlyengines.h"

#include <QDir>

namespace wg::db {

ReadOnlySession::ReadOnlySession(const Connection& connection, ReadLimits limits)
{
    switch (connection.kind()) {
    case Connection::Kind::Server:
        m_engine = makePostgresReadEngine(connection.location());
        break;
    case Connection::Kind::LocalFolder:
        m_engine = makeSqliteReadEngine(QDir(connection.location()).filePath(Connection::databaseFileName()));
        break;
    case Connection::Kind::TableFile:
        m_engine = makeSqliteReadEngine(connection.location());
        break;
    case Connection::Kind::Memory:
        throw DbError(ErrorCode::General, QStringLiteral("An in-memory database has no read-only session"));
    }
    m_limits = std::move(limits);
}

ReadOnlySession::~ReadOnlySession() = default;

ReadResult ReadOnlySession::run(const QString& sql, const QVariantList& params) { return m_engine->run(sql, params, m_limits); }

void ReadOnlySession::cancel()
{
    // The flag is set before the engine is told to stop, so any error the stop causes already
    // reads as cancelled.
    m_engine->cancelled = true;
    m_engine->cancel();
}

} // namespace wg::db
