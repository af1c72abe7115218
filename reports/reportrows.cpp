/*
 * Turns query results into report row tables whose date and time values look the same on SQLite
 * and PostgreSQL, and splits such tables by a key column. QueryRows runs a query through the
 * connection, and ReportRows takes rows already read; both pass each value through reportValue.
 * RowsByKey copies each row into the part for its trimmed, upper-cased key, so lookups ignore
 * letter case and surrounding spaces.
 */
#include "reportrows.h"

#include "platform/db/connection.h"
#include "platform/db/querytext.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace wg {

namespace {

// SQLite hands dates and time stamps back as the ISO text they are stored as; PostgreSQL as
// dates, and time stamps read as local time: both become the wall-clock values they hold.
QVariant reportValue(const QVariant& raw)
{
    // The patterns are static, so each is compiled once. A date is exactly yyyy-mm-dd. A stamp may
    // add seconds and a fraction, and takes a T or a space between the date and the time.
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression isoStamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?$"));
    if (raw.isNull())
        return {};
    switch (raw.typeId()) {
    case QMetaType::QString: {
        const QString text = raw.toString();
        if (isoDate.match(text).hasMatch())
            return QDate::fromString(text, Qt::ISODate);
        if (isoStamp.match(text).hasMatch()) {
            QDateTime moment = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
            // Marking the value UTC keeps the wall-clock time as written, so a stored 08:30 stays
            // 08:30 in any time zone.
            moment.setTimeSpec(Qt::UTC);
            return moment;
        }
        // Blank or all-space text becomes null, so it reads like a NULL.
        return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
    }
    case QMetaType::QDateTime: {
        const QDateTime local = raw.toDateTime();
        // The stamp is rebuilt from the local date and time with a UTC spec, matching the SQLite
        // stamps above.
        return QDateTime(local.date(), local.time(), Qt::UTC);
    }
    default:
        return raw;
    }
}

} // namespace

std::shared_ptr<report::TableRows> ReportRows(const QStringList& columns, const QList<QVariantList>& rows)
{
    auto out = std::make_shared<report::TableRows>(columns);
    for (const QVariantList& row : rows) {
        QVariantList values;
        values.reserve(row.size());
        for (const QVariant& value : row)
            values << reportValue(value);
        out->addRow(std::move(values));
    }
    return out;
}

std::shared_ptr<report::TableRows> QueryRows(db::Connection& connection, const QString& sql, const QVariantList& params)
{
    QSqlQuery& query = connection.run(db::EngineSql(sql), params);
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    auto rows = std::make_shared<report::TableRows>(columns);
    while (query.next()) {
        QVariantList values;
        values.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            values << reportValue(query.value(i));
        rows->addRow(std::move(values));
    }
    // finish() tells the driver that no more rows will be fetched, which frees the result before
    // the connection's query is used again.
    query.finish();
    return rows;
}

} // namespace wg

namespace wg {

RowsByKey::RowsByKey(const report::TableRows& rows, const QString& keyColumn)
    : m_columns(rows.columns())
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The key is normalised, so " p12 " and "P12" land in one part, and a null key joins the
        // empty-string part.
        const QString key = rows.value(i, keyColumn).toString().trimmed().toUpper();
        auto& part = m_parts[key];
        if (!part)
            part = std::make_shared<report::TableRows>(m_columns);
        QVariantList values;
        for (const QString& column : m_columns)
            values << rows.value(i, column);
        part->addRow(std::move(values));
    }
}

std::shared_ptr<const report::TableRows> RowsByKey::rowsOf(const QVariant& key) const
{
    const auto it = m_parts.constFind(key.toString().trimmed().toUpper());
    if (it != m_parts.cend())
        return *it;
    // An unknown key gets a new empty table with the same columns, so callers can walk it without
    // a null check.
    return std::make_shared<report::TableRows>(m_columns);
}

QVariant RowsByKey::first(const QVariant& key, const QString& column) const
{
    const auto it = m_parts.constFind(key.toString().trimmed().toUpper());
    return it == m_parts.cend() || (*it)->size() == 0 ? QVariant() : (*it)->value(0, column);
}

} // namespace wg
