/*
 * Re-reads the module's table objects after the change feed reports them changed elsewhere:
 * markStale queues each matching table once, and refreshStale re-reads the queue in list order.
 * Nothing is read while the connection is in a transaction or the busy callback returns true. A
 * table in edit, one with an editing detail, or one whose refresh throws stays queued, and the
 * single-shot timer tries again.
 */
#include "changefollower.h"

#include "platform/db/changefeed.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/session.h"
#include "platform/db/table.h"

#include <QTimer>

namespace wg {

ChangeFollower::ChangeFollower(db::Connection& connection, QList<db::Table*> tables, std::function<bool()> moduleBusy,
                               QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_tables(std::move(tables))
    , m_moduleBusy(std::move(moduleBusy))
    , m_feed(new db::ChangeFeed(connection, this))
    , m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &ChangeFollower::refreshStale);
    connect(m_feed, &db::ChangeFeed::tablesChanged, this, &ChangeFollower::markStale);
}

ChangeFollower::~ChangeFollower() = default;

void ChangeFollower::markStale(const QSet<QString>& tables)
{
    for (db::Table* t : std::as_const(m_tables))
        if (!m_stale.contains(t) && tables.contains(db::normalizeTableName(t->tableName())))
            m_stale << t;
    refreshStale();
}

// A table counts as editing when it, or any detail below it at any depth, is in edit; details are
// found by recursing through the tables whose master is this one.
bool ChangeFollower::editingBelow(const db::Table& table) const
{
    if (table.isEditing())
        return true;
    for (const db::Table* t : m_tables)
        if (t->master() == &table && editingBelow(*t))
            return true;
    return false;
}

void ChangeFollower::refreshStale()
{
    if (m_stale.isEmpty())
        return;
    if (m_connection.inTransaction() || (m_moduleBusy && m_moduleBusy())) {
        m_retry->start();
        return;
    }
    QList<db::Table*> waiting;
    // In the module's order: a master read again before its details.
    for (db::Table* t : std::as_const(m_tables)) {
        if (!m_stale.contains(t))
            continue;
        if (!t->isActive())
            continue;
        if (editingBelow(*t)) {
            waiting << t;
            continue;
        }
        try {
            t->refresh();
        } catch (const db::DbError&) {
            waiting << t; // busy now: the next try
        }
    }
    // Refreshed tables drop out; only those that had to wait stay queued.
    m_stale = waiting;
    if (!m_stale.isEmpty())
        m_retry->start();
}

} // namespace wg
