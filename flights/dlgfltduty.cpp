/*
 * Builds a dialog that edits, for each of four crew seats, the on-duty and off-duty time and date
 * on the current leg through data-bound controls. The navigator's Edit, Post and Cancel buttons
 * drive the leg table's edit state and its sticky-edit flag. Field names join a seat prefix to a
 * column name: for example, "C_" and "On_Time" give the field C_On_Time and the control
 * edtC_On_Time. Any edit still pending when the dialog closes is posted first.
 */
#include "dlgfltduty.h"

#include "flightrules.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace wg {

TdlgFltDuty::TdlgFltDuty(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
{
    setObjectName(QStringLiteral("dlgFltDuty"));
    setWindowTitle(tr("Individual On/Off Duty Times"));
    db::DataSource* leg = &ops.source(QStringLiteral("dtsFltLeg"));
    db::Table& legs = ops.table(QStringLiteral("tblFltLeg"));
    auto* layout = new QVBoxLayout(this);
    auto* navigator = new ui::DBNavigator(this);
    navigator->setSource(leg);
    navigator->setVisibleButtons({ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel});
    navigator->onEdit = [this, &legs] {
        tblFltLogCloseCheck(m_ops);
        // Editing starts, and sticky edit is set, only when the right check and EditWithRetry both
        // succeed.
        if (CheckRight(m_ops, Right::FLMod) && EditWithRetry(legs, 2, true))
            m_ops.SetStickyEdit(legs, true);
    };
    navigator->onPost = [this, &legs] {
        // Sticky edit is turned off before the table leaves edit state, both here and on cancel.
        m_ops.SetStickyEdit(legs, false);
        legs.post();
    };
    navigator->onCancel = [this, &legs] {
        // If the user declines the confirmation, the edit and the sticky flag are left as they
        // were.
        if (!ConfirmCancelChanges())
            return;
        m_ops.SetStickyEdit(legs, false);
        legs.cancel();
    };
    layout->addWidget(navigator);

    auto* grid = new QGridLayout;
    // Each header spans two columns: On Duty covers columns 1–2 and Off Duty covers 3–4, matching
    // the time and date order of the inner loop.
    grid->addWidget(new QLabel(tr("On Duty"), this), 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Off Duty"), this), 0, 3, 1, 2);
    const std::pair<const char*, const char*> seats[] = {{QT_TR_NOOP("Captain"), "C_"},
                                                         {QT_TR_NOOP("First Officer"), "F_"},
                                                         {QT_TR_NOOP("ACM 1"), "A1_"},
                                                         {QT_TR_NOOP("ACM 2"), "A2_"}};
    int row = 1;
    // Rows 1 to 4 hold one seat each. Column 0 holds the seat label and columns 1 to 4 hold
    // On_Time, On_Date, Off_Time and Off_Date.
    for (const auto& [label, prefix] : seats) {
        grid->addWidget(new QLabel(tr(label), this), row, 0);
        int column = 1;
        for (const char* name : {"On_Time", "On_Date", "Off_Time", "Off_Date"}) {
            const QString fieldName = QString::fromLatin1(prefix) + QLatin1String(name);
            // Names ending in "Time" get a time editor and the others a date editor. The cast
            // gives both branches of the conditional a common type.
            ui::DBEdit* e = QByteArray(name).endsWith("Time") ? static_cast<ui::DBEdit*>(new ui::DBTimeEdit(this))
                                                              : new ui::DBDateEdit(this);
            e->setObjectName(QStringLiteral("edt") + fieldName);
            e->bind(leg, fieldName);
            // The step callback passes its sign to IncDecField on the field this control is bound
            // to.
            e->onStep = [this, e](int sign) { m_ops.IncDecField(*e->link().field(), sign, StepControl::DataEdit); };
            grid->addWidget(e, row, column++);
        }
        ++row;
    }
    layout->addLayout(grid);
    auto* hint = new QLabel(tr("Leave the on-duty time blank when the crew member is still on duty from the previous leg, "
                               "and the off-duty time blank when remaining on duty for the next leg. Both dates default "
                               "to the departure date."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus starts on the captain's on-duty time, found by the object name set in the loop.
    if (auto* first = findChild<QWidget*>(QStringLiteral("edtC_On_Time")))
        first->setFocus();
}

void TdlgFltDuty::done(int result)
{
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    // If posting fails, as guarded reports, the function returns before QDialog::done. The dialog
    // then stays open with the edit pending instead of closing.
    if (legs.isEditing() && !guarded([&] {
            m_ops.SetStickyEdit(legs, false);
            legs.post();
        }))
        return;
    QDialog::done(result);
}

} // namespace wg
