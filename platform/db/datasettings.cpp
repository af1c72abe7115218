/*
 * Reads, writes and lists the name/value pairs of WG_SETTINGS through the connection's prepared
 * statements. Each reader finishes its statement at once, so no open read keeps a snapshot.
 */
#include "datasettings.h"

#include "connection.h"

namespace wg::db {

std::optional<QString> ReadDataSetting(Connection& connection, const QString& name)
{
    QSqlQuery& q = connection.run(QStringLiteral("SELECT \"VALUE\" FROM \"WG_SETTINGS\" WHERE \"NAME\" = ?"), {name});
    std::optional<QString> value;
    // NAME is the primary key, so at most one row comes back; an unknown name gives an empty
    // optional.
    if (q.next())
        value = q.value(0).toString();
    q.finish();
    return value;
}

void WriteDataSetting(Connection& connection, const QString& name, const QString& value)
{
    Transaction transaction(connection);
    QSqlQuery& update =
        connection.run(QStringLiteral("UPDATE \"WG_SETTINGS\" SET \"VALUE\" = ? WHERE \"NAME\" = ?"), {value, name});
    // Zero rows updated means the name is new, so the INSERT follows; a stored name is replaced
    // instead of clashing with the primary key.
    const int updated = update.numRowsAffected();
    update.finish();
    if (updated == 0)
        connection.run(QStringLiteral("INSERT INTO \"WG_SETTINGS\" (\"NAME\", \"VALUE\") VALUES (?, ?)"), {name, value})
            .finish();
    transaction.commit();
    // The unnamed bump makes lastWriteTo of every table stale, not only settings.
    connection.noteWrite();
}

QList<std::pair<QString, QString>> DataSettings(Connection& connection)
{
    QSqlQuery& q = connection.run(QStringLiteral("SELECT \"NAME\", \"VALUE\" FROM \"WG_SETTINGS\" ORDER BY \"NAME\""));
    QList<std::pair<QString, QString>> values;
    while (q.next())
        values.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    return values;
}

} // namespace wg::db
