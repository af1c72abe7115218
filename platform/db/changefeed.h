#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QTimer;

namespace wg::db {

class Connection;

// Tells which tables other connections of the data location changed, soon after they commit:
// the server sends a notification (nothing is asked while nobody writes); a local folder is
// asked for its data version twice a second, one pragma that reads no table, and only when
// that moved, for the tables' change serials. The connection's own writes are not told.
class ChangeFeed : public QObject {
    Q_OBJECT
public:
    explicit ChangeFeed(Connection& connection, QObject* parent = nullptr);
    ~ChangeFeed() override;

    // Looks at a local folder now (the timer does it twice a second); on a server the
    // notifications come by themselves. Nothing is read inside a transaction: its writes
    // are not yet the others' to see, and its reads must not move under it.
    void look();

    static constexpr int kLookIntervalMs = 500;

Q_SIGNALS:
    // Table names as stored (upper case, no extension).
    void tablesChanged(const QSet<QString>& tables);

private:
    QHash<QString, qint64> readSerials();

    Connection& m_connection;
    QTimer* m_timer = nullptr;
    bool m_listening = false;
    qint64 m_dataVersion = -1;
    QHash<QString, qint64> m_serials;
};

} // namespace wg::db
