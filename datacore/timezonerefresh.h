#pragma once

#include <QString>

namespace wg::db {
class Connection;
}

namespace wg {

// The question of the menu command that refreshes the list; untranslated, shown through
// QCoreApplication::translate("TimeZoneRefresh", ...).
inline constexpr char kRefreshTimeZonesQuestion[] =
    QT_TRANSLATE_NOOP("TimeZoneRefresh", "Ready to update Time Zone information from the system time zone database.");

// Rebuilds TIMEZONE from the system's time zone database: per zone its identifier, its
// display text and the minutes to add to local standard time to get UTC, and a second
// " Daylight" entry for zones that keep daylight time. Needs exclusive use of the table
// ("Time zone table is in use. Try again later!" when interactive). A non-interactive
// call only fills an empty table; an interactive one empties and refills it.
void RefreshTimeZones(db::Connection& connection, bool interactive);

} // namespace wg
