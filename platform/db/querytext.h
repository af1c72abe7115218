#pragma once

#include <QString>

namespace wg::db {

// Query texts (report rows, saved queries) name tables and fields as the structure file
// spells them, unquoted; the engines hold them as quoted upper-case names. Quotes every
// identifier of the text that is neither an SQL keyword nor a function name, so that one
// text runs on SQLite and PostgreSQL alike. Strings, quoted names, numbers and "?"
// parameters are left as they are; a name after a "." is always a name (L.From).
QString EngineSql(const QString& text);

} // namespace wg::db
