/*
 * Fills the time zone table from the system's zone list. RefreshTimeZones opens the table
 * exclusively and, on an interactive call, empties it first. It then appends one record per valid
 * zone through appendZone, and a second daylight record where daylightOffset finds daylight time.
 * offsetText builds each record's display text, and all writes share one transaction that is
 * committed only after the last zone.
 */
#include "timezonerefresh.h"

#include "commonroutines.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QTimeZone>

namespace wg {

namespace {
// The daylight offset a zone keeps within the coming year, 0 when it keeps none.
int daylightOffset(const QTimeZone& zone, const QDateTime& now)
{
    for (const QDateTime& moment : {now, now.addMonths(3), now.addMonths(6), now.addMonths(9)})
        if (const int offset = zone.daylightTimeOffset(moment))
            return offset;
    return 0;
}

QString offsetText(int seconds)
{
    // The sign is handled apart from the magnitude: -12600 seconds gives 210 minutes, which reads
    // as (UTC-03:30).
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("(UTC%1%2:%3)")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void appendZone(db::Table& table, const QString& name, const QString& display, int adjustment)
{
    table.append();
    table.field(tbl::TIMEZONE::ShortName)->setValue(name);
    table.field(tbl::TIMEZONE::LongName)->setValue(display);
    table.field(tbl::TIMEZONE::Adjustment)->setValue(adjustment);
    table.post();
}
} // namespace

void RefreshTimeZones(db::Connection& connection, bool interactive)
{
    db::Table table(&connection, tbl::TIMEZONE::TableName);
    // When another user has the table open, the interactive caller gets a warning and the call
    // returns; any other open error propagates.
    table.setExclusive(true);
    try {
        table.open();
    } catch (const db::DbError& error) {
        if (error.code() != db::ErrorCode::TableInUse)
            throw;
        if (interactive)
            ShowWarning(QCoreApplication::translate("TimeZoneRefresh", "Time zone table is in use. Try again later!"));
        return;
    }
    BusyCursor busy;
    db::Transaction transaction(connection);
    if (!table.isEmpty()) {
        // A non-interactive call never touches a table that already holds rows.
        if (!interactive)
            return;
        table.disableControls();
        while (!table.isEmpty())
            table.deleteRecord();
        table.enableControls();
    }
    // Offsets as they stand now: zones change their rules over the years.
    const QDateTime now = os::Clock::nowUtc();
    table.disableControls();
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QTimeZone zone(id);
        if (!zone.isValid())
            continue;
        const int standard = zone.standardTimeOffset(now);
        const QString name = QString::fromLatin1(id);
        const QString display = offsetText(standard) + QLatin1Char(' ')
            + zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName);
        // Adjustment is the minutes to add to reach UTC, hence the negation. UTC+05:30 gives
        // -19800 / 60 = -330. A zone at +3600 with 3600 daylight gets a daylight record of -7200 /
        // 60 = -120.
        appendZone(table, name, display, -standard / 60);
        if (const int daylight = daylightOffset(zone, now))
            appendZone(table, name + QStringLiteral(" Daylight"), display, -(standard + daylight) / 60);
    }
    table.enableControls();
    transaction.commit();
}

} // namespace wg
