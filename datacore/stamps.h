#pragma once

#include "schema/tables.h"

#include <QString>

namespace wg::db {
class Table;
}

namespace wg {

// The stamp fields, named alike in every table that keeps them.
inline constexpr QLatin1StringView kModifiedField = tbl::FLTLEG::Modified;
inline constexpr QLatin1StringView kModifiedByField = tbl::FLTLEG::ModifiedBy;

// Before every post: Modified = the UTC moment, ModifiedBy = the user, or
// "(unknown)" when nobody is logged in.
void SetModifiedBy(db::Table& table, const QString& userName);

// Refreshes the one CURSYNC record's Last_PilotLog_Update with the UTC moment
// (appending it when missing), so the currency results know they are stale. Never
// skipped: another workstation's stamp in a transaction is waited for by the engine.
void UpdateCurSync(db::Table& curSync);

} // namespace wg
