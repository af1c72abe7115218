#pragma once

#include <QDate>

namespace wg::db {
class Field;
}

namespace wg {

// Writes a computed due date into a field that is read-only to editors, or empties it for an
// invalid date; the read-only mark is lifted only for the write and always restored.
void SetDueField(db::Field& due, const QDate& date);

} // namespace wg
