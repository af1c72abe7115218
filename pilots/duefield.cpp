/*
 * Lifts a field's read-only mark for one due-date write; the scope guard restores it even if
 * setValue throws.
 */
#include "duefield.h"

#include "platform/db/field.h"

#include <QScopeGuard>

namespace wg {

void SetDueField(db::Field& due, const QDate& date)
{
    due.setReadOnly(false);
    const auto protect = qScopeGuard([&due] { due.setReadOnly(true); });
    due.setValue(date.isValid() ? QVariant(date) : QVariant());
}

} // namespace wg
