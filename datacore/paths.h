#pragma once

#include <QString>

namespace wg {

// Appends "/" unless the text ends in "/" or ":" (or the old "\"); an empty text
// becomes "/". A server address is left as it is.
QString AddPathDelimiter(const QString& path);

// False exactly for a server address (postgresql://host[:port]/database).
bool IsLocalPath(const QString& path);

} // namespace wg
