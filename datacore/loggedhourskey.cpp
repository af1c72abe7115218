/*
 * Handles the keys of an hours field. A keypad plus or minus commits the pending text, then steps
 * the field by one, or with Ctrl sets it to the record's Block_Time or to 0. A typed "+" or "-" is
 * swallowed.
 */
#include "loggedhourskey.h"

#include "dmops.h"
#include "platform/db/table.h"
#include "platform/ui/dbcontrols.h"

#include <QKeyEvent>

namespace wg {

namespace {
bool keypad(const QKeyEvent* key, int which) { return (key->modifiers() & Qt::KeypadModifier) && key->key() == which; }
} // namespace

bool LoggedHoursKey(TdmOps& ops, ui::DBEdit& edit, QKeyEvent* key)
{
    const bool plus = keypad(key, Qt::Key_Plus);
    const bool minus = keypad(key, Qt::Key_Minus);
    // A non-keypad key counts as taken only when its text is "+" or "-", which keeps those
    // characters out of the edit; any other key returns false.
    if (!plus && !minus)
        return key->text() == QLatin1String("+") || key->text() == QLatin1String("-");
    db::Field* field = edit.link().field();
    // The keypad key is still taken when there is no field, the record is not being edited, the
    // field is read-only or the commit fails, so nothing is stepped.
    if (!field || !field->table().isEditing() || field->isReadOnly() || !edit.commit())
        return true;
    if (key->modifiers() & Qt::ControlModifier)
        field->setValue(plus ? field->table().field(QStringLiteral("Block_Time"))->value() : QVariant(0.0));
    else
        ops.IncDecField(*field, plus ? 1 : -1, StepControl::DataEdit);
    return true;
}

} // namespace wg
