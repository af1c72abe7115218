/*
 * Tells local paths from server addresses and ends local paths with a separator.
 */
#include "paths.h"

#include "platform/db/connection.h"

namespace wg {

QString AddPathDelimiter(const QString& path)
{
    if (!IsLocalPath(path))
        return path;
    if (path.isEmpty())
        return QStringLiteral("/");
    const QChar last = path.back();
    // A trailing ":" counts as already ended, so "C:" stays unchanged.
    if (last == QLatin1Char('/') || last == QLatin1Char(':') || last == QLatin1Char('\\'))
        return path;
    return path + QLatin1Char('/');
}

bool IsLocalPath(const QString& path) { return !db::Connection::isServerUri(path); }

} // namespace wg
