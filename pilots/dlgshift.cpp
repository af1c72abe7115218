/*
 * Builds a modal editor for the current row of tblShiftLog, with every control bound to the
 * dtsShiftLog source: date and time edits, a zone and flight number, a duty-type combo and a
 * remarks memo. The navigator's edit, post and cancel pass through m_editing, gated by
 * CanModifyPilot, while insert goes to ShiftRules and delete asks for confirmation first. The
 * Cancel button tracks the table's state through ShiftLogOnStateChange. Closing in any way passes
 * through RecordEditing, which can keep the dialog open. Execute titles the window for its mode
 * and puts focus on the matching time field before running the dialog.
 */
#include "dlgshift.h"

#include "shiftrules.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/recordediting.h"
#include "datacore/rightchecks.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

using namespace tbl::SHIFTLOG;

namespace {
constexpr int kHelpContext = 1020;
} // namespace

Tdlgshift::Tdlgshift(TdmOps& ops, ShiftRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
    , m_editing(ops, ops.table(QStringLiteral("tblShiftLog")))
{
    setObjectName(QStringLiteral("dlgShift"));
    db::DataSource* source = &ops.source(QStringLiteral("dtsShiftLog"));
    // Builds one bound editor per field: On_Date and Off_Date get date editors, On_Time and
    // Off_Time get time editors, and every other field gets a plain DBEdit.
    const auto field = [this, source](QLatin1StringView name, const QString& hint) {
        ui::DBEdit* e = name == On_Date || name == Off_Date   ? new ui::DBDateEdit(this)
                        : name == On_Time || name == Off_Time ? static_cast<ui::DBEdit*>(new ui::DBTimeEdit(this))
                                                              : new ui::DBEdit(this);
        // edit() finds editors by this "edt" plus field-name object name, and Execute focuses them
        // through it, so renaming here would break both.
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(source, name);
        e->setToolTip(hint);
        e->setMinimumWidth(80);
        // Dates, zone and times step with + and -; a flight number takes them as typed.
        if (name != Flight_No) {
            // Times step with the PictureEntry control and dates and zone step with DataEdit; the
            // choice is handed to IncDecField unchanged.
            const StepControl control =
                name == On_Time || name == Off_Time ? StepControl::PictureEntry : StepControl::DataEdit;
            e->onStep = [this, e, control](int sign) {
                // A step on an editor whose link has no field yet is ignored, not dereferenced.
                if (db::Field* f = e->link().field())
                    m_ops.IncDecField(*f, sign, control);
            };
        }
        return e;
    };

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Date"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Time"), this), 0, 2);
    grid->addWidget(new QLabel(tr("On-Duty "), this), 1, 0);
    grid->addWidget(field(On_Date, tr("Local On-Duty date.")), 1, 1);
    grid->addWidget(field(On_Time, tr("Time (in zone TZ) that\nduty shift started.")), 1, 2);
    grid->addWidget(new QLabel(tr("Off-Duty"), this), 2, 0);
    grid->addWidget(field(Off_Date, QString()), 2, 1);
    grid->addWidget(field(Off_Time, QString()), 2, 2);
    grid->addWidget(new QLabel(tr("TZ"), this), 1, 3);
    grid->addWidget(field(Zone, tr("Enter the time zone to be used for the shift.")), 1, 4);
    grid->addWidget(new QLabel(tr("Flight #"), this), 2, 3);
    grid->addWidget(field(Flight_No, QString()), 2, 4);
    grid->addWidget(new QLabel(tr("Type of Duty"), this), 3, 0);
    auto* duty = new ui::DBComboBox(this);
    duty->setObjectName(QStringLiteral("cbxType_Of_Duty"));
    // The texts shown and the codes stored pair up by position: picking "Training Duty" stores
    // "TR".
    duty->setItems({tr("Flight Duty"), tr("Training Duty"), tr("Non-Flight Duty")},
                   {QStringLiteral("FL"), QStringLiteral("TR"), QStringLiteral("NF")});
    duty->bind(source, Type_Of_Duty);
    grid->addWidget(duty, 3, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Remarks"), this), 4, 0);
    auto* notes = new ui::DBMemo(this);
    notes->setObjectName(QStringLiteral("memNotes"));
    notes->bind(source, Notes);
    notes->setMaximumHeight(80);
    grid->addWidget(notes, 4, 1, 1, 4);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navShift"));
    m_navigator->setSource(source);
    m_navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Insert,
                                    ui::DBNavigator::Delete, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                    ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    // The navigator's edit, post and cancel go through m_editing, which checks the pilot-modify
    // right before acting.
    m_editing.wire(*m_navigator, [this] { return CanModifyPilot(m_ops); });
    m_navigator->onInsert = [this] { insertShift(); };
    m_navigator->onDelete = [this] { deleteShift(); };
    m_navigator->addRecordKeys(this);
    bottom->addWidget(m_navigator);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Kept so followState can enable or disable it as the table's state changes.
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel is routed to the overridden reject, so it passes through m_editing.drop and is not
    // closed directly.
    connect(buttons, &QDialogButtonBox::rejected, this, &Tdlgshift::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(&ops, &TdmOps::ShiftLogOnStateChange, this, &Tdlgshift::followState);
    // Called once here so Cancel starts in the right state before any state change is signalled.
    followState();
}

Tdlgshift::~Tdlgshift() = default;

int Tdlgshift::Execute(Mode mode)
{
    // Indexed by the Mode value, so this order must match the enum: Edit 0, ClockIn 1, ClockOut 2.
    const QString captions[] = {tr("Duty Shift"), tr("Duty Shift (Clock-In)"), tr("Duty Shift (Clock-Out)")};
    const db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    setWindowTitle(captions[mode] + QStringLiteral(": ") + pilots.findField(QStringLiteral("Name"))->asString());
    // A clock-out puts the cursor on the off-duty time; an edit or a clock-in puts it on the
    // on-duty time.
    edit(mode == ClockOut ? Off_Time : On_Time)->setFocus();
    return exec();
}

// Returns null when no editor carries that object name.
ui::DBEdit* Tdlgshift::edit(const QString& field) const { return findChild<ui::DBEdit*>(QStringLiteral("edt") + field); }

void Tdlgshift::followState()
{
    // The controls paint their own state; Cancel drops a shift only while it is new.
    m_cancel->setEnabled(m_ops.table(QStringLiteral("tblShiftLog")).state() == db::Table::State::Insert);
}

void Tdlgshift::insertShift()
{
    // The right is checked before ShiftRules adds the row, so a pilot that cannot be changed gets
    // no new shift.
    if (CanModifyPilot(m_ops))
        m_rules.tblShiftLogInsert();
}

void Tdlgshift::deleteShift()
{
    db::Table& shifts = m_ops.table(QStringLiteral("tblShiftLog"));
    // The checks short-circuit in order: an empty table skips both the rights check and the
    // prompt, and a refusal at the prompt deletes nothing.
    if (!shifts.isEmpty() && CanModifyPilot(m_ops) && ConfirmErase(tr("the selected duty shift record"), false))
        DeleteWithRetry(shifts, 2, true);
}

void Tdlgshift::reject()
{
    // When drop() returns false, the dialog stays open with the record as it is.
    if (m_editing.drop())
        QDialog::reject();
}

void Tdlgshift::done(int result)
{
    // QDialog::reject ends in this virtual done as well, so a Cancel passes through drop and then
    // keep, while OK and CloseForIdle reach keep alone; a false from keep leaves the dialog open.
    if (m_editing.keep(*this))
        QDialog::done(result);
}

} // namespace wg
