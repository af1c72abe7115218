#pragma once

#include "sqllexer.h"

#include <QString>

namespace wg::db {

// Query texts (report rows, saved queries) name tables and fields as the structure file
// spells them, unquoted; the engines hold them as quoted upper-case names. Quotes every
// identifier of the text that is neither an SQL keyword nor a function name, so that one
// text runs on SQLite and PostgreSQL alike. Strings, quoted names, numbers and "?"
// parameters are left as they are; a name after a "." is always a name (L.From).
// Comments are dropped. Throws DbError(BadExpression) for a text that cannot be split.
QString EngineSql(const QString& text);
QString EngineSql(const QList<SqlToken>& tokens);
// Whether a word is one of the SQL words EngineSql leaves unquoted.
bool IsEngineKeyword(const QString& word);

} // namespace wg::db
