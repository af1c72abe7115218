#pragma once

#include <QString>

namespace wg::db {

// Process-wide session settings of the table store, applying to every table object.
class Session {
public:
    // The date format filters read dates in, in the engine's notation ("MM/DD/CCYY").
    static QString dateFormat();
    static void setDateFormat(const QString& format);
    static QString defaultDateFormat() { return QStringLiteral("MM/DD/CCYY"); }
    // The same format in Qt's notation ("MM/dd/yyyy"), for dates shown and typed.
    static QString displayDateFormat();
};

// Table names are matched without regard to case and with or without an extension:
// "Flight.ADT", "flight" and "FLIGHT" all name the SQL table FLIGHT.
QString normalizeTableName(const QString& name);

} // namespace wg::db
