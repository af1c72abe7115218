#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>

class QTimer;

namespace wg {

namespace db {
class ChangeFeed;
class Connection;
class Table;
} // namespace db

// Keeps a data module's open tables current with what other windows and workstations
// commit: a table another connection changed is read again, keeping its current record.
// A table in edit, or the master of one, waits until the edit is posted or cancelled, and
// nothing is read while the module works (a transaction of its own, code changing records).
class ChangeFollower : public QObject {
    Q_OBJECT
public:
    // tables: the module's table objects on the connection, masters before their details.
    ChangeFollower(db::Connection& connection, QList<db::Table*> tables, std::function<bool()> moduleBusy,
                   QObject* parent = nullptr);
    ~ChangeFollower() override;

    db::ChangeFeed& feed() const { return *m_feed; }

    // Reads again what is stale and may be read now; the rest waits for the next try.
    void refreshStale();

    static constexpr int kRetryMs = 1000;

private:
    void markStale(const QSet<QString>& tables);
    bool editingBelow(const db::Table& table) const;

    db::Connection& m_connection;
    QList<db::Table*> m_tables;
    std::function<bool()> m_moduleBusy;
    db::ChangeFeed* m_feed = nullptr;
    QTimer* m_retry = nullptr;
    QList<db::Table*> m_stale;
};

} // namespace wg
