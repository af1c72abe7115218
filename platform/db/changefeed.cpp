#include "changefeed.h"

#include "connection.h"
#include "dberror.h"
#include "postgresdialect.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>

namespace wg::db {

ChangeFeed::ChangeFeed(Connection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    // Notifications and looks need an event loop; a program without one has no windows to keep
    // current.
    if (!QCoreApplication::instance())
        return;
    if (connection.backend() == Backend::PostgreSQL) {
        // This marks the subscription so the destructor ends it.
        m_listening = true;
        QSqlDriver* driver = connection.database().driver();
        driver->subscribeToNotification(PostgresDialect::changesChannel());
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload) {
                    // Notifications this connection sent itself are skipped, and an empty payload
                    // reports nothing.
                    if (name != PostgresDialect::changesChannel() || source == QSqlDriver::SelfSource)
                        return;
                    const QStringList tables = payload.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                    if (!tables.isEmpty())
                        Q_EMIT tablesChanged(QSet<QString>(tables.cbegin(), tables.cend()));
                });
        return;
    }
    m_dataVersion = connection.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    m_serials = readSerials();
    m_timer = new QTimer(this);
    m_timer->setInterval(kLookIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ChangeFeed::look);
    m_timer->start();
}

ChangeFeed::~ChangeFeed()
{
    // Only a subscribed feed has anything to undo; without an application object nothing was set
    // up.
    if (!m_listening)
        return;
    if (QSqlDriver* driver = m_connection.database().driver())
        driver->unsubscribeFromNotification(PostgresDialect::changesChannel());
}

QHash<QString, qint64> ChangeFeed::readSerials()
{
    QHash<QString, qint64> serials;
    QSqlQuery& q = m_connection.run(QStringLiteral("SELECT \"TABLE_NAME\", \"SERIAL\" FROM \"WG_CHANGES\""));
    while (q.next())
        serials.insert(q.value(0).toString(), q.value(1).toLongLong());
    q.finish();
    return serials;
}

void ChangeFeed::look()
{
    // The look is put off while a transaction is open. The stored version is left alone, so a
    // later tick still sees the move.
    if (m_connection.backend() == Backend::PostgreSQL || m_connection.inTransaction())
        return;
    QSet<QString> changed;
    try {
        // Moves only when another connection committed since this one last looked.
        const qint64 version = m_connection.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
        if (version == m_dataVersion)
            return;
        m_dataVersion = version;
        const QHash<QString, qint64> serials = readSerials();
        for (auto it = serials.cbegin(); it != serials.cend(); ++it)
            if (m_serials.value(it.key(), -1) != it.value())
                changed.insert(it.key());
        m_serials = serials;
    } catch (const DbError&) {
        return; // the folder is busy or gone: the next look tells
    }
    if (!changed.isEmpty())
        Q_EMIT tablesChanged(changed);
}

} // namespace wg::db
