/*
 * Keeps one process-wide date format behind Session's static accessors, and reduces a table name
 * or path to its bare upper-case name.
 */
#include "session.h"

#include "expression.h"

namespace wg::db {

namespace {
QString& sessionDateFormat()
{
    static QString format = Session::defaultDateFormat();
    return format;
}
} // namespace

QString Session::dateFormat() { return sessionDateFormat(); }

void Session::setDateFormat(const QString& format) { sessionDateFormat() = format; }

QString Session::displayDateFormat() { return qtDateFormat(sessionDateFormat()); }

QString normalizeTableName(const QString& name)
{
    QString base = name.trimmed();
    // Either separator ends the folder part. With neither, slash is -1 and nothing is cut.
    const qsizetype slash = qMax(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        base = base.mid(slash + 1);
    const qsizetype dot = base.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    return base.toUpper();
}

} // namespace wg::db
