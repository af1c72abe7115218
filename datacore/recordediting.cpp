/*
 * Runs the navigator's edit, post, cancel and who commands for one module table, and keeps or
 * drops the record when its window closes. Every path out of edit clears the sticky mark through
 * TdmOps before the table posts or cancels.
 */
#include "recordediting.h"

#include "commonroutines.h"
#include "dmops.h"
#include "lockretry.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"

namespace wg {

RecordEditing::RecordEditing(TdmOps& ops, db::Table& table)
    : m_ops(ops)
    , m_table(table)
{
}

void RecordEditing::wire(ui::DBNavigator& navigator, std::function<bool()> mayEdit)
{
    navigator.onEdit = [this, mayEdit = std::move(mayEdit)] { edit(mayEdit); };
    navigator.onPost = [this] { post(); };
    navigator.onCancel = [this] { cancel(); };
    navigator.onWho = [this] { ShowModifiedBy(&m_table); };
}

void RecordEditing::edit(const std::function<bool()>& mayEdit)
{
    // mayEdit runs first, so its refusal shows even on an empty table. The sticky mark is set only
    // once EditWithRetry has put the record into edit.
    if (mayEdit() && !m_table.isEmpty() && EditWithRetry(m_table, 2, true))
        m_ops.SetStickyEdit(m_table, true);
}

void RecordEditing::post()
{
    m_ops.SetStickyEdit(m_table, false);
    m_table.post();
}

void RecordEditing::cancel()
{
    if (!ConfirmCancelChanges())
        return;
    m_ops.SetStickyEdit(m_table, false);
    m_table.cancel();
}

bool RecordEditing::keep(QWidget& window)
{
    // Text still being typed in the edit controls is committed to its fields first, so the post
    // stores it.
    for (ui::DBEdit* typed : window.findChildren<ui::DBEdit*>())
        typed->commit();
    return guarded([this] {
        if (m_table.isActive() && m_table.isEditing()) {
            m_ops.SetStickyEdit(m_table, false);
            m_table.post();
        }
    });
}

bool RecordEditing::drop()
{
    if (!m_table.isActive() || !m_table.isEditing())
        return true;
    return ConfirmCancelChanges() && guarded([this] {
        m_ops.SetStickyEdit(m_table, false);
        m_table.cancel();
    });
}

} // namespace wg
